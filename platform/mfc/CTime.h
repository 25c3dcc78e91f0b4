// Calendar times and time spans of the class library. A CTime is a count of seconds since 1970 (UTC);
// its calendar parts are local time (the TZ zone rules). The current time comes from the Windows layer's
// clock, which tests can fix. Format follows the C runtime's strftime in its default locale: %c is
// "%m/%d/%y %H:%M:%S", and the '#' flag gives the long forms and drops leading zeros. A result of 128
// characters or more is empty, as in the class library.
#pragma once

#include <ctime>

#include "platform/mfc/AfxDefs.h"
#include "platform/mfc/CStringT.h"

class QV_MFC_API CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(time_t time) : m_timeSpan(time) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(((static_cast<time_t>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs) {}

  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return m_timeSpan; }
  // %D days, %H hours, %M minutes, %S seconds (two digits), %% a percent sign.
  CStringA Format(LPCSTR pFormat) const;

  CTimeSpan operator+(CTimeSpan span) const { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan span) const { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan span) { m_timeSpan += span.m_timeSpan; return *this; }
  CTimeSpan& operator-=(CTimeSpan span) { m_timeSpan -= span.m_timeSpan; return *this; }
  bool operator==(CTimeSpan span) const { return m_timeSpan == span.m_timeSpan; }
  bool operator!=(CTimeSpan span) const { return m_timeSpan != span.m_timeSpan; }
  bool operator<(CTimeSpan span) const { return m_timeSpan < span.m_timeSpan; }
  bool operator>(CTimeSpan span) const { return m_timeSpan > span.m_timeSpan; }
  bool operator<=(CTimeSpan span) const { return m_timeSpan <= span.m_timeSpan; }
  bool operator>=(CTimeSpan span) const { return m_timeSpan >= span.m_timeSpan; }

 private:
  time_t m_timeSpan = 0;
};

class QV_MFC_API CTime {
 public:
  CTime() = default;
  CTime(time_t time) : m_time(time) {}
  // Local calendar time; out-of-range parts (year before 1900, month outside 1..12, day outside 1..31,
  // hour, minute or second out of range) raise CInvalidArgException. A day beyond the end of its month
  // rolls into the next month. nDST: 0 standard time, positive daylight time, negative decided by the zone.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);   // local calendar time
  CTime(const FILETIME& ft, int nDST = -1);     // a file time (UTC)

  static CTime GetCurrentTime();
  static BOOL IsValidFILETIME(const FILETIME& ft);

  time_t GetTime() const { return m_time; }
  struct tm* GetLocalTm(struct tm* ptm) const;
  struct tm* GetGmtTm(struct tm* ptm) const;
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;   // local calendar time
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  CStringA Format(LPCSTR pszFormat) const;
  CStringW Format(LPCWSTR pszFormat) const;
  CStringA FormatGmt(LPCSTR pszFormat) const;

  CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
  CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
  CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
  CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
  bool operator==(CTime time) const { return m_time == time.m_time; }
  bool operator!=(CTime time) const { return m_time != time.m_time; }
  bool operator<(CTime time) const { return m_time < time.m_time; }
  bool operator>(CTime time) const { return m_time > time.m_time; }
  bool operator<=(CTime time) const { return m_time <= time.m_time; }
  bool operator>=(CTime time) const { return m_time >= time.m_time; }

 private:
  time_t m_time = 0;
};

// Seconds since 1970 of a file time, and back.
QV_MFC_API time_t QvFileTimeToUnix(const FILETIME& ft);
QV_MFC_API FILETIME QvUnixToFileTime(time_t t);
