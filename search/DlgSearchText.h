// "Search and Copy PDF Files" (dialog 156): the list of search rules and the report options of a
// search-and-copy run, with the settings files (".pdfsearch") and the search-terms text files.
// "Text Search Rule" (dialog 158): one rule, edited on the dialog's own copy.
// "Search Results" (dialog 157): opens the two report files with their programs.
#pragma once

#include "platform/mfc/Mfc.h"
#include "plugin/HyperLink.h"
#include "search/SearchSettings.h"

class CDlgSearchText : public CDialog, public CSearchSettings {
 public:
  explicit CDlgSearchText(CWnd* pParent = nullptr);
  ~CDlgSearchText() override;

  void DescribeRule(int index);
  void UpdateRuleRow(int row);
  void FillRuleList();
  int GetSelectedIndex() const;
  void UpdateControls();

  CListCtrl m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedAdd();
  afx_msg void OnBnClickedEdit();
  afx_msg void OnBnClickedRemove();
  afx_msg void OnBnClickedRemoveAll();
  afx_msg void OnBnClickedImportFromText();
  afx_msg void OnBnClickedExportToText();
  afx_msg void OnBnClickedBrowse();
  afx_msg void OnBnClickedSaveSettings();
  afx_msg void OnBnClickedLoadSettings();
  afx_msg void OnBnClickedHelp();
  afx_msg void OnBnClickedCheck();
  afx_msg void OnBnClickedNext();
  afx_msg void OnBnClickedCancel();
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnLvnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CDlgTextSearchWithRule : public CDialog {
 public:
  explicit CDlgTextSearchWithRule(CWnd* pParent = nullptr);
  ~CDlgTextSearchWithRule() override;

  void UpdateControls();
  void UpdateAreaTexts();
  void FormatAreaValue(UINT control, ASFixed value);

  CTextSearchRule m_rule;
  CString m_title;  // replaces the resource's title when not empty
  int m_useRegExp = 0;
  int m_matchCase = 0;
  int m_useArea = 0;
  int m_executeCode = 0;
  int m_copyFile = 0;
  CStringW m_findWhat;
  CStringW m_description;
  CStringW m_actionCode;
  CStringW m_copyFolder;
  CStringW m_prefix;
  CStringW m_suffix;
  CHyperLink m_link;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedCheck();
  afx_msg void OnBnClickedBrowse();
  afx_msg void OnBnClickedAddSearchItem();
  afx_msg void OnBnClickedEditArea();
  afx_msg void OnBnClickedPatternHelp();
  afx_msg void OnBnClickedHelp();
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};

class CDlgSearchResultsAction : public CDialog {
 public:
  explicit CDlgSearchResultsAction(CWnd* pParent = nullptr);
  ~CDlgSearchResultsAction() override;

  CString m_reportPath;
  CString m_csvPath;

 protected:
  afx_msg void OnBnClickedOpenReport();
  afx_msg void OnBnClickedOpenSpreadsheet();
  DECLARE_MESSAGE_MAP()
};

// Points in a unit: 0 inches (2 decimals), 1 centimetres (2), 2 millimetres (1), 3 points (1); else 0.
double ConvertPointsToUnit(double points, int unit);
// Half away from zero at the given number of decimals; 0 for a negative count.
double RoundDecimals(double value, int decimals);
