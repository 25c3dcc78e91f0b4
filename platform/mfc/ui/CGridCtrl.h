// The editable grid of the grid control kit (window class "MFCGridCtrl") as a model: rows of cells with
// text, state bits, colours, format and data, fixed header rows and columns, column widths, selection and
// focus, sorting, copying and pasting through the clipboard, and in-place edits. Nothing is drawn.
//
// Additions of the plug-in to the kit: a sort type per column (0 text, 1 numeric, 2 date) that picks the
// comparator of SortItems, a hook called when a cell is marked modified, and a data value per row that
// moves with its row when rows are sorted.
//
// User actions arrive as the platform's user messages: QVM_USERSELECT (wParam MAKEWPARAM(row, column))
// clicks a cell, QVM_USERTYPE (lParam UTF-8 text) types into the focus cell and ends the edit; WM_COPY
// and WM_PASTE copy the selected cells and paste at the selection; a left click on a header cell sorts.
#pragma once

#include <vector>

#include "platform/mfc/CStringT.h"
#include "platform/mfc/ui/CWnd.h"
#include "platform/win/WinGdi.h"

#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif
#ifndef WM_COPY
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#endif
#ifndef SIZE_RESTORED
#define SIZE_RESTORED 0
#define SIZE_MAXIMIZED 2
#endif

typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// Cell states.
#define GVIS_FOCUSED 0x0001
#define GVIS_SELECTED 0x0002
#define GVIS_DROPHILITED 0x0004
#define GVIS_READONLY 0x0008
#define GVIS_FIXED 0x0010
#define GVIS_FIXEDROW 0x0020
#define GVIS_FIXEDCOL 0x0040
#define GVIS_MODIFIED 0x0080

// Grid lines.
#define GVL_NONE 0L
#define GVL_HORZ 1L
#define GVL_VERT 2L
#define GVL_BOTH 3L

// Column sort types.
#define GVCT_TEXT 0
#define GVCT_NUMERIC 1
#define GVCT_DATE 2

class CGridCtrl;

// The hook called when one cell is marked modified: the grid, row, column and the hook's user value; its
// result is not used.
typedef BOOL (*GRIDMODIFIEDPROC)(CGridCtrl* pGrid, int nRow, int nCol, LPARAM lParam);

class QV_MFC_API CGridCell {
 public:
  LPCWSTR GetText() const { return m_strText.GetString(); }
  const CStringW& GetTextString() const { return m_strText; }
  void SetText(LPCWSTR text) { m_strText = text != nullptr ? text : u""; }
  UINT GetState() const { return m_nState; }
  void SetState(UINT state) { m_nState = state; }
  UINT GetFormat() const { return m_nFormat; }
  void SetFormat(UINT format) { m_nFormat = format; }
  COLORREF GetBackClr() const { return m_crBkClr; }
  void SetBackClr(COLORREF colour) { m_crBkClr = colour; }
  COLORREF GetTextClr() const { return m_crFgClr; }
  void SetTextClr(COLORREF colour) { m_crFgClr = colour; }
  LPARAM GetData() const { return m_lParam; }
  void SetData(LPARAM data) { m_lParam = data; }

 private:
  CStringW m_strText;
  UINT m_nState = 0;
  UINT m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  COLORREF m_crBkClr = CLR_DEFAULT;
  COLORREF m_crFgClr = CLR_DEFAULT;
  LPARAM m_lParam = 0;
};

class QV_MFC_API CCellID {
 public:
  explicit CCellID(int nRow = -1, int nCol = -1) : row(nRow), col(nCol) {}
  bool IsValid() const { return row >= 0 && col >= 0; }
  bool operator==(const CCellID& other) const { return row == other.row && col == other.col; }
  bool operator!=(const CCellID& other) const { return !(*this == other); }
  int row;
  int col;
};

class QV_MFC_API CCellRange {
 public:
  CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
      : m_nMinRow(nMinRow), m_nMinCol(nMinCol), m_nMaxRow(nMaxRow), m_nMaxCol(nMaxCol) {}
  bool IsValid() const {
    return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol;
  }
  bool InRange(int row, int col) const {
    return IsValid() && row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
  }
  int GetMinRow() const { return m_nMinRow; }
  int GetMinCol() const { return m_nMinCol; }
  int GetMaxRow() const { return m_nMaxRow; }
  int GetMaxCol() const { return m_nMaxCol; }
  CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }

 private:
  int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

class QV_MFC_API CGridCtrl : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
  ~CGridCtrl() override;

  // The window class "MFCGridCtrl" (the constructor registers it, so that dialog templates can hold grids).
  static BOOL RegisterWindowClass();

  // Rows and columns.
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return static_cast<int>(m_colWidths.size()); }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }
  BOOL SetRowCount(int nRows);
  BOOL SetColumnCount(int nCols);
  BOOL SetFixedRowCount(int nFixedRows);
  BOOL SetFixedColumnCount(int nFixedCols);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int width);
  int GetRowHeight(int nRow) const;
  BOOL SetRowHeight(int nRow, int height);
  // A new column at the position (-1: after the last) with the heading in its fixed row; the cells of the
  // column take the format; its index, or -1.
  int InsertColumn(LPCWSTR strHeading, UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int nColumn = -1);
  int InsertColumn(LPCSTR strHeading, UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int nColumn = -1);
  // Widens the columns (the fixed ones too unless told) so that together they fill the client width.
  // Columns are never made narrower: a grid narrower than its columns scrolls.
  void ExpandColumnsToFit(BOOL bExpandFixed = TRUE);

  // Cells. Setting a cell's text marks it modified.
  CGridCell* GetCell(int nRow, int nCol) const;
  BOOL IsValid(int nRow, int nCol) const { return GetCell(nRow, nCol) != nullptr; }
  BOOL SetItemText(int nRow, int nCol, LPCWSTR str);
  BOOL SetItemText(int nRow, int nCol, LPCSTR str);
  CStringW GetItemText(int nRow, int nCol) const;
  BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
  LPARAM GetItemData(int nRow, int nCol) const;
  BOOL SetItemState(int nRow, int nCol, UINT state);
  UINT GetItemState(int nRow, int nCol) const;
  BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
  UINT GetItemFormat(int nRow, int nCol) const;
  BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
  COLORREF GetItemBkColour(int nRow, int nCol) const;
  BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
  COLORREF GetItemFgColour(int nRow, int nCol) const;
  BOOL IsCellFixed(int nRow, int nCol) const;
  // The grid is editable and the cell is not read-only.
  BOOL IsCellEditable(int nRow, int nCol) const;
  BOOL IsEditable() const { return m_bEditable; }
  void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
  // With a row and column: that cell's mark (setting one calls the modified hook). Without: the grid's own
  // flag; clearing it clears every cell's mark, without calling the hook.
  void SetModified(BOOL bModified = TRUE, int nRow = -1, int nCol = -1);
  BOOL GetModified(int nRow = -1, int nCol = -1) const;
  // The data of a whole row; it moves with the row when rows are sorted.
  BOOL SetRowData(int nRow, LPARAM lParam);
  LPARAM GetRowData(int nRow) const;

  // Look and behaviour switches (kept; nothing is drawn).
  void SetGridLines(int nWhichLines = GVL_BOTH) { m_nGridLines = nWhichLines; }
  int GetGridLines() const { return m_nGridLines; }
  // Whole-row selection.
  void SetListMode(BOOL bEnableListMode = TRUE) { m_bListMode = bEnableListMode; }
  BOOL GetListMode() const { return m_bListMode; }
  // A click on a fixed-row cell sorts by its column.
  void SetHeaderSort(BOOL bSortOnClick = TRUE) { m_bSortOnClick = bSortOnClick; }
  BOOL GetHeaderSort() const { return m_bSortOnClick; }
  void EnableTitleTips(BOOL bEnable = TRUE) { m_bTitleTips = bEnable; }
  BOOL GetTitleTips() const { return m_bTitleTips; }

  // Focus and selection.
  CCellID GetFocusCell() const { return m_focus; }
  void SetFocusCell(int nRow, int nCol);
  CCellRange GetSelectedCellRange() const { return m_selection; }
  // The range is limited to the grid; in list mode it spans whole rows.
  void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol);
  BOOL IsCellSelected(int nRow, int nCol) const { return m_selection.InRange(nRow, nCol); }

  // Sorting of the non-fixed rows: by the grid's comparator when one is set, else by the column's type.
  // The sort is stable and needs only a consistent ordering of the cells.
  BOOL SortItems(int nCol, BOOL bAscending, LPARAM data = 0);
  BOOL SortTextItems(int nCol, BOOL bAscending, LPARAM data = 0);
  BOOL SortItems(PFNLVCOMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data = 0);
  void SetCompareFunction(PFNLVCOMPARE pfnCompare) { m_pfnCompare = pfnCompare; }
  int GetSortColumn() const { return m_nSortColumn; }
  BOOL GetSortAscending() const { return m_bAscending; }
  // Comparators over two cells (CGridCell pointers as LPARAM): -1, 0 or 1; 0 when either is missing.
  // Text: the shell's logical order (digit runs as numbers, case ignored).
  static int CALLBACK CompareCellsText(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  // Numbers: "," removed, the rest read as a number; text that is no number reads as 0.
  static int CALLBACK CompareCellsNumeric(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

  // Column types: 0 text (the default of every column), 1 numeric, 2 date. False for a column out of
  // range or a negative type; an unknown column answers 0.
  BOOL SetColumnType(int nCol, int nType);
  int GetColumnType(int nCol) const;
  // The comparator of date columns. It lives above this layer (it parses dates as the system reads
  // them); until one is given, date columns sort as text.
  void SetDateCompareFunction(PFNLVCOMPARE pfnCompare) { m_pfnDateCompare = pfnCompare; }
  void SetModifiedCallback(GRIDMODIFIEDPROC pfnHook, LPARAM lParam) {
    m_pfnModified = pfnHook;
    m_lModifiedParam = lParam;
  }

  // The selected cells as text: columns separated by tabs, rows by CR LF.
  CStringW CopyTextFromGrid() const;
  // The text's rows and tab-separated columns into the cells from `cell` on, skipping fixed and read-only
  // cells and cells beyond the grid; pasted cells are marked modified.
  BOOL PasteTextToGrid(CCellID cell, const CStringW& text);
  // Copy the selection to the clipboard; paste the clipboard's text at the top-left selected cell (or the
  // focus cell).
  void OnEditCopy();
  void OnEditPaste();

  // The end of an in-place edit: a changed text is set (and so marked modified).
  void OnEndEditCell(int nRow, int nCol, const CStringW& str);
  // A click on a fixed-row cell: sorts by its column, ascending unless it was just sorted ascending.
  void OnFixedRowClick(const CCellID& cell);
  // The cell under a point of the client area (not scrolled); invalid outside the cells.
  CCellID GetCellFromPt(CPoint point) const;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

 protected:
  afx_msg LRESULT OnUserSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserType(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCopy(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);

 private:
  struct Row {
    std::vector<CGridCell> cells;
    int height;
    LPARAM data = 0;
  };
  void ApplyFixedStates();

  std::vector<Row> m_rows;
  std::vector<int> m_colWidths;
  std::vector<int> m_colTypes;
  int m_nFixedRows = 0;
  int m_nFixedCols = 0;
  BOOL m_bEditable = TRUE;
  BOOL m_bModified = FALSE;
  BOOL m_bListMode = FALSE;
  BOOL m_bSortOnClick = FALSE;
  BOOL m_bTitleTips = TRUE;
  int m_nGridLines = GVL_BOTH;
  CCellID m_focus;
  CCellRange m_selection;
  int m_nSortColumn = -1;
  BOOL m_bAscending = TRUE;
  PFNLVCOMPARE m_pfnCompare = nullptr;
  PFNLVCOMPARE m_pfnDateCompare = nullptr;
  GRIDMODIFIEDPROC m_pfnModified = nullptr;
  LPARAM m_lModifiedParam = 0;
  CPoint m_downPoint;
};
