#include "search/DlgSearchText.h"

#include <cmath>

#include <pcre.h>

#include "document/AcrobatDoc.h"
#include "foundation/FileChoosers.h"
#include "foundation/MachineFacts.h"
#include "foundation/RegularExpression.h"
#include "foundation/ShellRun.h"
#include "platform/hostapi/HostCalls.h"
#include "resources/SearchDialogIds.h"
#include "tools/DlgNamingComponents.h"
#include "tools/DlgTextFromPage.h"

namespace {

const char kSearchHelpTopic[] = "SearchAndCopy.htm";
const char kRuleHelpTopic[] = "TextSearchRule.htm";
const char kPatternHelpTopic[] = "UsingPatterns.htm";
const char kScriptHelpTopic[] = "SearchActionScript.htm";
const char kSettingsFilter[] = "PDF Search Settings (*.pdfsearch)|*.pdfsearch; *.pdfsearch|All Files (*.*)|*.*||";
const char kReportFilter[] = "Text Search Report File (*.txt)|*.txt||";
const int kNarrowColumn = 100;
const int kDescriptionColumn = 160;

void ShowHelpTopic(const char* topic) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(topic), HH_DISPLAY_TOPIC);
}

double Points(ASFixed value) { return static_cast<double>(value) / 65536.0; }

CString Narrow(const CStringW& text) { return CString(text); }

// The path the last settings save of this process chose.
CString& LastSettingsPath() {
  static CString path("PDF Search Settings");
  return path;
}

}  // namespace

// The settings dialog.

BEGIN_MESSAGE_MAP(CDlgSearchText, CDialog)
  ON_BN_CLICKED(IDC_SEARCH_ADD, OnBnClickedAdd)
  ON_BN_CLICKED(IDC_SEARCH_EDIT, OnBnClickedEdit)
  ON_BN_CLICKED(IDC_SEARCH_REMOVE, OnBnClickedRemove)
  ON_BN_CLICKED(IDC_SEARCH_REMOVE_ALL, OnBnClickedRemoveAll)
  ON_BN_CLICKED(IDC_SEARCH_IMPORT, OnBnClickedImportFromText)
  ON_BN_CLICKED(IDC_SEARCH_EXPORT, OnBnClickedExportToText)
  ON_BN_CLICKED(IDC_SEARCH_BROWSE_REPORT, OnBnClickedBrowse)
  ON_BN_CLICKED(IDC_SEARCH_SAVE_SETTINGS, OnBnClickedSaveSettings)
  ON_BN_CLICKED(IDC_SEARCH_LOAD_SETTINGS, OnBnClickedLoadSettings)
  ON_BN_CLICKED(IDC_SEARCH_HELP, OnBnClickedHelp)
  ON_BN_CLICKED(IDC_SEARCH_APPEND_REPORT, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_SEARCH_OVERWRITE_REPORT, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_SEARCH_CREATE_REPORT, OnBnClickedCheck)
  ON_BN_CLICKED(IDOK, OnBnClickedNext)
  ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
  ON_NOTIFY(NM_CLICK, IDC_SEARCH_RULES, OnListClick)
  ON_NOTIFY(NM_DBLCLK, IDC_SEARCH_RULES, OnListDoubleClick)
  ON_NOTIFY(LVN_ENDLABELEDITA, IDC_SEARCH_RULES, OnLvnEndLabelEdit)
END_MESSAGE_MAP()

CDlgSearchText::CDlgSearchText(CWnd* pParent) : CDialog(IDD_SEARCH_TEXT, pParent) {}

CDlgSearchText::~CDlgSearchText() = default;

void CDlgSearchText::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH_RULES, m_list);
  DDX_Check(pDX, IDC_SEARCH_APPEND_REPORT, AppendReport);
  DDX_Check(pDX, IDC_SEARCH_OVERWRITE_REPORT, OverwriteReport);
  DDX_Check(pDX, IDC_SEARCH_CREATE_REPORT, CreateReport);
  DDX_Text(pDX, IDC_SEARCH_REPORT_FILE, ReportFile);
}

BOOL CDlgSearchText::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_LABELTIP);
  CRect client;
  m_list.GetClientRect(&client);
  const int first = client.Width() - kDescriptionColumn - (GetSystemMetrics(SM_CXHSCROLL) + 4) - 4 * kNarrowColumn;
  m_list.InsertColumn(0, " Search Expression", LVCFMT_LEFT, first);
  m_list.InsertColumn(1, " Page Range", LVCFMT_LEFT, kNarrowColumn);
  m_list.InsertColumn(2, " Page Area", LVCFMT_LEFT, kNarrowColumn);
  m_list.InsertColumn(3, " Description", LVCFMT_LEFT, kDescriptionColumn);
  m_list.InsertColumn(4, " JavaScript Action", LVCFMT_LEFT, kNarrowColumn);
  m_list.InsertColumn(5, " Copy To", LVCFMT_LEFT, kNarrowColumn);
  FillRuleList();
  if (ReportFile.IsEmpty()) {
    CString documents;
    GetMyDocumentsFolder(documents);
    ReportFile = documents + "\\Quorvanta Search Report.txt";
  }
  UpdateData(FALSE);
  UpdateControls();
  return TRUE;
}

void CDlgSearchText::DescribeRule(int index) {
  const int row = m_list.InsertItem(index, "");
  m_list.SetItemData(row, static_cast<DWORD_PTR>(index));
  UpdateRuleRow(row);
}

void CDlgSearchText::UpdateRuleRow(int row) {
  const INT_PTR index = static_cast<INT_PTR>(m_list.GetItemData(row));
  if (index < 0 || index >= Rules.GetSize()) return;
  const CTextSearchRule& rule = Rules[index];
  CString range;
  rule.PageRange.Describe(range);
  CString area("Whole page");
  if (rule.UseArea)
    area.Format("%3.1f, %3.1f, %3.1f, %3.1f", Points(rule.Area.left), Points(rule.Area.right), Points(rule.Area.bottom),
                Points(rule.Area.top));
  m_list.SetItemText(row, 0, Narrow(rule.RegExp));
  m_list.SetItemText(row, 1, range);
  m_list.SetItemText(row, 2, area);
  m_list.SetItemText(row, 3, Narrow(rule.Description));
  m_list.SetItemText(row, 4, rule.ExecuteCode ? Narrow(rule.ActionCode) : CString());
  m_list.SetItemText(row, 5, rule.CopyFile ? Narrow(rule.CopyFolder) : CString());
}

void CDlgSearchText::FillRuleList() {
  int selected = GetSelectedIndex();
  m_list.DeleteAllItems();
  for (INT_PTR i = 0; i < Rules.GetSize(); ++i) DescribeRule(static_cast<int>(i));
  const int count = m_list.GetItemCount();
  if (count > 0) {
    if (selected < 0) selected = 0;
    if (selected >= count) selected = count - 1;
    m_list.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  UpdateControls();
}

int CDlgSearchText::GetSelectedIndex() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CDlgSearchText::UpdateControls() {
  const bool selected = GetSelectedIndex() >= 0;
  const bool any = !Rules.IsEmpty();
  const bool report = IsDlgButtonChecked(IDC_SEARCH_CREATE_REPORT) != 0;
  const bool append = IsDlgButtonChecked(IDC_SEARCH_APPEND_REPORT) != 0;
  auto enable = [this](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  enable(IDC_SEARCH_REMOVE, selected);
  enable(IDC_SEARCH_EDIT, selected);
  enable(IDOK, any);
  enable(IDC_SEARCH_REMOVE_ALL, any);
  enable(IDC_SEARCH_BROWSE_REPORT, report);
  enable(IDC_SEARCH_REPORT_FILE, report);
  enable(IDC_SEARCH_APPEND_REPORT, report);
  enable(IDC_SEARCH_OVERWRITE_REPORT, report && !append);
}

void CDlgSearchText::OnBnClickedAdd() {
  CDlgTextSearchWithRule dialog(this);
  if (dialog.DoModal() == IDOK) {
    Rules.Add(dialog.m_rule);
    DescribeRule(static_cast<int>(Rules.GetSize() - 1));
  }
  UpdateControls();
}

void CDlgSearchText::OnBnClickedEdit() {
  const int row = GetSelectedIndex();
  if (row < 0) return;
  const INT_PTR index = static_cast<INT_PTR>(m_list.GetItemData(row));
  if (index < 0 || index >= Rules.GetSize()) return;
  CDlgTextSearchWithRule dialog(this);
  dialog.m_rule = Rules[index];
  if (dialog.DoModal() == IDOK) {
    Rules[index] = dialog.m_rule;
    UpdateRuleRow(row);
  }
  UpdateControls();
}

void CDlgSearchText::OnBnClickedRemove() {
  const int row = GetSelectedIndex();
  if (row < 0) {
    AVAlertNote("Please select a search item from the list.");
    return;
  }
  const INT_PTR index = static_cast<INT_PTR>(m_list.GetItemData(row));
  if (index >= 0 && index < Rules.GetSize()) Rules.RemoveAt(index);
  FillRuleList();
}

void CDlgSearchText::OnBnClickedRemoveAll() {
  Rules.RemoveAll();
  m_list.DeleteAllItems();
  UpdateControls();
}

void CDlgSearchText::OnBnClickedImportFromText() {
  CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "Tab-delimited ASCII Text File (*.txt)|*.txt|Comma-delimited ASCII Text File (*.csv)|*.csv|"
                     "All Files (*.*)|*.*||",
                     this);
  if (dialog.DoModal() != IDOK) return;
  int added = 0;
  if (!ImportTerms(dialog.GetPathName(), added)) {
    AVAlertNote("Cannot open input file.");
    return;
  }
  if (added > 0) {
    FillRuleList();
    CString note;
    note.Format("Total number of records loaded from file: %d", added);
    AVAlertNote(note);
  }
}

void CDlgSearchText::OnBnClickedExportToText() {
  if (Rules.IsEmpty()) {
    AfxMessageBox("There are no search items to save. Please add at least one search item.");
    return;
  }
  CFileDialog dialog(FALSE, nullptr, "Search Terms.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kReportFilter, this);
  if (dialog.DoModal() != IDOK) return;
  if (!ExportTerms(CStringW(dialog.GetPathName()))) AfxMessageBox("Cannot save search terms as a text file.");
}

void CDlgSearchText::OnBnClickedBrowse() {
  UpdateData(TRUE);
  CFileDialog dialog(FALSE, nullptr, ReportFile, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kReportFilter, this);
  if (dialog.DoModal() != IDOK) return;
  ReportFile = dialog.GetPathName();
  UpdateData(FALSE);
  UpdateControls();
}

void CDlgSearchText::OnBnClickedSaveSettings() {
  CFileDialog dialog(FALSE, "pdfsearch", LastSettingsPath(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSettingsFilter,
                     this);
  if (dialog.DoModal() != IDOK) return;
  UpdateData(TRUE);
  LastSettingsPath() = dialog.GetPathName();
  if (!SaveToFile(LastSettingsPath())) AfxMessageBox("Error saving file to disk.");
}

void CDlgSearchText::OnBnClickedLoadSettings() {
  CFileDialog dialog(TRUE, "pdfsearch", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kSettingsFilter, this);
  if (dialog.DoModal() != IDOK) return;
  if (!LoadFromFile(dialog.GetPathName()))
    AVAlertNote("An error occured while trying to read settings from selected file.");
  FillRuleList();
  UpdateData(FALSE);
  UpdateControls();
}

void CDlgSearchText::OnBnClickedHelp() { ShowHelpTopic(kSearchHelpTopic); }

void CDlgSearchText::OnBnClickedCheck() { UpdateControls(); }

void CDlgSearchText::OnListClick(NMHDR*, LRESULT* pResult) {
  UpdateControls();
  if (pResult) *pResult = 0;
}

void CDlgSearchText::OnListDoubleClick(NMHDR*, LRESULT* pResult) {
  OnBnClickedEdit();
  if (pResult) *pResult = 0;
}

void CDlgSearchText::OnLvnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(pNMHDR);
  if (!info || !info->item.pszText) return;
  const CString label(info->item.pszText);
  CString trimmed = label;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return;
  const INT_PTR index = static_cast<INT_PTR>(m_list.GetItemData(info->item.iItem));
  if (index < 0 || index >= Rules.GetSize()) return;
  Rules[index].RegExp = CStringW(label);
  FillRuleList();
}

void CDlgSearchText::OnBnClickedNext() {
  if (Rules.IsEmpty()) {
    AVAlertNote("Please enter at least one search term.");
    return;
  }
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDlgSearchText::OnBnClickedCancel() {
  EndDialog(IDCANCEL);
  if (!Rules.IsEmpty() && AVAlertConfirm("Do you want to save search settings into a file?")) OnBnClickedSaveSettings();
}

// The rule dialog.

BEGIN_MESSAGE_MAP(CDlgTextSearchWithRule, CDialog)
  ON_BN_CLICKED(IDC_RULE_USE_AREA, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_RULE_EXECUTE_CODE, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_RULE_COPY_FILE, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_RULE_BROWSE, OnBnClickedBrowse)
  ON_BN_CLICKED(IDC_RULE_ADD_ITEM, OnBnClickedAddSearchItem)
  ON_BN_CLICKED(IDC_RULE_EDIT_AREA, OnBnClickedEditArea)
  ON_BN_CLICKED(IDC_RULE_PATTERN_HELP, OnBnClickedPatternHelp)
  ON_BN_CLICKED(IDC_RULE_HELP, OnBnClickedHelp)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgTextSearchWithRule::CDlgTextSearchWithRule(CWnd* pParent) : CDialog(IDD_TEXT_SEARCH_RULE, pParent) {}

CDlgTextSearchWithRule::~CDlgTextSearchWithRule() = default;

void CDlgTextSearchWithRule::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_RULE_USE_REGEXP, m_useRegExp);
  DDX_Check(pDX, IDC_RULE_MATCH_CASE, m_matchCase);
  DDX_Check(pDX, IDC_RULE_USE_AREA, m_useArea);
  DDX_Check(pDX, IDC_RULE_EXECUTE_CODE, m_executeCode);
  DDX_Check(pDX, IDC_RULE_COPY_FILE, m_copyFile);
  DDX_Text(pDX, IDC_RULE_FIND_WHAT, m_findWhat);
  DDX_Text(pDX, IDC_RULE_DESCRIPTION, m_description);
  DDX_Text(pDX, IDC_RULE_ACTION_CODE, m_actionCode);
  DDX_Text(pDX, IDC_RULE_COPY_FOLDER, m_copyFolder);
  DDX_Text(pDX, IDC_RULE_PREFIX, m_prefix);
  DDX_Text(pDX, IDC_RULE_SUFFIX, m_suffix);
}

BOOL CDlgTextSearchWithRule::OnInitDialog() {
  m_useRegExp = m_rule.UseRegExp;
  m_matchCase = m_rule.MatchCase;
  m_useArea = m_rule.UseArea;
  m_executeCode = m_rule.ExecuteCode;
  m_copyFile = m_rule.CopyFile;
  m_findWhat = m_rule.RegExp;
  m_description = m_rule.Description;
  m_actionCode = m_rule.ActionCode;
  m_copyFolder = m_rule.CopyFolder;
  m_prefix = m_rule.Prefix;
  m_suffix = m_rule.Suffix;
  CDialog::OnInitDialog();
  if (!m_title.IsEmpty()) SetWindowText(m_title);
  m_link.SubclassDlgItem(IDC_RULE_LINK, this);
  m_link.SetURL(kScriptHelpTopic);
  m_link.UpdateTooltip("Learn more about using JavaScript actions with search results...");
  m_link.SetLinkCursor(LoadCursor(nullptr, IDC_HAND));
  UpdateData(FALSE);
  UpdateControls();
  UpdateAreaTexts();
  return TRUE;
}

void CDlgTextSearchWithRule::UpdateControls() {
  auto enable = [this](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  const bool copy = IsDlgButtonChecked(IDC_RULE_COPY_FILE) != 0;
  enable(IDC_RULE_EDIT_AREA, IsDlgButtonChecked(IDC_RULE_USE_AREA) != 0);
  enable(IDC_RULE_ACTION_CODE, IsDlgButtonChecked(IDC_RULE_EXECUTE_CODE) != 0);
  enable(IDC_RULE_COPY_FOLDER, copy);
  enable(IDC_RULE_PREFIX, copy);
  enable(IDC_RULE_SUFFIX, copy);
}

void CDlgTextSearchWithRule::UpdateAreaTexts() {
  FormatAreaValue(IDC_RULE_AREA_LEFT, m_rule.Area.left);
  FormatAreaValue(IDC_RULE_AREA_RIGHT, m_rule.Area.right);
  FormatAreaValue(IDC_RULE_AREA_TOP, m_rule.Area.top);
  FormatAreaValue(IDC_RULE_AREA_BOTTOM, m_rule.Area.bottom);
}

void CDlgTextSearchWithRule::FormatAreaValue(UINT control, ASFixed value) {
  const double points = Points(value);
  CString text;
  text.Format("%d pt / %d mm / %4.2f in", static_cast<int>(points), static_cast<int>(ConvertPointsToUnit(points, 2)),
              ConvertPointsToUnit(points, 0));
  if (CWnd* item = GetDlgItem(static_cast<int>(control))) item->SetWindowText(text);
}

void CDlgTextSearchWithRule::OnBnClickedCheck() { UpdateControls(); }

void CDlgTextSearchWithRule::OnBnClickedBrowse() {
  UpdateData(TRUE);
  CStringW folder = m_copyFolder;
  if (!ChooseFolderW(u"Select Copy Folder", folder)) return;
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != u'\\') folder += u'\\';
  m_copyFolder = folder;
  UpdateData(FALSE);
}

void CDlgTextSearchWithRule::OnBnClickedAddSearchItem() {
  CDlgAddRegExpElement dialog(this);
  if (dialog.DoModal() != IDOK) return;
  UpdateData(TRUE);
  m_findWhat += CStringW(dialog.m_pattern);
  UpdateData(FALSE);
}

void CDlgTextSearchWithRule::OnBnClickedEditArea() {
  const AVDoc view = AVAppGetActiveDoc();
  if (PickTextSearchArea(this, view != nullptr ? AVDocGetPDDoc(view) : nullptr, m_rule.Area)) UpdateAreaTexts();
}

void CDlgTextSearchWithRule::OnBnClickedPatternHelp() { ShowHelpTopic(kPatternHelpTopic); }

void CDlgTextSearchWithRule::OnBnClickedHelp() { ShowHelpTopic(kRuleHelpTopic); }

void CDlgTextSearchWithRule::OnBnClickedOk() {
  UpdateData(TRUE);
  if (m_useRegExp) {
    CRegularExpression expression;
    if (!expression.CompileW(m_findWhat, PCRE_CASELESS)) {
      AVAlertNote("Invalid search expression specified. Please check expression syntax.");
      return;
    }
  }
  m_rule.UseRegExp = m_useRegExp != 0;
  m_rule.MatchCase = m_matchCase != 0;
  m_rule.UseArea = m_useArea != 0;
  m_rule.ExecuteCode = m_executeCode != 0;
  m_rule.CopyFile = m_copyFile != 0;
  m_rule.WholeWords = false;
  m_rule.ActionCode = m_actionCode;
  m_rule.Description = m_description;
  m_rule.RegExp = m_findWhat;
  m_rule.CopyFolder = m_copyFolder;
  m_rule.Prefix = m_prefix;
  m_rule.Suffix = m_suffix;
  EndDialog(IDOK);
}

// The results dialog.

BEGIN_MESSAGE_MAP(CDlgSearchResultsAction, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOpenReport)
  ON_BN_CLICKED(IDC_SEARCH_OPEN_SPREADSHEET, OnBnClickedOpenSpreadsheet)
END_MESSAGE_MAP()

CDlgSearchResultsAction::CDlgSearchResultsAction(CWnd* pParent) : CDialog(IDD_SEARCH_RESULTS, pParent) {}

CDlgSearchResultsAction::~CDlgSearchResultsAction() = default;

void CDlgSearchResultsAction::OnBnClickedOpenReport() { ShellExecuteFile(m_reportPath, "open", nullptr); }

void CDlgSearchResultsAction::OnBnClickedOpenSpreadsheet() { ShellExecuteFile(m_csvPath, "open", nullptr); }

double RoundDecimals(double value, int decimals) {
  if (decimals < 0) return 0.0;
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

double ConvertPointsToUnit(double points, int unit) {
  switch (unit) {
    case 0: return RoundDecimals(points / 72.0, 2);
    case 1: return RoundDecimals(points * 0.0352777778, 2);
    case 2: return RoundDecimals(points * 0.352777778, 1);
    case 3: return RoundDecimals(points, 1);
    default: return 0.0;
  }
}
