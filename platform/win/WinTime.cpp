#include "platform/win/WinTime.h"

#include "platform/win/WinError.h"
#include "platform/win/WinFileInternal.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using qvwin::FromFileTime;
using qvwin::kUnixEpochTicks;
using qvwin::ToFileTime;

namespace {

std::mutex g_clockMutex;
std::function<ULONGLONG()>& Clock() {
  static std::function<ULONGLONG()> clock;
  return clock;
}

constexpr LONGLONG kTicksPerSecond = 10000000LL;
constexpr LONGLONG kTicksPerDay = 86400LL * kTicksPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date.
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d) {
  y -= m <= 2;
  const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

void CivilFromDays(LONGLONG z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const LONGLONG yy = static_cast<LONGLONG>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool Valid(const SYSTEMTIME& t, int minYear, int maxYear) {
  return t.wYear >= minYear && t.wYear <= maxYear && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
         t.wMilliseconds < 1000;
}

// Ticks since 1601 of a calendar time read as UTC.
ULONGLONG TicksOf(const SYSTEMTIME& t) {
  const LONGLONG days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
  const LONGLONG secs = days * 86400LL + t.wHour * 3600LL + t.wMinute * 60LL + t.wSecond;
  return static_cast<ULONGLONG>(static_cast<LONGLONG>(kUnixEpochTicks) + secs * kTicksPerSecond + t.wMilliseconds * 10000LL);
}

void SystemTimeOf(ULONGLONG ticks, SYSTEMTIME& t) {
  const LONGLONG rel = static_cast<LONGLONG>(ticks) - static_cast<LONGLONG>(kUnixEpochTicks);
  LONGLONG days = rel / kTicksPerDay;
  LONGLONG rem = rel % kTicksPerDay;
  if (rem < 0) {
    rem += kTicksPerDay;
    --days;
  }
  int y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  const LONGLONG secs = rem / kTicksPerSecond;
  t.wHour = static_cast<WORD>(secs / 3600);
  t.wMinute = static_cast<WORD>(secs / 60 % 60);
  t.wSecond = static_cast<WORD>(secs % 60);
  t.wMilliseconds = static_cast<WORD>(rem % kTicksPerSecond / 10000);
}

// Offset of local time from UTC, in seconds, at a UTC instant.
LONGLONG LocalOffsetAt(time_t utc) {
  tzset();
  struct tm tm {};
  localtime_r(&utc, &tm);
  return tm.tm_gmtoff;
}

ULONGLONG UtcToLocalTicks(ULONGLONG ticks) {
  const time_t unix = static_cast<time_t>((static_cast<LONGLONG>(ticks) - static_cast<LONGLONG>(kUnixEpochTicks)) /
                                          kTicksPerSecond);
  return static_cast<ULONGLONG>(static_cast<LONGLONG>(ticks) + LocalOffsetAt(unix) * kTicksPerSecond);
}

ULONGLONG LocalToUtcTicks(ULONGLONG localTicks) {
  SYSTEMTIME st;
  SystemTimeOf(localTicks, st);
  tzset();
  struct tm tm {};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  tm.tm_isdst = -1;
  const time_t utc = mktime(&tm);
  return kUnixEpochTicks + static_cast<ULONGLONG>(static_cast<LONGLONG>(utc) * kTicksPerSecond) + st.wMilliseconds * 10000ull;
}

}  // namespace

void QvSetClock(std::function<ULONGLONG()> nowUtcTicks) {
  std::lock_guard<std::mutex> g(g_clockMutex);
  Clock() = std::move(nowUtcTicks);
}

ULONGLONG QvNowTicks() {
  {
    std::lock_guard<std::mutex> g(g_clockMutex);
    if (Clock()) return Clock()();
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return qvwin::TicksFromTimespec(ts);
}

time_t QvNowUnix() {
  return static_cast<time_t>((static_cast<LONGLONG>(QvNowTicks()) - static_cast<LONGLONG>(kUnixEpochTicks)) / kTicksPerSecond);
}

ULONGLONG QvTicksFromUtc(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return TicksOf(t);
}

void GetSystemTime(LPSYSTEMTIME time) {
  if (time) SystemTimeOf(QvNowTicks(), *time);
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (time) SystemTimeOf(UtcToLocalTicks(QvNowTicks()), *time);
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
  if (time) *time = ToFileTime(QvNowTicks());
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime) return QvFail(ERROR_INVALID_PARAMETER);
  const ULONGLONG t = FromFileTime(*fileTime);
  if (t >= 0x8000000000000000ull) return QvFail(ERROR_INVALID_PARAMETER);
  SystemTimeOf(t, *systemTime);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
  if (!systemTime || !fileTime || !Valid(*systemTime, 1601, 30827)) return QvFail(ERROR_INVALID_PARAMETER);
  *fileTime = ToFileTime(TicksOf(*systemTime));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) return QvFail(ERROR_INVALID_PARAMETER);
  *localFileTime = ToFileTime(UtcToLocalTicks(FromFileTime(*fileTime)));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
  if (!localFileTime || !fileTime) return QvFail(ERROR_INVALID_PARAMETER);
  *fileTime = ToFileTime(LocalToUtcTicks(FromFileTime(*localFileTime)));
  return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     LPSYSTEMTIME localTime) {
  if (zone || !universalTime || !localTime || !Valid(*universalTime, 1601, 30827)) return QvFail(ERROR_INVALID_PARAMETER);
  SystemTimeOf(UtcToLocalTicks(TicksOf(*universalTime)), *localTime);
  return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     LPSYSTEMTIME universalTime) {
  if (zone || !localTime || !universalTime || !Valid(*localTime, 1601, 30827)) return QvFail(ERROR_INVALID_PARAMETER);
  SystemTimeOf(LocalToUtcTicks(TicksOf(*localTime)), *universalTime);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const ULONGLONG x = FromFileTime(*a), y = FromFileTime(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME systemTime, DOUBLE* variantTime) {
  if (!systemTime || !variantTime) return FALSE;
  SYSTEMTIME t = *systemTime;
  t.wMilliseconds = 0;
  if (!Valid(t, 100, 9999)) return FALSE;
  const double days = static_cast<double>(DaysFromCivil(t.wYear, t.wMonth, t.wDay) - DaysFromCivil(1899, 12, 30));
  const double frac = (t.wHour * 3600 + t.wMinute * 60 + t.wSecond) / 86400.0;
  // Before 1899-12-30 the whole part counts back and the fraction still counts forward.
  *variantTime = days >= 0 ? days + frac : days - frac;
  return TRUE;
}

INT VariantTimeToSystemTime(DOUBLE variantTime, LPSYSTEMTIME systemTime) {
  if (!systemTime || !(variantTime > -657435.0) || !(variantTime < 2958466.0)) return FALSE;
  double whole = std::trunc(variantTime);
  double frac = std::fabs(variantTime - whole);
  LONGLONG secs = std::llround(frac * 86400.0);
  LONGLONG day = static_cast<LONGLONG>(whole);
  if (secs >= 86400) {  // rounding reached midnight
    secs -= 86400;
    day += variantTime >= 0 ? 1 : -1;
  }
  const LONGLONG days = day + DaysFromCivil(1899, 12, 30);
  SystemTimeOf(kUnixEpochTicks + static_cast<ULONGLONG>((days * 86400LL + secs) * kTicksPerSecond), *systemTime);
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000ull + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000ull;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
