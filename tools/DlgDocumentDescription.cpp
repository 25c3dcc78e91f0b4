#include "tools/DlgDocumentDescription.h"

#include "resources/MetadataDialogIds.h"

namespace {

const struct {
  int edit;
  int leave;
} kFields[] = {
    {IDC_DESCRIPTION_TITLE, IDC_LEAVE_TITLE},
    {IDC_DESCRIPTION_SUBJECT, IDC_LEAVE_SUBJECT},
    {IDC_DESCRIPTION_AUTHOR, IDC_LEAVE_AUTHOR},
    {IDC_DESCRIPTION_KEYWORDS, IDC_LEAVE_KEYWORDS},
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDocumentDescription, CDialog)
  ON_BN_CLICKED(IDC_LEAVE_TITLE, UpdateControls)
  ON_BN_CLICKED(IDC_LEAVE_SUBJECT, UpdateControls)
  ON_BN_CLICKED(IDC_LEAVE_AUTHOR, UpdateControls)
  ON_BN_CLICKED(IDC_LEAVE_KEYWORDS, UpdateControls)
END_MESSAGE_MAP()

CDlgDocumentDescription::CDlgDocumentDescription(CWnd* pParent) : CDialog(IDD_DOCUMENT_DESCRIPTION, pParent) {}

CDlgDocumentDescription::~CDlgDocumentDescription() = default;

void CDlgDocumentDescription::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_DESCRIPTION_TITLE, m_strTitle);
  DDX_Text(pDX, IDC_DESCRIPTION_SUBJECT, m_strSubject);
  DDX_Text(pDX, IDC_DESCRIPTION_AUTHOR, m_strAuthor);
  DDX_Text(pDX, IDC_DESCRIPTION_KEYWORDS, m_strKeywords);
  DDX_Check(pDX, IDC_LEAVE_TITLE, m_bLeaveTitle);
  DDX_Check(pDX, IDC_LEAVE_SUBJECT, m_bLeaveSubject);
  DDX_Check(pDX, IDC_LEAVE_AUTHOR, m_bLeaveAuthor);
  DDX_Check(pDX, IDC_LEAVE_KEYWORDS, m_bLeaveKeywords);
}

BOOL CDlgDocumentDescription::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateControls();
  return TRUE;
}

void CDlgDocumentDescription::UpdateControls() {
  for (const auto& field : kFields) {
    CWnd* edit = GetDlgItem(field.edit);
    if (edit != nullptr) edit->EnableWindow(IsDlgButtonChecked(field.leave) == BST_UNCHECKED);
  }
}
