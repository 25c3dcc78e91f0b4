// "Password Protect Documents": the passwords and permissions that the password-protect commands put on
// documents. Edits a CSecuritySettings record that the caller copies in before and out after the dialog.
#pragma once

#include "foundation/SecuritySettings.h"
#include "platform/mfc/Mfc.h"

class CDlgSecuritySettings : public CDialog {
 public:
  explicit CDlgSecuritySettings(CWnd* pParent = nullptr);
  ~CDlgSecuritySettings() override;

  CSecuritySettings m_settings;
  CEdit m_openPasswordEdit;        // 1018
  CEdit m_openPasswordRepeatEdit;  // 4040
  CEdit m_permPasswordEdit;        // 4041
  CEdit m_permPasswordRepeatEdit;  // 4042
  CComboBox m_changesCombo;        // 4046
  CComboBox m_printingCombo;       // 4047
  int m_canCopy = 0;               // check box 4048
  CString m_openPassword;
  CString m_openPasswordRepeat;
  CString m_permPassword;
  CString m_permPasswordRepeat;
  int m_requireOpenPassword = 0;  // check box 1224
  int m_restrict = 0;             // check box 1225
  CButton m_editTableButton;      // 1048
  int m_useLookupTable = 0;       // check box 1035
  CButton m_useLookupTableButton;

  // Item data of the two lists.
  enum Changes { kChangesAll = 0, kChangesNone = 1, kChangesFormsOnly = 2 };
  enum Printing { kPrintNone = 0, kPrintLowRes = 1, kPrintHighRes = 2 };

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void UpdateControls();
  // The item data of the selected list item, or `none` when nothing is selected.
  static int SelectedData(const CComboBox& combo, int none);
  static void SelectByData(CComboBox& combo, int data);

  afx_msg void OnBnClickedOk();
  afx_msg void OnBnClickedCheck();
  afx_msg void OnBnClickedEditTable();
  afx_msg void OnBnClickedHelp();
  DECLARE_MESSAGE_MAP()
};
