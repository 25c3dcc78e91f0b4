// Dates typed with slashes and colons: the three date orders with their fallbacks, the field limits and
// the fixed layouts. Tests run with TZ=America/New_York and the en-US regional table (month/day/year).
#include "foundation/DateTextParsing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Fields(const CTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(),
                t.GetHour(), t.GetMinute(), t.GetSecond());
  return buffer;
}

TEST(DateTextParsing, PartsByOrderAndFallbacks) {
  struct Case {
    const char16_t* text;
    int order;
    const char* expected;  // nullptr: no date and time in the text
  };
  const Case cases[] = {
      {u"12/25/2024 10:05:00", 0, "2024-12-25 10:05:00"},
      {u"25/12/2024 10:05:00", 0, "2024-12-25 10:05:00"},  // month 25: day/month/year
      {u"2024/12/25 10:05:00", 0, "2024-12-25 10:05:00"},  // month 2024: year/month/day
      {u"25/12/2024 10:05:00", 1, "2024-12-25 10:05:00"},
      {u"12/25/2024 10:05:00", 1, "2024-01-12 10:05:00"},  // month 25 read again as day/month: month 1
      {u"2024/12/25 10:05:00", 2, "2024-12-25 10:05:00"},
      {u"2024/25/12 10:05:00", 2, "2012-01-01 10:05:00"},  // day/month/year: day 2024 and month 25 fall back
      {u"1/2/49 0:30:00", 1, "2049-02-01 00:30:00"},
      {u"1/2/50 0:30:00", 1, "2010-02-01 00:30:00"},  // 1950 is before 1970: the default year
      {u"1/2/99 0:30:00", 0, "1999-01-02 00:30:00"},
      {u"1/2/3001 0:30:00", 0, "2010-01-02 00:30:00"},
      {u"3/4/1970 23:59:59", 0, "1970-03-04 23:59:59"},
      {u"12/25/2024 25:00:00", 0, "2024-12-25 00:00:00"},
      {u"12/25/2024 24:00:00", 0, "2024-12-25 00:00:00"},
      {u"12/25/2024 10:60:61", 0, "2024-12-25 10:00:00"},
      {u"0/10/2024 1:02:03", 0, "2024-01-10 01:02:03"},   // month 0
      {u"1/32/2024 1:02:03", 0, "2024-01-01 01:02:03"},   // day 32
      {u"2/31/2024 8:00:00", 0, "2024-03-02 08:00:00"},   // rolls into March
      {u"Modified: 7/4/2025   9:8:7 PM", 0, "2025-07-04 09:08:07"},
      {u"7/4/2025 9:8:7 and 1/1/2020 0:0:0", 0, "2025-07-04 09:08:07"},
      {u"12-25-2024 10:05:00", 0, nullptr},
      {u"12/25/2024", 0, nullptr},
      {u"", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(CStringW(c.text)).GetString() + std::string(" order ") + std::to_string(c.order));
    CTime t(12345);
    const bool parsed = ParseDateTimeInOrder(c.text, c.order, t);
    if (c.expected == nullptr) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(12345, t.GetTime()) << "untouched";
    } else {
      ASSERT_TRUE(parsed);
      EXPECT_EQ(c.expected, Fields(t));
    }
  }
}

TEST(DateTextParsing, LocaleAndFixedOrderEntries) {
  EXPECT_EQ(0, GetLocaleDateOrder());
  CTime t;
  ASSERT_TRUE(ParseDateTimeLocale(u"3/4/2025 1:02:03", t));
  EXPECT_EQ("2025-03-04 01:02:03", Fields(t));
  ASSERT_TRUE(ParseDateTimeW(u"3/4/2025 1:02:03", t));
  EXPECT_EQ("2025-03-04 01:02:03", Fields(t));
  ASSERT_TRUE(ParseDateTime("3/4/2025 1:02:03", t));
  EXPECT_EQ("2025-03-04 01:02:03", Fields(t));
}

TEST(DateTextParsing, Layouts) {
  struct Case {
    int code;
    const char* expected;
  };
  const Case cases[] = {
      {1, "20241225 100500"},      {2, "20241225"},       {3, "12-25-2024"},           {4, "12-25-2024 10:05:00"},
      {5, "25-12-2024"},           {6, "25-12-2024 10:05:00"}, {7, "2024-12-25"},      {8, "2024-12-25 10:05:00"},
      {9, "2024-25-12"},           {10, "2024-25-12 10:05:00"}, {11, "20241225 1005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CString narrow("stale");
    EXPECT_TRUE(ConvertDateText("12/25/2024 10:05:00", c.code, narrow));
    EXPECT_STREQ(c.expected, narrow.GetString());
    CStringW wide(u"stale");
    EXPECT_TRUE(ConvertDateTextW(u"12/25/2024 10:05:00", c.code, wide));
    EXPECT_EQ(CStringW(CString(c.expected)).Std(), wide.Std());
  }
  for (int code : {0, 12, -1}) {
    CString narrow;
    EXPECT_FALSE(ConvertDateText("12/25/2024 10:05:00", code, narrow));
    EXPECT_STREQ("12/25/2024 10:05:00", narrow.GetString());
    CStringW wide;
    EXPECT_FALSE(ConvertDateTextW(u"no date", code, wide));
    EXPECT_EQ(u"no date", wide.Std());
  }
  CString out("stale");
  EXPECT_FALSE(ConvertDateText("no date here", 7, out));
  EXPECT_TRUE(out.IsEmpty());
}

TEST(DateTextParsing, ReformatWithAnyFormat) {
  CString out;
  EXPECT_TRUE(ReformatDateTime("12/25/2024 10:05:00", "%A %d %B %Y", out));
  EXPECT_STREQ("Wednesday 25 December 2024", out.GetString());
  EXPECT_FALSE(ReformatDateTime("12/25/2024 10:05:00", "", out)) << "an empty result is a failure";
  const std::string longFormat(130, 'x');
  EXPECT_FALSE(ReformatDateTime("12/25/2024 10:05:00", longFormat.c_str(), out));
  CStringW wide;
  EXPECT_TRUE(ReformatDateTimeW(u"12/25/2024 10:05:00", u"%H.%M", wide));
  EXPECT_EQ(u"10.05", wide.Std());
}

TEST(DateTextParsing, PdfDateString) {
  CString out;
  EXPECT_TRUE(MakePdfDateString(2024, 3, 7, 9, 5, 1, out));
  EXPECT_STREQ("D:20240307090501", out.GetString());
}

}  // namespace
