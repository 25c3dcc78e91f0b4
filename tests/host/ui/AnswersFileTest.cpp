// The host program's answers file: parsing, and answers reaching dialogs, boxes and choosers.
#include <gtest/gtest.h>

#include <fstream>

#include "ui/TestDialog.h"
#include "UiFixture.h"
#include "host/api/HostImpl.h"
#include "host/ui/AnswersFile.h"
#include "host/ui/UiSession.h"

namespace {

class AnswersFileTest : public UiTest {};

TEST_F(AnswersFileTest, AnswersReachTheDialogsAndBoxesInOrder) {
  const char* text = R"(# answers for one run
dialog CTestDialog
  check 1001 on
  type 1002 "Ann \"the\" Second"   # quotes inside
  type 1003 4
  select 1004 Fancy
  select 1006 #0
  dblclick 1005 alpha
  click 1
end
messagebox no
alert yes
open /tmp/x.pdf
folder cancel
dialog 100
  click 2
end
)";
  std::string error;
  ASSERT_TRUE(host::ui::LoadAnswersText(text, &error)) << error;
  CTestDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.m_name.GetString(), "Ann \"the\" Second");
  EXPECT_EQ(dlg.m_count, 4);
  EXPECT_EQ(dlg.m_kind, 1);
  EXPECT_EQ(dlg.m_events.back(), "list alpha");
  EXPECT_EQ(AfxMessageBox("Sure?", MB_YESNO), IDNO);
  EXPECT_EQ(hostimpl::AVAlert(ALERT_QUESTION, "Really?", "Yes", "No", nullptr, 0), 1);
  CFileDialog open(TRUE);
  EXPECT_EQ(open.DoModal(), IDOK);
  EXPECT_STREQ(open.GetPathName().GetString(), "Z:\\tmp\\x.pdf");
  CFolderPickerDialog folder;
  EXPECT_EQ(folder.DoModal(), IDCANCEL);
  CTestDialog second;
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
}

TEST_F(AnswersFileTest, ActionsThatCannotBeDoneAreReportedAndTheRunGoesOn) {
  ASSERT_TRUE(host::ui::LoadAnswersText("dialog 100\n type 1002 \"Pa55 word\"\n click 4242\n click 1\nend\n", nullptr));
  CTestDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);  // the name edit is disabled while the box is unticked
  std::vector<std::string> reports;
  for (const QvUiRecord& r : QvUiJournal()) {
    if (r.kind == "answer") reports.push_back(r.text);
    EXPECT_EQ(host::ui::FormatRecord(r).find("Pa55"), std::string::npos) << host::ui::FormatRecord(r);
  }
  // A typed text is never echoed: it may be a password.
  std::vector<std::string> expected = {"type 1002 (no such control, or disabled or hidden)",
                                       "click 4242 (no such control, or disabled or hidden)"};
  EXPECT_EQ(reports, expected);
}

TEST_F(AnswersFileTest, MistakesNameTheLineAndQueueNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"messagebox maybe\n", "line 1: messagebox takes one button: ok, cancel, yes, no, abort, retry or ignore"},
      {"alert ok\ndialog 5\n click\nend\n", "line 3: click needs a control id"},
      {"dialog 5\n  click 1\n", "line 2: the last dialog has no end"},
      {"dialog 5\n type 7 \"open\nend\n", "line 2: a quoted text is not closed"},
      {"frobnicate\n", "line 1: unknown answer \"frobnicate\""},
      {"dialog 5\n check 3 maybe\nend\n", "line 2: check takes a control id and on or off"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(host::ui::LoadAnswersText(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
  std::string error;
  EXPECT_FALSE(host::ui::LoadAnswersFile("/nonexistent/answers.txt", &error));
  EXPECT_EQ(error, "cannot read /nonexistent/answers.txt");
}

}  // namespace

namespace {

// The first example of the README parses, so that what users copy from it works.
TEST_F(AnswersFileTest, ReadmeExampleIsAValidAnswersFile) {
  std::ifstream in(QV_SOURCE_DIR "/README.md");
  std::string line;
  std::string example;
  bool inSection = false;
  // The section's first indented block.
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Answers files";
    if (!inSection) continue;
    if (line.rfind("    ", 0) == 0) {
      example += line.substr(4) + "\n";
    } else if (!line.empty() && !example.empty()) {
      break;
    }
  }
  ASSERT_NE(example.find("dialog 120"), std::string::npos);
  std::string error;
  EXPECT_TRUE(host::ui::LoadAnswersText(example, &error)) << error;
  EXPECT_EQ(QvUiUnusedAnswers(), 6u);  // two buttons, two files, a folder, a dialog
}

}  // namespace
