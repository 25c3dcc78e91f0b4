#include "platform/win/WinString.h"

#include "platform/win/Utf.h"
#include "platform/win/WinLocale.h"

#include <unicode/uchar.h>

#include <cstring>
#include <string>

WCHAR QvToUpper(WCHAR ch) {
  if (ch < 0x80) return ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - 32) : ch;
  if (ch >= 0xD800 && ch <= 0xDFFF) return ch;
  const UChar32 u = u_toupper(ch);
  return u < 0x10000 ? static_cast<WCHAR>(u) : ch;
}

WCHAR QvToLower(WCHAR ch) {
  if (ch < 0x80) return ch >= u'A' && ch <= u'Z' ? static_cast<WCHAR>(ch + 32) : ch;
  if (ch >= 0xD800 && ch <= 0xDFFF) return ch;
  const UChar32 u = u_tolower(ch);
  return u < 0x10000 ? static_cast<WCHAR>(u) : ch;
}

namespace {

// Maps a buffer in place; surrogate pairs map as one code point when the result stays a pair.
void MapBuffer(WCHAR* s, size_t n, bool upper) {
  for (size_t i = 0; i < n; ++i) {
    const WCHAR c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      const UChar32 cp = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      const UChar32 m = upper ? u_toupper(cp) : u_tolower(cp);
      if (m >= 0x10000) {
        s[i] = static_cast<WCHAR>(0xD800 + ((m - 0x10000) >> 10));
        s[i + 1] = static_cast<WCHAR>(0xDC00 + ((m - 0x10000) & 0x3FF));
      }
      ++i;
      continue;
    }
    s[i] = upper ? QvToUpper(c) : QvToLower(c);
  }
}

bool IsCharacter(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

size_t Length(LPCWSTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

LPWSTR CharUpperW(LPWSTR str) {
  if (IsCharacter(str))
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(QvToUpper(static_cast<WCHAR>(reinterpret_cast<uintptr_t>(str)))));
  MapBuffer(str, Length(str), true);
  return str;
}

LPWSTR CharLowerW(LPWSTR str) {
  if (IsCharacter(str))
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(QvToLower(static_cast<WCHAR>(reinterpret_cast<uintptr_t>(str)))));
  MapBuffer(str, Length(str), false);
  return str;
}

DWORD CharUpperBuffW(LPWSTR str, DWORD length) {
  if (!str) return 0;
  MapBuffer(str, length, true);
  return length;
}

DWORD CharLowerBuffW(LPWSTR str, DWORD length) {
  if (!str) return 0;
  MapBuffer(str, length, false);
  return length;
}

LPSTR CharUpperA(LPSTR str) {
  if (IsCharacter(str)) {
    const auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(str));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  for (char* p = str; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
  return str;
}

LPSTR CharLowerA(LPSTR str) {
  if (IsCharacter(str)) {
    const auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(str));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  for (char* p = str; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
  return str;
}

BOOL IsCharAlphaW(WCHAR ch) { return u_isalpha(ch) ? TRUE : FALSE; }
BOOL IsCharAlphaNumericW(WCHAR ch) { return u_isalnum(ch) ? TRUE : FALSE; }
BOOL IsCharUpperW(WCHAR ch) { return u_isupper(ch) ? TRUE : FALSE; }
BOOL IsCharLowerW(WCHAR ch) { return u_islower(ch) ? TRUE : FALSE; }
BOOL IsCharAlphaA(CHAR ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
BOOL IsCharAlphaNumericA(CHAR ch) { return IsCharAlphaA(ch) || (ch >= '0' && ch <= '9'); }

int lstrlenW(LPCWSTR str) { return str ? static_cast<int>(Length(str)) : 0; }
int lstrlenA(LPCSTR str) { return str ? static_cast<int>(std::strlen(str)) : 0; }

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  return CompareStringW(LOCALE_USER_DEFAULT, 0, a ? a : u"", -1, b ? b : u"", -1) - 2;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a ? a : u"", -1, b ? b : u"", -1) - 2;
}

int StrCmpLogicalW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  auto digit = [](WCHAR c) { return c >= u'0' && c <= u'9'; };
  size_t i = 0, j = 0;
  const size_t na = Length(a), nb = Length(b);
  while (i < na && j < nb) {
    if (digit(a[i]) && digit(b[j])) {
      size_t si = i, sj = j;
      while (si < na && a[si] == u'0') ++si;
      while (sj < nb && b[sj] == u'0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < na && digit(a[ei])) ++ei;
      while (ej < nb && digit(b[ej])) ++ej;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (size_t k = 0; k < ei - si; ++k)
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    size_t ei = i, ej = j;
    while (ei < na && !digit(a[ei])) ++ei;
    while (ej < nb && !digit(b[ej])) ++ej;
    // A text run against a digit run: digits sort first.
    if (ei == i) return -1;
    if (ej == j) return 1;
    const int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a + i, static_cast<int>(ei - i), b + j,
                                 static_cast<int>(ej - j));
    if (r != CSTR_EQUAL) return r - 2;
    i = ei;
    j = ej;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

// ---- wildcard masks ----

namespace {

bool Match(const WCHAR* n, size_t nn, const WCHAR* m, size_t mn) {
  size_t ni = 0, mi = 0, starM = SIZE_MAX, starN = 0;
  while (ni < nn) {
    if (mi < mn && (m[mi] == u'?' || QvToUpper(m[mi]) == QvToUpper(n[ni]))) {
      ++ni;
      ++mi;
    } else if (mi < mn && m[mi] == u'*') {
      starM = mi++;
      starN = ni;
    } else if (starM != SIZE_MAX) {
      mi = starM + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (mi < mn && m[mi] == u'*') ++mi;
  return mi == mn;
}

}  // namespace

bool QvMatchMask(const WCHAR* name, size_t nn, const WCHAR* mask, size_t mn) {
  if (mn == 3 && mask[0] == u'*' && mask[1] == u'.' && mask[2] == u'*') return true;
  if (Match(name, nn, mask, mn)) return true;
  if (mn >= 2 && mask[mn - 2] == u'.' && mask[mn - 1] == u'*' && Match(name, nn, mask, mn - 2)) return true;
  if (mn >= 1 && mask[mn - 1] == u'.' && std::u16string_view(name, nn).find(u'.') == std::u16string_view::npos &&
      Match(name, nn, mask, mn - 1))
    return true;
  return false;
}

BOOL PathMatchSpecW(LPCWSTR file, LPCWSTR masks) {
  if (!file || !masks) return FALSE;
  // Only the name is matched; several masks may be given, separated by ';'.
  std::u16string_view f(file);
  const size_t slash = f.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) f.remove_prefix(slash + 1);
  std::u16string_view s(masks);
  while (true) {
    const size_t semi = s.find(u';');
    std::u16string_view one = s.substr(0, semi);
    while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
    if (!one.empty() && QvMatchMask(f.data(), f.size(), one.data(), one.size())) return TRUE;
    if (semi == std::u16string_view::npos) return FALSE;
    s.remove_prefix(semi + 1);
  }
}

BOOL PathMatchSpecA(LPCSTR file, LPCSTR masks) {
  if (!file || !masks) return FALSE;
  return PathMatchSpecW(QvUtf8ToUtf16(file).c_str(), QvUtf8ToUtf16(masks).c_str());
}
