// The small dialogs that choose or edit one naming component of the rename command: the kind chooser,
// numbering, custom text with document properties, the lookup-table replacement, and the catalogue of
// ready-made regular-expression items offered by the text-search dialogs.
#pragma once

#include "foundation/LookupTable.h"
#include "platform/mfc/Mfc.h"

class CDlgSelectWhatToAddToFilenameRename : public CDialog {
 public:
  explicit CDlgSelectWhatToAddToFilenameRename(CWnd* pParent = nullptr, UINT templateId = 0);
  int m_kind = 7;
  CFont m_boldFont;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedNext();
  // The radio buttons in the order they are tested, with their kinds.
  virtual const int* Buttons(int& count) const;
  DECLARE_MESSAGE_MAP()
};

// The older chooser without the lookup-table kind; no command shows it.
class CDlgSelectWhatToAddToFilename : public CDlgSelectWhatToAddToFilenameRename {
 public:
  explicit CDlgSelectWhatToAddToFilename(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  const int* Buttons(int& count) const override;
};

class CDlgFileNumberingSettings : public CDialog {
 public:
  explicit CDlgFileNumberingSettings(CWnd* pParent = nullptr);
  int m_start = 1;
  int m_increment = 1;
  int m_digits = 0;
  int m_pad = 0;
  int m_space = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedPad();
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};

class CDlgEnterCustomText : public CDialog {
 public:
  explicit CDlgEnterCustomText(CWnd* pParent = nullptr);
  CStringW m_text;
  CComboBox m_properties;
  CEdit m_edit;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedInsert();
  DECLARE_MESSAGE_MAP()
};

class CDlgReplaceWithLookupTable : public CDialog {
 public:
  explicit CDlgReplaceWithLookupTable(CWnd* pParent = nullptr);
  CLookupTable m_table;
  CStringW m_pattern;
  CStringW m_missingText;
  int m_replaceMissing = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void UpdateControls();
  afx_msg void OnBnClickedPaste();
  afx_msg void OnBnClickedLoadFromTextFile();
  afx_msg void OnBnClickedHelp();
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()

 private:
  CStringW m_tableText;
  int m_rewrite = 0;
  CStringW m_rewritePattern;
  CStringW m_rewriteReplacement;
};

class CDlgAddRegExpElement : public CDialog {
 public:
  explicit CDlgAddRegExpElement(CWnd* pParent = nullptr);
  CMapStringToString m_catalogue;  // item label -> pattern
  CString m_pattern;               // the chosen pattern after OK
  CTreeCtrl m_tree;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  HTREEITEM AddCatalogItem(const char* label, const char* pattern, HTREEITEM parent);
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};
