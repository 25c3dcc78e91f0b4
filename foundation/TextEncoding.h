// Conversions between the system's strings (narrow UTF-8, wide UTF-16), UTF-8 byte runs, host text
// objects, the host's PDF text (PDFDocEncoding, or UTF-16 big endian with mark) and Cos strings.
// Buffers the host allocates are freed with ASfree.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// New host text objects; the caller destroys them (ASTextDestroy).
ASText StringToASText(const char* text);
ASText StringToASTextW(const CStringW& text);
// The host's narrow form, owned by the text; null for a null text.
const char* ASTextToString(ASText text);
void ASTextToStringW(CStringW& out, ASText text);
// The text of a word of the host's word finder, asked with the flags; empty for an empty word.
void GetWordText(PDWord word, ASUns32 flags, CStringW& out);

// UTF-8 bytes to wide text; true when characters were converted (out is set in any case, up to a zero).
bool Utf8ToWide(const char* bytes, int byteCount, CStringW& out);
// A new zeroed buffer (delete[]) holding the UTF-8 form; byteCount gets its length.
char* WideToUtf8(const WCHAR* text, int charCount, int& byteCount);
bool WideToAnsi(const WCHAR* text, int charCount, CString& out);
// Characters in the first bytes up to the limit / bytes of the first characters, stopping at a zero byte.
int Utf8CharCount(const char* bytes, int byteLimit);
int Utf8ByteCount(const char* bytes, int charCount);

// New host buffers (ASfree) of PDF text translated by the host; null for a null text.
char* TranslateToPdfText(const char* hostText, bool unicode, int& size);
char* TranslateToPdfTextW(const WCHAR* text, int charCount, int& size);
bool PdfTextToHostString(const char* pdfText, CString& out);
void PdfTextToStringW(const char* bytes, int length, CStringW& out);
// FE FF, the units big endian, a zero unit: 2 x count + 4 bytes (ASfree); size = 2 x count + 2.
char* MakeUtf16BEWithBOM(const WCHAR* text, int charCount, int& size);
char* BytesToUtf16BEWithBOM(const BYTE* littleEndianBytes, int charCount);
// A buffer the host allocated, freed (ASfree) with the object; Size is what the call that made it gave.
// The size is taken by reference so that CHostBytes(Make(..., size), size) reads it after Make set it
// (the order in which arguments are evaluated is unspecified).
class CHostBytes {
 public:
  CHostBytes(char* data, const int& size) : m_data(data), m_size(data ? size : 0) {}
  ~CHostBytes() {
    if (m_data) ASfree(m_data);
  }
  CHostBytes(const CHostBytes&) = delete;
  CHostBytes& operator=(const CHostBytes&) = delete;
  const char* Data() const { return m_data; }
  int Size() const { return m_size; }

 private:
  char* m_data;
  int m_size;
};
// A direct Cos string holding the text as UTF-16 big endian with mark (also for ASCII text).
CosObj StringToCosString(CosDoc doc, const CStringW& text);
