// The dialogs that end a command: the list of problem records ("Processing Results") and the plain-text
// report that can be saved ("Report").
#pragma once

#include "platform/mfc/Mfc.h"
#include "plugin/ProblemRecords.h"

class CDlgErrorReport : public CDialog {
 public:
  explicit CDlgErrorReport(CWnd* pParent = nullptr);
  ~CDlgErrorReport() override;

  CProblemDescriptionArray m_problems;  // filled by the caller
  CImageList m_images;
  CFont m_boldFont;
  CString m_prompt = "The following errors and warnings have been encountered during the processing.";
  CListCtrl m_list;
  CStatic m_promptControl;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};

class CDlgPlainReport : public CDialog {
 public:
  explicit CDlgPlainReport(CWnd* pParent = nullptr);
  ~CDlgPlainReport() override;

  CFont m_font;
  CStringW m_reportText;  // set by the caller
  CEdit m_unusedEdit;
  CRichEditCtrl m_richEdit;

  // Writes the report text as UTF-8 with a byte-order mark, every line feed as CR LF.
  static bool SaveReportText(const CStringW& path, const CStringW& text);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedSave();
  DECLARE_MESSAGE_MAP()
};

// An icon handle for an icon resource of the plug-in (null when it has none). Nothing is drawn on this
// platform: the handle names the resource, so image lists and controls record which picture they hold.
HICON LoadPluginIcon(UINT id);
