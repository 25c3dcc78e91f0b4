// Ordering and comparing strings: in-place sorts of string arrays in code order, UTF-16 unit order and the
// shell's logical order (digit runs as numbers, case ignored), a caseless comparison that does not depend
// on the user's locale, a bounded prefix test and two character-class tests over whole strings.
//
// Sorts are stable (equal elements keep their order) and need only a consistent ordering of the elements:
// order 0 ascending, 1 descending, any other value ascending.
#pragma once

#include "platform/mfc/Mfc.h"

void SortStringArray(CStringArray& array, int order);
void SortStringArrayW(CStringWArray& array, int order);
void SortStringArrayLogical(CStringWArray& array, int order);

// 0 when equal ignoring case (invariant case mapping), else the difference of the first differing
// characters (upper-cased unless one of them ends its string); a null pointer counts as the empty string.
int CompareNoCaseW(LPCWSTR a, LPCWSTR b);
// True when the first min(length of a, n) characters of a equal those of b (exact); true for n <= 0.
bool ComparePrefix(LPCSTR a, LPCSTR b, int n);
bool ComparePrefixW(LPCWSTR a, LPCWSTR b, int n);

// Every character below U+0080 (true for an empty string).
bool IsAsciiTextW(const CStringW& text);
// Every character a decimal digit 0-9 (false for an empty string).
bool IsAllDigits(const CString& text);
