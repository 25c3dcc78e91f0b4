// The processing log as a real file: numbered lines, banners, rotation of an oversized file, clearing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "TempTree.h"
#include "platform/win/WinTime.h"
#include "plugin/ProcessingLog.h"

namespace {

class ProcessingLogTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    // Banners and rotation names are local times: the zone is fixed (the layer reads TZ on every call).
    const char* tz = getenv("TZ");
    m_savedTz = tz != nullptr ? tz : "";
    m_hadTz = tz != nullptr;
    setenv("TZ", "America/New_York", 1);
    Load();
    CloseLog(nullptr);
  }
  void TearDown() override {
    CloseLog(nullptr);
    QvSetClock(nullptr);
    if (m_hadTz) {
      setenv("TZ", m_savedTz.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    PluginHost::TearDown();
  }

  // The log's lines without their numbers ("N: " cut), and the numbers.
  static std::vector<std::string> Lines(const std::string& bytes, std::vector<int>* numbers = nullptr) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
      if (end == std::string::npos) break;
      std::string line = bytes.substr(start, end - start);
      size_t colon = line.find(": ");
      if (numbers) numbers->push_back(std::stoi(line.substr(0, colon)));
      lines.push_back(line.substr(colon + 2));
      start = end + 2;
    }
    return lines;
  }

  qvtest::TempTree m_dir;
  std::string m_savedTz;
  bool m_hadTz = false;
};

TEST_F(ProcessingLogTest, WritesAreIgnoredWhileClosed) {
  EXPECT_FALSE(IsLogOpen());
  EXPECT_FALSE(LogWriteLine("x"));
  EXPECT_FALSE(LogWriteNameValue("a", "b", 1));
  EXPECT_FALSE(LogWriteNameNumber("a", 1, 0));
  EXPECT_FALSE(LogWriteTimestamp("t", 0));
  EXPECT_FALSE(LogStartBanner());
  EXPECT_FALSE(ClearLog());
  CString text = "left";
  EXPECT_FALSE(ReadLog(10, text));
  EXPECT_TRUE(text.IsEmpty());
  LogWriteSeparator();
  LogFlush();
  EXPECT_FALSE(OpenLog("", true));
  EXPECT_FALSE(OpenLog(nullptr, true));
}

TEST_F(ProcessingLogTest, LinesAreNumberedWithIndentsAndEndWithTheStopBlock) {
  std::string path = m_dir.Windows("QuorvantaLog.txt");
  ASSERT_TRUE(OpenLog(path.c_str(), false));
  EXPECT_TRUE(IsLogOpen());
  EXPECT_STREQ(GetLogPath().GetString(), path.c_str());
  EXPECT_TRUE(LogWriteLine("plain"));
  struct Case {
    unsigned indent;
    const char* expected;
  } cases[] = {{0, "Label : value"}, {1, "\tLabel : value"}, {3, "\t\t\tLabel : value"}};
  for (const Case& c : cases) EXPECT_TRUE(LogWriteNameValue("Label", "value", c.indent));
  EXPECT_TRUE(LogWriteNameNumber("Count", -42, 2));
  LogWriteSeparator();
  EXPECT_TRUE(LogWriteLineW(u"wide \u00e9"));
  CloseLog("Z:\\plug\\Quorvanta.api");
  EXPECT_FALSE(IsLogOpen());

  std::vector<int> numbers;
  std::vector<std::string> lines = Lines(m_dir.Read("QuorvantaLog.txt"), &numbers);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0].rfind("LOG STARTED: ", 0), 0u);
  EXPECT_EQ(lines[1], "plain");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[2 + i], cases[i].expected);
  EXPECT_EQ(lines[5], "\t\tCount : -42");
  EXPECT_EQ(lines[6], std::string(76, '-'));
  EXPECT_EQ(lines[7], "wide \u00e9");
  EXPECT_EQ(lines[8].rfind("LOG STOPPED: ", 0), 0u);
  EXPECT_EQ(lines[9], "Plugin : Z:\\plug\\Quorvanta.api");
  EXPECT_EQ(lines[10], "Acrobat viewer host application : pdfhost");
  EXPECT_EQ(lines[11], "Language : ENU");
  EXPECT_EQ(lines[12], "Software build date: Mar 17 2025, Adobe Acrobat version: 11.0 ");
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
}

TEST_F(ProcessingLogTest, BannersCarryTheLocalDateAndTimeWithoutLeadingZeros) {
  QvSetClock([] { return QvTicksFromUtc(2026, 3, 5, 12, 4, 7); });  // 07:04:07 in New York (EST)
  ASSERT_TRUE(OpenLog(m_dir.Windows("log.txt").c_str(), false));
  EXPECT_TRUE(LogWriteTimestamp("Start", 1));
  CloseLog(nullptr);
  std::vector<std::string> lines = Lines(m_dir.Read("log.txt"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LOG STARTED: 5/3/2026 , TIME: 7:4:7");
  EXPECT_EQ(lines[1], "\tStart : 05/03/2026 , 07:04:07");
  EXPECT_EQ(lines[2], "LOG STOPPED: 5/3/2026 , TIME: 7:4:7");
  EXPECT_EQ(lines.at(3).rfind("Acrobat viewer host application : ", 0), 0u) << "no Plugin line without a path";
}

TEST_F(ProcessingLogTest, OpeningWithoutAppendEmptiesAndClearRestartsNumbering) {
  m_dir.Write("log.txt", "1: old line\r\n");
  ASSERT_TRUE(OpenLog(m_dir.Windows("log.txt").c_str(), false));
  LogWriteLine("new");
  LogFlush();
  std::vector<std::string> lines = Lines(m_dir.Read("log.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("LOG STARTED", 0), 0u);

  ASSERT_TRUE(ClearLog());
  LogWriteLine("after clear");
  LogFlush();
  std::vector<int> numbers;
  lines = Lines(m_dir.Read("log.txt"), &numbers);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(lines[0].rfind("LOG STARTED", 0), 0u);
  EXPECT_EQ(lines[1], "after clear");

  // The log can be read back from its start.
  ASSERT_TRUE(LogSeekToBegin());
  CString head;
  EXPECT_TRUE(ReadLog(3, head));
  EXPECT_STREQ(head.GetString(), "1: ");
  EXPECT_TRUE(LogSeekToEnd());
}

TEST_F(ProcessingLogTest, AnOversizedLogIsSetAsideBeforeAppending) {
  QvSetClock([] { return QvTicksFromUtc(2026, 12, 15, 4, 5, 9); });  // 14 December, 23:05:09 in New York
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::string rotated = LogRotationName(m_dir.Windows("QuorvantaLog.txt").c_str(), now).GetString();
  EXPECT_EQ(rotated, m_dir.Windows("QuorvantaLog-14-12-2026-9-5-23.log"));

  // Exactly the limit: appended to.
  m_dir.Write("QuorvantaLog.txt", std::string(2000000, 'a'));
  ASSERT_TRUE(OpenLog(m_dir.Windows("QuorvantaLog.txt").c_str(), true));
  CloseLog(nullptr);
  EXPECT_FALSE(m_dir.Exists("QuorvantaLog-14-12-2026-9-5-23.log"));
  std::string appended = m_dir.Read("QuorvantaLog.txt");
  EXPECT_TRUE(appended.substr(0, 2000000) == std::string(2000000, 'a'));
  EXPECT_NE(appended.find("LOG STARTED", 2000000), std::string::npos);

  // One byte more: moved aside, and the new log starts empty.
  m_dir.Write("QuorvantaLog.txt", std::string(2000001, 'b'));
  ASSERT_TRUE(OpenLog(m_dir.Windows("QuorvantaLog.txt").c_str(), true));
  LogWriteLine("fresh");
  CloseLog(nullptr);
  EXPECT_TRUE(m_dir.Read("QuorvantaLog-14-12-2026-9-5-23.log") == std::string(2000001, 'b'));
  std::vector<std::string> lines = Lines(m_dir.Read("QuorvantaLog.txt"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("LOG STARTED", 0), 0u);
  EXPECT_EQ(lines[1], "fresh");

  // Within the same second the rotation name is taken: the open fails, nothing is overwritten.
  m_dir.Write("QuorvantaLog.txt", std::string(2000002, 'c'));
  EXPECT_FALSE(OpenLog(m_dir.Windows("QuorvantaLog.txt").c_str(), true));
  EXPECT_FALSE(IsLogOpen());
  EXPECT_TRUE(m_dir.Read("QuorvantaLog-14-12-2026-9-5-23.log") == std::string(2000001, 'b'));
  EXPECT_TRUE(m_dir.Read("QuorvantaLog.txt") == std::string(2000002, 'c'));
}

TEST_F(ProcessingLogTest, ANewOpenClosesTheOldLogAndNumberingRunsOn) {
  ASSERT_TRUE(OpenLog(m_dir.Windows("one.txt").c_str(), false));
  LogWriteLine("in one");
  ASSERT_TRUE(OpenLog(m_dir.Windows("two.txt").c_str(), false));
  CloseLog(nullptr);
  std::vector<int> first, second;
  std::vector<std::string> one = Lines(m_dir.Read("one.txt"), &first);
  Lines(m_dir.Read("two.txt"), &second);
  EXPECT_EQ(one.at(2).rfind("LOG STOPPED", 0), 0u);
  EXPECT_EQ(second.front(), first.back() + 1);
  EXPECT_FALSE(OpenLog(m_dir.Windows("missing/folder/log.txt").c_str(), true));
  EXPECT_FALSE(IsLogOpen());
}

TEST_F(ProcessingLogTest, MemoryBlockListsSevenFigures) {
  ASSERT_TRUE(OpenLog(m_dir.Windows("mem.txt").c_str(), false));
  EXPECT_FALSE(LogWriteMemoryUsage(1, true));
  EXPECT_FALSE(LogWriteMemoryUsage(1, false));
  CloseLog(nullptr);
  std::vector<std::string> lines = Lines(m_dir.Read("mem.txt"));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "\tGlobal memory usage : ");
  EXPECT_EQ(lines[2].rfind("\t\tTotal physical memory (MB)  : ", 0), 0u);
  EXPECT_EQ(lines[8].rfind("\t\tAvailable page file memory (MB)  : ", 0), 0u);
  EXPECT_EQ(lines[9].rfind("LOG STOPPED", 0), 0u);
}

}  // namespace
