// Readers of Cos values as text.
#pragma once

#include <vector>

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// Codes below 32, and 127.
bool IsControlCharA(unsigned char c);
bool IsControlCharW(WCHAR c);
// A string of at least one byte: its bytes up to the first zero, translated from PDF text into the host
// encoding when asked, control characters replaced by blanks when asked. False (empty text) otherwise.
bool GetCosStringText(CosObj obj, CString& text, bool toHostEncoding, bool replaceControlChars);
// A name's characters, or a non-empty string decoded as PDF text (PDFDocEncoding or UTF-16 with mark),
// control characters replaced by blanks when asked. False (empty text) for other objects.
// The filtered data of a stream, whole.
std::vector<char> ReadCosStreamData(CosObj stream);
// The data of a stream read as PDF text (a script kept in a stream); false for other objects.
bool GetCosStreamText(CosObj stream, CStringW& text, bool replaceControlChars);
bool GetCosObjectTextW(CosObj obj, CStringW& text, bool replaceControlChars);
// A direct string of the host text translated to PDF text: PDFDocEncoding, or UTF-16 big endian with
// mark when unicode is set.
CosObj MakeCosString(CosDoc doc, const char* hostText, bool unicode);
// A direct string of the text's bytes as they are.
CosObj NewCosStringFromText(CosDoc doc, const CString& text);
