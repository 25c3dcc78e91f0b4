// Making a text safe for one target: a CSV field, HTML through numeric character references, a URL through
// percent-encoding, XML through entities; and reading a hexadecimal colour text. The report writers use the
// escapers of StringEscaping.h, which differ from these.
#pragma once

#include "platform/mfc/Mfc.h"

// Line breaks become blanks, quotes are doubled; quoted when a comma or a quote remains.
CString CsvQuoteField(const CString& text);
CStringW CsvQuoteFieldW(const CStringW& text);
// Every character other than letters, digits and ?,!+-[]. "'(): becomes "&#n;". The narrow form walks bytes
// (a byte of a multi-byte character is its own reference); the wide form writes one reference per character.
CString HtmlNumericEscape(const CString& text);
CStringW HtmlNumericEscapeW(const CStringW& text);
// Every character other than letters, digits and ,+;/?:@=#&._$*'() becomes "%xx". The wide form encodes a
// character above U+00FF as the percent-encoded bytes of its UTF-8 form.
CString UrlEscape(const CString& text);
CStringW UrlEscapeW(const CStringW& text);
CString XmlEscape(const CString& text);
// The content of a script string literal (quoted with " or '): backslash, both quotation marks, CR and LF
// as \\, \", \', \r and \n, other control characters, U+2028 and U+2029 as \uXXXX, so that the text reaches
// the script as data. The narrow form escapes the characters of its UTF-8 text the same way.
CString ScriptStringEscape(const CString& text);
CStringW ScriptStringEscapeW(const CStringW& text);
// "#RRGGBB" or "RRGGBB" as a colour value (red in the low byte); 0 for any other length.
COLORREF ParseHexColor(const CString& text);
