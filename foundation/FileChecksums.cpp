#include "foundation/FileChecksums.h"

#include <cstring>
#include <vector>

#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "foundation/MD5Hashing.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/mfc/CFile.h"

namespace {

const DWORD kReadBlock = 4098;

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
  HCRYPTHASH hash = 0;
  std::vector<BYTE> block(kReadBlock);
  ULONGLONG total = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block.data(), kReadBlock, &read, nullptr) || read == 0) break;
    total += read;
    // A hash object that could not be made is tried again with the next block.
    if (!hash && hasher.GetProvider()) CryptCreateHash(hasher.GetProvider(), CALG_MD5, 0, 0, &hash);
    if (hash) CryptHashData(hash, block.data(), read, 0);
    if (read < kReadBlock) break;
  }
  CloseHandle(file);
  if (byteCount) *byteCount = total;
  if (hash) {
    BYTE digest[16];
    DWORD length = sizeof(digest);
    if (CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) && length == 16) {
      FormatHashHex(digest, md5, false);
      if (writeMd5File) WriteMd5File(path, md5);
    }
    CryptDestroyHash(hash);
  }
  return true;
}

bool ComputeFileMD5(const CString& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount) {
  return ComputeFileMD5W(CStringW(path), md5, writeMd5File, byteCount);
}

bool IsPdfOrPostScriptFileW(const CStringW& path) {
  static const char* const kMarkers[] = {"%PDF-1.", "%XRXbegin", "%!PS-Adobe"};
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
  for (const char* marker : kMarkers)
    if (std::strncmp(head, marker, std::strlen(marker)) == 0) return true;
  return false;
}
