#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Fixes the clock at 2024-07-04 15:30:45 UTC in New York for one test.
class FixedClock : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    m_tz = tz ? tz : "";
    m_hadTz = tz != nullptr;
    setenv("TZ", "America/New_York", 1);
    QvSetClock([] { return QvTicksFromUtc(2024, 7, 4, 15, 30, 45); });
  }
  void TearDown() override {
    QvSetClock(nullptr);
    if (m_hadTz) setenv("TZ", m_tz.c_str(), 1);
    else unsetenv("TZ");
  }

 private:
  std::string m_tz;
  bool m_hadTz = false;
};

std::u16string Date(DWORD flags, const SYSTEMTIME* t, LPCWSTR format = nullptr) {
  WCHAR buf[80];
  return GetDateFormatW(LOCALE_USER_DEFAULT, flags, t, format, buf, 80) ? std::u16string(buf) : u"<error>";
}

std::u16string Time(DWORD flags, const SYSTEMTIME* t, LPCWSTR format = nullptr) {
  WCHAR buf[80];
  return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, t, format, buf, 80) ? std::u16string(buf) : u"<error>";
}

}  // namespace

TEST_F(FixedClock, SystemAndLocalTime) {
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wHour, 15);
  EXPECT_EQ(utc.wDayOfWeek, 4);  // Thursday
  EXPECT_EQ(local.wHour, 11);    // daylight saving time, UTC-4
  EXPECT_EQ(local.wMinute, 30);
  EXPECT_EQ(QvNowUnix(), 1720107045);
  setenv("TZ", "Europe/Berlin", 1);
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 17);

  FILETIME ft, lft;
  GetSystemTimeAsFileTime(&ft);
  ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &lft));
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&lft, &back));
  EXPECT_EQ(back.wHour, 17);
  FILETIME again;
  ASSERT_TRUE(LocalFileTimeToFileTime(&lft, &again));
  EXPECT_EQ(CompareFileTime(&again, &ft), 0);
}

TEST_F(FixedClock, DateAndTimeFormats) {
  EXPECT_EQ(Date(DATE_SHORTDATE, nullptr), u"7/4/2024");
  EXPECT_EQ(Date(DATE_LONGDATE, nullptr), u"Thursday, July 4, 2024");
  EXPECT_EQ(Time(0, nullptr), u"11:30:45 AM");
  EXPECT_EQ(Time(TIME_NOSECONDS, nullptr), u"11:30 AM");
  const SYSTEMTIME t = {2009, 1, 0, 2, 15, 5, 9, 0};
  EXPECT_EQ(Date(0, &t, u"dd'/'MM yy ddd MMM 'o''clock'"), u"02/01 09 Fri Jan o'clock");
  EXPECT_EQ(Time(TIME_FORCE24HOURFORMAT, &t), u"15:05:09");
  EXPECT_EQ(Time(0, &t, u"HH:mm"), u"15:05");

  WCHAR pattern[32];
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0);
  ASSERT_EQ(n, 9);
  ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, n), n);
  EXPECT_EQ(std::u16string(pattern), u"M/d/yyyy");
  char decimal[4];
  ASSERT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, decimal, 4), 2);
  EXPECT_STREQ(decimal, ".");
}

TEST(Time, FileAndVariantConversions) {
  struct Case {
    SYSTEMTIME st;
    double variant;
  };
  const Case cases[] = {
      {{2000, 1, 6, 1, 0, 0, 0, 0}, 36526.0},
      {{1900, 1, 1, 1, 12, 0, 0, 0}, 2.5},
      {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
      {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},
  };
  for (const auto& c : cases) {
    SYSTEMTIME st = c.st;
    double v = 99;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &v));
    EXPECT_DOUBLE_EQ(v, c.variant);
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(c.variant, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
  }
  SYSTEMTIME st = {1601, 1, 1, 1, 0, 0, 0, 0};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  EXPECT_EQ(ft.dwLowDateTime, 0u);
  EXPECT_EQ(ft.dwHighDateTime, 0u);
  st.wMonth = 13;
  EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
  st = {2024, 2, 0, 29, 23, 59, 59, 999};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wMilliseconds, 999);
  EXPECT_EQ(back.wDayOfWeek, 4);
}

TEST(Text, CaseMappingAndComparison) {
  WCHAR s[] = u"stra\u00DFe \u00E9t\u00E9 \U00010428";  // Deseret small letter, a surrogate pair
  CharUpperW(s);
  EXPECT_EQ(std::u16string(s), u"STRA\u00DFE \u00C9T\u00C9 \U00010400");  // unit by unit: the sharp s stays
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(u'\u00C4')))), 0xE4u);
  WCHAR lower[32];
  const int n = LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, u"ABC\u0130", -1, lower, 32);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(lower[0], u'a');
  EXPECT_TRUE(IsCharAlphaW(u'\u00E9'));
  EXPECT_FALSE(IsCharAlphaW(u'1'));
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"abc", -1, u"ABC", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a", -1, u"B", -1), CSTR_LESS_THAN);
}

TEST(Text, LogicalOrder) {
  const std::u16string sorted[] = {u"1.pdf", u"2.pdf", u"10.pdf", u"a2", u"A10", u"b", u"page 9", u"Page 10"};
  for (size_t i = 0; i + 1 < std::size(sorted); ++i) {
    EXPECT_LT(StrCmpLogicalW(sorted[i].c_str(), sorted[i + 1].c_str()), 0) << QvUtf16ToUtf8(sorted[i]);
    EXPECT_GT(StrCmpLogicalW(sorted[i + 1].c_str(), sorted[i].c_str()), 0) << QvUtf16ToUtf8(sorted[i]);
  }
  EXPECT_EQ(StrCmpLogicalW(u"File", u"fILE"), 0);
}

TEST(Locale, ReturnNumber) {
  DWORD value = 0;
  ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&value), 2),
            2);
  EXPECT_EQ(value, 6u);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0xFFFF, nullptr, 0), 0);
}
