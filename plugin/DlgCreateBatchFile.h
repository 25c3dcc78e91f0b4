// "Create Batch File...": the user picks one of the host's batch sequences, a final action and a few
// options; the dialog writes a command-line batch file that sets the unattended variables and starts the
// host. It also shows or clears the processing log and switches logging off for later starts.
#pragma once

#include "platform/mfc/Mfc.h"
#include "plugin/HyperLink.h"

// The options of one batch file.
struct CBatchFileOptions {
  CString sequencePath;
  int finalAction = 0;
  CString destination;
  bool showProgress = true;
  CString allowedExtensions;  // empty: no type filter
  bool subfolders = true;
  bool executeInSteps = false;
  CString hostProgram;
  bool minimized = false;
};

// The text of the batch file: "SET" lines, each value quoted as SET "NAME=value" with every "%" doubled
// (so that "&", "^" and "%" in a path stay part of the value), then the host's program line.
CString BuildBatchFileText(const CBatchFileOptions& options);

class CDlgCreateBatchFile : public CDialog {
 public:
  explicit CDlgCreateBatchFile(CWnd* pParent = nullptr);
  ~CDlgCreateBatchFile() override;

  void AddSequenceFile(const CString& path);

  CFont m_groupFont;
  CStringArray m_sequencePaths;
  CListBox m_sequenceList;
  CComboBox m_finalActionList;
  CString m_destination;
  CButton m_browseDestination;
  CButton m_progressBox;
  CButton m_minimizedBox;
  CStatic m_groups[3];
  CHyperLink m_instructionsLink;
  CHyperLink m_webSiteLink;
  int m_disableLogging = 0;
  int m_subfolders = 1;
  bool m_executeInSteps = false;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void UpdateControls();
  afx_msg void OnBnClickedCreateBatchFile();
  afx_msg void OnBnClickedBrowseSequence();
  afx_msg void OnBnClickedBrowseDestination();
  afx_msg void OnBnClickedTaskScheduler();
  afx_msg void OnBnClickedFileTypes();
  afx_msg void OnBnClickedViewLog();
  afx_msg void OnBnClickedClearLog();
  afx_msg void OnBnClickedHelp();
  afx_msg void OnBnClickedPathInfo();
  afx_msg void OnCbnSelchangeFinalAction();
  afx_msg void OnBnClickedClose();
  DECLARE_MESSAGE_MAP()
};

// The "*.sequ" files of the folder, then of its subfolders, appended.
void FindSequenceFiles(const CString& folder, CStringArray& files);
// Fills the dialog's list from the host's sequence folders.
void FindSequenceFolders(CDlgCreateBatchFile& dialog);
// Whether the file is a readable sequence (a cabinet with "Output", or an XML workflow); the cabinet's
// "RunPDFOptimizer" in `runOptimizer`.
bool ReadSequenceOptimizerFlag(const CString& path, bool& runOptimizer);
// Menu procedure: the gate, then the dialog.
void DoCreateBatchFileCommand(void* clientData);
