#include "tools/DlgAddMetadataFields.h"

#include "foundation/DialogControls.h"
#include "foundation/TextSplitting.h"
#include "resources/MetadataDialogIds.h"

BEGIN_MESSAGE_MAP(CDlgAddMetadataFields, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgAddMetadataFields::CDlgAddMetadataFields(CWnd* pParent) : CDialog(IDD_ADD_METADATA_FIELDS, pParent) {}

CDlgAddMetadataFields::~CDlgAddMetadataFields() = default;

void CDlgAddMetadataFields::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CUSTOM_FIELD_NAMES, m_editNames);
}

void CDlgAddMetadataFields::OnBnClickedOk() {
  CStringW text;
  GetRichEditTextW(m_editNames, text);
  SplitStringW(text, CStringW(u"\n\r;,"), m_names);
  EndDialog(IDOK);
}
