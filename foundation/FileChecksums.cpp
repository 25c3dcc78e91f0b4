#include "foundation/FileChecksums.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "foundation/DateTextParsing.h"
#include "foundation/FileNames.h"
#include "foundation/FolderWalk.h"
#include "foundation/HostFileUse.h"
#include "foundation/HostPaths.h"
#include "foundation/MD5Hashing.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/mfc/CFile.h"

namespace {

const DWORD kReadBlock = 4098;

ASUns32 g_crc32Table[256];
bool g_crc32TableBuilt = false;

// The MD5 of a file's blocks in order. The hash object is made with the first block; a block that finds
// no hash object leaves the file without a digest (a digest of part of the file would be a wrong one).
class BlockDigest {
 public:
  explicit BlockDigest(const CMD5Hasher& hasher) : m_hasher(hasher) {}
  ~BlockDigest() {
    if (m_hash) CryptDestroyHash(m_hash);
  }
  BlockDigest(const BlockDigest&) = delete;
  BlockDigest& operator=(const BlockDigest&) = delete;

  void Add(const BYTE* data, DWORD count) {
    if (Make()) CryptHashData(m_hash, data, count, 0);
    else m_incomplete = true;
  }
  // The 32 lower-case digits (an empty file hashes the zero bytes); false, the text untouched, without one.
  bool Finish(CString& md5) {
    if (m_incomplete || !Make()) return false;
    BYTE value[16];
    DWORD length = sizeof(value);
    if (!CryptGetHashParam(m_hash, HP_HASHVAL, value, &length, 0) || length != 16) return false;
    FormatHashHex(value, md5, false);
    return true;
  }

 private:
  bool Make() {
    if (!m_hash && m_hasher.GetProvider()) CryptCreateHash(m_hasher.GetProvider(), CALG_MD5, 0, 0, &m_hash);
    return m_hash != 0;
  }

  const CMD5Hasher& m_hasher;
  HCRYPTHASH m_hash = 0;
  bool m_incomplete = false;
};

ASUns32 UpdateCrc32(ASUns32 crc, const BYTE* data, UINT count) {
  for (UINT i = 0; i < count; ++i) crc = (crc >> 8) ^ g_crc32Table[(crc ^ data[i]) & 0xFF];
  return crc;
}

// Hashes an open file (and runs it through the CRC when asked); false without a digest.
bool HashOpenFile(CFile& file, const CMD5Hasher& hasher, CString& md5, ASUns32* crc) {
  BlockDigest digest(hasher);
  std::vector<BYTE> block(kReadBlock);
  if (crc && !g_crc32TableBuilt) BuildCrc32Table();
  for (;;) {
    UINT read = 0;
    try {
      read = file.Read(block.data(), kReadBlock);
    } catch (CException* e) {
      e->Delete();
      return false;
    }
    if (read > 0) digest.Add(block.data(), read);
    if (crc) *crc = UpdateCrc32(*crc, block.data(), read);
    if (read < kReadBlock) break;
  }
  return digest.Finish(md5);
}

void WriteMd5File(const CStringW& path, const CString& md5) {
  try {
    CFile file(RemoveExtensionW(path) + u".md5", CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone);
    file.Write(md5.GetString(), static_cast<UINT>(md5.GetLength()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
  }
}

}  // namespace

bool ComputeFileMD5W(const CStringW& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  HANDLE file = CreateFileW(longPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CMD5Hasher hasher;
  BlockDigest digest(hasher);
  std::vector<BYTE> block(kReadBlock);
  ULONGLONG total = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block.data(), kReadBlock, &read, nullptr) || read == 0) break;
    total += read;
    digest.Add(block.data(), read);
    if (read < kReadBlock) break;
  }
  CloseHandle(file);
  if (byteCount) *byteCount = total;
  if (digest.Finish(md5) && writeMd5File) WriteMd5File(path, md5);
  return true;
}

bool ComputeFileMD5(const CString& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount) {
  return ComputeFileMD5W(CStringW(path), md5, writeMd5File, byteCount);
}

namespace {

const char kPostScriptMarker[] = "%!PS-Adobe";

// Whether the file's first 28 bytes (read through the host's file system) begin with one of the markers.
bool BeginsWithOneOf(const CStringW& path, std::initializer_list<const char*> markers) {
  ASPathName pathName = CreateTextPathName(path);
  if (!pathName) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  char head[30] = {};
  ASTArraySize read = 0;
  DURING
    ASFile file = nullptr;
    if (ASFileSysOpenFile(fileSys, pathName, ASFILE_READ, &file) == 0 && file) {
      read = ASFileRead(file, head, 28);
      ASFileClose(file);
    }
  HANDLER
    read = 0;
  END_HANDLER
  ASFileSysReleasePath(fileSys, pathName);
  if (read <= 0) return false;
  for (const char* marker : markers)
    if (std::strncmp(head, marker, std::strlen(marker)) == 0) return true;
  return false;
}

}  // namespace

bool IsPdfOrPostScriptFileW(const CStringW& path) {
  return BeginsWithOneOf(path, {"%PDF-1.", "%XRXbegin", kPostScriptMarker});
}

bool IsPostScriptFileW(const CStringW& path) { return BeginsWithOneOf(path, {kPostScriptMarker}); }

bool ComputeFileMD5AndCRC(const char* path, CString& md5, CString& crc, bool writeMd5File) {
  md5.Empty();
  crc.Empty();
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  CMD5Hasher hasher;
  ASUns32 value = 0xFFFFFFFF;
  CString digest;
  const bool hashed = HashOpenFile(file, hasher, digest, &value);
  crc.Format("%u", static_cast<unsigned>(~value));
  file.Close();
  if (hashed) {
    md5 = digest;
    if (writeMd5File) WriteMd5File(CStringW(path), md5);
  }
  return true;
}

bool WriteFolderChecksumList(const char* folder, const char* extension, const char* listPath, bool recurse,
                             int* count) {
  if (!folder || !extension || !listPath || !count) return false;
  *count = 0;
  CStringArray files;
  FindFilesByExtension(folder, extension, files, recurse);
  if (files.GetSize() == 0) return false;
  CFile list;
  if (!list.Open(listPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) return false;
  const int prefix = static_cast<int>(std::strlen(folder));
  CMD5Hasher hasher;
  bool written = true;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    const CString& path = files[i];
    if (FolderExists(path)) continue;
    ++*count;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) continue;
    CString md5;
    const bool hashed = HashOpenFile(file, hasher, md5, nullptr);
    file.Close();
    if (!hashed) continue;
    CString line;
    line.Format("%s %s\r\n", md5.GetString(), path.Mid(prefix).GetString());
    try {
      list.Write(line.GetString(), static_cast<UINT>(line.GetLength()));
    } catch (CException* e) {
      e->Delete();
      written = false;
      break;
    }
  }
  try {
    list.Close();
  } catch (CException* e) {
    e->Delete();
    written = false;
  }
  return written;
}

ASUns32 ReflectBits(ASUns32 value, int bitCount) {
  ASUns32 result = 0;
  for (int i = 0; i < bitCount && i < 32; ++i)
    if (value & (1u << i)) result |= 1u << (bitCount - 1 - i);
  return result;
}

void BuildCrc32Table() {
  for (ASUns32 i = 0; i < 256; ++i) {
    ASUns32 crc = ReflectBits(i, 8) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ (crc & 0x80000000u ? 0x04C11DB7u : 0);
    g_crc32Table[i] = ReflectBits(crc, 32);
  }
  g_crc32TableBuilt = true;
}

void ClearCrc32Table() {
  std::memset(g_crc32Table, 0, sizeof g_crc32Table);
  g_crc32TableBuilt = false;
}

ASUns32 GetCrc32TableEntry(int index) { return index >= 0 && index < 256 ? g_crc32Table[index] : 0; }

namespace {

void PutDate(CosDoc doc, CosObj dict, const char* key, const ASTimeRec& time) {
  CString text;
  MakePdfDateString(time.year, time.month, time.date, time.hour, time.minute, time.second, text);
  CosDictPut(dict, ASAtomFromString(key),
             CosNewString(doc, false, text.GetString(), static_cast<ASTArraySize>(text.GetLength())));
}

// Takes the path object (released on every way out).
CosObj EmbeddedFileStreamFrom(CosDoc doc, ASPathName pathName) {
  CosObj result = CosNewNull();
  if (!pathName) return result;
  const ASFileSys fileSys = ASGetDefaultFileSys();
  HostFileUse use;
  use.path = pathName;
  DURING
    ASFileSysItemPropsRec props;
    std::memset(&props, 0, sizeof props);
    props.size = sizeof props;
    if (ASFileSysGetItemProps(fileSys, use.path, &props) == 0 &&
        ASFileSysOpenFile(fileSys, use.path, ASFILE_READ, &use.file) == 0 && use.file &&
        (use.stm = ASFileStmRdOpen(use.file, 0)) != nullptr) {
      const CosObj stream = CosNewStream(doc, true, use.stm, 0, false, CosNewNull(), CosNewNull(), -1);
      use.Release();
      const CosObj params = CosNewDict(doc, true, 5);
      CosDictPut(params, ASAtomFromString("Size"), CosNewInteger(doc, false, CosStreamLength(stream)));
      if (props.creationDateKnown) PutDate(doc, params, "CreationDate", props.creationDate);
      if (props.modDateKnown) PutDate(doc, params, "ModDate", props.modDate);
      CosDictPut(CosStreamDict(stream), ASAtomFromString("Params"), params);
      result = stream;
    }
    use.Release();
  HANDLER
    use.Release();
    result = CosNewNull();
  END_HANDLER
  return result;
}

}  // namespace

CosObj CreateEmbeddedFileStream(CosDoc doc, const char* path) {
  if (!path) return CosNewNull();
  return EmbeddedFileStreamFrom(
      doc, ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"), path, nullptr));
}

CosObj CreateEmbeddedFileStreamW(CosDoc doc, const CStringW& path) {
  return EmbeddedFileStreamFrom(doc, CreateTextPathName(path));
}
