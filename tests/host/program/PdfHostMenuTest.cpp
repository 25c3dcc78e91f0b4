// The host program runs one menu item of a plug-in with an answers file, prints what the run showed and
// ends; a dialog without an answer is cancelled and the run still ends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempTree.h"

namespace {

using HostRun = qvtest::ProgramRun;

// pdfhost with the test plug-in and the options given (separated by blanks).
HostRun PdfHost(const std::string& arguments) {
  std::vector<std::string> argv{QV_BINARY_DIR "/bin/pdfhost", "--plugin", QV_BINARY_DIR "/bin/qvtestplugin.so"};
  std::istringstream words(arguments);
  for (std::string word; words >> word;) argv.push_back(word);
  return qvtest::RunProgram(argv);
}

TEST(PdfHostMenu, MenusPrintsTheHostsMenusWithThePluginsItem) {
  HostRun run = PdfHost("--menus");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"&File [File]\n  E&xit [Quit]\n", "&Advanced [Advanced]\n  &Batch Processing... [BatchEdit]\n",
                           "Plug-&Ins [Extensions]\n  &Test Command... [QvTest:Run]\n",
                           "  About Plug-&Ins [AboutExtensionsItem] (submenu AboutExtensions)\n",
                           "  Plug-In &Help [UsingExtensionsItem] (submenu UsingExtensions)\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  HostRun standard = PdfHost("--no-batch-edition --menus");
  EXPECT_EQ(standard.output.find("BatchEdit"), std::string::npos);
}

TEST(PdfHostMenu, MenuItemRunsWithTheAnswersFile) {
  qvtest::TempTree tree;
  tree.Write("answers.txt",
             "alert ok\n"
             "dialog CTestDialog\n  check 1001 on\n  type 1002 \"Ann Lee\"\n  type 1003 12\n  click 1\n"
             "  type 1003 3\n  click 1\nend\n");
  HostRun run = PdfHost("--menu QvTest:Run --answers " + tree.Linux("answers.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const char* expected =
      "[alert] Run the test command? (ok/cancel, caution icon) -> ok\n"
      "[messagebox] qvtestplugin: Please enter an integer between 1 and 10. (ok, warning icon) -> ok (only button)\n"
      "[dialog] Test Settings: 100 CTestDialog -> IDOK\n"
      "  row 1: a.pdf\n"
      "  row 2: b.pdf\n"
      "[alert] Name Ann Lee, count 3 (ok, note icon) -> ok (only button)\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

// The run ends cancelled (status 11), naming the question that had no answer.
TEST(PdfHostMenu, DialogWithoutAnswerIsCancelledAndTheRunEnds) {
  qvtest::TempTree tree;
  tree.Write("answers.txt", "alert ok\n");
  HostRun run = PdfHost("--menu QvTest:Run --answers " + tree.Linux("answers.txt"));
  EXPECT_EQ(run.exitCode, 11) << run.output;
  EXPECT_NE(run.output.find("pdfhost: cancelled: no answer for the dialog \"Test Settings\" (100 CTestDialog)\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("[dialog] Test Settings: 100 CTestDialog -> IDCANCEL (no answer: cancelled)\n"
                            "  row 1: a.pdf\n  row 2: b.pdf\n"
                            "[alert] The test dialog was cancelled. (ok, note icon) -> ok (only button)\n"),
            std::string::npos)
      << run.output;
}

TEST(PdfHostMenu, UnknownItemsAndBadAnswersFilesFail) {
  HostRun missing = PdfHost("--menu QvTest:Nothing");
  EXPECT_EQ(missing.exitCode, 6) << missing.output;
  EXPECT_NE(missing.output.find("no menu item named \"QvTest:Nothing\""), std::string::npos) << missing.output;
  qvtest::TempTree tree;
  tree.Write("bad.txt", "dialog 100\n  click\nend\n");
  HostRun bad = PdfHost("--menu QvTest:Run --answers " + tree.Linux("bad.txt"));
  EXPECT_EQ(bad.exitCode, 1) << bad.output;
  EXPECT_NE(bad.output.find("bad.txt: line 2: click needs a control id"), std::string::npos) << bad.output;
}

}  // namespace
