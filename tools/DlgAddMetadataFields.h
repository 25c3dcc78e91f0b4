// "Add Metadata Fields": names of custom fields, one a line (";" and "," also separate names).
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgAddMetadataFields : public CDialog {
 public:
  explicit CDlgAddMetadataFields(CWnd* pParent = nullptr);
  ~CDlgAddMetadataFields() override;

  CStringWArray m_names;  // the entered names without empty parts, on OK
  CRichEditCtrl m_editNames;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};
