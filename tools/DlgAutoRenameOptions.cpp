#include "tools/DlgAutoRenameOptions.h"

#include "foundation/DialogControls.h"
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostCalls.h"
#include "resources/RenameDialogIds.h"
#include "tools/ToolAlerts.h"

namespace {

const int kShownMaximum = 200;
const int kAcceptedMaximum = 256;

}  // namespace

// --- processing options ---

BEGIN_MESSAGE_MAP(CDlgAutoRenameOptions, CDialogEx)
  ON_BN_CLICKED(IDC_OPTIONS_USE_RULES, UpdateControls)
  ON_BN_CLICKED(IDC_OPTIONS_EXECUTE_SCRIPT, UpdateControls)
  ON_BN_CLICKED(IDC_OPTIONS_SPECIFY_RULES, OnBnClickedSpecifyRenamingRules)
  ON_BN_CLICKED(IDC_OPTIONS_HELP, OnBnClickedHelp)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgAutoRenameOptions::CDlgAutoRenameOptions(CWnd* pParent) : CDialogEx(IDD_AUTO_RENAME_OPTIONS, pParent) {}

void CDlgAutoRenameOptions::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPTIONS_CASE, m_case);
  DDX_Check(pDX, IDC_OPTIONS_OVERWRITE, m_overwriteExisting);
  DDX_Text(pDX, IDC_OPTIONS_MAX_LENGTH, m_maxFilename);
  DDX_Check(pDX, IDC_OPTIONS_USE_RULES, m_useReplaceRules);
  DDX_Check(pDX, IDC_OPTIONS_EXECUTE_SCRIPT, m_executeScript);
  DDX_Text(pDX, IDC_OPTIONS_SCRIPT, m_script);
}

BOOL CDlgAutoRenameOptions::OnInitDialog() {
  if (m_maxFilename < 1) m_maxFilename = 1;
  if (m_maxFilename > kShownMaximum) m_maxFilename = kShownMaximum;
  CDialogEx::OnInitDialog();
  AddComboItemWithData(m_case, "Original Case", 0);
  AddComboItemWithData(m_case, "Lowercase", 1);
  AddComboItemWithData(m_case, "Uppercase", 2);
  SelectComboItemByData(m_case, static_cast<DWORD>(m_textCase));
  UpdateControls();
  return TRUE;
}

void CDlgAutoRenameOptions::UpdateControls() {
  if (CWnd* button = GetDlgItem(IDC_OPTIONS_SPECIFY_RULES))
    button->EnableWindow(IsDlgButtonChecked(IDC_OPTIONS_USE_RULES) == BST_CHECKED);
  if (CWnd* edit = GetDlgItem(IDC_OPTIONS_SCRIPT))
    edit->EnableWindow(IsDlgButtonChecked(IDC_OPTIONS_EXECUTE_SCRIPT) == BST_CHECKED);
}

void CDlgAutoRenameOptions::OnBnClickedSpecifyRenamingRules() {
  CDlgSpecifyRenamingRules dialog(nullptr);
  dialog.m_rules.Copy(m_rules);
  if (dialog.DoModal() == IDOK) m_rules.Copy(dialog.m_rules);
}

void CDlgAutoRenameOptions::OnBnClickedHelp() {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>("UseWHSScriptAutoRename.htm"), HH_DISPLAY_TOPIC);
}

void CDlgAutoRenameOptions::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  if (m_maxFilename < 1) {
    AVAlertNote("Maximum allowed file name length is too small.");
    return;
  }
  if (m_maxFilename > kAcceptedMaximum) {
    AVAlertNote("Maximum allowed file name length is too big.");
    return;
  }
  m_textCase = static_cast<int>(GetSelectedComboItemData(m_case, 0));
  EndDialog(IDOK);
}

// --- renaming rules ---

BEGIN_MESSAGE_MAP(CDlgSpecifyRenamingRules, CDialog)
  ON_BN_CLICKED(IDC_RULES_ADD, OnBnClickedAdd)
  ON_BN_CLICKED(IDC_RULES_DELETE, OnBnClickedDeleteRule)
  ON_BN_CLICKED(IDC_RULES_DELETE_ALL, OnBnClickedDeleteAll)
  ON_LBN_DBLCLK(IDC_RULES_SELECTED, OnLbnDblclkRules)
  ON_LBN_SELCHANGE(IDC_RULES_SELECTED, UpdateButtons)
END_MESSAGE_MAP()

CDlgSpecifyRenamingRules::CDlgSpecifyRenamingRules(CWnd* pParent) : CDialog(IDD_RENAMING_RULES, pParent) {}

void CDlgSpecifyRenamingRules::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RULES_AVAILABLE, m_available);
  DDX_Control(pDX, IDC_RULES_SELECTED, m_selected);
}

BOOL CDlgSpecifyRenamingRules::OnInitDialog() {
  CDialog::OnInitDialog();
  const char* texts[] = {"Remove spaces",
                         "Remove non-alphanumeric characters",
                         "Replace spaces with underscores",
                         "Replace non-alphanumerics with underscores",
                         "Remove duplicate underscores",
                         "Remove duplicate spaces",
                         "Remove leading non-alphanumeric characters",
                         "Search and replace characters",
                         "Search and replace using regular expression"};
  for (int kind = 1; kind <= 9; ++kind) {
    const int index = m_available.AddString(texts[kind - 1]);
    m_available.SetItemData(index, static_cast<DWORD_PTR>(kind));
  }
  m_available.SetCurSel(0);
  FillRuleList();
  UpdateButtons();
  return TRUE;
}

void CDlgSpecifyRenamingRules::FillRuleList() {
  m_selected.ResetContent();
  for (INT_PTR i = 0; i < m_rules.GetSize(); ++i) m_selected.AddString(CString(DescribeCleanupRule(m_rules[i])).GetString());
  if (m_rules.GetSize() > 0) m_selected.SetCurSel(static_cast<int>(m_rules.GetSize() - 1));
}

void CDlgSpecifyRenamingRules::UpdateButtons() {
  if (CWnd* button = GetDlgItem(IDC_RULES_DELETE)) button->EnableWindow(m_selected.GetCurSel() >= 0);
  if (CWnd* button = GetDlgItem(IDC_RULES_DELETE_ALL)) button->EnableWindow(m_rules.GetSize() > 0);
}

void CDlgSpecifyRenamingRules::OnBnClickedAdd() {
  const int index = m_available.GetCurSel();
  if (index < 0) {
    AfxMessageBox("Please select a rule to add.");
    return;
  }
  const int kind = static_cast<int>(m_available.GetItemData(index));
  CFileRenameRule rule;
  rule.SetCleanupRule(kind);
  if (kind == 8 || kind == 9) {
    CDlgFindAndReplaceText dialog(nullptr);
    dialog.m_regex = kind == 9 ? 1 : 0;
    if (dialog.DoModal() != IDOK) return;
    rule.SearchW = CStringW(dialog.m_find);
    rule.ReplaceW = CStringW(dialog.m_replace);
    rule.UseRegex = dialog.m_regex != 0;
  }
  m_rules.Add(rule);
  FillRuleList();
  UpdateButtons();
}

void CDlgSpecifyRenamingRules::OnLbnDblclkRules() {
  const int index = m_selected.GetCurSel();
  if (index < 0 || index >= m_rules.GetSize()) return;
  CFileRenameRule& rule = m_rules[index];
  if (rule.RuleIndex == 8 || rule.RuleIndex == 9) {
    CDlgFindAndReplaceText dialog(nullptr);
    dialog.m_find = CString(rule.SearchW);
    dialog.m_replace = CString(rule.ReplaceW);
    dialog.m_regex = rule.RuleIndex == 9 ? 1 : 0;
    if (dialog.DoModal() == IDOK) {
      rule.SearchW = CStringW(dialog.m_find);
      rule.ReplaceW = CStringW(dialog.m_replace);
      rule.UseRegex = dialog.m_regex != 0;
    }
  }
  FillRuleList();
  UpdateButtons();
}

void CDlgSpecifyRenamingRules::OnBnClickedDeleteRule() {
  const int index = m_selected.GetCurSel();
  if (index >= 0 && index < m_rules.GetSize()) m_rules.RemoveAt(index);
  FillRuleList();
  UpdateButtons();
}

void CDlgSpecifyRenamingRules::OnBnClickedDeleteAll() {
  if (m_rules.GetSize() == 0) return;
  if (!AskYesNoAlert("Do you want to remove all currently selected rules?")) return;
  m_rules.RemoveAll();
  FillRuleList();
  UpdateButtons();
}

// --- find and replace ---

BEGIN_MESSAGE_MAP(CDlgFindAndReplaceText, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgFindAndReplaceText::CDlgFindAndReplaceText(CWnd* pParent) : CDialog(IDD_FIND_AND_REPLACE_TEXT, pParent) {}

void CDlgFindAndReplaceText::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_FIND_TEXT_FIELD, m_find);
  DDX_Text(pDX, IDC_FIND_REPLACE_WITH, m_replace);
  DDX_Check(pDX, IDC_FIND_USE_REGEX, m_regex);
}

void CDlgFindAndReplaceText::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  if (m_regex) {
    CRegularExpression re;
    if (!re.CreateForSearch(m_find.GetString(), true, true, false)) {
      AfxMessageBox("The regular expression entered is invalid. Please verify expression syntax.");
      return;
    }
  }
  EndDialog(IDOK);
}
