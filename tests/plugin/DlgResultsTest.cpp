// The results dialog lists problem records; the report dialog saves its text.
#include <gtest/gtest.h>

#include "ListViewRows.h"
#include "PluginHost.h"
#include "TempTree.h"
#include "plugin/DlgResults.h"
#include "resources/resource.h"

namespace {

class DlgResultsTest : public PluginHost {};

std::string ColumnTitle(HWND list, int col) {
  char buffer[128] = {};
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT;
  c.pszText = buffer;
  c.cchTextMax = sizeof buffer;
  SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c));
  return buffer;
}

TEST_F(DlgResultsTest, ListsEveryRecordWithItsIconNameAndNumber) {
  CDlgErrorReport dlg;
  dlg.m_problems.Add(CProblemDescription("Cannot apply security settings. Please check document access permissions.",
                                         "Z:\\in\\a.pdf", 3, true));
  dlg.m_problems.Add(CProblemDescription("Saved without changes.", "Z:\\in\\b.pdf", 0, false));
  std::vector<ListRow> rows;
  std::string titles, prompt;
  LOGFONTA font{};
  QvUiSetDialogDriver("CDlgErrorReport", [&](HWND h) {
    HWND list = GetDlgItem(h, IDC_PROBLEM_LIST);
    rows = ListRows(list);
    for (int c = 0; c < 3; ++c) titles += ColumnTitle(list, c) + "|";
    prompt = QvUiText(h, IDC_PROBLEM_PROMPT);
    QvGetFontRecord(reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(h, IDC_PROBLEM_PROMPT), WM_GETFONT, 0, 0)), &font);
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(titles, " Description| File Name| File Number|");
  EXPECT_EQ(prompt, "The following errors and warnings have been encountered during the processing.");
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_STREQ(font.lfFaceName, "Tahoma");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text[0], "Cannot apply security settings. Please check document access permissions.");
  EXPECT_EQ(rows[0].text[1], "Z:\\in\\a.pdf");
  EXPECT_EQ(rows[0].text[2], "3");
  EXPECT_EQ(rows[0].image, 1);  // error
  EXPECT_EQ(rows[1].text[2], "0");
  EXPECT_EQ(rows[1].image, 0);  // warning
  EXPECT_EQ(dlg.m_images.GetImageCount(), 2);
  EXPECT_EQ(Records("dialog").at(0).title, "Processing Results");
}

TEST_F(DlgResultsTest, EmptyArrayShowsAnEmptyList) {
  CDlgErrorReport dlg;
  dlg.m_prompt = "Nothing went wrong.";
  size_t count = 99;
  std::string prompt;
  QvUiSetDialogDriver("CDlgErrorReport", [&](HWND h) {
    count = ListRows(GetDlgItem(h, IDC_PROBLEM_LIST)).size();
    prompt = QvUiText(h, IDC_PROBLEM_PROMPT);
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(prompt, "Nothing went wrong.");
}

TEST_F(DlgResultsTest, ReportIsShownAndSavedAsUtf8WithCrLf) {
  qvtest::TempTree dir;
  CDlgPlainReport dlg;
  dlg.m_reportText = u"Renamed a.pdf \u2192 b.pdf\nRenamed c.pdf\n";
  QvUiQueueFiles({dir.Linux("out/report.txt")});
  std::string shown;
  QvUiSetDialogDriver("CDlgPlainReport", [&](HWND h) {
    shown = QvUiText(h, IDC_REPORT_TEXT);
    EXPECT_TRUE(QvUiType(h, IDC_REPORT_TEXT, "edited in the control"));
    EXPECT_TRUE(QvUiClick(h, IDC_REPORT_SAVE));
    EXPECT_TRUE(QvUiClick(h, IDC_REPORT_SAVE));  // cancelled: nothing written
    EXPECT_TRUE(QvUiClick(h, IDOK));
  });
  dir.Write("out/.keep", "");
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "Renamed a.pdf \u2192 b.pdf\nRenamed c.pdf\n");
  EXPECT_EQ(dir.Read("out/report.txt"), "\xEF\xBB\xBFRenamed a.pdf \u2192 b.pdf\r\nRenamed c.pdf\r\n");
  auto saves = Records("save");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_NE(saves[0].detail.find("Text Document (*.txt)|*.txt; *.txt|All Files (*.*)|*.*"), std::string::npos)
      << saves[0].detail;
  EXPECT_NE(saves[0].detail.find("ext txt"), std::string::npos) << saves[0].detail;
}

}  // namespace
