// The about dialog, and the advanced-options dialog that the system offers but no operation constructs.
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgAbout : public CDialog {
 public:
  explicit CDlgAbout(CWnd* pParent = nullptr);
  ~CDlgAbout() override;

  CString m_status;   // control 1098, empty
  CString m_version;  // control 1097

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};

class CDlgAdvancedOptions : public CDialog {
 public:
  explicit CDlgAdvancedOptions(CWnd* pParent = nullptr);
  ~CDlgAdvancedOptions() override;

  int m_executeInSteps = 0;  // check box 1035

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
