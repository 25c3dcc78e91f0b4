// The rename dialog, its options and rules dialogs and the component editors, worked as a user works them:
// the component tree (rules hold children), the checks that keep a dialog open, and what comes back on OK.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PluginSession.h"
#include "ToolTipRequests.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinUiAnswers.h"
#include "resources/RenameDialogIds.h"
#include "tools/DlgAutoRename.h"
#include "tools/DlgAutoRenameOptions.h"
#include "tools/DlgNamingComponents.h"

namespace {

std::string U8(const CStringW& text) { return std::string(CString(text).GetString()); }

class RenameDialogsTest : public qvtest::PluginSession {
 protected:
  void SetUp() override { QvUiReset(); }
  void TearDown() override { QvUiReset(); }
  static int Count(const std::string& text) {
    int n = 0;
    for (const QvUiRecord& r : QvUiJournal()) n += r.text == text;
    return n;
  }
  static void Answer(int templateId, const std::function<void(HWND)>& driver) {
    QvUiQueueDialogAnswer(std::to_string(templateId), driver);
  }
};

TEST_F(RenameDialogsTest, KindChooserStartsOnThePresetKindAndTheLastCheckedButtonWins) {
  const struct {
    int preset;
    int click;  // 0: none
    int kind;
  } cases[] = {{7, 0, 7}, {2, 0, 0}, {8, 0, 0}, {7, IDC_KIND_LOOKUP, 9}, {4, IDC_KIND_LETTER, 1}};
  for (const auto& c : cases) {
    CDlgSelectWhatToAddToFilenameRename dlg;
    dlg.m_kind = c.preset;
    Answer(IDD_SELECT_WHAT_TO_ADD_RENAME, [&](HWND h) {
      if (c.click != 0) QvUiClick(h, c.click);
      QvUiClick(h, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_kind, c.kind) << c.preset;
  }
}

TEST_F(RenameDialogsTest, NumberingChecksStartAndDigits) {
  CDlgFileNumberingSettings dlg;
  dlg.m_digits = 55;
  Answer(IDD_FILE_NUMBERING, [](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_NUMBER_DIGITS), "40");
    EXPECT_EQ(SendMessageA(GetDlgItem(h, IDC_NUMBER_PAD), BM_GETCHECK, 0, 0), BST_CHECKED);
    QvUiType(h, IDC_NUMBER_START, "-5");
    QvUiClick(h, IDOK);
    EXPECT_EQ(QvUiText(h, IDC_NUMBER_START), "0");
    QvUiType(h, IDC_NUMBER_DIGITS, "1");
    QvUiClick(h, IDOK);
    EXPECT_EQ(QvUiText(h, IDC_NUMBER_DIGITS), "2");
    QvUiType(h, IDC_NUMBER_DIGITS, "7");
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_start, 0);
  EXPECT_EQ(dlg.m_digits, 7);
  EXPECT_EQ(Count("Starting number should be equal or greater then zero."), 1);
  EXPECT_EQ(Count("Number of digits should be between 2 and 40."), 1);
  // Without padding any digits come back as 0.
  CDlgFileNumberingSettings plain;
  plain.m_digits = 5;
  Answer(IDD_FILE_NUMBERING, [](HWND h) {
    QvUiClick(h, IDC_NUMBER_PAD);
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(plain.DoModal(), IDOK);
  EXPECT_EQ(plain.m_digits, 0);
}

TEST_F(RenameDialogsTest, CustomTextInsertsTheTokenAtTheCaret) {
  CDlgEnterCustomText dlg;
  dlg.m_text = u"ab";
  Answer(IDD_ENTER_CUSTOM_TEXT, [](HWND h) {
    SendMessageA(GetDlgItem(h, IDC_CUSTOM_TEXT), EM_SETSEL, 1, 1);
    QvUiSelectText(h, IDC_CUSTOM_PROPERTY, "Number of pages");
    QvUiClick(h, IDC_CUSTOM_INSERT);
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(U8(dlg.m_text), "a<pagecount>b");
}

TEST_F(RenameDialogsTest, LookupTableDialogChecksPatternsAndParsesTheTable) {
  CDlgReplaceWithLookupTable dlg;
  dlg.m_table.LoadText(u"a,b\n");
  Answer(IDD_REPLACE_WITH_LOOKUP_TABLE, [](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_LOOKUP_TABLE), "a,b\r\n");
    QvUiClick(h, IDOK);  // no pattern
    QvUiType(h, IDC_LOOKUP_PATTERN, "(");
    QvUiClick(h, IDOK);
    QvUiType(h, IDC_LOOKUP_PATTERN, "\\d{3}-\\d{2}");
    QvUiClick(h, IDC_LOOKUP_REWRITE);
    QvUiClick(h, IDOK);  // no rewrite pattern
    QvUiType(h, IDC_LOOKUP_SEARCH_FOR, "^0+");
    QvUiType(h, IDC_LOOKUP_TABLE, "456-33, JOHN DOE\r\n\"x,y\",z\r\nlonely\r\n");
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(Count("Please enter a search pattern"), 1);
  EXPECT_EQ(Count("Incorrect search pattern syntax."), 1);
  EXPECT_EQ(Count("Please enter a search and replace pattern"), 1);
  EXPECT_EQ(U8(dlg.m_pattern), "\\d{3}-\\d{2}");
  EXPECT_TRUE(dlg.m_table.RewriteBeforeLookup);
  EXPECT_EQ(U8(dlg.m_table.Pattern), "^0+");
  EXPECT_EQ(dlg.m_table.Pairs.GetCount(), 2);
  CStringW value;
  EXPECT_TRUE(dlg.m_table.Pairs.Lookup(u"x,y", value));
}

TEST_F(RenameDialogsTest, OptionsLimitTheNameLengthAndRulesNeedValidPatterns) {
  const struct {
    const char* typed;
    bool accepted;
  } lengths[] = {{"0", false}, {"257", false}, {"256", true}};
  for (const auto& l : lengths) {
    CDlgAutoRenameOptions dlg;
    dlg.m_maxFilename = 250;
    Answer(IDD_AUTO_RENAME_OPTIONS, [&](HWND h) {
      EXPECT_EQ(QvUiText(h, IDC_OPTIONS_MAX_LENGTH), "200");
      QvUiType(h, IDC_OPTIONS_MAX_LENGTH, l.typed);
      QvUiClick(h, IDOK);
      if (!l.accepted) QvUiClick(h, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), l.accepted ? IDOK : IDCANCEL) << l.typed;
  }
  // Rules: an invalid regular expression is refused, the literal kind takes the same text; Delete All on an
  // empty list asks nothing.
  CDlgSpecifyRenamingRules rules;
  Answer(IDD_FIND_AND_REPLACE_TEXT, [](HWND h) {
    EXPECT_EQ(SendMessageA(GetDlgItem(h, IDC_FIND_USE_REGEX), BM_GETCHECK, 0, 0), BST_CHECKED);
    QvUiType(h, IDC_FIND_TEXT_FIELD, "(");
    QvUiClick(h, IDOK);
    QvUiClick(h, IDCANCEL);
  });
  Answer(IDD_FIND_AND_REPLACE_TEXT, [](HWND h) {
    QvUiType(h, IDC_FIND_TEXT_FIELD, "(");
    QvUiType(h, IDC_FIND_REPLACE_WITH, "-");
    QvUiClick(h, IDOK);
  });
  Answer(IDD_RENAMING_RULES, [](HWND h) {
    QvUiClick(h, IDC_RULES_DELETE_ALL);  // disabled: nothing to delete
    QvUiSelectText(h, IDC_RULES_AVAILABLE, "Search and replace using regular expression");
    QvUiClick(h, IDC_RULES_ADD);
    QvUiSelectText(h, IDC_RULES_AVAILABLE, "Search and replace characters");
    QvUiClick(h, IDC_RULES_ADD);
    QvUiSelectText(h, IDC_RULES_AVAILABLE, "Remove spaces");
    QvUiClick(h, IDC_RULES_ADD);
    QvUiClick(h, IDC_RULES_ADD);
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(rules.DoModal(), IDOK);
  EXPECT_EQ(Count("The regular expression entered is invalid. Please verify expression syntax."), 1);
  ASSERT_EQ(rules.m_rules.GetSize(), 3);
  EXPECT_EQ(rules.m_rules[0].RuleIndex, 8);
  EXPECT_EQ(U8(DescribeCleanupRule(rules.m_rules[0])), "Replace ( with -");
  EXPECT_EQ(rules.m_rules[1].RuleIndex, 1);
  EXPECT_EQ(rules.m_rules[2].RuleIndex, 1);
  EXPECT_EQ(Count("Do you want to remove all currently selected rules?"), 0);
}

TEST_F(RenameDialogsTest, ComponentTreeKeepsRuleChildrenAndOkChecksTheFolder) {
  CDlgAutoRename dlg;
  CFileNamePart rule;
  rule.FileConstructionMode = kNamePartRule;
  rule.SearchQuery.Pattern = u"Invoice";
  CFileNamePart original;
  original.FileConstructionMode = kNamePartOriginalName;
  dlg.m_components.Add(original);
  dlg.m_components.Add(rule);
  // Add a letter while the rule is selected: it becomes the rule's child.
  Answer(IDD_SELECT_WHAT_TO_ADD_RENAME, [](HWND h) {
    QvUiClick(h, IDC_KIND_LETTER);
    QvUiClick(h, IDOK);
  });
  Answer(IDD_AUTO_RENAME, [&](HWND h) {
    CTreeCtrl& tree = dlg.m_tree;
    EXPECT_EQ(std::string(tree.GetItemText(tree.GetRootItem()).GetString()), "Add original filename");
    QvUiSelect(h, IDC_RENAME_COMPONENTS, 1);  // the rule
    QvUiClick(h, IDC_RENAME_ADD);
    // "Edit..." on a letter opens no editor.
    QvUiClick(h, IDC_RENAME_EDIT);
    // Move the rule up past the plain component: its child goes with it.
    QvUiSelect(h, IDC_RENAME_COMPONENTS, 1);
    QvUiClick(h, IDC_RENAME_MOVE_UP);
    QvUiClick(h, IDC_RENAME_MOVE_ON_SUCCESS);
    QvUiClick(h, IDOK);  // no folder: stays open
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(Count("Please select an output folder to move files after renaming."), 1);
  ASSERT_NE(dlg.m_settingsCab, nullptr);  // filled even though the dialog stayed open
  ASSERT_EQ(dlg.m_components.GetSize(), 2);
  EXPECT_EQ(dlg.m_components[0].FileConstructionMode, kNamePartRule);
  ASSERT_EQ(dlg.m_components[0].Childs.GetSize(), 1);
  EXPECT_EQ(dlg.m_components[0].Childs[0].FileConstructionMode, kNamePartLetter);
  EXPECT_EQ(dlg.m_components[1].FileConstructionMode, kNamePartOriginalName);
  EXPECT_TRUE(ASCabKnown(dlg.m_settingsCab, "NamePart1"));
  // "Save Settings..." with an empty tree opens no file dialog.
  CDlgAutoRename empty;
  Answer(IDD_AUTO_RENAME, [](HWND h) {
    QvUiClick(h, IDC_RENAME_SAVE_SETTINGS);
    QvUiClick(h, IDCANCEL);
  });
  empty.DoModal();
  for (const QvUiRecord& r : QvUiJournal()) EXPECT_NE(r.kind, "save");
}

// The buttons' tooltips, asked for as the tooltip asks: by the button's window, in either text form.
TEST_F(RenameDialogsTest, ButtonsExplainThemselvesInTheirTooltips) {
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {IDC_RENAME_ADD, "Click to add a new filename component"},
      {IDC_RENAME_ADD_RULE, "Click to add a new rule"},
      {IDC_RENAME_MOVE_UP, "Move current component up in the list"},
      {IDC_RENAME_MOVE_DOWN, "Move current component down in the list"},
      {IDC_RENAME_SAVE_SETTINGS, "Save current settings into a file"},
      {IDC_RENAME_LOAD_SETTINGS, "Load settings from a previously saved file"},
      {IDC_RENAME_EDIT, "Click to edit a currently selected component"},
      {IDC_RENAME_REMOVE, "Click to remove currently selected component"},
      {IDC_RENAME_REMOVE_ALL, "Click to remove all components and clear the list"},
      {IDC_RENAME_OPTIONS, "Click to edit processing options"},
      {IDC_RENAME_DUPLICATE, "Click to duplicate a currently selected component"},
      // Tools without a text of their own are left to the tooltip.
      {IDC_RENAME_SELECT_FOLDER, "(none)"},
      {IDC_RENAME_COMPONENTS, "(none)"},
      {IDOK, "(none)"},
  };
  CDlgAutoRename dlg;
  Answer(IDD_AUTO_RENAME, [&](HWND h) {
    for (const auto& c : cases) {
      EXPECT_EQ(tooltiptest::ToolTipOf(h, c.id), c.text) << c.id;
      EXPECT_EQ(tooltiptest::ToolTipOf(h, c.id, tooltiptest::Request::Wide), c.text) << c.id;
    }
    // A request that names the tool by a number of its own is not about a button's window.
    EXPECT_EQ(tooltiptest::ToolTipOf(h, IDC_RENAME_ADD, tooltiptest::Request::ById), "(none)");
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
