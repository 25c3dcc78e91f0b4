// Document information entries, XMP metadata and page labels of a document.
#include <cstdlib>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/TextMacros.h"
#include "foundation/HostText.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Keys that CopyDocumentProperties carries over, in order; "ModDate" is the destination's own.
const char* const kCopiedInfoKeys[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate"};
const char* const kCopiedCatalogKeys[] = {"URI",      "Lang",       "AA",         "OutputIntent",      "OpenAction", "PageMode",
                                          "PageLayout", "MarkInfo", "SpiderInfo", "ViewerPreferences", "Metadata"};

const char16_t kOwnNamespace[] = u"Zendrik";
const char16_t kOwnPrefix[] = u"zndk";

// The whole stored value of an entry, zero bytes included; raises what the host raises. A value is never
// cut: what the metadata editor reads it may write back.
std::vector<char> ReadInfoBytes(PDDoc pdDoc, const char* key) {
  const ASInt32 length = PDDocGetInfo(pdDoc, key, nullptr, 0);
  std::vector<char> bytes(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  const ASInt32 read = length > 0 ? PDDocGetInfo(pdDoc, key, bytes.data(), length + 1) : 0;
  bytes.resize(static_cast<size_t>(read > 0 ? read : 0));
  return bytes;
}

}  // namespace

bool CAcrobatDoc::GetInfo(const char* key, CString& value) const {
  value.Empty();
  if (!m_pdDoc || key == nullptr) return false;
  DURING
    const std::vector<char> bytes = ReadInfoBytes(m_pdDoc, key);
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != '\0') ++length;
    value = CString(bytes.data(), static_cast<int>(length));
  HANDLER
    value.Empty();
  END_HANDLER
  return !value.IsEmpty();
}

int CAcrobatDoc::GetInfoInt(const char* key, int defaultValue) const {
  CString value;
  if (!GetInfo(key, value)) return defaultValue;
  return std::atoi(value.GetString());
}

bool CAcrobatDoc::GetInfoText(const char* key, CStringW& value) const {
  value.Empty();
  if (!m_pdDoc || key == nullptr) return false;
  bool found = false;
  DURING
    const std::vector<char> bytes = ReadInfoBytes(m_pdDoc, key);
    if (!bytes.empty()) {
      const CASText text(bytes.data(), static_cast<int>(bytes.size()));
      value = text.GetUnicode();
      found = true;
    }
  HANDLER
    value.Empty();
    found = false;
  END_HANDLER
  return found;
}

bool CAcrobatDoc::SetInfo(const char* key, const CString& value) {
  if (!m_pdDoc || key == nullptr) return false;
  bool ok = false;
  DURING
    PDDocSetInfo(m_pdDoc, key, value.GetString(), value.GetLength());
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::SetInfoText(const CStringW& key, const CStringW& value) {
  if (!m_pdDoc) return false;
  const CString narrowKey(key);
  int size = 0;
  char* bytes = MakeUtf16BEWithBOM(value.GetString(), value.GetLength(), size);
  if (bytes == nullptr) return false;
  bool ok = false;
  DURING
    PDDocSetInfo(m_pdDoc, narrowKey.GetString(), bytes, size);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  ASfree(bytes);
  return ok;
}

bool CAcrobatDoc::CopyDocumentProperties(CAcrobatDoc& source) {
  if (!m_pdDoc) return false;
  if (source.m_pdDoc) {
    for (const char* key : kCopiedInfoKeys) {
      // The whole value as stored: a UTF-16 value arrives whole, not cut at its first zero byte.
      DURING
        const std::vector<char> bytes = ReadInfoBytes(source.m_pdDoc, key);
        if (!bytes.empty()) PDDocSetInfo(m_pdDoc, key, bytes.data(), static_cast<ASInt32>(bytes.size()));
      HANDLER
      END_HANDLER
    }
  }
  for (const char* key : kCopiedCatalogKeys) CopyCatalogEntry(source, key);
  return true;
}

bool CAcrobatDoc::CopyCatalogEntry(CAcrobatDoc& sourceDoc, const char* key) {
  if (!m_pdDoc || !sourceDoc.m_pdDoc || key == nullptr) return false;
  bool copied = false;
  DURING
    const ASAtom atom = ASAtomFromString(key);
    CosObj value = CosDictGet(CosDocGetRoot(sourceDoc.GetCosDoc()), atom);
    if (CosObjGetType(value) != CosNull) {
      CosDoc cosDoc = GetCosDoc();
      CosDictPut(CosDocGetRoot(cosDoc), atom, CosObjCopy(value, cosDoc, true));
      copied = true;
    }
  HANDLER
    copied = false;
  END_HANDLER
  return copied;
}

bool CAcrobatDoc::GetXMPPacket(CStringW& text) const {
  text.Empty();
  if (!m_pdDoc) return false;
  bool found = false;
  DURING
    ASText packet = PDDocGetXAPMetadata(m_pdDoc);
    if (packet != nullptr) {
      ASTextToStringW(text, packet);
      ASTextDestroy(packet);
      found = true;
    }
  HANDLER
    text.Empty();
    found = false;
  END_HANDLER
  return found;
}

bool CAcrobatDoc::GetCustomMetadataNames(CStringWArray& names) const {
  names.RemoveAll();
  CStringW packet;
  if (!GetXMPPacket(packet)) return false;
  CRegularExpression re;
  if (!re.CompileW(u"(?<=pdfx[:])[^=]+")) return true;
  CRegexpMatchArrayW matches;
  re.FindAllMatchesW(packet.GetString(), matches);
  for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
    CStringW name;
    DecodeHexEscapes(matches[i].text, name);
    names.Add(name);
  }
  return true;
}

bool CAcrobatDoc::GetXMPProperty(const CStringW& path, CStringW& value) const {
  value.Empty();
  if (!m_pdDoc) return false;
  const CASText ns(CStringW(u"dc"));
  const CASText pathText(path);
  ASText result = PDDocGetXAPMetadataProperty(m_pdDoc, ns, pathText);
  if (result != nullptr) {
    ASTextToStringW(value, result);
    ASTextDestroy(result);
  }
  return !value.IsEmpty();
}

bool CAcrobatDoc::SetXMPProperty(const CStringW& path, const CStringW& value) {
  if (!m_pdDoc) return false;
  const CASText pathText(path);
  const CASText ns{CStringW(kOwnNamespace)};
  const CASText prefix{CStringW(kOwnPrefix)};
  const CASText valueText(value);
  bool ok = false;
  DURING
    PDDocSetXAPMetadataProperty(m_pdDoc, ns, prefix, pathText, valueText);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::GetPageLabel(int pageIndex, CStringW& label) const {
  label.Empty();
  if (!m_pdDoc) return false;
  DURING
    const CASText text;
    PDDocGetLabelForPageNum(m_pdDoc, pageIndex, text);
    label = text.GetUnicode();
  HANDLER
    label.Empty();
  END_HANDLER
  return !label.IsEmpty();
}
