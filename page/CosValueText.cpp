#include "page/CosValueText.h"

#include <cstring>
#include <vector>
#include "foundation/HostText.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"

bool IsControlCharA(unsigned char c) { return c < 32 || c == 127; }

bool IsControlCharW(WCHAR c) { return c < 32 || c == 127; }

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

std::vector<char> ReadCosStreamData(CosObj stream) {
  std::vector<char> data;
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  char block[1024];
  for (;;) {
    const ASTArraySize got = ASStmRead(block, 1, sizeof block, stm);
    if (got <= 0) break;
    data.insert(data.end(), block, block + got);
    if (got < static_cast<ASTArraySize>(sizeof block)) break;
  }
  ASStmClose(stm);
  return data;
}

bool GetCosStreamText(CosObj stream, CStringW& text, bool replaceControlChars) {
  text.Empty();
  if (CosObjGetType(stream) != CosStream) return false;
  const std::vector<char> data = ReadCosStreamData(stream);
  const CASText decoded(data.data(), static_cast<int>(data.size()));
  text = decoded.GetUnicode();
  if (replaceControlChars) {
    for (int i = 0; i < text.GetLength(); ++i)
      if (IsControlCharW(text[i])) text.SetAt(i, u' ');
  }
  return true;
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
