// The search settings in their forms (the cabinet, ".pdfsearch" files, search-terms text files) and the
// rule dialog's checks, driven as a user drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../plugin/PluginHost.h"
#include "TempTree.h"
#include "foundation/CabinetAccess.h"
#include "host/ui/AnswersFile.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinUiAnswers.h"
#include "resources/RenameDialogIds.h"
// The two tables share one name for different help buttons; this test uses neither.
#undef IDC_SEARCH_HELP
#include "resources/SearchDialogIds.h"
#include "search/DlgSearchText.h"

namespace {

std::string U8(const CStringW& text) { return CString(text).GetString(); }

class SearchSettings : public PluginHost {
 protected:
  // The base is set up first and Load follows, before every test body, so no test has to do either
  // itself.
  void SetUp() override {
    PluginHost::SetUp();
    Load();
  }
  CString N(const std::string& relative) { return CString(m_tree.Windows(relative).c_str()); }
  qvtest::TempTree m_tree;
};

// Goes from cabinets to a settings file: refused input, defaults, gaps in the numbering, then a
// full round trip that starts from the rules loaded before it.
TEST_F(SearchSettings, CabinetAndSettingsFile) {
  CSearchSettings settings;
  EXPECT_FALSE(settings.LoadFromCab(nullptr));
  EXPECT_FALSE(settings.SaveToCab(nullptr));
  // Defaults of a cabinet without keys: a report is wanted.
  ASCab empty = ASCabNew();
  ASSERT_TRUE(settings.LoadFromCab(empty));
  EXPECT_EQ(settings.CreateReport, 1);
  EXPECT_EQ(settings.AppendReport, 0);
  ASCabDestroy(empty);

  // NumItems 3 with only "0" and "2": two rules, in order.
  ASCab cab = ASCabNew();
  // The subcabinet names are the rule numbers. NumItems says how many numbers to try, not how many
  // rules there are: with 3, the numbers 0, 1 and 2 are tried, 1 is absent, and "third" moves up
  // to index 1.
  CTextSearchRule a, c;
  a.RegExp = u"first";
  c.RegExp = u"third";
  a.SaveToSubCab("0", cab);
  c.SaveToSubCab("2", cab);
  ASCabPutInt(cab, "NumItems", 3);
  ASSERT_TRUE(settings.LoadFromCab(cab));
  ASSERT_EQ(settings.Rules.GetSize(), 2);
  EXPECT_EQ(U8(settings.Rules[0].RegExp), "first");
  EXPECT_EQ(U8(settings.Rules[1].RegExp), "third");
  // The settings are changed and saved after this, so the loaded rules must not depend on the
  // cabinet still being there.
  ASCabDestroy(cab);

  // A PageSelection of 2 goes with the two page expressions, which are kept as text, so "last"
  // comes back as a word and not as a number.
  settings.Rules[1].PageRange.PageSelection = 2;
  settings.Rules[1].PageRange.FirstPageExpression = "2";
  settings.Rules[1].PageRange.LastPageExpression = "last";
  settings.ReportFile = "Z:\\r\\report.txt";
  settings.OverwriteReport = 1;
  // 0 is the opposite of the default for an absent key, so a value lost on the way to the file
  // would come back as 1 and be noticed.
  settings.CreateReport = 0;
  ASSERT_TRUE(settings.SaveToFile(N("s.pdfsearch")));
  CSearchSettings loaded;
  // The rule put in beforehand must disappear: loading replaces the rules, and 2 are left, not 3.
  loaded.Rules.Add(CTextSearchRule());
  ASSERT_TRUE(loaded.LoadFromFile(N("s.pdfsearch")));
  ASSERT_EQ(loaded.Rules.GetSize(), 2);
  EXPECT_EQ(loaded.Rules[1].PageRange.LastPageExpression, "last");
  EXPECT_EQ(loaded.ReportFile, "Z:\\r\\report.txt");
  EXPECT_EQ(loaded.OverwriteReport, 1);
  EXPECT_EQ(loaded.CreateReport, 0);
  // A file that is no cabinet: false, the rules held before stay.
  m_tree.Write("bad.pdfsearch", "not a cabinet");
  EXPECT_FALSE(loaded.LoadFromFile(N("bad.pdfsearch")));
  EXPECT_FALSE(loaded.LoadFromFile(""));
  EXPECT_EQ(loaded.Rules.GetSize(), 2);
}

// The patterns hold the characters that carry meaning in the file itself: the tab between fields,
// the quote, the line break, and the comma of the other file form.
TEST_F(SearchSettings, TermsFilesRoundTripEveryCharacter) {
  CSearchSettings settings;
  const char16_t* patterns[] = {u"plain", u"tab\there", u"\"quoted\" start", u"line\nbreak", u"comma, too"};
  for (const char16_t* p : patterns) {
    CTextSearchRule rule;
    rule.RegExp = p;
    rule.Description = u"not exported";
    settings.Rules.Add(rule);
  }
  // The page range goes to the rule whose pattern holds a tab, so a tab inside a field and the
  // tabs between fields meet in one line.
  settings.Rules[1].PageRange.PageSelection = 2;
  settings.Rules[1].PageRange.FirstPageExpression = "3";
  settings.Rules[1].PageRange.LastPageExpression = "last";
  ASSERT_TRUE(settings.ExportTerms(CStringW(m_tree.WindowsW("terms.txt").c_str())));
  // The file opens with a UTF-8 byte order mark and a title line. A rule without a page range
  // writes its pattern alone, with no tabs after it.
  const std::string start = "\xEF\xBB\xBFQuorvanta Search Terms:\r\nplain\r\n";
  EXPECT_EQ(m_tree.Read("terms.txt").substr(0, start.size()), start);

  CSearchSettings back;
  int added = 0;
  ASSERT_TRUE(back.ImportTerms(N("terms.txt"), added));
  // This must stop the test on a mismatch, as the lines below index five rules.
  ASSERT_EQ(added, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(U8(back.Rules[i].RegExp), U8(patterns[i])) << i;
  EXPECT_EQ(back.Rules[1].PageRange.PageSelection, 2);
  EXPECT_EQ(back.Rules[1].PageRange.FirstPageExpression, "3");
  EXPECT_EQ(back.Rules[1].PageRange.LastPageExpression, "last");
  EXPECT_EQ(back.Rules[0].PageRange.PageSelection, 0);
  // The description was set before the export but is not part of this file form, so it comes back
  // empty.
  EXPECT_TRUE(back.Rules[0].Description.IsEmpty());
}

TEST_F(SearchSettings, ImportSplitsByExtensionAndReadsEveryField) {
  // A .csv file is split at commas and its first line is dropped as a heading. The line with an
  // empty expression gives no rule though its second field is filled, and "beta" alone is enough
  // for one.
  m_tree.Write("a.csv", "Expression,First,Last,Description,Script\n"
                        "alpha,1,2,the alpha rule,  app.alert(1);  \n"
                        ",skipped,,,\n"
                        "beta\n");
  // The upper-case extension still means tab-separated text, so the comma in "ga,mma" stays in the
  // pattern.
  m_tree.Write("b.TXT", "Header\nga,mma\t4\t5\n");
  m_tree.Write("header.txt", "Quorvanta Search Terms:\r\n");
  struct Case {
    const char* file;
    std::vector<std::string> patterns;
  } cases[] = {{"a.csv", {"alpha", "beta"}}, {"b.TXT", {"ga,mma"}}, {"header.txt", {}}};
  for (const Case& c : cases) {
    CSearchSettings settings;
    settings.Rules.Add(CTextSearchRule());  // imports append
    // Starting from -1 shows that a file holding only its title line succeeds and sets the count
    // to 0.
    int added = -1;
    ASSERT_TRUE(settings.ImportTerms(N(c.file), added)) << c.file;
    EXPECT_EQ(added, static_cast<int>(c.patterns.size())) << c.file;
    std::vector<std::string> got;
    // Index 0 is the blank rule added above, which an import must leave in place, so the imported
    // ones start at 1.
    for (INT_PTR i = 1; i < settings.Rules.GetSize(); ++i) got.push_back(U8(settings.Rules[i].RegExp));
    EXPECT_EQ(got, c.patterns) << c.file;
  }
  CSearchSettings settings;
  int added = 0;
  ASSERT_TRUE(settings.ImportTerms(N("a.csv"), added));
  const CTextSearchRule& alpha = settings.Rules[0];
  // Filled page fields switch the selection to 2, and a script, trimmed of its outer blanks,
  // switches ExecuteCode on. The beta line has no script, so its flag stays off.
  EXPECT_EQ(alpha.PageRange.PageSelection, 2);
  EXPECT_EQ(U8(alpha.Description), "the alpha rule");
  EXPECT_EQ(U8(alpha.ActionCode), "app.alert(1);");
  EXPECT_TRUE(alpha.ExecuteCode);
  EXPECT_FALSE(settings.Rules[1].ExecuteCode);
  EXPECT_FALSE(settings.ImportTerms(N("missing.txt"), added));
}

// The rule dialog run on a rule, answered by `answers` (its dialog block's body).
bool RunRuleDialog(CDlgTextSearchWithRule& dialog, const std::string& body) {
  std::string error;
  // The body must end with a line feed, because "end" has to stand on a line of its own.
  EXPECT_TRUE(host::ui::LoadAnswersText("dialog 158\n" + body + "end\n", &error)) << error;
  return dialog.DoModal() == IDOK;
}

TEST_F(SearchSettings, TheRuleDialogChecksPatternsAndKeepsWhatItShows) {
  {
    CDlgTextSearchWithRule dialog;
    dialog.m_rule.WholeWords = true;
    dialog.m_rule.CopyFolder = u"Z:\\kept\\";
    // The fields are left, top, right, bottom, while the strings below are collected as left,
    // right, top, bottom: 72, 36, 144, 0. Millimetres are cut, not rounded: 36 pt is 12.7 mm and
    // shows as 12, 144 pt is 50.8 mm and shows as 50.
    dialog.m_rule.Area = ASFixedRect{FloatToASFixed(72), FloatToASFixed(144), FloatToASFixed(36), FloatToASFixed(0)};
    std::vector<std::string> shown;
    bool folderEnabled = true;
    // The steps run inside DoModal, so the locals they capture by reference must live until it
    // returns.
    QvUiQueueDialogAnswer(std::to_string(IDD_TEXT_SEARCH_RULE), [&](HWND h) {
      for (int id : {IDC_RULE_AREA_LEFT, IDC_RULE_AREA_RIGHT, IDC_RULE_AREA_TOP, IDC_RULE_AREA_BOTTOM})
        shown.push_back(QvUiText(h, id));
      folderEnabled = QvUiType(h, IDC_RULE_COPY_FOLDER, "typed");
      // Unbalanced parentheses: refused as a pattern (the dialog stays open), accepted as plain text.
      QvUiType(h, IDC_RULE_FIND_WHAT, "(a");
      QvUiSetCheck(h, IDC_RULE_USE_REGEXP, true);
      QvUiClick(h, IDOK);
      QvUiSetCheck(h, IDC_RULE_USE_REGEXP, false);
      QvUiClick(h, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"72 pt / 25 mm / 1.00 in", "36 pt / 12 mm / 0.50 in",
                                               "144 pt / 50 mm / 2.00 in", "0 pt / 0 mm / 0.00 in"}));
    EXPECT_FALSE(folderEnabled);  // without "Copy PDF file ..." the folder cannot be typed into
    EXPECT_EQ(U8(dialog.m_rule.RegExp), "(a");
    EXPECT_FALSE(dialog.m_rule.UseRegExp);
    // WholeWords went in as true. After the regular expression box was checked and cleared again,
    // the rule comes out without it.
    EXPECT_FALSE(dialog.m_rule.WholeWords);
    EXPECT_FALSE(dialog.m_rule.CopyFile);
    EXPECT_EQ(U8(dialog.m_rule.CopyFolder), "Z:\\kept\\");  // still stored
    bool refused = false;
    // The dialog closed with OK in the end, so the journal is where the first, refused click can
    // still be seen.
    for (const QvUiRecord& r : QvUiJournal())
      refused = refused || r.text.find("Invalid search expression specified. Please check expression syntax.") !=
                               std::string::npos;
    EXPECT_TRUE(refused);
  }
  {
    CDlgTextSearchWithRule dialog;
    dialog.m_rule.RegExp = u"unchanged";
    // Button 2 is IDCANCEL: text typed before a cancel must not reach the rule.
    EXPECT_FALSE(RunRuleDialog(dialog, "  type 1089 \"changed\"\n  click 2\n"));
    EXPECT_EQ(U8(dialog.m_rule.RegExp), "unchanged");
  }
}

TEST_F(SearchSettings, TheRuleDialogAddsPatternItemsAndPicksTheArea) {
  CDlgTextSearchWithRule dialog;
  dialog.m_rule.RegExp = u"INV";
  std::string find, left, top;
  // The inner dialogs get drivers by id, which stay in force until removed, while the rule dialog
  // gets one queued answer. Each inner dialog opens and closes within the click that starts it, so
  // the next step already sees its result.
  QvUiSetDialogDriver(IDD_ADD_REGEXP_ELEMENT, [](HWND h) {
    QvUiSelect(h, IDC_REGEXP_CATALOGUE, 0);  // "Numbers"
    QvUiClick(h, IDOK);
  });
  QvUiSetDialogDriver(IDD_TEXT_FROM_PAGE, [](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_AREA_MESSAGE),
              "This dialog provides a way to define location of the text that will be searched for matching text "
              "patterns.");
    // The unit is chosen before the numbers are typed, so 72 is entered as points.
    QvUiSelectText(h, IDC_AREA_UNITS, "Points");
    QvUiType(h, IDC_AREA_LEFT, "72");
    QvUiType(h, IDC_AREA_RIGHT, "144");
    QvUiType(h, IDC_AREA_TOP, "36");
    QvUiType(h, IDC_AREA_BOTTOM, "108");
    QvUiClick(h, IDOK);
  });
  QvUiQueueDialogAnswer(std::to_string(IDD_TEXT_SEARCH_RULE), [&](HWND h) {
    QvUiClick(h, IDC_RULE_USE_AREA);  // checked: "Edit Area ..." becomes available
    QvUiClick(h, IDC_RULE_ADD_ITEM);
    // The texts are copied out while the dialog is open; its controls no longer exist once DoModal
    // has returned.
    find = QvUiText(h, IDC_RULE_FIND_WHAT);
    QvUiClick(h, IDC_RULE_EDIT_AREA);
    left = QvUiText(h, IDC_RULE_AREA_LEFT);
    top = QvUiText(h, IDC_RULE_AREA_TOP);
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // A driver left behind would also answer these dialogs in later tests.
  QvUiSetDialogDriver(IDD_ADD_REGEXP_ELEMENT, nullptr);
  QvUiSetDialogDriver(IDD_TEXT_FROM_PAGE, nullptr);
  EXPECT_EQ(find, "INV\\d+");  // appended with no separator
  EXPECT_EQ(left, "72 pt / 25 mm / 1.00 in");
  EXPECT_EQ(top, "36 pt / 12 mm / 0.50 in");
  // The dialog's copy keeps the picked area after a cancel; the caller copies it out only after OK.
  EXPECT_EQ(U8(dialog.m_rule.RegExp), "INV");
  EXPECT_EQ(dialog.m_rule.Area.left, FloatToASFixed(72));
  EXPECT_EQ(dialog.m_rule.Area.bottom, FloatToASFixed(108));
}

// "Search Results": each button hands its report to the program the system opens it with, and the dialog
// stays open for the other until "Close".
TEST_F(SearchSettings, TheResultsDialogOpensEitherReportAndStaysOpen) {
  std::vector<std::string> opened;
  // Replaces the system's opener with one that records the verb and the target and reports
  // success, so no program is started.
  QvSetShellOpener([&](const std::string& verb, const std::string& target) {
    opened.push_back(verb + " " + target);
    return true;
  });
  m_tree.Write("report/Report.txt", "Quorvanta Text Search Report\r\n");
  m_tree.Write("report/Report.txt.csv", "File,Page,Text\r\n");
  CDlgSearchResultsAction dialog;
  dialog.m_reportPath = N("report/Report.txt");
  dialog.m_csvPath = N("report/Report.txt.csv");
  std::string error;
  // Button 1 opens the text report, 3 the CSV report, and 2 closes the dialog. Button 1 is clicked
  // again after 3 to show that opening a report does not use it up.
  ASSERT_TRUE(host::ui::LoadAnswersText("dialog 157\n  click 1\n  click 3\n  click 1\n  click 2\nend\n", &error))
      << error;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The opener refers to the local list, so it must be removed before that list goes out of scope.
  QvSetShellOpener(nullptr);
  // No answers left over means that all four clicks reached the same open dialog.
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
  const std::string text = "open " + m_tree.Linux("report/Report.txt");
  EXPECT_EQ(opened, (std::vector<std::string>{text, text + ".csv", text}));
}

TEST(SearchUnits, PointsInOtherUnits) {
  // Unit 0 is inches, 1 centimetres, 2 millimetres and 3 points; other numbers give 0. Inches keep
  // two decimals (100 / 72 = 1.388... gives 1.39) and points one.
  struct Case {
    double points;
    int unit;
    double value;
  } cases[] = {{72, 0, 1.0}, {100, 0, 1.39}, {72, 1, 2.54}, {72, 2, 25.4}, {10.26, 3, 10.3}, {-10.25, 3, -10.3},
               {72, 4, 0.0}, {72, -1, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ConvertPointsToUnit(c.points, c.unit), c.value) << c.points << " " << c.unit;
  // Halves round away from zero on both sides, and a negative number of decimals gives 0.
  EXPECT_DOUBLE_EQ(RoundDecimals(2.5, 0), 3.0);
  EXPECT_DOUBLE_EQ(RoundDecimals(-2.5, 0), -3.0);
  EXPECT_DOUBLE_EQ(RoundDecimals(1.234, -1), 0.0);
}

}  // namespace
