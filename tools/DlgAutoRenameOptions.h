// The processing options of a rename run, the list of renaming rules and the text pair of a custom
// search-and-replace rule. The caller copies its values in and takes them back after OK.
#pragma once

#include "document/FileRenameRule.h"
#include "platform/mfc/Mfc.h"

class CDlgAutoRenameOptions : public CDialogEx {
 public:
  explicit CDlgAutoRenameOptions(CWnd* pParent = nullptr);
  int m_textCase = 0;
  CFileRenameRuleArray m_rules;
  int m_overwriteExisting = 0;
  int m_maxFilename = 120;
  int m_useReplaceRules = 0;
  int m_executeScript = 0;
  CString m_script;
  CComboBox m_case;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void UpdateControls();
  afx_msg void OnBnClickedSpecifyRenamingRules();
  afx_msg void OnBnClickedHelp();
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};

class CDlgSpecifyRenamingRules : public CDialog {
 public:
  explicit CDlgSpecifyRenamingRules(CWnd* pParent = nullptr);
  CFileRenameRuleArray m_rules;
  CListBox m_available;
  CListBox m_selected;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void FillRuleList();
  afx_msg void UpdateButtons();
  afx_msg void OnBnClickedAdd();
  afx_msg void OnLbnDblclkRules();
  afx_msg void OnBnClickedDeleteRule();
  afx_msg void OnBnClickedDeleteAll();
  DECLARE_MESSAGE_MAP()
};

class CDlgFindAndReplaceText : public CDialog {
 public:
  explicit CDlgFindAndReplaceText(CWnd* pParent = nullptr);
  CString m_find;
  CString m_replace;
  int m_regex = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};
