#include "foundation/TextEncoding.h"

#include <cstring>
#include <string>

#include "foundation/HostText.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/Windows.h"

ASText StringToASText(const char* text) {
  ASText t = ASTextNew();
  ASTextSetEncoded(t, text ? text : "", ASScriptToHostEncoding(kASRomanScript));
  return t;
}

ASText StringToASTextW(const CStringW& text) {
  ASText t = ASTextNew();
  ASTextSetSizedUnicode(t, reinterpret_cast<const ASUTF16Val*>(text.GetString()), kUTF16HostEndian,
                        text.GetLength() * 2);
  return t;
}

const char* ASTextToString(ASText text) {
  if (!text) return nullptr;
  return ASTextGetEncoded(text, ASScriptToHostEncoding(kASRomanScript));
}

void ASTextToStringW(CStringW& out, ASText text) {
  out.Empty();
  if (!text) return;
  const ASUTF16Val* units = ASTextGetUnicode(text);
  if (units) out = reinterpret_cast<const WCHAR*>(units);
}

void GetWordText(PDWord word, ASUns32 flags, CStringW& out) {
  out.Empty();
  ASText text = ASTextNew();
  try {
    PDWordGetASText(word, flags, text);
    if (!ASTextIsEmpty(text)) ASTextToStringW(out, text);
  } catch (...) {
    ASTextDestroy(text);
    throw;
  }
  ASTextDestroy(text);
}

bool Utf8ToWide(const char* bytes, int byteCount, CStringW& out) {
  out.Empty();
  if (!bytes || byteCount <= 0) return false;
  CStringW buffer;
  WCHAR* p = buffer.GetBuffer(byteCount + 1);
  memset(p, 0, sizeof(WCHAR) * static_cast<size_t>(byteCount + 1));
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, p, byteCount + 1);
  buffer.ReleaseBuffer(-1);
  out = buffer;
  return n > 0;
}

char* WideToUtf8(const WCHAR* text, int charCount, int& byteCount) {
  if (charCount < 0) charCount = 0;
  const size_t size = 4 * static_cast<size_t>(charCount) + 2;
  char* buffer = new char[size]();
  byteCount = 0;
  if (text && charCount > 0)
    byteCount = WideCharToMultiByte(CP_UTF8, 0, text, charCount, buffer, static_cast<int>(size), nullptr, nullptr);
  return buffer;
}

bool WideToAnsi(const WCHAR* text, int charCount, CString& out) {
  out.Empty();
  if (!text || charCount <= 0) return false;
  const int size = 4 * charCount + 2;
  CString buffer;
  char* p = buffer.GetBuffer(size);
  memset(p, 0, static_cast<size_t>(size));
  const int n = WideCharToMultiByte(CP_ACP, 0, text, charCount, p, size, nullptr, nullptr);
  buffer.ReleaseBuffer(n > 0 ? n : 0);
  out = buffer;
  return n > 0;
}

namespace {
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One step of the counting walk: past the lead byte and up to three continuation bytes.
int Step(const unsigned char* p, int position, int limit) {
  ++position;
  for (int taken = 0; taken < 3 && position < limit && IsContinuation(p[position]); ++taken) ++position;
  return position;
}
}  // namespace

int Utf8CharCount(const char* bytes, int byteLimit) {
  if (!bytes) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  int position = 0;
  int count = 0;
  while (position < byteLimit && p[position] != 0) {
    position = Step(p, position, byteLimit);
    ++count;
  }
  return count;
}

int Utf8ByteCount(const char* bytes, int charCount) {
  if (!bytes) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const int limit = static_cast<int>(strlen(bytes));
  int position = 0;
  for (int i = 0; i < charCount && position < limit; ++i) position = Step(p, position, limit);
  return position;
}

char* TranslateToPdfText(const char* hostText, bool unicode, int& size) {
  size = 0;
  if (!hostText) return nullptr;
  const ASUns32 length = static_cast<ASUns32>(strlen(hostText));
  const ASUns32 bufferSize = 4 * length + 16;
  char* buffer = static_cast<char*>(ASmalloc(bufferSize));
  memset(buffer, 0, bufferSize);
  size = PDXlateToPDFDocEncEx(unicode, hostText, length, buffer, bufferSize);
  return buffer;
}

char* TranslateToPdfTextW(const WCHAR* text, int charCount, int& size) {
  size = 0;
  if (!text) return nullptr;
  if (charCount < 0) charCount = 0;
  // The host translates host text: hand it the UTF-8 form, not the raw UTF-16 bytes.
  const std::string hostText = QvUtf16ToUtf8(std::u16string_view(text, static_cast<size_t>(charCount)));
  const ASUns32 bufferSize = 8 * static_cast<ASUns32>(charCount) + 16;
  char* buffer = static_cast<char*>(ASmalloc(bufferSize));
  memset(buffer, 0, bufferSize);
  size = PDXlateToPDFDocEncEx(true, hostText.data(), static_cast<ASUns32>(hostText.size()), buffer, bufferSize);
  return buffer;
}

namespace {
// Bytes of PDF text: UTF-16 with mark ends at a zero unit, PDFDocEncoding at a zero byte.
ASUns32 PdfTextLength(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] == 0xFE && p[1] == 0xFF) {
    ASUns32 n = 2;
    while (p[n] != 0 || p[n + 1] != 0) n += 2;
    return n;
  }
  return static_cast<ASUns32>(strlen(text));
}
}  // namespace

bool PdfTextToHostString(const char* pdfText, CString& out) {
  out.Empty();
  if (!pdfText) return false;
  const ASUns32 length = PdfTextLength(pdfText);
  const ASUns32 bufferSize = 4 * length + 16;
  char* buffer = static_cast<char*>(ASmalloc(bufferSize));
  memset(buffer, 0, bufferSize);
  const ASInt32 size = PDXlateToHostEx(pdfText, length, buffer, bufferSize);
  out = buffer;
  ASfree(buffer);
  return size > 0;
}

void PdfTextToStringW(const char* bytes, int length, CStringW& out) {
  out.Empty();
  if (!bytes) return;
  CASText text(bytes, length);
  const WCHAR* units = text.GetUnicode();
  if (units) out = units;
}

char* MakeUtf16BEWithBOM(const WCHAR* text, int charCount, int& size) {
  if (charCount < 0 || !text) charCount = 0;
  const size_t bytes = 2 * static_cast<size_t>(charCount) + 4;
  unsigned char* buffer = static_cast<unsigned char*>(ASmalloc(static_cast<ASSize_t>(bytes)));
  buffer[0] = 0xFE;
  buffer[1] = 0xFF;
  for (int i = 0; i < charCount; ++i) {
    buffer[2 + 2 * i] = static_cast<unsigned char>(text[i] >> 8);
    buffer[3 + 2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
  }
  buffer[bytes - 2] = 0;
  buffer[bytes - 1] = 0;
  size = 2 * charCount + 2;
  return reinterpret_cast<char*>(buffer);
}

char* BytesToUtf16BEWithBOM(const BYTE* littleEndianBytes, int charCount) {
  if (charCount < 0 || !littleEndianBytes) charCount = 0;
  const size_t bytes = 2 * static_cast<size_t>(charCount) + 4;
  unsigned char* buffer = static_cast<unsigned char*>(ASmalloc(static_cast<ASSize_t>(bytes)));
  buffer[0] = 0xFE;
  buffer[1] = 0xFF;
  for (int i = 0; i < charCount; ++i) {
    buffer[2 + 2 * i] = littleEndianBytes[2 * i + 1];
    buffer[3 + 2 * i] = littleEndianBytes[2 * i];
  }
  buffer[bytes - 2] = 0;
  buffer[bytes - 1] = 0;
  return reinterpret_cast<char*>(buffer);
}

CosObj StringToCosString(CosDoc doc, const CStringW& text) {
  int size = 0;
  char* buffer = MakeUtf16BEWithBOM(text.GetString(), text.GetLength(), size);
  CosObj result {};
  try {
    result = CosNewString(doc, false, buffer, size);
  } catch (...) {
    ASfree(buffer);
    throw;
  }
  ASfree(buffer);
  return result;
}
