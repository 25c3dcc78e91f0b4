/*
 * Supplies C runtime functions for strings of 16-bit units, which the Linux wide functions cannot
 * handle because wchar_t has four bytes there. The basic string functions work on plain code
 * units; case and character classes rest on the Qv case helpers and ICU. Number parsing narrows
 * the ASCII start of the text and lets the C library read it, then maps the end pointer back. The
 * path splitters share one template for narrow and wide text, and the byte string functions at the
 * end fold ASCII letters only.
 */
#include "platform/win/WinCrt.h"

#include "platform/win/WinLocale.h"
#include "platform/win/WinString.h"

#include <unicode/uchar.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace qvcrt {

size_t wcslen(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Compares unsigned code units and returns exactly -1, 0 or 1. Surrogates therefore sort below
// U+E000 to U+FFFF, which differs from code point order.
int wcscmp(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (!*a) return 0;
  }
  return 0;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
  // The count includes the terminator, and memmove allows the two strings to overlap.
  std::memmove(dst, src, (wcslen(src) + 1) * sizeof(WCHAR));
  return dst;
}

// Writes exactly n units. With n = 5, "ab" is followed by three zeros; with n = 3, "abcd" gives
// "abc" without a terminator, so the caller must add one.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    // Tested before the end of the string, so searching for 0 finds the terminator. wcsrchr keeps
    // the same order for the same reason.
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find) {
  const size_t n = wcslen(find);
  // An empty search string matches at the start, even when s is empty too.
  if (!n) return s;
  for (; *s; ++s)
    if (wcsncmp(s, find, n) == 0) return s;
  return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* find) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), find)); }

}  // namespace qvcrt

// Compares the lower-case forms unit by unit, so the order of unequal strings is that of their
// lower-case letters.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    const WCHAR x = QvToLower(*a), y = QvToLower(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

// The largest size_t serves as no limit; the comparison ends at a difference or at the terminator.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }

WCHAR* _wcslwr(WCHAR* s) {
  CharLowerBuffW(s, static_cast<DWORD>(wcslen(s)));
  return s;
}

WCHAR* _wcsupr(WCHAR* s) {
  CharUpperBuffW(s, static_cast<DWORD>(wcslen(s)));
  return s;
}

namespace qvcrt {

// Programs start in the "C" locale and the plug-in never changes it: there collation is code-unit order.
int wcscoll(const WCHAR* a, const WCHAR* b) { return wcscmp(a, b); }

WCHAR towlower(WCHAR c) { return QvToLower(c); }
WCHAR towupper(WCHAR c) { return QvToUpper(c); }
int iswspace(WCHAR c) { return u_isUWhiteSpace(c) ? 1 : 0; }
int iswalpha(WCHAR c) { return u_isalpha(c) ? 1 : 0; }
int iswalnum(WCHAR c) { return u_isalnum(c) ? 1 : 0; }
// Accepts ASCII digits only, not the decimal digits of other scripts.
int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
int iswprint(WCHAR c) { return u_isprint(c) ? 1 : 0; }
// Unicode classes characters such as '+' and '$' as symbols, not punctuation. The second test adds
// them for ASCII, as the C function counts every printable character there that is neither a space
// nor alphanumeric.
int iswpunct(WCHAR c) { return u_ispunct(c) || (c < 0x80 && c > 0x20 && c != 0x7F && !u_isalnum(c)) ? 1 : 0; }
int iswupper(WCHAR c) { return u_isupper(c) ? 1 : 0; }
int iswlower(WCHAR c) { return u_islower(c) ? 1 : 0; }
int iswcntrl(WCHAR c) { return u_iscntrl(c) ? 1 : 0; }
int iswxdigit(WCHAR c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace qvcrt

namespace {

// Created once and kept for the life of the process. It fixes the decimal point as '.', whatever
// locale the process has set.
locale_t Classic() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// The ASCII prefix of a wide string (numbers are ASCII), so that offsets match one to one.
std::string AsciiPrefix(const WCHAR* s) {
  std::string out;
  for (; *s && *s < 0x80; ++s) out += static_cast<char>(*s);
  return out;
}

// Runs fn on the narrow copy and carries its stop position over to the wide string. For "12.5mm"
// read as a double it stops at offset 4, so *end is s + 4. When nothing can be parsed, *end is s.
// The const is cast away because the C interface hands back a writable pointer.
template <class T, class Fn>
T Convert(const WCHAR* s, WCHAR** end, Fn fn) {
  const std::string a = AsciiPrefix(s);
  char* e = nullptr;
  const T v = fn(a.c_str(), &e);
  if (end) *end = const_cast<WCHAR*>(s + (e - a.c_str()));
  return v;
}

}  // namespace

namespace qvcrt {

double wcstod(const WCHAR* s, WCHAR** end) {
  return Convert<double>(s, end, [](const char* p, char** e) { return strtod_l(p, e, Classic()); });
}

long wcstol(const WCHAR* s, WCHAR** end, int base) {
  return Convert<long>(s, end, [base](const char* p, char** e) { return std::strtol(p, e, base); });
}

unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) {
  return Convert<unsigned long>(s, end, [base](const char* p, char** e) { return std::strtoul(p, e, base); });
}

}  // namespace qvcrt

int _wtoi(const WCHAR* s) { return static_cast<int>(qvcrt::wcstol(s, nullptr, 10)); }

namespace {

// Finds the three cuts between drive, folder, name and extension. "C:\a\b.tar.gz" gives driveEnd
// 2, dirEnd 5, nameEnd 10 and len 13, thus "C:", "\a\", "b.tar" and ".gz". The dot is searched
// backwards and only behind the last separator, so a dot in a folder name starts no extension.
// Without a dot the extension is empty.
template <class Ch>
void SplitOffsets(const Ch* p, size_t& driveEnd, size_t& dirEnd, size_t& nameEnd, size_t& len) {
  len = 0;
  while (p[len]) ++len;
  driveEnd = len >= 2 && p[1] == ':' ? 2 : 0;
  dirEnd = driveEnd;
  for (size_t i = driveEnd; i < len; ++i)
    if (p[i] == '\\' || p[i] == '/') dirEnd = i + 1;
  nameEnd = len;
  for (size_t i = len; i > dirEnd; --i)
    if (p[i - 1] == '.') {
      nameEnd = i - 1;
      break;
    }
}

// A null out means the caller does not want this part. The size must exceed n, to leave room for
// the terminator.
template <class Ch>
bool Put(Ch* out, size_t size, const Ch* from, size_t n) {
  if (!out) return true;
  if (size <= n) return false;
  std::memcpy(out, from, n * sizeof(Ch));
  out[n] = 0;
  return true;
}

// Returns 0, EINVAL for a null path or a buffer of size 0, or ERANGE when a part does not fit.
// Parts may already be written when a later one fails, so clear empties each usable buffer and no
// half-split path remains.
template <class Ch>
int Split(const Ch* path, Ch* drive, size_t ds, Ch* dir, size_t dirs, Ch* fname, size_t fs, Ch* ext, size_t es) {
  auto clear = [&] {
    if (drive && ds) *drive = 0;
    if (dir && dirs) *dir = 0;
    if (fname && fs) *fname = 0;
    if (ext && es) *ext = 0;
  };
  if (!path || (drive && !ds) || (dir && !dirs) || (fname && !fs) || (ext && !es)) {
    clear();
    return EINVAL;
  }
  size_t driveEnd, dirEnd, nameEnd, len;
  SplitOffsets(path, driveEnd, dirEnd, nameEnd, len);
  if (!Put(drive, ds, path, driveEnd) || !Put(dir, dirs, path + driveEnd, dirEnd - driveEnd) ||
      !Put(fname, fs, path + dirEnd, nameEnd - dirEnd) || !Put(ext, es, path + nameEnd, len - nameEnd)) {
    clear();
    return ERANGE;
  }
  return 0;
}

}  // namespace

// Takes no sizes, so each buffer passed must hold its _MAX_ count of characters. The error code is
// dropped: a part that is too long shows only as four empty results.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  Split(path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT);
}

void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext) {
  Split(path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT);
}

int _splitpath_s(const char* path, char* drive, size_t ds, char* dir, size_t dirs, char* fname, size_t fs, char* ext,
                 size_t es) {
  return Split(path, drive, ds, dir, dirs, fname, fs, ext, es);
}

int _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t ds, WCHAR* dir, size_t dirs, WCHAR* fname, size_t fs, WCHAR* ext,
                  size_t es) {
  return Split(path, drive, ds, dir, dirs, fname, fs, ext, es);
}

// Changes ASCII letters only; bytes from 0x80 up stay as they are, which keeps UTF-8 sequences
// intact.
unsigned char* _mbslwr(unsigned char* s) {
  for (unsigned char* p = s; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<unsigned char>(*p + 32);
  return s;
}

unsigned char* _mbsupr(unsigned char* s) {
  for (unsigned char* p = s; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<unsigned char>(*p - 32);
  return s;
}

// A byte search is enough for well-formed UTF-8, where a match cannot begin inside a character.
const unsigned char* _mbsstr(const unsigned char* s, const unsigned char* find) {
  return reinterpret_cast<const unsigned char*>(std::strstr(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(find)));
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  const int r = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int _strnicmp(const char* a, const char* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    // Read as unsigned, so bytes from 0x80 up sort after ASCII instead of turning negative.
    int x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }
