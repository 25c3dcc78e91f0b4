#include "foundation/DateTextParsing.h"

#include "foundation/DateTimeText.h"
#include "foundation/RegularExpression.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinLocale.h"

namespace {

const char* const kLayouts[] = {
    nullptr,          "%Y%m%d %H%M%S", "%Y%m%d",           "%m-%d-%Y", "%m-%d-%Y %H:%M:%S", "%d-%m-%Y",
    "%d-%m-%Y %H:%M:%S", "%Y-%m-%d",   "%Y-%m-%d %H:%M:%S", "%Y-%d-%m", "%Y-%d-%m %H:%M:%S", "%Y%m%d %H%M",
};
const int kLastLayout = 11;

const char* LayoutFor(int code) { return code >= 1 && code <= kLastLayout ? kLayouts[code] : nullptr; }

}  // namespace

int GetLocaleDateOrder() {
  static const int order = [] {
    char buffer[32] = {};
    if (GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_IDATE, buffer, sizeof buffer) <= 0) return 0;
    return buffer[0] == '1' ? 1 : buffer[0] == '2' ? 2 : 0;
  }();
  return order;
}

bool ParseDateTimeInOrder(const CStringW& text, int order, CTime& out) {
  CRegularExpression re;
  if (!re.CompileW(u"(\\d{1,4})/(\\d{1,4})/(\\d{1,4})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})")) {
    return false;
  }
  int position = -1;
  int length = 0;
  CStringW match;
  CStringWArray groups;
  if (!re.FindWithGroupsW(text, 0, 0, position, length, match, groups) || groups.GetSize() < 6) return false;
  int g[6];
  for (int i = 0; i < 6; ++i) g[i] = _wtoi(groups[i]);

  int year = 0;
  int month = 0;
  int day = 0;
  auto yearMonthDay = [&] { year = g[0], month = g[1], day = g[2]; };
  auto dayMonthYear = [&] { day = g[0], month = g[1], year = g[2]; };
  if (order == 1) {
    dayMonthYear();
  } else if (order == 2) {
    yearMonthDay();
  } else {
    month = g[0], day = g[1], year = g[2];
  }
  // A month that cannot be one: the parts are read in another order.
  if (month > 31) {
    yearMonthDay();
  } else if (month >= 13) {
    dayMonthYear();
    if (month > 31) yearMonthDay();
  }
  if (year < 50) {
    year += 2000;
  } else if (year < 100) {
    year += 1900;
  }
  month = IntInRangeOrDefault(month, 1, 12, 1);
  day = IntInRangeOrDefault(day, 1, 31, 1);
  year = IntInRangeOrDefault(year, 1970, 3000, 2010);
  const int hour = IntInRangeOrDefault(g[3], 0, 23, 0);
  const int minute = IntInRangeOrDefault(g[4], 0, 59, 0);
  const int second = IntInRangeOrDefault(g[5], 0, 59, 0);
  out = CTime(year, month, day, hour, minute, second);
  return true;
}

bool ParseDateTimeLocale(const CStringW& text, CTime& out) {
  return ParseDateTimeInOrder(text, GetLocaleDateOrder(), out);
}

bool ParseDateTimeW(const CStringW& text, CTime& out) { return ParseDateTimeInOrder(text, 0, out); }

bool ParseDateTime(const CString& text, CTime& out) { return ParseDateTimeW(CStringW(text), out); }

bool ReformatDateTime(const CString& text, const char* format, CString& out) {
  out.Empty();
  CTime time;
  if (!ParseDateTime(text, time)) return false;
  out = time.Format(format != nullptr ? format : "");
  return !out.IsEmpty();
}

bool ReformatDateTimeW(const CStringW& text, const WCHAR* format, CStringW& out) {
  out.Empty();
  CTime time;
  if (!ParseDateTimeLocale(text, time)) return false;
  out = time.Format(format != nullptr ? format : u"");
  return !out.IsEmpty();
}

bool ConvertDateText(const CString& text, int code, CString& out) {
  const char* layout = LayoutFor(code);
  if (layout == nullptr) {
    out = text;
    return false;
  }
  return ReformatDateTime(text, layout, out);
}

bool ConvertDateTextW(const CStringW& text, int code, CStringW& out) {
  const char* layout = LayoutFor(code);
  if (layout == nullptr) {
    out = text;
    return false;
  }
  return ReformatDateTimeW(text, CStringW(layout), out);
}

bool MakePdfDateString(int year, int month, int day, int hour, int minute, int second, CString& out) {
  out.Format("D:%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute, second);
  return true;
}
