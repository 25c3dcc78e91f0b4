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
// The data of a stream read as PDF text (a script kept in a stream); false for other objects.
bool GetCosStreamText(CosObj stream, CStringW& text, bool replaceControlChars);
bool GetCosObjectTextW(CosObj obj, CStringW& text, bool replaceControlChars);
// A name's characters or a non-empty string in the host encoding, XML-escaped; false for other objects.
bool GetCosObjectDisplayText(CosObj obj, CString& text);
// A dictionary walk (CosObjEnum) that reads each key's display text and goes on; nothing keeps the text.
ASBool DescribeCosKeyProc(CosObj key, CosObj value, void* clientData);
// The decoded data of a stream, whole (image filters stay applied); false when there is none.
bool GetCosStreamBytes(CosObj stream, CByteArray& bytes);
// The raw bytes of a non-empty string; false otherwise.
bool GetCosStringBytes(CosObj obj, CByteArray& bytes);
// A new host text (the caller destroys it) of a non-empty string's PDF text; none otherwise.
ASText GetCosStringASText(CosObj obj);
bool IsCosNull(CosObj obj);
bool IsCosNullRef(const CosObj* obj);
void InitNullCosObj(CosObj& obj);
// A direct string of the host text translated to PDF text: PDFDocEncoding, or UTF-16 big endian with
// mark when unicode is set.
CosObj MakeCosString(CosDoc doc, const char* hostText, bool unicode);
// A direct string of the text's bytes as they are.
CosObj NewCosStringFromText(CosDoc doc, const CString& text);
CosObj MakeCosStringW(CosDoc doc, const CStringW& text);
