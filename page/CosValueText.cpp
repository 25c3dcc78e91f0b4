#include "page/CosValueText.h"

#include <cstring>
#include <vector>
#include "foundation/HostText.h"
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
