#include "foundation/HostText.h"

#include <cstring>

#include "platform/hostapi/HostCalls.h"

CASText::CASText() : m_text(ASTextNew()) {}

CASText::CASText(const CStringW& text) : m_text(ASTextNew()) { SetStringW(text); }

CASText::CASText(ASText text) : m_text(ASTextDup(text)) {}

CASText::CASText(const char* pdfText, int length) : m_text(ASTextNew()) { SetPDFText(pdfText, length); }

CASText::CASText(CosObj obj) : m_text(ASTextNew()) { SetFromCosString(obj); }

CASText::~CASText() {
  if (m_text) ASTextDestroy(m_text);
}

const char* CASText::GetEncoded() const {
  const ASHostEncoding best = ASTextGetBestEncoding(m_text, nullptr);
  return ASTextGetEncoded(m_text, best);
}

const WCHAR* CASText::GetUnicode() const { return reinterpret_cast<const WCHAR*>(ASTextGetUnicode(m_text)); }

char* CASText::CopyAsPDFText() const {
  ASUTF16Val* units = ASTextGetUnicodeCopy(m_text, kUTF16BigEndian);
  size_t count = 0;
  if (units)
    while (units[count]) ++count;
  const size_t bytes = 2 * count + 4;
  char* buffer = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(bytes)));
  buffer[0] = static_cast<char>(0xFE);
  buffer[1] = static_cast<char>(0xFF);
  if (count) memcpy(buffer + 2, units, 2 * count);  // already big endian
  buffer[bytes - 2] = 0;
  buffer[bytes - 1] = 0;
  if (units) ASfree(units);
  return buffer;
}

void CASText::SetStringW(const CStringW& text) {
  ASTextSetUnicode(m_text, reinterpret_cast<const ASUTF16Val*>(text.GetString()), kUTF16HostEndian);
}

void CASText::SetPDFText(const char* pdfText, int length) {
  if (!pdfText) {
    ASTextMakeEmpty(m_text);
    return;
  }
  ASTextSetSizedPDText(m_text, pdfText, length);
}

bool CASText::SetFromCosString(CosObj obj) {
  if (CosObjGetType(obj) != CosString) {
    ASTextMakeEmpty(m_text);
    return false;
  }
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(obj, &length);
  ASTextSetSizedPDText(m_text, bytes, length);
  return true;
}
