// The tests a term occurrence in the page text must pass to count as whole words or a whole line.
// start and end are the page-text indexes of the occurrence's first and last UTF-16 unit.
#pragma once

#include "platform/mfc/Mfc.h"

// Letters and digits of any script (a character written as a surrogate pair included) and "_".
bool IsWordCharAt(const CStringW& text, int index);
bool IsDotOrHyphen(WCHAR c);
// Not touching a word character on either side, and not part of a number: a digit at the edge of the
// occurrence followed (or preceded) by "." or "-" and another digit continues the number (12.5, 3-5).
bool IsWholeWordOccurrence(const CStringW& text, int start, int end);
// A line break (LF, VT or CR) or the text's start before, and one after (one blank before it allowed) or
// the text's end.
bool IsWholeLineOccurrence(const CStringW& text, int start, int end);
