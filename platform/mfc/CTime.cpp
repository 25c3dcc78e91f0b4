/*
 * Converts between Unix seconds, FILETIME ticks and calendar fields, and formats times and time
 * spans as text. The constructors reduce their input to m_time, and the getters break it down
 * again in the local time zone. Formatting runs from GetLocalTm or GetGmtTm through Translate,
 * which rewrites the Windows format codes, to strftime_l in the "C" locale, so the text does not
 * follow the process locale.
 */
#include "platform/mfc/CTime.h"

#include <locale.h>

#include <cstring>
#include <string>

#include "platform/mfc/CException.h"
#include "platform/win/WinTime.h"

namespace {

constexpr long long kTicksPerSecond = 10000000LL;
// 134774 days of 86400 seconds are 11644473600 seconds, times ten million ticks.
constexpr long long kUnixEpochTicks = 116444736000000000LL;  // 1970-01-01 in ticks since 1601

// Created once, on first use, and kept for the life of the process.
locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return classic;
}

// Rewrites the runtime's codes that differ from the C library's default locale into their C library forms.
std::string Translate(const char* format) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (!p[1]) {
      out += '%';
      break;
    }
    // '#' asks for long date forms or for numbers without leading zeros: "%#d" becomes "%-d",
    // which prints 5 and not 05. Testing p[2] keeps a format that ends in "%#" from being read
    // past its end.
    if (p[1] == '#' && p[2]) {
      const char code = p[2];
      p += 2;
      if (code == 'c')
        out += "%A, %B %-d, %Y %H:%M:%S";
      else if (code == 'x')
        out += "%A, %B %-d, %Y";
      else if (strchr("dHIjmMSUwWy", code))
        out += std::string("%-") + code;
      else
        out += std::string("%") + code;
      continue;
    }
    // Takes the code together with its '%', so the second sign of "%%" does not start another
    // code.
    ++p;
    if (*p == 'c')
      out += "%m/%d/%y %H:%M:%S";
    else
      out += std::string("%") + *p;
  }
  return out;
}

CStringA FormatTm(const struct tm* ptm, LPCSTR pszFormat) {
  if (!ptm || !pszFormat) return CStringA();
  const std::string format = Translate(pszFormat);
  // strftime_l returns 0 when text and terminator do not fit, so a result above 127 bytes gives an
  // empty string.
  char buffer[128];
  const size_t n = strftime_l(buffer, sizeof buffer, format.c_str(), ptm, ClassicLocale());
  if (n == 0) return CStringA();
  return CStringA(buffer, static_cast<int>(n));
}

}  // namespace

// The high half is widened before the shift, which would be undefined on 32 bits. The division
// rounds towards zero, so half a second before 1970 gives 0.
time_t QvFileTimeToUnix(const FILETIME& ft) {
  const long long ticks = static_cast<long long>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return static_cast<time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
}

FILETIME QvUnixToFileTime(time_t t) {
  const ULONGLONG ticks = static_cast<ULONGLONG>(static_cast<long long>(t) * kTicksPerSecond + kUnixEpochTicks);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

// An unknown code is copied along with its '%', as is a '%' at the very end. Days are not padded;
// the other fields take at least two digits.
CStringA CTimeSpan::Format(LPCSTR pFormat) const {
  CStringA out;
  if (!pFormat) return out;
  for (const char* p = pFormat; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'D': out.AppendFormat("%I64d", static_cast<long long>(GetDays())); break;
      case 'H': out.AppendFormat("%02d", static_cast<int>(GetHours())); break;
      case 'M': out.AppendFormat("%02d", static_cast<int>(GetMinutes())); break;
      case 'S': out.AppendFormat("%02d", static_cast<int>(GetSeconds())); break;
      case '%': out += '%'; break;
      default: out += '%'; out += *p; break;
    }
  }
  return out;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  // The day is checked against 31 whatever the month; mktime carries the surplus over, so 30
  // February 2023 becomes 2 March.
  if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMin < 0 ||
      nMin > 59 || nSec < 0 || nSec > 59)
    AfxThrowInvalidArgException();
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  // A negative value lets mktime work out whether daylight saving applies.
  t.tm_isdst = nDST;
  tzset();
  m_time = mktime(&t);
  // -1 is both mktime's error result and the last second before 1970 UTC; it is accepted only when
  // the fields read 31 December 1969.
  if (m_time == -1 && !(t.tm_year == 69 && t.tm_mon == 11 && t.tm_mday == 31)) AfxThrowInvalidArgException();
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

// A FILETIME counts in UTC, so daylight saving plays no part.
CTime::CTime(const FILETIME& ft, int /*nDST*/) : m_time(QvFileTimeToUnix(ft)) {}

CTime CTime::GetCurrentTime() { return CTime(QvNowUnix()); }

// A value with the top bit set turns negative in the signed type and is refused as well.
BOOL CTime::IsValidFILETIME(const FILETIME& ft) {
  const long long ticks = static_cast<long long>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return ticks >= kUnixEpochTicks ? TRUE : FALSE;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  // localtime_r is not required to read the zone setting itself.
  tzset();
  return localtime_r(&m_time, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  return gmtime_r(&m_time, ptm);
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!GetLocalTm(&t)) return FALSE;
  st.wYear = static_cast<WORD>(t.tm_year + 1900);
  st.wMonth = static_cast<WORD>(t.tm_mon + 1);
  // Both sides count from 0 for Sunday, whereas GetDayOfWeek returns 1 for it.
  st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st.wDay = static_cast<WORD>(t.tm_mday);
  st.wHour = static_cast<WORD>(t.tm_hour);
  st.wMinute = static_cast<WORD>(t.tm_min);
  st.wSecond = static_cast<WORD>(t.tm_sec);
  st.wMilliseconds = 0;
  return TRUE;
}

namespace {
// Throws where GetLocalTm would return null, as the getters have no error value to give back.
struct tm Local(time_t t) {
  struct tm out;
  memset(&out, 0, sizeof out);
  tzset();
  if (!localtime_r(&t, &out)) AfxThrowInvalidArgException();
  return out;
}
}  // namespace

int CTime::GetYear() const { return Local(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return Local(m_time).tm_mon + 1; }
int CTime::GetDay() const { return Local(m_time).tm_mday; }
int CTime::GetHour() const { return Local(m_time).tm_hour; }
int CTime::GetMinute() const { return Local(m_time).tm_min; }
int CTime::GetSecond() const { return Local(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return Local(m_time).tm_wday + 1; }

CStringA CTime::Format(LPCSTR pszFormat) const {
  struct tm t;
  return FormatTm(GetLocalTm(&t), pszFormat);
}

// Formats as narrow text and widens the result; a null format becomes an empty one and gives an
// empty string.
CStringW CTime::Format(LPCWSTR pszFormat) const {
  return CStringW(Format(CStringA(pszFormat).GetString()));
}

CStringA CTime::FormatGmt(LPCSTR pszFormat) const {
  struct tm t;
  return FormatTm(GetGmtTm(&t), pszFormat);
}
