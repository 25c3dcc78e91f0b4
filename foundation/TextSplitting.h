// Cutting texts into parts and comma lists into sets: splitting at a set of characters, one delimited
// line into fields, break units for line wrapping, joining, the built-in English word lists and the
// table of character pairs that text recognition confuses.
#pragma once

#include "platform/mfc/Mfc.h"

typedef CMap<CStringW, LPCWSTR, int, int> CCharPairMap;

// The non-empty parts between separators; true when there is any.
bool SplitString(const CString& text, const CString& separators, CStringArray& parts);
bool SplitStringW(const CStringW& text, const CStringW& separators, CStringWArray& parts);
// Fields by the quoting rules of the comma record with the given separator.
bool SplitDelimitedLine(const CStringW& line, WCHAR separator, CStringWArray& fields, bool keepEmpty);
// Every field, control characters turned into blanks and trimmed, becomes a member (value empty).
void SplitToStringSet(const CString& list, CMapStringToString& set, char separator, bool clear);
void SplitToStringSetW(const CStringW& list, CMapStringWToStringW& set, WCHAR separator, bool clear);
// Each unit is a word with the punctuation and blanks after it.
bool SplitBreakUnits(const CStringW& text, CStringWArray& units, const CStringW& joiningChars);
void JoinStrings(const CStringWArray& parts, CStringW& out, bool reverse);

void AddStopWords(CMapStringToString& set, bool clear);
void AddConjunctions(CMapStringToString& set, bool clear);
void AddTitleCaseSmallWords(CMapStringWToStringW& set, bool clear);
void AddPrepositions(CMapStringToString& set, bool clear);
void BuildConfusableMap(CCharPairMap& map, bool lowerCase);
void AddConfusablePair(CCharPairMap& map, WCHAR first, WCHAR second, bool lowerCase, int value);
