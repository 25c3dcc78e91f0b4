/*
 * Classifies code points with ICU's Unicode data, refusing values above 0x10FFFF first, and joins
 * UTF-16 units into the code points these tests take.
 */
#include "foundation/CharClasses.h"

#include <unicode/uchar.h>

bool IsPrintableCodePoint(unsigned int cp) {
  if (cp > 0x10FFFF) return false;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return !((cp & 0xFFFE) == 0xFFFE);  // the noncharacters U+xxFFFE and U+xxFFFF
  }
}

bool IsAlnumCodePoint(unsigned int cp) { return cp <= 0x10FFFF && u_isalnum(static_cast<UChar32>(cp)); }

bool IsSpaceCodePoint(unsigned int cp) { return cp <= 0x10FFFF && u_isspace(static_cast<UChar32>(cp)); }

unsigned int CodePointAtW(const WCHAR* s, int n, int i, int& units) {
  units = 1;
  const WCHAR c = s[i];
  // The length test must precede the read of s[i + 1]. A surrogate without its partner is returned
  // as it stands, with units 1.
  if (IsHighSurrogateW(c) && i + 1 < n && IsLowSurrogateW(s[i + 1])) {
    units = 2;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000u + ((static_cast<unsigned int>(c) - 0xD800u) << 10) + (static_cast<unsigned int>(s[i + 1]) - 0xDC00u);
  }
  return c;
}
