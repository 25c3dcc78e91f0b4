// "Auto-Rename PDF Files": the naming components as a tree (a renaming rule holds the components that
// name a file when it matches), the options, the output folder, and ".docren" settings files.
#pragma once

#include "document/FileNamePart.h"
#include "document/FileRenameRule.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "plugin/HyperLink.h"

class CDlgAutoRename : public CDialog {
 public:
  explicit CDlgAutoRename(CWnd* pParent = nullptr);
  ~CDlgAutoRename() override;

  bool LoadSettings(ASCab cab);
  bool SaveSettings(ASCab cab);
  bool EditComponent(CFileNamePart& part);
  bool DescribeSettings(CStringW& text);
  void OpenHelpTopic();

  int TextCase = 0;
  CFileRenameRuleArray m_rules;
  bool OverwriteExisting = false;
  int MaxFilename = 120;
  bool UseReplaceRules = false;
  bool ExecuteScript = false;
  CString Script;
  CFileNamePartArray m_components;
  ASCab m_settingsCab = nullptr;  // made by OK; destroyed with the dialog
  CFont m_headingFont;
  CStringW OutputFolder;
  int MoveOnSuccess = 0;
  CTreeCtrl m_tree;
  CHyperLink m_helpLink;
  CHyperLink m_tutorialsLink;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void FillTree();
  HTREEITEM InsertComponent(const CFileNamePart& part, HTREEITEM parent, HTREEITEM after);
  void SetItemComponent(HTREEITEM item, const CFileNamePart& part);
  CFileNamePart* ItemComponent(HTREEITEM item) const;
  void TreeToComponents(HTREEITEM first, CFileNamePartArray& parts) const;
  void DeleteItem(HTREEITEM item);
  void ClearTree();
  void UpdateControls();
  void ShowOutputFolder();
  void ExchangeWithSibling(bool up);

  afx_msg void OnBnClickedAddComponent();
  afx_msg void OnBnClickedAddRule();
  afx_msg void OnBnClickedMoveUp();
  afx_msg void OnBnClickedMoveDown();
  afx_msg void OnBnClickedEdit();
  afx_msg void OnBnClickedDuplicate();
  afx_msg void OnBnClickedRemove();
  afx_msg void OnBnClickedRemoveAll();
  afx_msg void OnBnClickedSaveSettings();
  afx_msg void OnBnClickedLoadSettings();
  afx_msg void OnBnClickedMoveOnSuccess();
  afx_msg void OnBnClickedSelectOutputFolder();
  afx_msg void OnBnClickedOptions();
  afx_msg void OnBnClickedOk();
  afx_msg void OnTvnSelchangedComponents(NMHDR* nm, LRESULT* result);
  afx_msg void OnTvnDblclkComponents(NMHDR* nm, LRESULT* result);
  // A tooltip's request for the text of a button known by its window.
  afx_msg BOOL OnToolTipNeedText(UINT id, NMHDR* request, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
