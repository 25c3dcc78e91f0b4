// Character classes of wide text, from Unicode data (never from the process locale), and of narrow text
// (ASCII, as the C runtime's default locale has them).
#pragma once

#include "platform/win/WinTypes.h"

// Code-point tests; a lone surrogate is neither printable nor a letter.
bool IsPrintableCodePoint(unsigned int cp);
bool IsAlnumCodePoint(unsigned int cp);
bool IsSpaceCodePoint(unsigned int cp);

// Unit tests for BMP characters (a surrogate unit answers false).
inline bool IsPrintableCharW(WCHAR c) { return IsPrintableCodePoint(c); }
inline bool IsAlnumCharW(WCHAR c) { return IsAlnumCodePoint(c); }
inline bool IsSpaceCharW(WCHAR c) { return IsSpaceCodePoint(c); }

inline bool IsHighSurrogateW(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogateW(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at index i of a UTF-16 text of length n and its unit count (2 for a valid pair).
unsigned int CodePointAtW(const WCHAR* s, int n, int i, int& units);

inline bool IsSpaceCharA(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsAlnumCharA(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
