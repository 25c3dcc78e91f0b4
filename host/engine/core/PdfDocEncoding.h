// PDF text strings: PDFDocEncoding, or UTF-16BE after the mark FE FF (UTF-8 after EF BB BF is read
// too). Shared by the host's text objects and its PDF layers.
#pragma once

#include <cstddef>
#include <string>

namespace host {

char16_t PdfDocToUnicode(unsigned char code);
// False when the character has no PDFDocEncoding code.
bool UnicodeToPdfDoc(char16_t ch, unsigned char& code);

// The text of a PDF text string of `size` bytes.
std::u16string PdfTextToUtf16(const char* bytes, size_t size);
// The length of a zero-terminated PDF text string: up to the first zero byte, or for UTF-16BE up to
// the first zero unit.
size_t PdfTextLength(const char* bytes);
// PDFDocEncoding when every character has a code, else FE FF and UTF-16BE (or always the latter).
std::string Utf16ToPdfText(const std::u16string& text, bool forceUnicode = false);

}  // namespace host
