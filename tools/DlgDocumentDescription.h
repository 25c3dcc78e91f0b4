// "Set Documents Description": Title, Subject, Author and Keywords for every document, each with a
// "Leave As Is" box that keeps the field as it is.
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgDocumentDescription : public CDialog {
 public:
  explicit CDlgDocumentDescription(CWnd* pParent = nullptr);
  ~CDlgDocumentDescription() override;

  CString m_strTitle;
  CString m_strSubject;
  CString m_strAuthor;
  CString m_strKeywords;
  int m_bLeaveTitle = TRUE;
  int m_bLeaveSubject = TRUE;
  int m_bLeaveAuthor = TRUE;
  int m_bLeaveKeywords = TRUE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Each edit box is enabled exactly when its "Leave As Is" box is clear.
  afx_msg void UpdateControls();
  DECLARE_MESSAGE_MAP()
};
