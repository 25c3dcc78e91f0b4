// "Find Text": one text-match condition (expression and its options, an optional page area, the page to
// search). The caller copies the condition in before showing the dialog and out after OK.
#pragma once

#include "document/PageRanges.h"
#include "platform/mfc/Mfc.h"

class CDlgTextSearch : public CDialog {
 public:
  explicit CDlgTextSearch(CWnd* pParent = nullptr);

  CTextMatchCondition m_condition;
  bool m_regexOnly = false;
  CString m_title;
  bool m_pageRangeOptions = false;
  bool m_pageFlag = false;
  CString m_description;
  int m_pageNumber = 1;  // 1-based

  // "%d pt / %d mm / %4.2f in" of a fixed value in points.
  static CString DescribeArea(ASFixed value);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void ShowArea();
  afx_msg void UpdateEditAreaButton();
  afx_msg void OnBnClickedAddSearchItem();
  afx_msg void OnBnClickedEditArea();
  afx_msg void OnBnClickedUseRegex();
  afx_msg void OnBnClickedHelpPatterns();
  afx_msg void OnBnClickedHelp();
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()

 private:
  CStringW m_expression;
  int m_useRegex = 0;
  int m_wholeWords = 0;
  int m_matchCase = 0;
  int m_useArea = 0;
  int m_combine = 0;
  int m_includeBefore = 0;
};
