// The host's file and folder choosers as the plug-in calls them, and filter texts made into host records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FoundationHost.h"
#include "TempTree.h"
#include "foundation/FileChoosers.h"
#include "foundation/TextEncoding.h"
#include "platform/win/WinUiAnswers.h"

namespace {

class FileChoosersTest : public FoundationHost {
 protected:
  void SetUp() override { QvUiReset(); }
  void TearDown() override { QvUiReset(); }

  static QvUiRecord LastRecord() {
    auto journal = QvUiJournal();
    return journal.empty() ? QvUiRecord{} : journal.back();
  }
  static std::vector<std::string> Narrow(const CStringWArray& paths) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(paths.GetSize()); ++i) out.push_back(CString(paths.GetAt(i)).GetString());
    return out;
  }
};

std::string Extension(const AVFileDescRec& d) { return std::string(d.extension, strnlen(d.extension, 32)); }

TEST_F(FileChoosersTest, FilterTextBecomesFilterRecords) {
  AVArraySize count = 99;
  AVFileFilterRec** list = BuildFileFilterList(kPdfFileFilter, count);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 2);
  CStringW description;
  ASTextToStringW(description, list[0]->filterDescription);
  EXPECT_EQ(std::u16string(description.GetString()), u"PDF Document (*.pdf)");
  ASSERT_EQ(list[0]->numFileDescs, 2);
  EXPECT_EQ(Extension(list[0]->fileDescs[0]), "pdf");
  EXPECT_EQ(Extension(list[0]->fileDescs[1]), " pdf");
  EXPECT_EQ(list[0]->fileDescs[1].macFileType, 0u);
  ASSERT_EQ(list[1]->numFileDescs, 1);
  EXPECT_EQ(Extension(list[1]->fileDescs[0]), "*");
  FreeFileFilterList(list, count);

  struct Case {
    const char16_t* filter;
    int filters;
    std::vector<std::string> firstExtensions;
  } cases[] = {
      {u"Tables|*.txt;*.csv", 1, {"txt", "csv"}},
      {u"Tables|*.txt|Odd one out", 1, {"txt"}},  // the odd last element is ignored
      {u"Nothing|*.", 1, {}},
      {u"Only a description", 0, {}},
      {u"", 0, {}},
      {u"Long|*.abcdefghijklmnopqrstuvwxyz0123456789", 1, {"abcdefghijklmnopqrstuvwxyz012345"}},
  };
  for (const Case& c : cases) {
    count = 99;
    list = BuildFileFilterList(c.filter, count);
    EXPECT_EQ(count, c.filters);
    if (c.filters == 0) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    std::vector<std::string> got;
    for (int k = 0; k < list[0]->numFileDescs; ++k) got.push_back(Extension(list[0]->fileDescs[k]));
    EXPECT_EQ(got, c.firstExtensions);
    FreeFileFilterList(list, count);
  }
  EXPECT_EQ(BuildFileFilterList(nullptr, count), nullptr);
}

TEST_F(FileChoosersTest, ChosenFilesComeBackInWindowsFormAndSelectFileKeepsTheFirst) {
  qvtest::TempTree dir;
  QvUiQueueFiles({dir.Linux("b.pdf"), dir.Linux("a.pdf")});
  CStringWArray paths;
  paths.Add(u"stale");
  ASSERT_TRUE(SelectPdfFiles(u"Select PDF Files", paths, nullptr));
  EXPECT_EQ(Narrow(paths), (std::vector<std::string>{dir.Windows("b.pdf"), dir.Windows("a.pdf")}));
  QvUiRecord shown = LastRecord();
  EXPECT_EQ(shown.title, "Select PDF Files");
  EXPECT_EQ(shown.detail, "filters PDF Document (*.pdf) (pdf, pdf); All Files (*.*) (*) multiple");

  QvUiQueueFiles({dir.Linux("one.txt"), dir.Linux("two.txt")});
  CStringW one;
  ASSERT_TRUE(SelectFile(u"Pick", one, nullptr, nullptr));
  EXPECT_STREQ(CString(one).GetString(), dir.Windows("one.txt").c_str());
  EXPECT_NE(LastRecord().detail.find("all-files"), std::string::npos);  // no filter: all files offered

  EXPECT_FALSE(SelectPdfFiles(u"Cancelled", paths, nullptr));  // no answer: cancelled
  EXPECT_EQ(paths.GetSize(), 0);
  CStringW kept = u"unchanged";
  EXPECT_FALSE(SelectPdfFile(u"Cancelled", kept, nullptr));
  EXPECT_EQ(std::u16string(kept.GetString()), u"unchanged");
}

TEST_F(FileChoosersTest, FolderChoosersAnswerTheChosenFolderOrLeaveItAlone) {
  qvtest::TempTree dir;
  QvUiQueueFolder(dir.Linux("in"));
  CStringW wide = CStringW(dir.WindowsW().c_str());
  ASSERT_TRUE(ChooseFolderW(u"Select input folder", wide));
  EXPECT_STREQ(CString(wide).GetString(), dir.Windows("in").c_str());
  EXPECT_EQ(LastRecord().title, "Select input folder");

  QvUiQueueFolder(dir.Linux("out"));
  CString narrow = dir.Windows().c_str();
  ASSERT_TRUE(ChooseFolder("Output", narrow));
  EXPECT_STREQ(narrow.GetString(), dir.Windows("out").c_str());

  QvUiQueueFolder("");
  EXPECT_FALSE(ChooseFolder("Output", narrow));
  EXPECT_STREQ(narrow.GetString(), dir.Windows("out").c_str());
}

TEST_F(FileChoosersTest, ClassLibraryChooserReturnsEverySelectedPath) {
  qvtest::TempTree dir;
  CStringArray paths;
  SelectFilesWithDialog(paths, "pdf", nullptr, nullptr);  // no filter: nothing shown
  EXPECT_TRUE(QvUiJournal().empty());
  QvUiQueueFiles({dir.Linux("a.pdf"), dir.Linux("b.pdf")});
  SelectFilesWithDialog(paths, "pdf", "PDF (*.pdf)|*.pdf||", dir.Windows().c_str());
  ASSERT_EQ(paths.GetSize(), 2);
  EXPECT_STREQ(paths.GetAt(1).GetString(), dir.Windows("b.pdf").c_str());
}

}  // namespace
