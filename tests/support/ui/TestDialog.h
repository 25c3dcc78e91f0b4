// A dialog of the kind the system's dialogs are: data exchange with validation, a check box that
// enables an edit, a drop-down list, a list box, radio buttons, a list view and buttons that open a
// file dialog and a nested dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CStringT.h"
#include "platform/mfc/ui/AfxUi.h"
#include "tests/data/ui/test_resource.h"

class CTestDialog : public CDialog {
 public:
  explicit CTestDialog(CWnd* pParent = nullptr) : CDialog(IDD_TEST, pParent) {}

  int m_useName = 0;
  CStringA m_name;
  int m_count = 1;
  int m_kind = 0;
  int m_size = 0;
  CListBox m_list;
  CListCtrl m_files;
  std::vector<std::string> m_events;  // the handlers that ran, in order
  INT_PTR m_nestedResult = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void UpdateControls();
  afx_msg void OnUseName();
  afx_msg void OnNameChange();
  afx_msg void OnKindChange();
  afx_msg void OnListDblClk();
  afx_msg void OnBrowse();
  afx_msg void OnMore();
  afx_msg void OnFilesClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CNestedDialog : public CDialog {
 public:
  CNestedDialog() : CDialog(IDD_NESTED) {}
  CStringA m_note;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NOTE, m_note);
  }
};
