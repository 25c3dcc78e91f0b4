#include "TestDialog.h"

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_BN_CLICKED(IDC_USE_NAME, OnUseName)
  ON_EN_CHANGE(IDC_NAME, OnNameChange)
  ON_CBN_SELCHANGE(IDC_KIND, OnKindChange)
  ON_LBN_DBLCLK(IDC_LIST, OnListDblClk)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_MORE, OnMore)
  ON_NOTIFY(NM_CLICK, IDC_FILES, OnFilesClick)
END_MESSAGE_MAP()

void CTestDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_USE_NAME, m_useName);
  DDX_Text(pDX, IDC_NAME, m_name);
  DDX_Text(pDX, IDC_COUNT, m_count);
  DDV_MinMaxInt(pDX, m_count, 1, 10);
  DDX_CBIndex(pDX, IDC_KIND, m_kind);
  DDX_Radio(pDX, IDC_SMALL, m_size);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_FILES, m_files);
}

BOOL CTestDialog::OnInitDialog() {
  CComboBox* kind = static_cast<CComboBox*>(GetDlgItem(IDC_KIND));
  kind->AddString("Plain");
  kind->AddString("Fancy");
  CDialog::OnInitDialog();
  m_list.AddString("alpha");
  m_list.AddString("beta");
  m_files.InsertColumn(0, "File", LVCFMT_LEFT, 100);
  m_files.InsertItem(0, "a.pdf");
  m_files.InsertItem(1, "b.pdf");
  UpdateControls();
  return TRUE;
}

void CTestDialog::UpdateControls() {
  GetDlgItem(IDC_NAME)->EnableWindow(IsDlgButtonChecked(IDC_USE_NAME) == BST_CHECKED);
}

void CTestDialog::OnUseName() {
  m_events.push_back("use-name");
  UpdateControls();
}

void CTestDialog::OnNameChange() { m_events.push_back("name-change"); }

void CTestDialog::OnKindChange() {
  m_events.push_back("kind " + std::to_string(static_cast<CComboBox*>(GetDlgItem(IDC_KIND))->GetCurSel()));
}

void CTestDialog::OnListDblClk() {
  CStringA text;
  m_list.GetText(m_list.GetCurSel(), text);
  m_events.push_back(std::string("list ") + text.GetString());
}

void CTestDialog::OnBrowse() {
  CFileDialog dlg(TRUE, "pdf", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "PDF Document (*.pdf)|*.pdf|All Files (*.*)|*.*||", this);
  if (dlg.DoModal() == IDOK) {
    m_name = dlg.GetPathName();
    SetDlgItemText(IDC_NAME, m_name.GetString());
  }
  m_events.push_back("browse");
}

void CTestDialog::OnMore() {
  CNestedDialog nested;
  nested.m_note = "note";
  m_nestedResult = nested.DoModal();
  m_events.push_back(std::string("more ") + nested.m_note.GetString());
}

void CTestDialog::OnFilesClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMITEMACTIVATE* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  m_events.push_back("files " + std::to_string(item->iItem) + " " + m_files.GetItemText(item->iItem, 0).GetString());
  *pResult = 0;
}
