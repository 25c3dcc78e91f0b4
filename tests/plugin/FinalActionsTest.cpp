// The final actions of a sequence run on real files: copies and moves that fail, replace or number a taken
// name as their code says, deletion, renaming, a program started on the input, and unknown codes.
#include "plugin/FinalActions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SequenceHost.h"

namespace {

class FinalActions : public SequenceHost {
 protected:
  void SetUp() override {
    SequenceHost::SetUp();
    m_tree.Write("in/doc.pdf", "the input");
    m_tree.Write("dest/.keep", "");
  }
  bool Act(int code, const std::string& destination = "dest", bool failIfExists = false) {
    return DoFinalAction(*m_options, Win("in/doc.pdf"), destination.empty() ? CString() : Win(destination),
                         failIfExists, code);
  }
};

TEST_F(FinalActions, CopiesAndMovesOntoATakenName) {
  struct Case {
    int code;
    bool inputStays;
    std::string atTarget;    // what dest/doc.pdf holds afterwards
    std::string atVersion;   // what dest/doc (1).pdf holds afterwards; empty: no such file
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {kFinalActionNone, true, "older", "", nullptr},
      {kFinalActionCopyOverwrite, true, "the input", "", "File is copied to"},
      {kFinalActionMove, true, "older", "", "Can't move file to"},
      {kFinalActionMoveOverwrite, false, "the input", "", "File is moved to"},
      {kFinalActionMoveVersions, false, "older", "the input", "File is moved to"},
      {kFinalActionCopyVersions, true, "older", "the input", "File is copied to"},
  };
  for (const Case& c : cases) {
    m_tree.Write("in/doc.pdf", "the input");
    m_tree.Write("dest/doc.pdf", "older");
    std::remove(m_tree.Linux("dest/doc (1).pdf").c_str());
    const size_t before = LogLines().size();
    EXPECT_TRUE(Act(c.code)) << c.code;
    EXPECT_EQ(m_tree.Exists("in/doc.pdf"), c.inputStays) << c.code;
    EXPECT_EQ(m_tree.Read("dest/doc.pdf"), c.atTarget) << c.code;
    EXPECT_EQ(m_tree.Exists("dest/doc (1).pdf") ? m_tree.Read("dest/doc (1).pdf") : std::string(), c.atVersion) << c.code;
    const std::vector<std::string> lines = LogLines();
    if (c.logLine) {
      ASSERT_GT(lines.size(), before) << c.code;
      EXPECT_EQ(lines[before].rfind(std::string("\t") + c.logLine + " : ", 0), 0u) << lines[before];
    } else {
      EXPECT_EQ(lines.size(), before);
    }
  }
  // The first copy refuses a taken name when asked to.
  m_tree.Write("dest/doc.pdf", "older");
  EXPECT_TRUE(Act(kFinalActionCopyOverwrite, "dest", true));
  EXPECT_EQ(m_tree.Read("dest/doc.pdf"), "older");
  EXPECT_EQ(LogLinesWith("Can't copy file to").size(), 1u);
}

TEST_F(FinalActions, MovesToAFreeNameAndIntoAFolderWithATrailingBackslash) {
  EXPECT_TRUE(Act(kFinalActionMove, "dest\\"));  // "dest\\doc.pdf": the separator is doubled
  EXPECT_EQ(m_tree.Read("dest/doc.pdf"), "the input");
  EXPECT_FALSE(m_tree.Exists("in/doc.pdf"));
}

TEST_F(FinalActions, DeletesAndRenames) {
  m_tree.Write("in/taken.pdf", "taken");
  EXPECT_TRUE(DoFinalAction(*m_options, Win("in/doc.pdf"), "taken.pdf", false, kFinalActionRename));
  EXPECT_TRUE(m_tree.Exists("in/doc.pdf"));  // no rename onto a taken name
  EXPECT_EQ(LogLinesWith("Can't rename file to").size(), 1u);
  EXPECT_TRUE(DoFinalAction(*m_options, Win("in/doc.pdf"), "renamed.pdf", false, kFinalActionRename));
  EXPECT_EQ(m_tree.Read("in/renamed.pdf"), "the input");
  EXPECT_EQ(LogLinesWith("File is renamed to"), std::vector<std::string>{"\tFile is renamed to : " + m_tree.Windows("in/renamed.pdf")});

  m_tree.Write("in/doc.pdf", "again");
  EXPECT_TRUE(Act(kFinalActionDelete));
  EXPECT_FALSE(m_tree.Exists("in/doc.pdf"));
  EXPECT_TRUE(Act(kFinalActionDelete));
  EXPECT_EQ(LogLinesWith("Can't delete file").size(), 1u);
}

TEST_F(FinalActions, AMoveIntoAMissingFolderSaysSo) {
  EXPECT_TRUE(Act(kFinalActionMoveOverwrite, "nowhere"));
  EXPECT_TRUE(Act(kFinalActionMoveVersions, "nowhere"));
  EXPECT_TRUE(m_tree.Exists("in/doc.pdf"));
  EXPECT_EQ(LogLinesWith("Can't move file to").size(), 2u);
  EXPECT_EQ(LogLinesWith("Missing output folder").size(), 2u);
  EXPECT_EQ(LogLinesWith("Input file location").size(), 1u);  // code 7 only
  EXPECT_EQ(LogLinesWith("Error code : 3").size(), 2u);       // the path was not found
}

TEST_F(FinalActions, AProgramIsStartedWithTheInputAsOneArgument) {
  // A name with a blank and a quote stays one argument.
  const std::string name = "in/my \"odd\" doc.pdf";
  m_tree.Write(name, "input");
  m_tree.Write("bin/record.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/argument.txt\"\n");
  ASSERT_EQ(chmod(m_tree.Linux("bin/record.sh").c_str(), 0755), 0);
  EXPECT_TRUE(DoFinalAction(*m_options, Win(name), Win("bin/record.sh"), false, kFinalActionExecute));
  for (int i = 0; i < 100 && !m_tree.Exists("bin/argument.txt"); ++i) usleep(20000);
  EXPECT_EQ(m_tree.Read("bin/argument.txt"), "1|" + m_tree.Linux(name));
  EXPECT_EQ(LogLinesWith("File is executed").size(), 1u);

  EXPECT_TRUE(DoFinalAction(*m_options, Win(name), Win("bin/missing"), false, kFinalActionExecute));
  EXPECT_EQ(LogLinesWith("An error occured while trying to execute file").size(), 1u);
}

TEST_F(FinalActions, UnknownCodesDoNothing) {
  for (int code : {-1, 9, 42}) EXPECT_FALSE(Act(code)) << code;
  EXPECT_TRUE(m_tree.Exists("in/doc.pdf"));
  EXPECT_EQ(LogLinesWith("ERROR: Unknown final action").size(), 3u);
}

}  // namespace
