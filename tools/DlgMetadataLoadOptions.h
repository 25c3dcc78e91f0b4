// "Metadata Options": what the metadata editor loads besides the document information.
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgMetadataLoadOptions : public CDialogEx {
 public:
  explicit CDlgMetadataLoadOptions(CWnd* pParent = nullptr);
  ~CDlgMetadataLoadOptions() override;

  int m_bLoadCustomFields = TRUE;
  int m_bLoadStatistics = TRUE;
  int m_bLoadSecurity = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
