#include "tools/DlgTextSearch.h"

#include "platform/hostapi/HostCalls.h"
#include "resources/RenameDialogIds.h"
#include "tools/DlgNamingComponents.h"
#include "tools/DlgTextFromPage.h"

namespace {

void OpenHelpTopic(const char* topic) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(topic), HH_DISPLAY_TOPIC);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgTextSearch, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
  ON_BN_CLICKED(IDC_SEARCH_ADD_ITEM, OnBnClickedAddSearchItem)
  ON_BN_CLICKED(IDC_SEARCH_EDIT_AREA, OnBnClickedEditArea)
  ON_BN_CLICKED(IDC_SEARCH_USE_AREA, UpdateEditAreaButton)
  ON_BN_CLICKED(IDC_SEARCH_USE_REGEX, OnBnClickedUseRegex)
  ON_BN_CLICKED(IDC_SEARCH_HELP_PATTERNS, OnBnClickedHelpPatterns)
  ON_BN_CLICKED(IDC_SEARCH_HELP, OnBnClickedHelp)
END_MESSAGE_MAP()

CDlgTextSearch::CDlgTextSearch(CWnd* pParent) : CDialog(IDD_TEXT_SEARCH, pParent) {}

void CDlgTextSearch::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SEARCH_EXPRESSION, m_expression);
  DDX_Check(pDX, IDC_SEARCH_USE_REGEX, m_useRegex);
  DDX_Check(pDX, IDC_SEARCH_WHOLE_WORDS, m_wholeWords);
  DDX_Check(pDX, IDC_SEARCH_MATCH_CASE, m_matchCase);
  DDX_Check(pDX, IDC_SEARCH_USE_AREA, m_useArea);
  DDX_Check(pDX, IDC_SEARCH_COMBINE, m_combine);
  DDX_Check(pDX, IDC_SEARCH_INCLUDE_BEFORE, m_includeBefore);
  DDX_Text(pDX, IDC_SEARCH_PAGE, m_pageNumber);
}

BOOL CDlgTextSearch::OnInitDialog() {
  CDialog::OnInitDialog();
  m_expression = m_condition.Pattern;
  m_useRegex = m_condition.UseRegExp ? 1 : 0;
  m_wholeWords = m_condition.WholeWords ? 1 : 0;
  m_matchCase = m_condition.MatchCase ? 1 : 0;
  m_useArea = m_condition.UseAreaFilter ? 1 : 0;
  m_combine = m_condition.CombineIntoOneDocumentBasedOnText ? 1 : 0;
  m_includeBefore = m_condition.IncludePagesBeforeFirstMatch ? 1 : 0;
  if (m_regexOnly) {
    m_useRegex = 1;
    if (CWnd* box = GetDlgItem(IDC_SEARCH_USE_REGEX)) box->EnableWindow(FALSE);
  }
  if (!m_title.IsEmpty()) SetWindowText(m_title.GetString());
  if (!m_description.IsEmpty()) SetDlgItemText(IDC_SEARCH_DESCRIPTION, m_description.GetString());
  for (int id : {IDC_SEARCH_COMBINE, IDC_SEARCH_INCLUDE_BEFORE, IDC_SEARCH_RANGE_GROUP}) {
    if (CWnd* control = GetDlgItem(id)) {
      control->EnableWindow(m_pageRangeOptions ? TRUE : FALSE);
      control->ShowWindow(m_pageRangeOptions ? SW_SHOW : SW_HIDE);
    }
  }
  UpdateData(FALSE);
  UpdateEditAreaButton();
  ShowArea();
  if (!m_pageFlag) {
    for (int id : {IDC_SEARCH_PAGE_LABEL, IDC_SEARCH_PAGE})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

CString CDlgTextSearch::DescribeArea(ASFixed value) {
  const double v = ASFixedToFloat(value);
  const int points = static_cast<int>(PointsToUnits(v, 3));
  const int millimetres = static_cast<int>(PointsToUnits(v, 2));
  CString text;
  text.Format("%d pt / %d mm / %4.2f in", points, millimetres, PointsToUnits(v, 0));
  return text;
}

void CDlgTextSearch::ShowArea() {
  SetDlgItemText(IDC_SEARCH_AREA_LEFT, DescribeArea(m_condition.Area.left).GetString());
  SetDlgItemText(IDC_SEARCH_AREA_RIGHT, DescribeArea(m_condition.Area.right).GetString());
  SetDlgItemText(IDC_SEARCH_AREA_TOP, DescribeArea(m_condition.Area.top).GetString());
  SetDlgItemText(IDC_SEARCH_AREA_BOTTOM, DescribeArea(m_condition.Area.bottom).GetString());
}

void CDlgTextSearch::UpdateEditAreaButton() {
  if (CWnd* button = GetDlgItem(IDC_SEARCH_EDIT_AREA))
    button->EnableWindow(IsDlgButtonChecked(IDC_SEARCH_USE_AREA) == BST_CHECKED);
}

void CDlgTextSearch::OnBnClickedAddSearchItem() {
  CDlgAddRegExpElement dialog(nullptr);
  if (dialog.DoModal() != IDOK) return;
  UpdateData(TRUE);
  m_expression += CStringW(dialog.m_pattern);
  UpdateData(FALSE);
}

void CDlgTextSearch::OnBnClickedEditArea() {
  if (PickTextSearchArea(nullptr, nullptr, m_condition.Area)) ShowArea();
}

void CDlgTextSearch::OnBnClickedUseRegex() {}

void CDlgTextSearch::OnBnClickedHelpPatterns() { OpenHelpTopic("UsingPatterns.htm"); }

void CDlgTextSearch::OnBnClickedHelp() { OpenHelpTopic("SplitPatternChanges.htm"); }

void CDlgTextSearch::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  m_condition.Pattern = m_expression;
  m_condition.UseRegExp = m_useRegex != 0;
  m_condition.WholeWords = m_wholeWords != 0;
  m_condition.MatchCase = m_matchCase != 0;
  m_condition.UseAreaFilter = m_useArea != 0;
  m_condition.ExcludeSeparatorPages = false;
  m_condition.CombineIntoOneDocumentBasedOnText = m_combine != 0;
  m_condition.IncludePagesBeforeFirstMatch = m_includeBefore != 0;
  if (m_pageFlag && m_pageNumber < 1) {
    AfxMessageBox("Page number should be greater than zero.");
    return;
  }
  CDialog::OnOK();
}
