#include "foundation/DateTimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/win/WinTime.h"

namespace {

// Tests run with TZ=America/New_York and the layer's en-US regional table (M/d/yyyy, h:mm:ss tt).
class DateTimeText : public ::testing::Test {
 protected:
  void SetUp() override { QvSetClock([] { return QvTicksFromUtc(2026, 6, 15, 12, 0, 0); }); }
  void TearDown() override { QvSetClock(nullptr); }
};

TEST_F(DateTimeText, RecognisesPdfDates) {
  EXPECT_TRUE(IsPdfDateString("D:20250315120000"));
  EXPECT_TRUE(IsPdfDateString("d:20250315120000Z"));
  EXPECT_TRUE(IsPdfDateString("x D:20250315120000"));
  EXPECT_FALSE(IsPdfDateString("D:2025031512"));
  CString out("old");
  EXPECT_FALSE(FormatPdfDate("D:2025031512", out));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(42, PdfDateToTime("D:2025031512", 42));
}

TEST_F(DateTimeText, FormatsAfterTheRegionalPatterns) {
  CString out;
  ASSERT_TRUE(FormatPdfDate("D:20250315143005", out));
  EXPECT_EQ(CString("3/15/2025 14:30:05"), out);
  CString zoned;
  ASSERT_TRUE(FormatPdfDate("D:20250315143005+01'00'", zoned));
  EXPECT_EQ(out, zoned) << "the zone part is ignored";
  ASSERT_TRUE(FormatPdfDateNumeric("D:20250315143005", out));
  EXPECT_EQ(CString("03/15/2025 14:30:05"), out);
}

TEST_F(DateTimeText, FieldChecksAndInvalidDates) {
  CString out;
  ASSERT_TRUE(FormatPdfDate("D:18991231235959", out));
  EXPECT_EQ(CString("12/31/1899 23:59:59"), out);
  ASSERT_TRUE(FormatPdfDate("D:20251500240000", out));
  EXPECT_EQ(CString("1/1/2025 00:00:00"), out) << "month 15, day 00 and hour 24 fall back";
  ASSERT_TRUE(FormatPdfDate("D:20250230000000", out));
  EXPECT_EQ(CString("2/30/2025 Invalid DateTime"), out);
}

TEST_F(DateTimeText, PatternTokens) {
  CString out;
  FormatDateWithPattern(out, "dd.MM.yyyy", false, 2025, 3, 7, 15);
  EXPECT_EQ(CString("15.03.2025"), out);
  FormatDateWithPattern(out, "M/d/yy", false, 2025, 3, 7, 15);
  EXPECT_EQ(CString("3/15/25"), out);
  FormatDateWithPattern(out, "M/d/yy", true, 2025, 3, 7, 15);
  EXPECT_EQ(CString("03/15/2025"), out);
  FormatDateWithPattern(out, "dddd, MMMM d (ddd MMM) yyy", false, 2025, 3, 7, 15);
  EXPECT_EQ(CString("Saturday, March 15 (Sat Mar) "), out);
  FormatDateWithPattern(out, "ddd", false, 2025, 3, 1, 16);
  EXPECT_EQ(CString("Sun"), out);
  FormatDateWithPattern(out, "", false, 2025, 3, 5, 5);
  EXPECT_EQ(CString("03/05/2025"), out);
  FormatDateWithPattern(out, "dddd", false, 2025, 3, -1, 5);
  EXPECT_EQ(CString("03/05/2025"), out) << "an unknown weekday appends nothing";
}

TEST_F(DateTimeText, TimeOfDay) {
  time_t t = 0;
  const ASTimeRec rec = {2025, 3, 15, 0, 5, 9, 0, 0, 0};
  ASSERT_TRUE(TimeRecToTime(rec, t));
  CString out;
  FormatTimeByLocale(out, t);
  EXPECT_EQ(CString("12:05:09 AM"), out);
  FormatTimeWithPattern(out, "HH:mm:ss t", t + 13 * 3600);
  EXPECT_EQ(CString("13:05:09 P"), out);
  FormatTimeWithPattern(out, "hhh", t);
  EXPECT_EQ(CString("00:05:09"), out) << "nothing produced: the C library's form";
}

TEST_F(DateTimeText, CalendarTimes) {
  // 2025-03-15 12:00 in New York is 16:00 UTC (daylight saving time began on 9 March).
  EXPECT_EQ(1742054400, PdfDateToTime("D:20250315120000", 0));
  const time_t current = PdfDateToTime("D:19690101000000", 0);
  struct tm fields {};
  localtime_r(&current, &fields);
  EXPECT_EQ(2026, fields.tm_year + 1900) << "a year before 1970 takes the current one";
  EXPECT_EQ(QvNowUnix(), PdfDateDigitsToTime(""));
  EXPECT_EQ(PdfDateDigitsToTime("D:20500101000000"), PdfDateDigitsToTime("D:20990101000000"));
}

TEST_F(DateTimeText, TimeRecordsKeepTheirYear) {
  time_t t2045 = 0;
  ASSERT_TRUE(TimeRecToTime({2045, 1, 1, 0, 0, 0, 0, 0, 0}, t2045));
  struct tm fields {};
  localtime_r(&t2045, &fields);
  EXPECT_EQ(2045, fields.tm_year + 1900);
  time_t t1950 = 0;
  ASSERT_TRUE(TimeRecToTime({1950, 6, 1, 12, 0, 0, 0, 0, 0}, t1950));
  EXPECT_LT(t1950, 0);
  time_t clamped = 0;
  ASSERT_TRUE(TimeRecToTime({2025, 13, 40, 30, 70, 70, 0, 0, 0}, clamped));
  time_t expected = 0;
  ASSERT_TRUE(TimeRecToTime({2025, 12, 31, 23, 59, 59, 0, 0, 0}, expected));
  EXPECT_EQ(expected, clamped);

  ASTimeRec now {};
  GetCurrentTimeRec(now);
  EXPECT_EQ(2026, now.year);
  EXPECT_EQ(6, now.month);
  EXPECT_EQ(15, now.date);
  EXPECT_EQ(8, now.hour);
  EXPECT_EQ(1, now.day) << "a Monday";
}

TEST(RangeFunctions, ClampsAndDefaults) {
  EXPECT_EQ(1, ClampInt(-5, 1, 9));
  EXPECT_EQ(9, ClampInt(50, 1, 9));
  EXPECT_EQ(7, IntInRangeOrDefault(7, 1, 9, 0));
  EXPECT_EQ(0, IntInRangeOrDefault(10, 1, 9, 0));
  EXPECT_DOUBLE_EQ(0.5, ClampDouble(-1, 0.5, 2));
  EXPECT_TRUE(std::isnan(ClampDouble(std::numeric_limits<double>::quiet_NaN(), 0, 1)));
  EXPECT_TRUE(std::isnan(DoubleInRangeOrDefault(std::numeric_limits<double>::quiet_NaN(), 0, 1, 5)));
  EXPECT_DOUBLE_EQ(5, DoubleInRangeOrDefault(3, 0, 1, 5));
}

}  // namespace
