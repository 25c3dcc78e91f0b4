// CTime and CTimeSpan: local calendar parts, the fixed clock, the runtime's strftime forms.
#include "platform/mfc/Mfc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MfcExpect.h"
#include "ScopedTimeZone.h"
#include "platform/win/WinTime.h"

namespace {

class TimeTest : public ::testing::Test {
 protected:
  void TearDown() override { QvSetClock(nullptr); }

 private:
  qvtest::ScopedTimeZone m_zone{"America/New_York"};
};

TEST_F(TimeTest, CalendarPartsAreLocal) {
  const CTime t(2024, 7, 4, 13, 5, 9);
  EXPECT_EQ(t.GetTime(), 1720112709);  // 17:05:09 UTC: daylight time, four hours behind
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 7);
  EXPECT_EQ(t.GetDay(), 4);
  EXPECT_EQ(t.GetHour(), 13);
  EXPECT_EQ(t.GetMinute(), 5);
  EXPECT_EQ(t.GetSecond(), 9);
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // Thursday
  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(st.wHour, 13);
  EXPECT_EQ(CTime(st), t);

  // A day beyond the end of its month rolls over; parts out of range are refused.
  EXPECT_EQ(CTime(2023, 2, 31, 0, 0, 0), CTime(2023, 3, 3, 0, 0, 0));
  EXPECT_MFC_THROW(CTime(2023, 13, 1, 0, 0, 0), CInvalidArgException);
  EXPECT_MFC_THROW(CTime(1899, 1, 1, 0, 0, 0), CInvalidArgException);
  EXPECT_MFC_THROW(CTime(2023, 1, 32, 0, 0, 0), CInvalidArgException);
  EXPECT_MFC_THROW(CTime(2023, 1, 1, 24, 0, 0), CInvalidArgException);

  const FILETIME ft = QvUnixToFileTime(t.GetTime());
  EXPECT_EQ(CTime(ft), t);
}

TEST_F(TimeTest, CurrentTimeComesFromTheClockHook) {
  QvSetClock([] { return QvTicksFromUtc(2026, 1, 2, 3, 4, 5); });
  const CTime now = CTime::GetCurrentTime();
  EXPECT_EQ(now.GetYear(), 2026);
  EXPECT_EQ(now.GetDay(), 1);  // 22:04 the evening before, in New York
  EXPECT_EQ(now.GetHour(), 22);
}

TEST_F(TimeTest, FormatUsesTheRuntimeDefaultForms) {
  const CTime t(2024, 3, 5, 8, 7, 6);
  EXPECT_EQ(t.Format("%c"), "03/05/24 08:07:06");
  EXPECT_EQ(t.Format("%x|%X"), "03/05/24|08:07:06");
  EXPECT_EQ(t.Format("%A, %B %d, %Y %H:%M:%S"), "Tuesday, March 05, 2024 08:07:06");
  EXPECT_EQ(t.Format("%#c"), "Tuesday, March 5, 2024 08:07:06");
  EXPECT_EQ(t.Format("%#d.%#m %a %b %p %I %j %y %%"), "5.3 Tue Mar AM 08 065 24 %");
  EXPECT_EQ(t.Format(u"%Y-%m-%d"), u"2024-03-05");
  EXPECT_EQ(t.FormatGmt("%H:%M"), "13:07");
  EXPECT_EQ(t.Format(std::string(130, 'x').c_str()), "");  // longer than the runtime's buffer
}

TEST_F(TimeTest, SpansAndArithmetic) {
  const CTime a(2024, 1, 1, 0, 0, 0), b(2024, 1, 3, 4, 5, 6);
  const CTimeSpan span = b - a;
  EXPECT_EQ(span.GetDays(), 2);
  EXPECT_EQ(span.GetHours(), 4);
  EXPECT_EQ(span.GetMinutes(), 5);
  EXPECT_EQ(span.GetSeconds(), 6);
  EXPECT_EQ(span.GetTotalHours(), 52);
  EXPECT_EQ(span.Format("%D days %H:%M:%S %%"), "2 days 04:05:06 %");
  EXPECT_EQ(a + span, b);
  EXPECT_EQ(b - CTimeSpan(2, 4, 5, 6), a);
  EXPECT_LT(a, b);
  CTime c = a;
  c += CTimeSpan(0, 0, 0, 1);
  EXPECT_EQ(c.GetSecond(), 1);
}

}  // namespace
