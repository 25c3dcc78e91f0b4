#include "search/TermBoundaries.h"

#include <unicode/uchar.h>

namespace {

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsDigitAt(const CStringW& text, int index) { return u_isdigit(text[index]) != 0; }

bool IsLineBreak(WCHAR c) { return c == 10 || c == 11 || c == 13; }

}  // namespace

bool IsWordCharAt(const CStringW& text, int index) {
  const int n = text.GetLength();
  if (index < 0 || index >= n) return false;
  UChar32 c = text[index];
  if (IsLowSurrogate(text[index]) && index > 0 && IsHighSurrogate(text[index - 1])) {
    c = U16_GET_SUPPLEMENTARY(text[index - 1], text[index]);
  } else if (IsHighSurrogate(text[index]) && index + 1 < n && IsLowSurrogate(text[index + 1])) {
    c = U16_GET_SUPPLEMENTARY(text[index], text[index + 1]);
  }
  return c == u'_' || u_isalnum(c);
}

bool IsDotOrHyphen(WCHAR c) { return c == u'.' || c == u'-'; }

bool IsWholeWordOccurrence(const CStringW& text, int start, int end) {
  const int last = text.GetLength() - 1;
  if (start < 0 || end > last || start > end) return false;
  if (start > 0) {
    if (start >= 2 && IsDigitAt(text, start) && IsDotOrHyphen(text[start - 1]) && IsDigitAt(text, start - 2))
      return false;
    if (IsWordCharAt(text, start - 1)) return false;
  }
  if (end < last) {
    if (IsDigitAt(text, end) && end < last - 1 && IsDotOrHyphen(text[end + 1]) && IsDigitAt(text, end + 2))
      return false;
    if (IsWordCharAt(text, end + 1)) return false;
  }
  return true;
}

bool IsWholeLineOccurrence(const CStringW& text, int start, int end) {
  const int last = text.GetLength() - 1;
  if (start < 0 || end > last || start > end) return false;
  if (start > 0 && !IsLineBreak(text[start - 1])) return false;
  if (end < last) {
    int after = end + 1;
    if (text[after] == u' ') {
      if (after == last) return false;
      ++after;
    }
    if (!IsLineBreak(text[after])) return false;
  }
  return true;
}
