// Making text safe for one output format and back (CSV, XML, JSON, numeric references, backslash
// sequences, quotes) and case conversion that does not depend on the user's locale.
// Narrow text is UTF-8: where the narrow forms name typographic characters (curly quotes, apostrophe,
// em dash) they mean those characters, found as their UTF-8 sequences.
#pragma once

#include "platform/mfc/Mfc.h"

// Quotes doubled; wrapped in quotes when a quote was doubled or the field holds CR, LF or the separator.
void EscapeCsvField(CString& field, char separator);
void EscapeCsvFieldW(CStringW& field, WCHAR separator);
void XmlEscapeInPlace(CString& text);
void XmlEscapeInPlaceW(CStringW& text);
void RemoveXmlInvalidCharsW(const CStringW& subject, CStringW& out);
void XmlUnescapeInPlaceW(CStringW& text);
void EscapeJsonStringW(CStringW& text);
// Every occurrence of the character becomes "&#code;"; the number replaced. The narrow form takes the
// character's code 0-255 (a code from 128 up stands for that Latin-1 character in UTF-8 text).
int EncodeCharAsEntity(char c, CString& text);
int EncodeCharAsEntityW(WCHAR c, CStringW& text);
// "&#d;" with one to three digits back to the character; the number of references handled.
int DecodeNumericEntities(CString& text);
// Decimal references back to UTF-16 units; the number of distinct references decoded.
int DecodeNumericEntitiesW(CStringW& text);
void UnescapeSequences(CString& out, LPCSTR text);

void StripQuotes(CString& text);
void StripOuterQuotes(CString& text);
void StripOuterQuotesW(CStringW& text);
bool IsDoubleQuoteChar(char c);
bool IsDoubleQuoteCharW(WCHAR c);

// Invariant case mapping, unit for unit (the length never changes).
void MakeLowerInvariant(CStringW& text);
void MakeUpperInvariant(CStringW& text);
WCHAR ToLowerCharInvariant(WCHAR c);
WCHAR ToUpperCharInvariant(WCHAR c);
bool IsLowerCaseChar(WCHAR c);
bool IsUpperCaseChar(WCHAR c);
// Mode 1 lower, 2 upper, 3 title case; other modes change nothing.
void ChangeCase(CString& text, int mode);
void ChangeCaseW(CStringW& text, int mode);
