// "Select Input Files": the list of input files of a menu command. Files and whole folders are added; a
// folder stands as one entry "FOLDER: <path> (n files)" and is replaced, at OK, by the PDF files found in
// it and its subfolders. Also the small "Set Allowed File Types" dialog of the batch-file writer.
#pragma once

#include "platform/mfc/Mfc.h"

// The input files of a menu command: the dialog with the prompt; false when the user cancels it.
bool ChooseInputFiles(const char* prompt, CStringWArray& files);

class CDlgAddFiles : public CDialog {
 public:
  explicit CDlgAddFiles(CWnd* pParent = nullptr);
  ~CDlgAddFiles() override;

  CImageList m_images;
  CStringWArray m_entries;  // file paths and folder entries; after OK file paths only
  CButton m_addFilesButton;
  CButton m_okButton;
  CListCtrl m_list;
  CButton m_removeButton;
  CStatic m_countLine;
  CString m_countText;
  CString m_prompt;  // set by the caller
  CStatic m_promptLine;
  CButton m_addFolderButton;
  CButton m_removeAllButton;

  // The entry that stands for a folder with `count` PDF files.
  static CStringW FolderEntry(const CStringW& folder, int count);
  // Every entry in order, each folder entry replaced by the PDF files found in it now (subfolders
  // included); a path met twice stays at its first place only.
  static void ExpandEntries(const CStringWArray& entries, CStringWArray& files);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void RefreshList();
  void UpdateButtons();
  // Appends the entry unless its lower-cased text is there already; true when appended.
  bool AddEntry(const CStringW& entry);

  afx_msg void OnBnClickedAddFiles();
  afx_msg void OnBnClickedAddFolder();
  afx_msg void OnBnClickedRemove();
  afx_msg void OnBnClickedRemoveAll();
  afx_msg void OnBnClickedOk();
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CDlgSetFileTypes : public CDialogEx {
 public:
  explicit CDlgSetFileTypes(CWnd* pParent = nullptr);
  ~CDlgSetFileTypes() override;

  int m_processOnlyTheseTypes = 0;  // check box 1035
  CEdit m_extensionsEdit;           // edit 1232
  CString m_extensions;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedProcessOnly();
  DECLARE_MESSAGE_MAP()
};
