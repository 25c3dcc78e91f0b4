#include "foundation/ShellRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "TempTree.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinTime.h"

namespace {

class ShellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    QvSetShellOpener([this](const std::string& verb, const std::string& target) {
      m_opened.push_back(verb + " " + target);
      return true;
    });
  }
  void TearDown() override { QvSetShellOpener(nullptr); }
  qvtest::TempTree m_tree;
  std::vector<std::string> m_opened;
};

TEST_F(ShellRun, DocumentsGoToTheOpenerWhole) {
  m_tree.Write("my report.htm", "<html/>");
  EXPECT_TRUE(ShellExecuteFile(m_tree.Windows("my report.htm").c_str(), "open", nullptr));
  ASSERT_EQ(1u, m_opened.size());
  EXPECT_EQ("open " + m_tree.Linux("my report.htm"), m_opened[0]);
  EXPECT_TRUE(ShellExecuteFileW(CStringW(m_tree.WindowsW("my report.htm").c_str()), u"open", nullptr, 1));
  EXPECT_TRUE(ShellOpenHidden(m_tree.Windows("my report.htm").c_str(), nullptr));
  EXPECT_EQ(3u, m_opened.size());
  EXPECT_FALSE(ShellExecuteFile(nullptr, "open", nullptr));
  EXPECT_FALSE(ShellExecuteFile(m_tree.Windows("missing.htm").c_str(), "open", nullptr));
  EXPECT_EQ(3u, m_opened.size());
}

TEST_F(ShellRun, ScriptsHaveNoInterpreter) {
  m_tree.Write("run.bat", "@echo off\r\n");
  m_tree.Write("run.CMD", "@echo off\r\n");
  EXPECT_FALSE(ShellExecuteFile(m_tree.Windows("run.bat").c_str(), "open", "a b"));
  EXPECT_FALSE(ShellExecuteFileW(CStringW(m_tree.WindowsW("run.CMD").c_str()), u"open", nullptr, 0));
  EXPECT_FALSE(ShellExecuteExAndWait(CStringW(m_tree.WindowsW("run.bat").c_str()), u"", 1000));
  EXPECT_TRUE(m_opened.empty());  // nothing was handed to an editor either
  m_tree.Write("s.ps1", "Write-Host hi\r\n");
  EXPECT_FALSE(RunPowerShellScript(CStringW(m_tree.WindowsW("s.ps1").c_str()), u"x"));
  EXPECT_FALSE(RunPowerShellScriptAndWait(CStringW(m_tree.WindowsW("s.ps1").c_str()), u"x"));
  EXPECT_FALSE(OpenWithEdge(u"Z:\\tmp\\x.pdf"));
}

TEST_F(ShellRun, PowerShellCommandLine) {
  EXPECT_EQ(CStringW(u" -ExecutionPolicy Bypass -file \"C:\\my scripts\\s.ps1\" -Name \"a b\""),
            BuildPowerShellParameters(u"C:\\my scripts\\s.ps1", u"-Name \"a b\""));
}

TEST_F(ShellRun, ProgramsStartWithAnArgumentVector) {
  m_tree.Write("prog.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
  chmod(m_tree.Linux("prog.sh").c_str(), 0755);
  EXPECT_TRUE(ShellExecuteExAndWait(CStringW(m_tree.WindowsW("prog.sh").c_str()), u"\"one two\" three;rm", 20000));
  EXPECT_EQ("one two|three;rm|", m_tree.Read("args.txt"));

  // A time-out of 0 returns at once, the program left running.
  const DWORD start = GetTickCount();
  EXPECT_TRUE(ShellExecuteExAndWait(u"Z:\\bin\\sleep", u"2", 0));
  EXPECT_LT(GetTickCount() - start, 1500u);
}

}  // namespace
