#include "tools/DlgSearchAndReplace.h"

#include "foundation/DialogControls.h"
#include "foundation/RegularExpression.h"
#include "resources/MetadataDialogIds.h"

BEGIN_MESSAGE_MAP(CDlgSearchAndReplace, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgSearchAndReplace::CDlgSearchAndReplace(CWnd* pParent) : CDialog(IDD_SEARCH_AND_REPLACE, pParent) {}

CDlgSearchAndReplace::~CDlgSearchAndReplace() = default;

void CDlgSearchAndReplace::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH_FIELDS, m_comboFields);
  DDX_Control(pDX, IDC_FIND_TEXT, m_editFind);
  DDX_Control(pDX, IDC_REPLACE_TEXT, m_editReplace);
  DDX_Check(pDX, IDC_MATCH_CASE, m_bMatchCase);
  DDX_Check(pDX, IDC_WHOLE_WORDS, m_bWholeWords);
  DDX_Check(pDX, IDC_USE_REGEX, m_bUseRegex);
}

BOOL CDlgSearchAndReplace::OnInitDialog() {
  CDialog::OnInitDialog();
  AddComboItemWithData(m_comboFields, "All Fields", 0);
  int selected = 0;
  for (int i = 0; i < m_fields.GetSize(); ++i) {
    const int item = AddComboItemWithData(m_comboFields, CString(m_fields[i]), static_cast<DWORD>(i + 1));
    const CStringW start = m_fields[i].Left(m_strField.GetLength());
    if (selected == 0 && !m_strField.IsEmpty() && start.CompareNoCase(m_strField) == 0) selected = item;
  }
  m_comboFields.SetCurSel(selected);
  SetRichEditTextW(m_editFind, m_strSearch.GetString());
  SetRichEditTextW(m_editReplace, m_strReplace.GetString());
  return TRUE;
}

void CDlgSearchAndReplace::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  const DWORD field = GetSelectedComboItemData(m_comboFields, 0);
  m_strField = field > 0 && field <= static_cast<DWORD>(m_fields.GetSize()) ? m_fields[field - 1] : CStringW();
  GetRichEditTextW(m_editFind, m_strSearch);
  GetRichEditTextW(m_editReplace, m_strReplace);
  if (m_bUseRegex) {
    CRegularExpression re;
    if (!re.CreateForSearchW(m_strSearch, true, m_bMatchCase != FALSE, m_bWholeWords != FALSE)) {
      AfxMessageBox("The regular expression entered is invalid. Please verify expression syntax.", MB_ICONEXCLAMATION);
      return;
    }
  }
  EndDialog(IDOK);
}
