// Splitting into files: groups of ranges with their settings, and every N pages. The files are read back
// by qpdf and pdftotext, whose "Page index N" line names each page of the seven-page source.
#include "document/AcrobatDoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "DocumentHost.h"
#include "document/SplitSettings.h"
#include "foundation/KeyTextTable.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/ui/Progress.h"
#include "platform/win/Utf.h"

namespace {

class SplitOutputs : public SevenPageSource {
 protected:
  void TearDown() override {
    SetTableString("IDS_EXTRACTING_PAGES_PROGRESS", nullptr);
    SevenPageSource::TearDown();
  }
  // The source page each page of the file shows, in order (-1 for a page without one).
  std::vector<int> Pages(const std::string& name) {
    EXPECT_TRUE(qvtest::QpdfCheck(L(name))) << name;
    const std::string text = qvtest::RunProgram({"pdftotext", L(name), "-"}).output;
    std::vector<int> pages;
    size_t begin = 0;
    for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', begin)) {
      const std::string page = text.substr(begin, ff - begin);
      std::smatch m;
      pages.push_back(std::regex_search(page, m, std::regex("Page index (\\d)")) ? std::stoi(m[1]) : -1);
      begin = ff + 1;
    }
    return pages;
  }
  bool Exists(const std::string& name) const {
    struct stat info;
    return ::stat(L(name).c_str(), &info) == 0;
  }
  CGroupOfPageRanges Group(const std::string& file, std::initializer_list<std::pair<int, int>> ranges) {
    CGroupOfPageRanges group;
    for (const auto& range : ranges) group.AddRange(range.first, range.second, 0);
    if (!file.empty()) group.Filename = W(file);
    return group;
  }
  bool Logged(const char* text) const {
    for (int i = 0; i < m_source.m_arrMessages.GetSize(); ++i) {
      if (CString(m_source.m_arrMessages[i]).Find(text) >= 0) return true;
    }
    return false;
  }

};

TEST_F(SplitOutputs, EveryNPagesWritesNumberedFiles) {
  struct Case {
    int n;
    std::vector<std::pair<std::string, std::vector<int>>> files;
  } cases[] = {
      {3, {{"Page1.pdf", {0, 1, 2}}, {"Page4.pdf", {3, 4, 5}}, {"Page7.pdf", {6}}}},
      {7, {{"Page1.pdf", {0, 1, 2, 3, 4, 5, 6}}}},
      {1, {{"Page1.pdf", {0}}, {"Page2.pdf", {1}}, {"Page7.pdf", {6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string folder = "every" + std::to_string(c.n);
    m_tree.Write(folder + "/keep.txt", "x");
    EXPECT_TRUE(m_source.SplitEveryNPages(N(folder), c.n, 0));
    for (const auto& file : c.files) EXPECT_EQ(Pages(folder + "/" + file.first), file.second);
    EXPECT_EQ(host::ui::DocProgress().ended, host::ui::DocProgress().begun);
    host::ui::ResetProgress();
  }
  // Odd pages only, reversed: the options reach each file's insertion.
  m_tree.Write("odd/keep.txt", "x");
  EXPECT_TRUE(m_source.SplitEveryNPages(N("odd"), 4, 1 | 4));
  EXPECT_EQ(Pages("odd/Page1.pdf"), (std::vector<int>{2, 0}));
  EXPECT_EQ(Pages("odd/Page5.pdf"), (std::vector<int>{6, 4}));

  // Fewer than one page per file would never end: refused with a message, nothing written.
  for (int n : {0, -2}) {
    m_tree.Write("none/keep.txt", "x");
    EXPECT_FALSE(m_source.SplitEveryNPages(N("none"), n, 0));
    EXPECT_FALSE(Exists("none/Page1.pdf"));
  }
  EXPECT_TRUE(Logged("at least 1"));

  // A folder that cannot be written: false at the first file, and the progress operation still ends.
  host::ui::ResetProgress();
  m_tree.Write("ro/keep.txt", "x");
  ::chmod(L("ro").c_str(), 0555);
  EXPECT_FALSE(m_source.SplitEveryNPages(N("ro"), 3, 0));
  EXPECT_FALSE(Exists("ro/Page1.pdf"));
  EXPECT_EQ(host::ui::DocProgress().begun, 1);
  EXPECT_EQ(host::ui::DocProgress().ended, 1);
}

TEST_F(SplitOutputs, GroupsBecomeFilesWithTheirProgress) {
  SetTableString("IDS_EXTRACTING_PAGES_PROGRESS", "%d pages (%d of %d)");
  const std::u16string title = u"R\u00e9sum\u00e9 \u65e5\u672c";
  ASSERT_TRUE(m_source.SetInfoText(CStringW(u"Title"), CStringW(title.c_str())));
  CGroupOfPageRangesArray groups;
  groups.Add(Group("a.pdf", {{0, 2}, {2, 1}}));
  groups.Add(Group("b.pdf", {{5, 2}, {3, 1}}));
  groups.Add(Group("empty.pdf", {{4, 0}}));  // no pages: nothing is saved, and that is no failure
  CSplitJobSettings settings;
  EXPECT_TRUE(m_source.SplitByGroups(groups, settings));
  EXPECT_EQ(Pages("a.pdf"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Pages("b.pdf"), (std::vector<int>{5, 6, 3}));
  EXPECT_FALSE(Exists("empty.pdf"));
  EXPECT_EQ(host::ui::DocProgress().text, "0 pages (3 of 3)");
  EXPECT_EQ(host::ui::DocProgress().ended, 1);
  // The adjacent ranges of the first group were merged in place.
  EXPECT_EQ(groups[0].Ranges.GetSize(), 1);

  CAcrobatDoc a;
  ASSERT_TRUE(a.OpenW(W("a.pdf")));
  CStringW read;
  EXPECT_TRUE(a.GetInfoText("Title", read));
  EXPECT_EQ(std::u16string(read.GetString()), title);
  a.Close();

  // A table text with a conversion other than %d is shown as it stands.
  SetTableString("IDS_EXTRACTING_PAGES_PROGRESS", "%s pages");
  CGroupOfPageRangesArray one;
  one.Add(Group("c.pdf", {{1, 1}}));
  EXPECT_TRUE(m_source.SplitByGroups(one, settings));
  EXPECT_EQ(host::ui::DocProgress().text, "%s pages");
}

TEST_F(SplitOutputs, GroupsWithoutNameOrRangesFailAndStopTheSplit) {
  struct Case {
    const char* what;
    CGroupOfPageRanges group;
  } cases[] = {
      {"no file name", Group("", {{0, 1}})},
      {"no ranges", Group("x.pdf", {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSplitJobSettings settings;
    CGroupOfPageRangesArray groups;
    groups.Add(Group("first.pdf", {{0, 1}}));
    groups.Add(c.group);
    groups.Add(Group("never.pdf", {{1, 1}}));
    EXPECT_FALSE(m_source.MakeGroupDocument(1, groups, settings, nullptr));
    EXPECT_FALSE(m_source.SplitByGroups(groups, settings));
    EXPECT_EQ(Pages("first.pdf"), (std::vector<int>{0}));  // groups saved before stay
    EXPECT_FALSE(Exists("never.pdf"));
  }
  CSplitJobSettings settings;
  CGroupOfPageRangesArray groups;
  groups.Add(Group("x.pdf", {{0, 1}}));
  EXPECT_FALSE(m_source.MakeGroupDocument(-1, groups, settings, nullptr));
  EXPECT_FALSE(m_source.MakeGroupDocument(1, groups, settings, nullptr));

  // A cancel before a group ends the split with its message.
  host::ui::TripCancel();
  EXPECT_FALSE(m_source.SplitByGroups(groups, settings));
  EXPECT_FALSE(Exists("x.pdf"));
}

TEST_F(SplitOutputs, SettingsShapeEachOutput) {
  Copy("cairo_truetype_links.pdf", "cover.pdf");
  struct Case {
    const char* what;
    void (*set)(CSplitSettings&);
    std::vector<int> pages;  // of a group of source pages 0..4
  } cases[] = {
      {"pad to even", [](CSplitSettings& s) { s.PadToEvenNumberOfPages = true; }, {0, 1, 2, 3, 4, -1}},
      {"first page deleted before padding",
       [](CSplitSettings& s) {
         s.PadToEvenNumberOfPages = true;
         s.DeletFirstPage = true;
       },
       {1, 2, 3, 4}},
      {"last page deleted", [](CSplitSettings& s) { s.DeleteLastPage = true; }, {0, 1, 2, 3}},
      {"cover page", [](CSplitSettings& s) { s.CreateCoverPage = true; }, {-1, 0, 1, 2, 3, 4}},
      {"missing cover document",
       [](CSplitSettings& s) {
         s.InsertCoverDocument = true;
         s.CoverDocumentPath = "Z:\\nowhere\\cover.pdf";
       },
       {0, 1, 2, 3, 4}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSplitJobSettings settings;
    c.set(settings.OutputSettings);
    const std::string name = "out" + std::to_string(++n) + ".pdf";
    CGroupOfPageRangesArray groups;
    groups.Add(Group(name, {{0, 5}}));
    groups[0].Title = CStringW(u"Part one");
    EXPECT_TRUE(m_source.SplitByGroups(groups, settings));
    EXPECT_EQ(Pages(name), c.pages);
  }
  EXPECT_TRUE(Logged("Cannot insert a cover document. File does not exist: Z:\\nowhere\\cover.pdf."));
  EXPECT_NE(qvtest::RunProgram({"pdftotext", L("out4.pdf"), "-"}).output.find("Part one"), std::string::npos);

  // Cover and appended documents that exist; a missing appended one is logged.
  CSplitJobSettings settings;
  settings.OutputSettings.InsertCoverDocument = true;
  settings.OutputSettings.CoverDocumentPath = N("cover.pdf");
  settings.OutputSettings.AppendDocument = true;
  settings.OutputSettings.AppendDocumentPath = N("seven.pdf");
  CGroupOfPageRangesArray groups;
  groups.Add(Group("framed.pdf", {{3, 1}}));
  EXPECT_TRUE(m_source.SplitByGroups(groups, settings));
  EXPECT_EQ(Pages("framed.pdf"), (std::vector<int>{-1, -1, 3, 0, 1, 2, 3, 4, 5, 6}));
  settings.OutputSettings.InsertCoverDocument = false;
  settings.OutputSettings.AppendDocumentPath = "Z:\\nowhere\\tail.pdf";
  EXPECT_TRUE(m_source.SplitByGroups(groups, settings));
  EXPECT_TRUE(Logged("Cannot append a document. File Z:\\nowhere\\tail.pdf does not exist."));

  // A watermarked range marks each of its pages, padded to an even count.
  CGroupOfPageRangesArray marked;
  marked.Add(Group("marked.pdf", {}));
  marked[0].AddRange(0, 3, 8);
  marked[0].Ranges[0].Watermark = "DRAFTCOPY";
  marked[0].Ranges[0].WatermarkFontSize = 30;
  marked[0].Ranges[0].PadToEvenNumberOfPages = true;
  marked[0].Ranges[0].ComputeActualPages();
  EXPECT_TRUE(m_source.SplitByGroups(marked, CSplitJobSettings()));
  EXPECT_EQ(Pages("marked.pdf"), (std::vector<int>{0, 1, 2, -1}));
  // The turned stamp reads in pieces: count it with the line breaks taken out.
  std::string text = qvtest::RunProgram({"pdftotext", "-raw", L("marked.pdf"), "-"}).output;
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  size_t stamps = 0;
  for (size_t at = text.find("DRAFTCOPY"); at != std::string::npos; at = text.find("DRAFTCOPY", at + 1)) ++stamps;
  EXPECT_EQ(stamps, 3u) << text;
}

TEST_F(SplitOutputs, PropertiesLabelsSecurityAndLinearization) {
  CSplitJobSettings settings;
  settings.OutputSettings.RemovePageLabels = true;
  settings.OutputSettings.Linearize = true;
  settings.SecuritySettings.PasswordProtect = true;
  settings.SecuritySettings.Password = "open";
  settings.SecuritySettings.PermPassword = "owner";
  CGroupOfPageRangesArray groups;
  groups.Add(Group("secure.pdf", {{0, 4}}));
  groups[0].SetCopyRequested(true);
  groups[0].SetOverwriteAllowed(true);
  groups[0].SetAuthor("Split Author");
  groups[0].SetProperty("Department", "Assembly");
  ASSERT_TRUE(m_source.SplitByGroups(groups, settings));

  const std::string path = L("secure.pdf");
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--password=open", "--check", path}).exitCode, 0);
  const std::string encryption = qvtest::RunProgram({"qpdf", "--password=open", "--show-encryption", path}).output;
  EXPECT_NE(encryption.find("User password = open"), std::string::npos) << encryption;
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--password=open", "--check-linearization", path}).exitCode, 0);
  const std::string info = qvtest::RunProgram({"pdfinfo", "-upw", "open", path}).output;
  EXPECT_NE(info.find("Author:          Split Author"), std::string::npos) << info;
  const std::string json = qvtest::RunProgram({"qpdf", "--password=open", "--json", path}).output;
  EXPECT_EQ(json.find("/PageLabels"), std::string::npos);  // the source has labels; the output none
  EXPECT_NE(json.find("Assembly"), std::string::npos);
}

TEST_F(SplitOutputs, AnUnwritableFolderFailsWithTheHostsText) {
  m_tree.Write("ro/keep.txt", "x");
  ::chmod(L("ro").c_str(), 0555);
  CSplitJobSettings settings;
  CGroupOfPageRangesArray groups;
  groups.Add(Group("ro/out.pdf", {{0, 2}}));
  EXPECT_FALSE(m_source.SplitByGroups(groups, settings));
  EXPECT_FALSE(Exists("ro/out.pdf"));
  char expected[256] = {};
  ASGetErrorString(pdErrCannotSave, expected, sizeof expected);
  EXPECT_TRUE(Logged(expected)) << expected;
}

TEST_F(SplitOutputs, TheScriptGetsThePathAsData) {
  CSplitJobSettings settings;
  settings.OutputSettings.ExecuteCode = true;
  settings.OutputSettings.JavaScriptCode = "app.alert(_PellucidaOutputFileName);";
  CGroupOfPageRangesArray groups;
  groups.Add(Group("it's.pdf", {{0, 1}}));
  EXPECT_TRUE(m_source.SplitByGroups(groups, settings));
  ASSERT_FALSE(host::api::RecordedScripts().empty());
  const std::string script = host::api::RecordedScripts().back().script;
  const std::string windowsPath = m_tree.Windows("it's.pdf");
  std::string escaped;
  for (char c : windowsPath) {
    if (c == '\\' || c == '\'') escaped += '\\';
    escaped += c;
  }
  EXPECT_EQ(script, "var _PellucidaOutputFilePath='" + escaped + "';\nvar _PellucidaOutputFileName='it\\'s.pdf';\n" +
                        "app.alert(_PellucidaOutputFileName);");
}

TEST_F(SplitOutputs, CommentSummaryAndTextEdits) {
  // This host has no "Summarize" command.
  EXPECT_EQ(m_source.SummarizeComments(CStringW(), false, 0, 6), 4);
  EXPECT_EQ(m_source.SummarizeComments(W("summary.pdf"), true, 0, 6), 4);

  // The host's text edit leaves every run as it was.
  const std::string before = qvtest::RunProgram({"pdftotext", "-layout", L("seven.pdf"), "-"}).output;
  m_source.ApplyTextEditToPages(0, 6);
  ASSERT_TRUE(m_source.SaveAsW(W("edited.pdf")));
  EXPECT_EQ(qvtest::RunProgram({"pdftotext", "-layout", L("edited.pdf"), "-"}).output, before);
}

}  // namespace

namespace {

TEST_F(SplitOutputs, LinksIntoAnotherOutputLeadThereAndBookmarksFollow) {
  // Page 2 of the source links to page 5; the outline has a bookmark in each half.
  CSplitJobSettings settings;
  settings.OutputSettings.UpdateLinks = true;
  settings.OutputSettings.TransferBookmarks = true;
  CGroupOfPageRangesArray groups;
  groups.Add(Group("a.pdf", {{0, 3}}));
  groups.Add(Group("b.pdf", {{3, 4}}));
  ASSERT_TRUE(m_source.SplitByGroups(groups, settings));
  EXPECT_EQ(Pages("a.pdf"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Pages("b.pdf"), (std::vector<int>{3, 4, 5, 6}));

  // The link's action opens b.pdf at its second page, with the link's own view.
  const std::string a = qvtest::RunProgram({"qpdf", "--json", L("a.pdf")}).output;
  EXPECT_TRUE(std::regex_search(
      a, std::regex("\"/D\": \\[\\s*1,\\s*\"/Fit\"\\s*\\],\\s*\"/F\": \\{\\s*\"/F\": \"u:b.pdf\"[^}]*\\},\\s*\"/S\": \"/GoToR\"")))
      << a;
  // The bookmarks that lead into each output are there.
  const std::string outlines = qvtest::RunProgram({"qpdf", "--json", "--json-key=outlines", L("b.pdf")}).output;
  EXPECT_NE(outlines.find("Chapter 2 Results"), std::string::npos) << outlines;
  EXPECT_NE(outlines.find("Appendix A Data"), std::string::npos);
}

}  // namespace

namespace {

// The host's document monitor shows the reversal; the caller's monitor, when set, also gets the text.
TEST_F(SplitOutputs, PagesReversedWithProgress) {
  EXPECT_TRUE(m_source.MovePagesWithProgress(1, 4));
  EXPECT_EQ(host::ui::DocProgress().text, "Moving pages...");
  EXPECT_EQ(host::ui::DocProgress().duration, 3);
  EXPECT_EQ(host::ui::DocProgress().ended, 1);
  EXPECT_FALSE(m_source.MovePagesWithProgress(2, 7));
  EXPECT_EQ(host::ui::DocProgress().begun, 1);  // a range outside the document shows nothing
  ASSERT_TRUE(m_source.SaveAsW(W("reversed.pdf")));
  EXPECT_EQ(Pages("reversed.pdf"), (std::vector<int>{0, 4, 3, 2, 1, 5, 6}));

  struct Seen {
    static void Text(ASText text, void* data) { static_cast<std::string*>(data)->assign(ASTextGetScriptText(text, 0)); }
  };
  ASProgressMonitorRec monitor{};
  monitor.size = sizeof monitor;
  monitor.setText = &Seen::Text;
  std::string shown;
  m_source.SetProgressText("ignored without a monitor");
  m_source.m_pProgressMonitor = &monitor;
  m_source.m_pProgressClientData = &shown;
  m_source.SetProgressText("Splitting");
  EXPECT_EQ(shown, "Splitting");
  m_source.m_pProgressMonitor = nullptr;
  m_source.m_pProgressClientData = nullptr;
}

}  // namespace
