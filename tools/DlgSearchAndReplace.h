// "Search and Replace": the field to search (or all fields), the texts to find and to put in its place, and
// the three search switches.
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgSearchAndReplace : public CDialog {
 public:
  explicit CDlgSearchAndReplace(CWnd* pParent = nullptr);
  ~CDlgSearchAndReplace() override;

  CStringWArray m_fields;  // offered after "All Fields"
  CStringW m_strField;     // empty: all fields; on entry the first field beginning with it is selected
  CStringW m_strSearch;
  CStringW m_strReplace;
  int m_bMatchCase = FALSE;
  int m_bWholeWords = FALSE;
  int m_bUseRegex = FALSE;

  CComboBox m_comboFields;
  CRichEditCtrl m_editFind;
  CRichEditCtrl m_editReplace;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};
