#include "foundation/StringSorting.h"

#include <algorithm>

#include "foundation/StringEscaping.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinString.h"

namespace {

// The C runtime's qsort may read past the array when its comparison is not a strict weak ordering. The
// three orders below are strict weak orderings (ties included), and the stable sort keeps equal elements in
// their order.
template <class Str, class Less>
void SortInPlace(CArray<Str, const Str&>& array, int order, Less less) {
  Str* first = array.GetData();
  if (first == nullptr) return;
  Str* last = first + array.GetSize();
  if (order == 1) {
    std::stable_sort(first, last, [&less](const Str& a, const Str& b) { return less(b, a); });
  } else {
    std::stable_sort(first, last, less);
  }
}

template <class Ch>
bool PrefixEquals(const Ch* a, const Ch* b, int n) {
  static const Ch kEmpty[1] = {0};
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  int length = 0;
  while (length < n && a[length] != 0) ++length;
  for (int i = 0; i < length; ++i) {
    if (b[i] == 0 || a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void SortStringArray(CStringArray& array, int order) {
  SortInPlace(array, order, [](const CString& a, const CString& b) {
    return _mbscmp(reinterpret_cast<const unsigned char*>(a.GetString()),
                   reinterpret_cast<const unsigned char*>(b.GetString())) < 0;
  });
}

void SortStringArrayW(CStringWArray& array, int order) {
  // CStringW compares UTF-16 units as unsigned numbers.
  SortInPlace(array, order, [](const CStringW& a, const CStringW& b) { return a.Compare(b) < 0; });
}

void SortStringArrayLogical(CStringWArray& array, int order) {
  SortInPlace(array, order,
              [](const CStringW& a, const CStringW& b) { return StrCmpLogicalW(a.GetString(), b.GetString()) < 0; });
}

int CompareNoCaseW(LPCWSTR a, LPCWSTR b) {
  if (a == b) return 0;
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  for (;; ++a, ++b) {
    if (*a != *b) {
      if (*a == 0 || *b == 0) return static_cast<int>(*a) - static_cast<int>(*b);
      const WCHAR ua = ToUpperCharInvariant(*a);
      const WCHAR ub = ToUpperCharInvariant(*b);
      if (ua != ub) return static_cast<int>(ua) - static_cast<int>(ub);
    } else if (*a == 0) {
      return 0;
    }
  }
}

bool ComparePrefix(LPCSTR a, LPCSTR b, int n) { return PrefixEquals(a, b, n); }

bool ComparePrefixW(LPCWSTR a, LPCWSTR b, int n) { return PrefixEquals(a, b, n); }

bool IsAsciiTextW(const CStringW& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] >= 0x80) return false;
  }
  return true;
}

bool IsAllDigits(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}
