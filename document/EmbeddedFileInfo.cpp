#include "document/EmbeddedFileInfo.h"

#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/FileNames.h"
#include "foundation/HostMenusViews.h"
#include "foundation/MD5Hashing.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinCrypt.h"

namespace {

const ASInt32 kOpenDecoded = 2;
const int kReadBlock = 1024;

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

CosObj DictGet(CosObj dict, const char* key) {
  return CosObjGetType(dict) == CosDict ? CosDictGet(dict, ASAtomFromString(key)) : CosNewNull();
}

bool DictHas(CosObj dict, const char* key) {
  return CosObjGetType(dict) == CosDict && CosDictKnown(dict, ASAtomFromString(key));
}

// The embedded stream of a file specification ("EF" "F"); the null object when there is none.
CosObj EmbeddedStream(CosObj fileSpec) { return DictGet(DictGet(fileSpec, "EF"), "F"); }

// Fills the name from the keys in order, each only while the name is still empty.
void ReadName(CosObj fileSpec, CEmbeddedFileInfo& info, const char* const* keys, size_t count, bool unicodeFirst) {
  for (size_t i = 0; i < count && info.m_strName.IsEmpty(); ++i) {
    const bool wide = unicodeFirst && CString(keys[i]) == "UF";
    info.m_strName = wide ? GetCosDictStringW(fileSpec, keys[i]) : CStringW(GetCosDictString(fileSpec, keys[i]));
  }
}

CStringW ItemText(CosObj value, bool inSubitem);

// The text of one collection-item value. A subitem's parts are plain values: nothing inside a subitem
// is followed, so a subitem that holds itself, or one shared at every level, is read at once.
CStringW CollectionValueText(CosObj value, bool inSubitem) {
  CStringW text;
  switch (CosObjGetType(value)) {
    case CosInteger:
      text.Format(u"%d", CosIntegerValue(value));
      break;
    case CosFixed:
      text.Format(u"%f", static_cast<double>(ASFixedToFloat(CosFixedValue(value))));
      break;
    case CosBoolean:
      text = CosBooleanValue(value) ? u"yes" : u"no";
      break;
    case CosName:
      text = CStringW(ASAtomGetString(CosNameValue(value)));
      break;
    case CosString:
      CosStringToStringW(value, text);
      break;
    case CosDict:
      // A subitem: its prefix followed by its data.
      if (!inSubitem) text = ItemText(DictGet(value, "P"), true) + ItemText(DictGet(value, "D"), true);
      break;
    default:
      break;
  }
  return text;
}

// The value's text as an item shows it: dates ("D:...") in their numeric display form.
CStringW ItemText(CosObj value, bool inSubitem) {
  CStringW text = CollectionValueText(value, inSubitem);
  if (text.Left(2) == u"D:") {
    CString display;
    if (FormatPdfDateNumeric(CString(text), display)) text = CStringW(display);
  }
  return text;
}

}  // namespace

CEmbeddedFileInfo::CEmbeddedFileInfo()
    : m_nSize(0), m_nObjectNumber(0), m_nReserved1(0), m_nReserved2(1), m_mapProperties(10) {}

CEmbeddedFileInfo::CEmbeddedFileInfo(const CEmbeddedFileInfo& other) : CEmbeddedFileInfo() { *this = other; }

CEmbeddedFileInfo& CEmbeddedFileInfo::operator=(const CEmbeddedFileInfo& other) {
  if (this == &other) return *this;
  m_strName = other.m_strName;
  m_strFileName = other.m_strFileName;
  m_nSize = other.m_nSize;
  m_strDescription = other.m_strDescription;
  m_strModDate = other.m_strModDate;
  m_strCreationDate = other.m_strCreationDate;
  m_strMD5 = other.m_strMD5;
  m_strReserved1 = other.m_strReserved1;
  m_strReserved2 = other.m_strReserved2;
  m_nObjectNumber = other.m_nObjectNumber;
  m_nReserved1 = other.m_nReserved1;
  m_nReserved2 = other.m_nReserved2;
  m_strDocumentID = other.m_strDocumentID;
  m_mapProperties.RemoveAll();
  POSITION pos = other.m_mapProperties.GetStartPosition();
  while (pos != nullptr) {
    CStringW key;
    CStringW value;
    other.m_mapProperties.GetNextAssoc(pos, key, value);
    m_mapProperties.SetAt(key.GetString(), value.GetString());
  }
  m_arrChildren.RemoveAll();
  for (INT_PTR i = 0; i < other.m_arrChildren.GetSize(); ++i) m_arrChildren.Add(other.m_arrChildren[i]);
  return *this;
}

CEmbeddedFileInfo::~CEmbeddedFileInfo() = default;

CString CEmbeddedFileInfo::GetValue(const char* key) const {
  CStringW value;
  if (key == nullptr || !m_mapProperties.Lookup(CStringW(key).GetString(), value)) return CString();
  return CString(value);
}

CString GetCosDictString(CosObj dict, const char* key) {
  CString text;
  DURING
    if (DictHas(dict, key)) {
      CosObj value = DictGet(dict, key);
      if (CosObjGetType(value) == CosName) {
        text = ASAtomGetString(CosNameValue(value));
      } else if (CosObjGetType(value) == CosString) {
        CosStringToString(value, text);
      }
    }
  HANDLER
    text.Empty();
  END_HANDLER
  return text;
}

CStringW GetCosDictStringW(CosObj dict, const char* key) {
  CStringW text;
  DURING
    if (DictHas(dict, key)) {
      CosObj value = DictGet(dict, key);
      if (CosObjGetType(value) == CosName) {
        text = CStringW(ASAtomGetString(CosNameValue(value)));
      } else if (CosObjGetType(value) == CosString) {
        CosStringToStringW(value, text);
      }
    }
  HANDLER
    text.Empty();
  END_HANDLER
  return text;
}

void ComputeStreamMD5(CosObj stream, CString& md5) {
  md5.Empty();
  if (CosObjGetType(stream) != CosStream) return;
  CMD5Hasher hasher;
  HCRYPTHASH hash = 0;
  DWORD total = 0;
  ASStm stm = nullptr;
  DURING
    stm = CosStreamOpenStm(stream, kOpenDecoded);
    std::vector<char> block(kReadBlock);
    for (;;) {
      const ASTArraySize read = ASStmRead(block.data(), 1, kReadBlock, stm);
      if (read > 0) {
        if (!hash && hasher.GetProvider()) CryptCreateHash(hasher.GetProvider(), CALG_MD5, 0, 0, &hash);
        if (hash) CryptHashData(hash, reinterpret_cast<const BYTE*>(block.data()), static_cast<DWORD>(read), 0);
        total += static_cast<DWORD>(read);
      }
      if (read < kReadBlock) break;
    }
  HANDLER
    total = 0;
  END_HANDLER
  if (stm != nullptr) ASStmClose(stm);
  if (hash) {
    BYTE digest[16];
    DWORD length = sizeof digest;
    if (total > 0 && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) && length == 16) {
      FormatHashHex(digest, md5, false);
    }
    CryptDestroyHash(hash);
  }
}

void ReadEmbeddedFileParams(CosObj stream, CEmbeddedFileInfo& info) {
  info.m_strModDate.Empty();
  info.m_strCreationDate.Empty();
  CosObj dict = CosStreamDict(stream);
  if (IsNull(dict)) return;
  info.m_nSize = CosStreamLength(stream);
  CosObj params = DictGet(dict, "Params");
  if (IsNull(params)) return;
  info.m_strCreationDate = GetCosDictString(params, "CreationDate");
  info.m_strModDate = GetCosDictString(params, "ModDate");
  CosObj size = DictGet(params, "Size");
  if (CosObjGetType(size) == CosInteger) info.m_nSize = CosIntegerValue(size);
}

bool ReadEmbeddedFileInfo(CosObj fileSpec, CEmbeddedFileInfo& info) {
  bool ok = true;
  DURING
    CosObj stream = EmbeddedStream(fileSpec);
    if (CosObjGetType(fileSpec) == CosDict && !IsNull(stream)) {
      info.m_nObjectNumber = CosObjGetID(fileSpec);
      const char* const keys[] = {"UF", "F", "Dos", "Mac", "Unix"};
      ReadName(fileSpec, info, keys, 5, true);
      info.m_strDescription = GetCosDictStringW(fileSpec, "Desc");
      CosObj items = DictGet(fileSpec, "CI");
      if (!IsNull(items)) CosObjEnum(items, &EnumCollectionItemProc, &info);
      ComputeStreamMD5(stream, info.m_strMD5);
      ReadEmbeddedFileParams(stream, info);
      info.m_mapProperties.SetAt(u"Original Filename", GetFileTitleW(info.m_strName).GetString());
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool ReadAttachmentAnnotation(CosObj annot, CEmbeddedFileInfo& info) {
  bool ok = true;
  DURING
    CosObj fileSpec = DictGet(annot, "FS");
    CosObj stream = EmbeddedStream(fileSpec);
    if (DictHas(annot, "FS") && !IsNull(stream)) {
      info.m_nObjectNumber = CosObjGetID(annot);
      const char* const keys[] = {"F", "UF", "Dos", "Mac", "Unix"};
      ReadName(fileSpec, info, keys, 5, false);
      info.m_strDescription = CStringW(GetCosDictString(annot, "Contents"));
      ComputeStreamMD5(stream, info.m_strMD5);
      CosObj items = DictGet(annot, "CI");
      if (!IsNull(items)) CosObjEnum(items, &EnumCollectionItemProc, &info);
      ReadEmbeddedFileParams(stream, info);
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool ReadEmbeddedFileObject(CosObj obj, CEmbeddedFileInfo& info) {
  if (CosObjGetType(obj) != CosDict) return false;
  if (DictHas(obj, "FS")) return ReadAttachmentAnnotation(obj, info);
  if (DictHas(obj, "EF")) return ReadEmbeddedFileInfo(obj, info);
  return false;
}

ASBool EnumEmbeddedFileProc(CosObj, CosObj value, void* clientData) {
  auto* data = static_cast<CEmbeddedFileEnumData*>(clientData);
  CEmbeddedFileInfo info;
  if (data != nullptr && ReadEmbeddedFileInfo(value, info)) data->files.Add(info);
  return true;
}

ASBool AddAttachmentAnnotProc(CosObj annot, void* clientData) {
  auto* data = static_cast<CEmbeddedFileEnumData*>(clientData);
  CEmbeddedFileInfo info;
  if (data != nullptr && ReadAttachmentAnnotation(annot, info)) data->files.Add(info);
  return true;
}

ASBool EnumCollectionItemProc(CosObj key, CosObj value, void* clientData) {
  auto* info = static_cast<CEmbeddedFileInfo*>(clientData);
  if (info == nullptr) return true;
  DURING
    CStringW keyText;
    if (CosObjGetType(key) == CosName) keyText = CStringW(ASAtomGetString(CosNameValue(key)));
    const CStringW text = ItemText(value, false);
    if (!keyText.IsEmpty()) info->m_mapProperties.SetAt(keyText.GetString(), text.GetString());
  HANDLER
  END_HANDLER
  return true;
}
