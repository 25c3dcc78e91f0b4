#include "platform/win/WinLocale.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinString.h"
#include "platform/win/WinTime.h"

#include <unicode/ucol.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

const char16_t* const kDayNames[] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"};
const char16_t* const kDayAbbrev[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
const char16_t* const kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const kMonthAbbrev[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                        u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// The en-US table; nullptr for an unknown type.
const char16_t* LocaleValue(LCTYPE type) {
  if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) return kDayNames[type - LOCALE_SDAYNAME1];
  if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7) return kDayAbbrev[type - LOCALE_SABBREVDAYNAME1];
  if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) return kMonthNames[type - LOCALE_SMONTHNAME1];
  if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12)
    return kMonthAbbrev[type - LOCALE_SABBREVMONTHNAME1];
  switch (type) {
    case LOCALE_ILANGUAGE: return u"0409";
    case LOCALE_SLANGUAGE: return u"English (United States)";
    case LOCALE_SENGLANGUAGE: return u"English";
    case LOCALE_SNATIVELANGNAME: return u"English";
    case LOCALE_SABBREVLANGNAME: return u"ENU";
    case LOCALE_ICOUNTRY: return u"1";
    case LOCALE_SCOUNTRY: return u"United States";
    case LOCALE_SENGCOUNTRY: return u"United States";
    case LOCALE_SABBREVCTRYNAME: return u"USA";
    case LOCALE_IDEFAULTLANGUAGE: return u"0409";
    case LOCALE_IDEFAULTCOUNTRY: return u"1";
    case LOCALE_IDEFAULTCODEPAGE: return u"65001";
    case LOCALE_IDEFAULTANSICODEPAGE: return u"65001";
    case LOCALE_IDEFAULTMACCODEPAGE: return u"65001";
    case LOCALE_SLIST: return u",";
    case LOCALE_IMEASURE: return u"1";
    case LOCALE_SDECIMAL: return u".";
    case LOCALE_STHOUSAND: return u",";
    case LOCALE_SGROUPING: return u"3;0";
    case LOCALE_IDIGITS: return u"2";
    case LOCALE_ILZERO: return u"1";
    case LOCALE_SNATIVEDIGITS: return u"0123456789";
    case LOCALE_SCURRENCY: return u"$";
    case LOCALE_SINTLSYMBOL: return u"USD";
    case LOCALE_SMONDECIMALSEP: return u".";
    case LOCALE_SMONTHOUSANDSEP: return u",";
    case LOCALE_SMONGROUPING: return u"3;0";
    case LOCALE_ICURRDIGITS: return u"2";
    case LOCALE_ICURRENCY: return u"0";
    case LOCALE_INEGCURR: return u"0";
    case LOCALE_SDATE: return u"/";
    case LOCALE_STIME: return u":";
    case LOCALE_SSHORTDATE: return u"M/d/yyyy";
    case LOCALE_SLONGDATE: return u"dddd, MMMM d, yyyy";
    case LOCALE_SYEARMONTH: return u"MMMM yyyy";
    case LOCALE_STIMEFORMAT: return u"h:mm:ss tt";
    case LOCALE_SSHORTTIME: return u"h:mm tt";
    case LOCALE_IDATE: return u"0";
    case LOCALE_ILDATE: return u"0";
    case LOCALE_ITIME: return u"0";
    case LOCALE_ICENTURY: return u"1";
    case LOCALE_ITLZERO: return u"0";
    case LOCALE_IDAYLZERO: return u"0";
    case LOCALE_IMONLZERO: return u"0";
    case LOCALE_S1159: return u"AM";
    case LOCALE_S2359: return u"PM";
    case LOCALE_SPOSITIVESIGN: return u"";
    case LOCALE_SNEGATIVESIGN: return u"-";
    case LOCALE_SISO639LANGNAME: return u"en";
    case LOCALE_SISO3166CTRYNAME: return u"US";
    case LOCALE_SNAME: return u"en-US";
    case LOCALE_IFIRSTDAYOFWEEK: return u"6";
    default: return nullptr;
  }
}

template <class Ch>
int Deliver(const std::basic_string<Ch>& value, Ch* out, int size) {
  const int need = static_cast<int>(value.size()) + 1;
  if (size == 0) return need;
  if (!out || size < need) return QvFail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, value.c_str(), static_cast<size_t>(need) * sizeof(Ch));
  return need;
}

bool LocaleValueOf(LCTYPE type, std::u16string& value, bool& number) {
  number = (type & LOCALE_RETURN_NUMBER) != 0;
  const char16_t* v = LocaleValue(type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER));
  if (!v) return QvFail(ERROR_INVALID_FLAGS);
  value = v;
  return true;
}

// LOCALE_RETURN_NUMBER is only for the numeric entries of the table.
bool NumberOf(const std::u16string& v, DWORD& value) {
  if (v.empty()) return false;
  value = 0;
  for (char16_t c : v) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<DWORD>(c - u'0');
  }
  return true;
}

void Append2(std::u16string& out, int v, bool pad) {
  if (pad || v >= 10) out += static_cast<char16_t>(u'0' + v / 10 % 10);
  out += static_cast<char16_t>(u'0' + v % 10);
}

// Expands a date or time picture; `date` chooses which letters are fields.
std::u16string Expand(const std::u16string& pic, const SYSTEMTIME& t, bool date, DWORD timeFlags) {
  std::u16string out;
  for (size_t i = 0; i < pic.size();) {
    const char16_t c = pic[i];
    if (c == u'\'') {  // quoted text; '' is a quote
      size_t j = i + 1;
      for (; j < pic.size(); ++j) {
        if (pic[j] == u'\'') {
          if (j + 1 < pic.size() && pic[j + 1] == u'\'') {
            out += u'\'';
            ++j;
            continue;
          }
          break;
        }
        out += pic[j];
      }
      i = j + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < pic.size() && pic[i + n] == c) ++n;
    if (date && c == u'd') {
      if (n <= 2) Append2(out, t.wDay, n == 2);
      else out += (n == 3 ? kDayAbbrev : kDayNames)[(t.wDayOfWeek + 6) % 7];
    } else if (date && c == u'M') {
      if (n <= 2) Append2(out, t.wMonth, n == 2);
      else out += (n == 3 ? kMonthAbbrev : kMonthNames)[(t.wMonth + 11) % 12];
    } else if (date && c == u'y') {
      if (n <= 2) Append2(out, t.wYear % 100, n == 2);
      else {
        std::string y = std::to_string(t.wYear);
        out += std::u16string(y.begin(), y.end());
      }
    } else if (date && c == u'g') {
      out += u"A.D.";
    } else if (!date && (c == u'h' || c == u'H')) {
      int h = t.wHour;
      if (c == u'h' && !(timeFlags & TIME_FORCE24HOURFORMAT)) h = h % 12 == 0 ? 12 : h % 12;
      Append2(out, h, n >= 2);
    } else if (!date && c == u'm') {
      Append2(out, t.wMinute, n >= 2);
    } else if (!date && c == u's') {
      Append2(out, t.wSecond, n >= 2);
    } else if (!date && c == u't') {
      if (!(timeFlags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT))) {
        const char16_t* m = t.wHour < 12 ? u"AM" : u"PM";
        out += n == 1 ? std::u16string(1, m[0]) : std::u16string(m);
      }
    } else {
      out.append(n, c);
    }
    i += n;
  }
  // A dropped time marker leaves no trailing space behind.
  while (!date && !out.empty() && out.back() == u' ' && (timeFlags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT))) out.pop_back();
  return out;
}

bool DateText(DWORD flags, const SYSTEMTIME* date, const std::u16string* format, std::u16string& out) {
  SYSTEMTIME t;
  if (date) {
    t = *date;
    FILETIME ft;
    if (!SystemTimeToFileTime(&t, &ft)) return QvFail(ERROR_INVALID_PARAMETER);
    FileTimeToSystemTime(&ft, &t);  // fills the day of the week
  } else {
    GetLocalTime(&t);
  }
  std::u16string pic;
  if (format) {
    if (flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH)) return QvFail(ERROR_INVALID_FLAGS);
    pic = *format;
  } else {
    pic = (flags & DATE_LONGDATE) ? u"dddd, MMMM d, yyyy" : (flags & DATE_YEARMONTH) ? u"MMMM yyyy" : u"M/d/yyyy";
  }
  out = Expand(pic, t, true, 0);
  return true;
}

bool TimeText(DWORD flags, const SYSTEMTIME* time, const std::u16string* format, std::u16string& out) {
  SYSTEMTIME t;
  if (time) {
    t = *time;
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) return QvFail(ERROR_INVALID_PARAMETER);
  } else {
    GetLocalTime(&t);
  }
  std::u16string pic = format ? *format : u"h:mm:ss tt";
  // Dropped fields take their leading separator with them.
  auto drop = [&pic](char16_t field) {
    for (size_t i = pic.find(field); i != std::u16string::npos; i = pic.find(field)) {
      size_t e = i;
      while (e < pic.size() && pic[e] == field) ++e;
      size_t s = i;
      while (s > 0 && pic[s - 1] != u'h' && pic[s - 1] != u'H' && pic[s - 1] != u'm' && pic[s - 1] != u's' &&
             pic[s - 1] != u't' && pic[s - 1] != u' ')
        --s;
      pic.erase(s, e - s);
    }
  };
  if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) drop(u's');
  if (flags & TIME_NOMINUTESORSECONDS) drop(u'm');
  out = Expand(pic, t, false, flags);
  return true;
}

std::u16string Narrow16(LPCSTR s) { return QvUtf8ToUtf16(s); }

// Collators by flag set, one set per thread (ICU collators are cheap to use, costly to open).
UCollator* CollatorFor(DWORD flags) {
  struct Closer {
    void operator()(UCollator* c) const { ucol_close(c); }
  };
  thread_local std::map<DWORD, std::unique_ptr<UCollator, Closer>> cache;
  const DWORD key = flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE | NORM_IGNORENONSPACE | LINGUISTIC_IGNOREDIACRITIC |
                             NORM_IGNORESYMBOLS | SORT_DIGITSASNUMBERS);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();
  UErrorCode err = U_ZERO_ERROR;
  UCollator* c = ucol_open("en_US", &err);
  if (U_FAILURE(err)) return nullptr;
  const bool noCase = key & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE);
  const bool noAccent = key & (NORM_IGNORENONSPACE | LINGUISTIC_IGNOREDIACRITIC);
  if (noAccent) {
    ucol_setStrength(c, UCOL_PRIMARY);
    if (!noCase) ucol_setAttribute(c, UCOL_CASE_LEVEL, UCOL_ON, &err);
  } else {
    ucol_setStrength(c, noCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  }
  if (key & NORM_IGNORESYMBOLS) ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &err);
  if (key & SORT_DIGITSASNUMBERS) ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &err);
  cache[key].reset(c);
  return c;
}

int Compare(DWORD flags, LPCWSTR a, int na, LPCWSTR b, int nb) {
  if (!a || !b || na < -1 || nb < -1) return QvFail(ERROR_INVALID_PARAMETER);
  UCollator* c = CollatorFor(flags);
  if (!c) return QvFail(ERROR_INVALID_PARAMETER);
  const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a), na, reinterpret_cast<const UChar*>(b), nb);
  if (r == UCOL_EQUAL) return CSTR_EQUAL;
  return r == UCOL_LESS ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

int MapCase(DWORD flags, LPCWSTR src, int n, LPWSTR dst, int dn) {
  if (!src || n == 0 || n < -1 || dn < 0 || (dn > 0 && !dst)) return QvFail(ERROR_INVALID_PARAMETER);
  const DWORD op = flags & (LCMAP_LOWERCASE | LCMAP_UPPERCASE);
  if ((flags & ~static_cast<DWORD>(LCMAP_LOWERCASE | LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING)) || op == 0 ||
      op == (LCMAP_LOWERCASE | LCMAP_UPPERCASE))
    return QvFail(ERROR_INVALID_FLAGS);
  std::u16string s = n == -1 ? std::u16string(src) + u'\0' : std::u16string(src, static_cast<size_t>(n));
  if (op == LCMAP_UPPERCASE) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  else CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  if (dn == 0) return static_cast<int>(s.size());
  if (static_cast<size_t>(dn) < s.size()) return QvFail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, s.data(), s.size() * sizeof(WCHAR));
  return static_cast<int>(s.size());
}

}  // namespace

LCID GetUserDefaultLCID() { return LOCALE_EN_US; }
LCID GetSystemDefaultLCID() { return LOCALE_EN_US; }
LCID GetThreadLocale() { return LOCALE_EN_US; }
LANGID GetUserDefaultLangID() { return LOCALE_EN_US; }
LANGID GetSystemDefaultLangID() { return LOCALE_EN_US; }
LANGID GetUserDefaultUILanguage() { return LOCALE_EN_US; }

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size) {
  std::u16string v;
  bool number;
  if (size < 0 || !LocaleValueOf(type, v, number)) return size < 0 ? QvFail(ERROR_INVALID_PARAMETER) : 0;
  if (number) {
    DWORD value;
    if (!NumberOf(v, value)) return QvFail(ERROR_INVALID_FLAGS);
    if (size == 0) return 2;
    if (!data || size < 2) return QvFail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(data, &value, sizeof value);
    return 2;
  }
  return Deliver(v, data, size);
}

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size) {
  std::u16string v;
  bool number;
  if (size < 0 || !LocaleValueOf(type, v, number)) return size < 0 ? QvFail(ERROR_INVALID_PARAMETER) : 0;
  if (number) {
    DWORD value;
    if (!NumberOf(v, value)) return QvFail(ERROR_INVALID_FLAGS);
    if (size == 0) return static_cast<int>(sizeof value);
    if (!data || size < static_cast<int>(sizeof value)) return QvFail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(data, &value, sizeof value);
    return static_cast<int>(sizeof value);
  }
  return Deliver(QvUtf16ToUtf8(v), data, size);
}

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size) {
  std::u16string f = format ? std::u16string(format) : std::u16string(), text;
  if (size < 0 || !DateText(flags, date, format ? &f : nullptr, text)) return size < 0 ? QvFail(ERROR_INVALID_PARAMETER) : 0;
  return Deliver(text, out, size);
}

int GetDateFormatA(LCID, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size) {
  std::u16string f = format ? Narrow16(format) : std::u16string(), text;
  if (size < 0 || !DateText(flags, date, format ? &f : nullptr, text)) return size < 0 ? QvFail(ERROR_INVALID_PARAMETER) : 0;
  return Deliver(QvUtf16ToUtf8(text), out, size);
}

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size) {
  std::u16string f = format ? std::u16string(format) : std::u16string(), text;
  if (size < 0 || !TimeText(flags, time, format ? &f : nullptr, text)) return size < 0 ? QvFail(ERROR_INVALID_PARAMETER) : 0;
  return Deliver(text, out, size);
}

int GetTimeFormatA(LCID, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size) {
  std::u16string f = format ? Narrow16(format) : std::u16string(), text;
  if (size < 0 || !TimeText(flags, time, format ? &f : nullptr, text)) return size < 0 ? QvFail(ERROR_INVALID_PARAMETER) : 0;
  return Deliver(QvUtf16ToUtf8(text), out, size);
}

int CompareStringW(LCID, DWORD flags, LPCWSTR a, int na, LPCWSTR b, int nb) { return Compare(flags, a, na, b, nb); }

int CompareStringEx(LPCWSTR, DWORD flags, LPCWSTR a, int na, LPCWSTR b, int nb, void*, void*, LPARAM) {
  return Compare(flags, a, na, b, nb);
}

int CompareStringA(LCID, DWORD flags, LPCSTR a, int na, LPCSTR b, int nb) {
  if (!a || !b || na < -1 || nb < -1) return QvFail(ERROR_INVALID_PARAMETER);
  const std::u16string wa = QvUtf8ToUtf16(na == -1 ? std::string_view(a) : std::string_view(a, static_cast<size_t>(na)));
  const std::u16string wb = QvUtf8ToUtf16(nb == -1 ? std::string_view(b) : std::string_view(b, static_cast<size_t>(nb)));
  return Compare(flags, wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()));
}

int LCMapStringW(LCID, DWORD flags, LPCWSTR src, int n, LPWSTR dst, int dn) { return MapCase(flags, src, n, dst, dn); }

int LCMapStringEx(LPCWSTR, DWORD flags, LPCWSTR src, int n, LPWSTR dst, int dn, void*, void*, LPARAM) {
  return MapCase(flags, src, n, dst, dn);
}

int LCMapStringA(LCID, DWORD flags, LPCSTR src, int n, LPSTR dst, int dn) {
  if (!src || n == 0 || n < -1 || dn < 0 || (dn > 0 && !dst)) return QvFail(ERROR_INVALID_PARAMETER);
  std::u16string w = QvUtf8ToUtf16(n == -1 ? std::string_view(src, std::strlen(src) + 1) : std::string_view(src, static_cast<size_t>(n)));
  if (MapCase(flags, w.data(), static_cast<int>(w.size()), w.data(), static_cast<int>(w.size())) == 0 && !w.empty()) return 0;
  const std::string out = QvUtf16ToUtf8(w);
  if (dn == 0) return static_cast<int>(out.size());
  if (static_cast<size_t>(dn) < out.size()) return QvFail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}
