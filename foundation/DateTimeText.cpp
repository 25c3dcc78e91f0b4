#include "foundation/DateTimeText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/RegularExpression.h"
#include "platform/win/Windows.h"
#include "platform/win/WinLocale.h"
#include "platform/win/WinTime.h"

namespace {

// The field at a fixed position, converted like atoi (leading digits; none gives 0).
int Field(const CString& text, int position, int length) {
  return atoi(text.Mid(position, length).GetString());
}

struct DateFields {
  int year, month, day, hour, minute, second;
};

DateFields ReadCheckedFields(const CString& text) {
  DateFields f;
  f.year = Field(text, 2, 4);
  f.month = IntInRangeOrDefault(Field(text, 6, 2), 1, 12, 1);
  f.day = IntInRangeOrDefault(Field(text, 8, 2), 1, 31, 1);
  f.hour = IntInRangeOrDefault(Field(text, 10, 2), 0, 23, 0);
  f.minute = IntInRangeOrDefault(Field(text, 12, 2), 0, 59, 0);
  f.second = IntInRangeOrDefault(Field(text, 14, 2), 0, 59, 0);
  return f;
}

CString LocaleText(LCTYPE type) {
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, nullptr, 0);
  if (n <= 0) return CString();
  CStringW text;
  const int got = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer(got > 0 ? -1 : 0);
  return CString(text);
}

// Day and month names are read into 500 units, as the regional settings give them.
CString LocaleName(LCTYPE type) {
  WCHAR buffer[500] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 499) <= 0) return CString();
  return CString(CStringW(buffer));
}

time_t LocalToTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  errno = 0;
  const time_t result = mktime(&t);
  if (result == static_cast<time_t>(-1) && errno != 0) AfxThrowInvalidArgException();
  return result;
}

struct tm LocalFields(time_t time) {
  struct tm t {};
  localtime_r(&time, &t);
  return t;
}

int CurrentYear() { return LocalFields(QvNowUnix()).tm_year + 1900; }

CString CTimeText(const struct tm& t) {
  char buffer[64] = {};
  strftime(buffer, sizeof buffer, "%X", &t);
  return CString(buffer);
}

bool FormatPdfDateWith(const CString& pdfDate, CString& out, bool numeric) {
  out.Empty();
  if (!IsPdfDateString(pdfDate)) return false;
  const DateFields f = ReadCheckedFields(pdfDate);
  if (f.year < 1900) {
    out.Format("%d/%d/%d %d:%d:%d", f.month, f.day, f.year, f.hour, f.minute, f.second);
    return true;
  }
  SYSTEMTIME st {};
  st.wYear = static_cast<WORD>(f.year);
  st.wMonth = static_cast<WORD>(f.month);
  st.wDay = static_cast<WORD>(f.day);
  st.wHour = static_cast<WORD>(f.hour);
  st.wMinute = static_cast<WORD>(f.minute);
  st.wSecond = static_cast<WORD>(f.second);
  DOUBLE variant = 0;
  SYSTEMTIME back {};
  const bool valid = SystemTimeToVariantTime(&st, &variant) && VariantTimeToSystemTime(variant, &back) &&
                     back.wYear == st.wYear && back.wMonth == st.wMonth && back.wDay == st.wDay &&
                     back.wHour == st.wHour && back.wMinute == st.wMinute && back.wSecond == st.wSecond;
  const int weekday = valid ? back.wDayOfWeek + 1 : -1;
  CString datePart;
  if (numeric)
    FormatDateByLocaleNumeric(datePart, f.year, f.month, weekday, f.day);
  else
    FormatDateByLocale(datePart, f.year, f.month, weekday, f.day);
  CString timePart("Invalid DateTime");
  if (valid) {
    struct tm t {};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_wday = weekday - 1;
    timePart = CTimeText(t);
  }
  out = datePart + " " + timePart;
  return true;
}

}  // namespace

bool IsPdfDateString(const CString& text) {
  CRegularExpression re;
  if (!re.Compile("D:\\d{14}")) return false;
  int position = -1;
  int length = 0;
  return re.Find(text, 0, 0, position, length);
}

bool FormatPdfDate(const CString& pdfDate, CString& out) { return FormatPdfDateWith(pdfDate, out, false); }
bool FormatPdfDateNumeric(const CString& pdfDate, CString& out) { return FormatPdfDateWith(pdfDate, out, true); }

void FormatDateWithPattern(CString& out, const CString& pattern, bool numeric, int year, int month, int weekday,
                           int day) {
  out.Empty();
  const int n = pattern.GetLength();
  for (int i = 0; i < n;) {
    const char c = pattern[i];
    if (c != 'M' && c != 'd' && c != 'y') {
      out += c;
      ++i;
      continue;
    }
    int run = 1;
    while (i + run < n && pattern[i + run] == c) ++run;
    i += run;
    CString piece;
    if (numeric) {
      if (c == 'M') piece.Format("%02d", month);
      if (c == 'd') piece.Format("%02d", day);
      if (c == 'y') piece.Format("%d", year);
    } else if (c == 'M') {
      if (run == 1) piece.Format("%d", month);
      if (run == 2) piece.Format("%02d", month);
      if (run == 3 && month >= 1 && month <= 12) piece = LocaleName(LOCALE_SABBREVMONTHNAME1 + month - 1);
      if (run == 4 && month >= 1 && month <= 12) piece = LocaleName(LOCALE_SMONTHNAME1 + month - 1);
    } else if (c == 'd') {
      if (run == 1) piece.Format("%d", day);
      if (run == 2) piece.Format("%02d", day);
      if ((run == 3 || run == 4) && weekday >= 1 && weekday <= 7) {
        // Sunday is the seventh name of the regional tables.
        const int index = weekday == 1 ? 6 : weekday - 2;
        piece = LocaleName((run == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + index);
      }
    } else {
      if (run == 1) piece.Format("%d", year % 10);
      if (run == 2) piece.Format("%02d", year % 100);
      if (run == 4) piece.Format("%d", year);
    }
    out += piece;
  }
  if (out.IsEmpty()) {
    if (numeric)
      out.Format("%02d/%02d/%04d", month, day, year);
    else
      out.Format("%02d/%02d/%02d", month, day, year);
  }
}

void FormatDateByLocale(CString& out, int year, int month, int weekday, int day) {
  FormatDateWithPattern(out, LocaleText(LOCALE_SSHORTDATE), false, year, month, weekday, day);
}

void FormatDateByLocaleNumeric(CString& out, int year, int month, int weekday, int day) {
  FormatDateWithPattern(out, LocaleText(LOCALE_SSHORTDATE), true, year, month, weekday, day);
}

void FormatTimeWithPattern(CString& out, const CString& pattern, time_t time) {
  out.Empty();
  const struct tm t = LocalFields(time);
  const int n = pattern.GetLength();
  for (int i = 0; i < n;) {
    const char c = pattern[i];
    if (c != 'H' && c != 'h' && c != 'm' && c != 's' && c != 't') {
      out += c;
      ++i;
      continue;
    }
    int run = 1;
    while (i + run < n && pattern[i + run] == c) ++run;
    i += run;
    if (run > 2) continue;
    const char* format = run == 1 ? "%d" : "%02d";
    CString piece;
    if (c == 'H') piece.Format(format, t.tm_hour);
    if (c == 'h') piece.Format(format, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
    if (c == 'm') piece.Format(format, t.tm_min);
    if (c == 's') piece.Format(format, t.tm_sec);
    if (c == 't') {
      const CString marker = LocaleName(t.tm_hour < 12 ? LOCALE_S1159 : LOCALE_S2359);
      piece = run == 1 ? marker.Left(1) : marker;
    }
    out += piece;
  }
  if (out.IsEmpty()) out = CTimeText(t);
}

void FormatTimeByLocale(CString& out, time_t time) {
  FormatTimeWithPattern(out, LocaleText(LOCALE_STIMEFORMAT), time);
}

time_t PdfDateToTime(const CString& pdfDate, time_t defaultTime) {
  if (!IsPdfDateString(pdfDate)) return defaultTime;
  DateFields f = ReadCheckedFields(pdfDate);
  const int current = CurrentYear();
  if (f.year < 1970 || f.year > current + 1) f.year = current;
  return LocalToTime(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

time_t PdfDateDigitsToTime(const CString& pdfDate) {
  if (pdfDate.IsEmpty()) return QvNowUnix();
  return LocalToTime(ClampInt(Field(pdfDate, 2, 4), 1970, 2050), ClampInt(Field(pdfDate, 6, 2), 1, 12),
                     ClampInt(Field(pdfDate, 8, 2), 1, 31), ClampInt(Field(pdfDate, 10, 2), 0, 23),
                     ClampInt(Field(pdfDate, 12, 2), 0, 59), ClampInt(Field(pdfDate, 14, 2), 0, 59));
}

bool TimeRecToTime(const ASTimeRec& rec, time_t& out) {
  out = LocalToTime(rec.year, ClampInt(rec.month, 1, 12), ClampInt(rec.date, 1, 31), ClampInt(rec.hour, 0, 23),
                    ClampInt(rec.minute, 0, 59), ClampInt(rec.second, 0, 59));
  return true;
}

void GetCurrentTimeRec(ASTimeRec& rec) {
  memset(&rec, 0, sizeof rec);
  const struct tm t = LocalFields(QvNowUnix());
  rec.year = static_cast<ASInt16>(t.tm_year + 1900);
  rec.month = static_cast<ASInt16>(t.tm_mon + 1);
  rec.date = static_cast<ASInt16>(t.tm_mday);
  rec.hour = static_cast<ASInt16>(t.tm_hour);
  rec.minute = static_cast<ASInt16>(t.tm_min);
  rec.second = static_cast<ASInt16>(t.tm_sec);
  rec.day = static_cast<ASInt16>(t.tm_wday);  // the host's records hold the day of the week here
}

int ClampInt(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int IntInRangeOrDefault(int value, int low, int high, int defaultValue) {
  return (low <= value && value <= high) ? value : defaultValue;
}

double ClampDouble(double value, double low, double high) {
  if (low > value) return low;
  if (value > high) return high;
  return value;
}

double DoubleInRangeOrDefault(double value, double low, double high, double defaultValue) {
  if (low > value) return defaultValue;
  if (value > high) return defaultValue;
  return value;
}
