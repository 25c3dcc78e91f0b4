// The input-file dialog driven as the host program's answers file drives it: files and folders added,
// duplicates kept out, folders turned into their PDF files at OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHost.h"
#include "TempTree.h"
#include "host/ui/AnswersFile.h"
#include "plugin/DlgAddFiles.h"
#include "resources/resource.h"

namespace {

class DlgAddFilesTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    Load();
    // A folder with PDF files at two levels, other files, a hidden file and an upper-case extension.
    for (const char* f : {"in/b.pdf", "in/a.pdf", "in/notes.txt", "in/sub/c.PDF", "in/sub/d.pdf", "in/.hidden.pdf",
                          "in/z/e.pdf", "empty/readme.txt"})
      m_dir.Write(f, "%PDF-1.4\n");
  }

  void Answer(const std::string& text) {
    std::string error;
    ASSERT_TRUE(host::ui::LoadAnswersText(text, &error)) << error;
  }
  std::vector<std::string> Entries(const CDlgAddFiles& dlg) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(dlg.m_entries.GetSize()); ++i) out.push_back(CString(dlg.m_entries.GetAt(i)).GetString());
    return out;
  }
  std::string W(const std::string& relative) { return m_dir.Windows(relative); }

  qvtest::TempTree m_dir;
};

TEST_F(DlgAddFilesTest, AFolderBecomesItsPdfFilesInWalkOrder) {
  Answer("folder " + m_dir.Linux("in") + "\n"
         "dialog CDlgAddFiles\n"
         "  click 1092\n"
         "  click 1\n"
         "end\n");
  CDlgAddFiles dlg;
  dlg.m_prompt = "Select the files to protect.";
  std::string listed, count, prompt;
  QvUiSetDialogDriver(IDD_ADD_FILES, nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The folder's own files first (by name), then each subfolder in turn; hidden and non-PDF files left out.
  std::vector<std::string> expected = {W("in\\a.pdf"), W("in\\b.pdf"), W("in\\sub\\c.PDF"), W("in\\sub\\d.pdf"),
                                       W("in\\z\\e.pdf")};
  EXPECT_EQ(Entries(dlg), expected);
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
  auto folders = Records("folder");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].title, "Select input folder");
}

TEST_F(DlgAddFilesTest, ListShowsFolderEntriesCountsAndKeepsDuplicatesOut) {
  Answer("open " + m_dir.Linux("in/a.pdf") + " " + m_dir.Linux("x.pdf") + "\n"
         "open " + m_dir.Linux("in/a.pdf") + " " + m_dir.Linux("in/sub/d.pdf") + "\n"
         "folder " + m_dir.Linux("in") + "\n"
         "folder " + m_dir.Linux("in") + "\n"
         "folder " + m_dir.Linux("empty") + "\n");
  CDlgAddFiles dlg;
  std::vector<std::string> rows;
  std::string countLine, prompt;
  bool okDisabledAtFirst = false, removeAllDisabledAtFirst = false;
  QvUiSetDialogDriver("CDlgAddFiles", [&](HWND h) {
    okDisabledAtFirst = !IsWindowEnabled(GetDlgItem(h, IDOK));
    removeAllDisabledAtFirst = !IsWindowEnabled(GetDlgItem(h, IDC_REMOVE_ALL));
    prompt = QvUiText(h, IDC_ADD_FILES_PROMPT);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(QvUiClick(h, IDC_ADD_FILES));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(QvUiClick(h, IDC_ADD_FOLDER));
    HWND list = GetDlgItem(h, IDC_FILE_LIST);
    int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[1024] = {};
      LVITEMA item{};
      item.pszText = buffer;
      item.cchTextMax = sizeof buffer;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      rows.push_back(buffer);
    }
    countLine = QvUiText(h, IDC_FILE_COUNT);
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(okDisabledAtFirst);
  EXPECT_TRUE(removeAllDisabledAtFirst);
  EXPECT_EQ(prompt, "Use \u201cAdd Files\u2026\u201d button to select PDF files that need to be processed.");
  std::vector<std::string> expected = {W("in\\a.pdf"), W("x.pdf"), W("in\\sub\\d.pdf"),
                                       "FOLDER: <" + W("in") + "> (5 files)", "FOLDER: <" + W("empty") + "> (0 files)"};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(countLine, "5 items(s) have been selected for processing.");
  auto opens = Records("open");
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].title, "Select PDF Files");
}

// Names differing only in letter case are two files on this file system: both are kept when added, at OK,
// and as the folder's files; only the very same path is a duplicate.
TEST_F(DlgAddFilesTest, NamesDifferingInCaseAreTwoFiles) {
  for (const char* f : {"cased/Report.pdf", "cased/report.pdf", "Cased/more.pdf", "Cased/other.pdf"})
    m_dir.Write(f, "%PDF-1.4\n");
  Answer("open " + m_dir.Linux("cased/Report.pdf") + " " + m_dir.Linux("cased/report.pdf") + "\n"
         "open " + m_dir.Linux("cased/report.pdf") + "\n"
         "folder " + m_dir.Linux("cased") + "\n"
         "folder " + m_dir.Linux("Cased") + "\n"
         "dialog CDlgAddFiles\n"
         "  click 1068\n"
         "  click 1068\n"
         "  click 1092\n"
         "  click 1092\n"
         "  click 1\n"
         "end\n");
  CDlgAddFiles dlg;
  QvUiSetDialogDriver(IDD_ADD_FILES, nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  const std::vector<std::string> expected = {W("cased\\Report.pdf"), W("cased\\report.pdf"), W("Cased\\more.pdf"),
                                             W("Cased\\other.pdf")};
  EXPECT_EQ(Entries(dlg), expected);
}

TEST_F(DlgAddFilesTest, AFileMetTwiceStaysAtItsFirstPlace) {
  CStringWArray entries, files;
  entries.Add(CStringW(W("in\\sub\\d.pdf").c_str()));
  entries.Add(CDlgAddFiles::FolderEntry(CStringW(W("in").c_str()), 5));
  entries.Add(CStringW(W("in\\a.pdf").c_str()));
  entries.Add(CDlgAddFiles::FolderEntry(CStringW(W("gone").c_str()), 3));  // no longer there: nothing
  CDlgAddFiles::ExpandEntries(entries, files);
  std::vector<std::string> got;
  for (int i = 0; i < static_cast<int>(files.GetSize()); ++i) got.push_back(CString(files.GetAt(i)).GetString());
  std::vector<std::string> expected = {W("in\\sub\\d.pdf"), W("in\\a.pdf"), W("in\\b.pdf"), W("in\\sub\\c.PDF"),
                                       W("in\\z\\e.pdf")};
  EXPECT_EQ(got, expected);
}

TEST_F(DlgAddFilesTest, RemovingTheLastSelectedRowSelectsTheNewLastAndRemoveAllAsks) {
  CDlgAddFiles dlg;
  for (const char* f : {"in\\a.pdf", "in\\b.pdf", "x.pdf"}) dlg.m_entries.Add(CStringW(W(f).c_str()));
  int selectedAfterRemove = -1;
  bool removeEnabledAfterClick = false, removeDisabledAtFirst = false;
  std::string countAfterRemove;
  QvUiQueueButton(IDCANCEL);  // the first "clear the list?" is refused
  QvUiQueueButton(IDOK);
  QvUiSetDialogDriver("CDlgAddFiles", [&](HWND h) {
    HWND list = GetDlgItem(h, IDC_FILE_LIST);
    removeDisabledAtFirst = !IsWindowEnabled(GetDlgItem(h, IDC_REMOVE));
    EXPECT_TRUE(QvUiSelect(h, IDC_FILE_LIST, 2));
    removeEnabledAfterClick = IsWindowEnabled(GetDlgItem(h, IDC_REMOVE));
    EXPECT_TRUE(QvUiClick(h, IDC_REMOVE));
    selectedAfterRemove = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    countAfterRemove = QvUiText(h, IDC_FILE_COUNT);
    EXPECT_TRUE(QvUiClick(h, IDC_REMOVE_ALL));
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(QvUiClick(h, IDC_REMOVE_ALL));
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    EXPECT_FALSE(QvUiClick(h, IDOK));  // a person cannot press a disabled OK either
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(removeDisabledAtFirst);
  EXPECT_TRUE(removeEnabledAfterClick);
  EXPECT_EQ(selectedAfterRemove, 1);
  EXPECT_EQ(countAfterRemove, "2 items(s) have been selected for processing.");
  auto alerts = Records("alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].text, "Do you want to clear input file list?");
}

TEST_F(DlgAddFilesTest, FileTypesEditFollowsTheCheckBox) {
  CDlgSetFileTypes dlg;
  dlg.m_extensions = "pdf";
  bool disabledAtFirst = false;
  QvUiSetDialogDriver("CDlgSetFileTypes", [&](HWND h) {
    disabledAtFirst = !IsWindowEnabled(GetDlgItem(h, IDC_FILE_TYPES));
    EXPECT_TRUE(QvUiSetCheck(h, IDC_OPTION_CHECK, true));
    EXPECT_TRUE(QvUiType(h, IDC_FILE_TYPES, "pdf,txt"));
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(disabledAtFirst);
  EXPECT_EQ(dlg.m_processOnlyTheseTypes, 1);
  EXPECT_STREQ(dlg.m_extensions.GetString(), "pdf,txt");
}

}  // namespace
