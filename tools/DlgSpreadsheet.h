// The reusable spreadsheet dialog of the tools: one grid row per record, filled by the caller's load-row
// callback, edited by the user and by the commands of its menu bar (save as spreadsheet, update from a
// spreadsheet, search and replace, set descriptions, add custom fields), and handed back row by row to the
// save-row callback when the user presses Apply.
#pragma once

#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/ui/CGridCtrl.h"
#include "platform/mfc/ui/CMenu.h"
#include "tools/SpreadsheetColumn.h"

class CDlgSpreadsheet : public CDialog {
 public:
  explicit CDlgSpreadsheet(CWnd* pParent = nullptr);
  ~CDlgSpreadsheet() override;

  // Set by the caller before DoModal.
  CSpreadsheetRow m_columns;  // the columns left to right; "Add" appends here too
  CStringW m_strOkText = u"Apply";
  CStringW m_strCancelText = u"Cancel";
  CStringW m_strTitle = u"Edit Metadata";  // " - %d record(s)" is appended
  bool m_bHideOkButton = false;
  bool m_bShowLegend = false;
  int m_nMenuId;  // the menu bar's resource; 0 or less: none
  bool m_bStartMaximized = true;
  bool m_bOnlyModifiedRows = true;   // Apply passes only rows with a modified cell
  bool m_bAddUnknownColumns = true;  // a loaded cell whose key names no column makes one
  SpreadsheetRowProc m_pfnLoadRow = nullptr;
  void* m_pLoadContext = nullptr;
  SpreadsheetRowProc m_pfnSaveRow = nullptr;
  void* m_pSaveContext = nullptr;
  int m_nRecordCount = 0;

  // The columns of these titles when the columns were set up (-1: none); they follow columns inserted
  // before them.
  int m_nTitleColumn = -1;
  int m_nSubjectColumn = -1;
  int m_nAuthorColumn = -1;
  int m_nKeywordsColumn = -1;

  // The first grid column whose header equals the name ignoring case; -1 when none.
  int FindColumn(const CStringW& name) const;
  int FindColumn(const CString& name) const;
  // A column for the name (blanks at the ends removed): the existing one of that title, or a new one after
  // "Producer" (first when there is none); the definition is appended either way. Its index.
  int AddColumn(const CStringW& name);
  // A new grid column at the position with the definition's title, width, type and header colours.
  int InsertColumnAt(int position, const CSpreadsheetColumn& definition);

  // The index of the record a grid row holds.
  int GetRecordIndex(int row) const;
  // The definition of a column added by a command: the name as title and key, width 250, white on grey.
  static CSpreadsheetColumn AddedColumnDefinition(const CStringW& name);

  CGridCtrl m_Grid;
  CButton m_btnOk;
  CButton m_btnCancel;
  CStatic m_legend[4];
  CMenu m_menu;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void SetupColumns();
  void LoadRecords();
  void RepositionControls(int cx, int cy);
  void RedrawGrid();
  void ShowCount(const char* format, int count, UINT type);

  afx_msg void OnBnClickedApply();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void OnSaveRecordsAsSpreadsheet();
  void OnUpdateRecordsFromSpreadsheet();
  // The editing commands (SpreadsheetEditing.cpp).
  void OnSearchAndReplace();
  void OnSetDocumentsDescription();
  void OnAddCustomMetadataFields();

  DECLARE_MESSAGE_MAP()

 private:
  // Records whose load-row callback ran; a record not loaded (loading was cancelled) is never saved.
  std::vector<bool> m_loaded;
};

// The modified-cell hook of the dialog's grid: red text on a light yellow background.
BOOL PaintModifiedCell(CGridCtrl* pGrid, int nRow, int nCol, LPARAM lParam);
// The date comparator of the grid: cells holding dates by time, other cells by text ignoring case, dates
// before texts.
int CALLBACK CompareCellsDate(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
