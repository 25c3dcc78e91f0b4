#include "page/CosValueText.h"

#include <cstring>
#include <vector>
#include "foundation/Escaping.h"
#include "foundation/HostText.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"

bool IsControlCharW(WCHAR c) { return c < 32 || c == 127; }

bool IsControlCharA(unsigned char c) { return IsControlCharW(c); }

bool GetCosStringText(CosObj obj, CString& text, bool toHostEncoding, bool replaceControlChars) {
  text.Empty();
  if (CosObjGetType(obj) != CosString) return false;
  ASTArraySize n = 0;
  CosCopyStringValue(obj, nullptr, 0, &n);
  if (n <= 0) return false;
  std::vector<char> bytes(static_cast<size_t>(n) + 20, 0);
  CosCopyStringValue(obj, bytes.data(), n, &n);
  if (toHostEncoding) {
    // The host's narrow text is UTF-8 here: a PDF text byte or unit may take three bytes.
    std::vector<char> host(3 * static_cast<size_t>(n) + 20, 0);
    PDXlateToHostEx(bytes.data(), static_cast<ASUns32>(n), host.data(), static_cast<ASUns32>(host.size()));
    text = host.data();
  } else {
    text = bytes.data();
  }
  if (replaceControlChars) {
    for (int i = 0; i < text.GetLength(); ++i)
      if (IsControlCharA(static_cast<unsigned char>(text[i]))) text.SetAt(i, ' ');
  }
  return true;
}

bool GetCosStreamBytes(CosObj stream, CByteArray& bytes) {
  bytes.RemoveAll();
  if (CosObjGetType(stream) != CosStream) return false;
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  BYTE block[1024];
  for (;;) {
    const ASTArraySize got = ASStmRead(reinterpret_cast<char*>(block), 1, sizeof block, stm);
    if (got <= 0) break;
    const INT_PTR at = bytes.GetSize();
    bytes.SetSize(at + got);
    std::memcpy(bytes.GetData() + at, block, static_cast<size_t>(got));
    if (got < static_cast<ASTArraySize>(sizeof block)) break;
  }
  ASStmClose(stm);
  return !bytes.IsEmpty();
}

bool GetCosStringBytes(CosObj obj, CByteArray& bytes) {
  bytes.RemoveAll();
  if (CosObjGetType(obj) != CosString) return false;
  ASTArraySize n = 0;
  const char* value = CosStringValue(obj, &n);
  if (n <= 0) return false;
  bytes.SetSize(n);
  std::memcpy(bytes.GetData(), value, static_cast<size_t>(n));
  return true;
}

ASText GetCosStringASText(CosObj obj) {
  CByteArray bytes;
  if (!GetCosStringBytes(obj, bytes)) return nullptr;
  return ASTextFromSizedPDText(reinterpret_cast<const char*>(bytes.GetData()), static_cast<ASInt32>(bytes.GetSize()));
}

bool GetCosObjectDisplayText(CosObj obj, CString& text) {
  text.Empty();
  const CosType type = CosObjGetType(obj);
  if (type == CosName) {
    text = ASAtomGetString(CosNameValue(obj));
  } else if (type == CosString) {
    ASTArraySize n = 0;
    const char* bytes = CosStringValue(obj, &n);
    if (n <= 0) return false;
    // UTF-8 host text: up to three bytes for each PDF text byte.
    std::vector<char> host(3 * static_cast<size_t>(n) + 1, 0);
    PDXlateToHostEx(bytes, static_cast<ASUns32>(n), host.data(), static_cast<ASUns32>(host.size()));
    text = host.data();
  } else {
    return false;
  }
  text = XmlEscape(text);
  return true;
}

ASBool DescribeCosKeyProc(CosObj key, CosObj, void*) {
  CString text;
  GetCosObjectDisplayText(key, text);
  return true;
}

bool IsCosNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

bool IsCosNullRef(const CosObj* obj) { return obj == nullptr || CosObjGetType(*obj) == CosNull; }

void InitNullCosObj(CosObj& obj) { obj = CosNewNull(); }

bool GetCosStreamText(CosObj stream, CStringW& text, bool replaceControlChars) {
  text.Empty();
  if (CosObjGetType(stream) != CosStream) return false;
  CByteArray data;
  if (!GetCosStreamBytes(stream, data)) return false;
  const CASText decoded(reinterpret_cast<const char*>(data.GetData()), static_cast<int>(data.GetSize()));
  text = decoded.GetUnicode();
  if (replaceControlChars) {
    for (int i = 0; i < text.GetLength(); ++i)
      if (IsControlCharW(text[i])) text.SetAt(i, u' ');
  }
  return !text.IsEmpty();
}

bool GetCosObjectTextW(CosObj obj, CStringW& text, bool replaceControlChars) {
  text.Empty();
  const CosType type = CosObjGetType(obj);
  if (type == CosName) {
    text = CStringW(ASAtomGetString(CosNameValue(obj)));
  } else if (type == CosString) {
    ASTArraySize n = 0;
    const char* bytes = CosStringValue(obj, &n);
    if (n <= 0) return false;
    const CASText decoded(bytes, static_cast<int>(n));
    text = decoded.GetUnicode();
  } else {
    return false;
  }
  if (replaceControlChars) {
    for (int i = 0; i < text.GetLength(); ++i)
      if (IsControlCharW(text[i])) text.SetAt(i, u' ');
  }
  return true;
}

CosObj MakeCosString(CosDoc doc, const char* hostText, bool unicode) {
  int size = 0;
  char* bytes = TranslateToPdfText(hostText ? hostText : "", unicode, size);
  CHostBytes pdfText(bytes, size);
  return CosNewString(doc, false, pdfText.Data(), static_cast<ASTArraySize>(pdfText.Size()));
}

CosObj NewCosStringFromText(CosDoc doc, const CString& text) {
  return CosNewString(doc, false, text.GetString(), static_cast<ASTArraySize>(text.GetLength()));
}

CosObj MakeCosStringW(CosDoc doc, const CStringW& text) {
  int size = 0;
  char* bytes = TranslateToPdfTextW(text.GetString(), text.GetLength(), size);
  CHostBytes pdfText(bytes, size);
  return CosNewString(doc, false, pdfText.Data(), static_cast<ASTArraySize>(pdfText.Size()));
}
