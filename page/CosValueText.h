// Readers of Cos values as text.
#pragma once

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
bool GetCosObjectTextW(CosObj obj, CStringW& text, bool replaceControlChars);
