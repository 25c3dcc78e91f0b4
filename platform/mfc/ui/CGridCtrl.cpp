#include "platform/mfc/ui/CGridCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/win/Utf.h"
#include "platform/win/WinClipboard.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinString.h"
#include "platform/win/WinUiAnswers.h"

namespace {

const char kGridClass[] = "MFCGridCtrl";
const int kDefaultColumnWidth = 50;
const int kDefaultRowHeight = 20;

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// The number a numeric cell shows; text that is no number (also "nan") reads as 0, so that every cell
// has a place in the order.
double CellNumber(const CGridCell* cell) {
  CStringW text(cell->GetText());
  text.Remove(u',');
  const double value = wcstod(text.GetString(), nullptr);
  return std::isnan(value) ? 0.0 : value;
}

// The positions 0..count-1 ordered by `less`, equal ones in their first order. A merge sort whose every
// access is bounded: a comparator that is no order at all (the caller's own) gives some order, never a
// read outside the rows, which the kit's quicksort and the library's sorts do not promise.
std::vector<size_t> StableOrder(size_t count, const std::function<bool(size_t, size_t)>& less) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::vector<size_t> merged(count);
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t left = 0; left < count; left += 2 * width) {
      const size_t middle = std::min(left + width, count);
      const size_t right = std::min(left + 2 * width, count);
      size_t a = left;
      size_t b = middle;
      size_t out = left;
      while (a < middle && b < right) merged[out++] = less(order[b], order[a]) ? order[b++] : order[a++];
      while (a < middle) merged[out++] = order[a++];
      while (b < right) merged[out++] = order[b++];
    }
    order.swap(merged);
  }
  return order;
}

// Changes a cell that exists; FALSE for one outside the grid.
template <class Change>
BOOL ChangeCell(CGridCell* cell, Change change) {
  if (cell == nullptr) return FALSE;
  change(*cell);
  return TRUE;
}

CStringW ClipboardText() {
  CStringW text;
  if (!OpenClipboard(nullptr)) return text;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data != nullptr) {
    const auto* units = static_cast<const WCHAR*>(GlobalLock(data));
    if (units != nullptr) text = units;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

bool SetClipboardUnicode(HWND owner, const CStringW& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  const SIZE_T bytes = (static_cast<SIZE_T>(text.GetLength()) + 1) * sizeof(WCHAR);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (block != nullptr) {
    void* target = GlobalLock(block);
    if (target != nullptr) std::memcpy(target, text.GetString(), bytes);
    GlobalUnlock(block);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(QVM_USERSELECT, OnUserSelect)
  ON_MESSAGE(QVM_USERTYPE, OnUserType)
  ON_MESSAGE(WM_COPY, OnCopy)
  ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) {
  RegisterWindowClass();
  SetRowCount(nRows);
  SetColumnCount(nCols);
  SetFixedRowCount(nFixedRows);
  SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl() = default;

BOOL CGridCtrl::RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = kGridClass;
    return RegisterClassA(&wc) != 0;
  }();
  return registered ? TRUE : FALSE;
}

BOOL CGridCtrl::SetRowCount(int nRows) {
  if (nRows < 0) return FALSE;
  Row blank;
  blank.cells.resize(m_colWidths.size());
  blank.height = kDefaultRowHeight;
  m_rows.resize(static_cast<size_t>(nRows), blank);
  if (m_nFixedRows > nRows) m_nFixedRows = nRows;
  ApplyFixedStates();
  if (m_focus.row >= nRows) m_focus = CCellID();
  if (m_selection.IsValid() && m_selection.GetMaxRow() >= nRows) m_selection = CCellRange();
  return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols) {
  if (nCols < 0) return FALSE;
  const size_t count = static_cast<size_t>(nCols);
  for (Row& row : m_rows) row.cells.resize(count);
  m_colWidths.resize(count, kDefaultColumnWidth);
  m_colTypes.resize(count, GVCT_TEXT);
  if (m_nFixedCols > nCols) m_nFixedCols = nCols;
  ApplyFixedStates();
  if (m_focus.col >= nCols) m_focus = CCellID();
  if (m_selection.IsValid() && m_selection.GetMaxCol() >= nCols) m_selection = CCellRange();
  return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows) {
  if (nFixedRows < 0) return FALSE;
  if (nFixedRows > GetRowCount()) SetRowCount(nFixedRows);
  m_nFixedRows = nFixedRows;
  ApplyFixedStates();
  return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols) {
  if (nFixedCols < 0) return FALSE;
  if (nFixedCols > GetColumnCount()) SetColumnCount(nFixedCols);
  m_nFixedCols = nFixedCols;
  ApplyFixedStates();
  return TRUE;
}

void CGridCtrl::ApplyFixedStates() {
  for (int r = 0; r < GetRowCount(); ++r) {
    for (int c = 0; c < GetColumnCount(); ++c) {
      CGridCell& cell = m_rows[static_cast<size_t>(r)].cells[static_cast<size_t>(c)];
      UINT state = cell.GetState() & ~static_cast<UINT>(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
      if (r < m_nFixedRows) state |= GVIS_FIXED | GVIS_FIXEDROW;
      if (c < m_nFixedCols) state |= GVIS_FIXED | GVIS_FIXEDCOL;
      cell.SetState(state);
    }
  }
}

int CGridCtrl::GetColumnWidth(int nCol) const {
  return nCol >= 0 && nCol < GetColumnCount() ? m_colWidths[static_cast<size_t>(nCol)] : 0;
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int width) {
  if (nCol < 0 || nCol >= GetColumnCount() || width < 0) return FALSE;
  m_colWidths[static_cast<size_t>(nCol)] = width;
  return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const {
  return nRow >= 0 && nRow < GetRowCount() ? m_rows[static_cast<size_t>(nRow)].height : 0;
}

BOOL CGridCtrl::SetRowHeight(int nRow, int height) {
  if (nRow < 0 || nRow >= GetRowCount() || height < 0) return FALSE;
  m_rows[static_cast<size_t>(nRow)].height = height;
  return TRUE;
}

int CGridCtrl::InsertColumn(LPCWSTR strHeading, UINT nFormat, int nColumn) {
  if (nColumn < 0 || nColumn > GetColumnCount()) nColumn = GetColumnCount();
  const auto at = static_cast<std::ptrdiff_t>(nColumn);
  for (Row& row : m_rows) {
    CGridCell cell;
    cell.SetFormat(nFormat);
    row.cells.insert(row.cells.begin() + at, cell);
  }
  m_colWidths.insert(m_colWidths.begin() + at, kDefaultColumnWidth);
  // Every other column keeps its type.
  m_colTypes.insert(m_colTypes.begin() + at, GVCT_TEXT);
  ApplyFixedStates();
  if (m_focus.IsValid() && m_focus.col >= nColumn) ++m_focus.col;
  m_selection = CCellRange();
  if (m_nFixedRows > 0) SetItemText(0, nColumn, strHeading);
  return nColumn;
}

int CGridCtrl::InsertColumn(LPCSTR strHeading, UINT nFormat, int nColumn) {
  return InsertColumn(CStringW(strHeading).GetString(), nFormat, nColumn);
}

void CGridCtrl::ExpandColumnsToFit(BOOL bExpandFixed) {
  const int first = bExpandFixed ? 0 : m_nFixedCols;
  int affected = 0;
  long total = 0;
  for (int c = 0; c < GetColumnCount(); ++c) {
    total += m_colWidths[static_cast<size_t>(c)];
    if (c >= first && m_colWidths[static_cast<size_t>(c)] > 0) ++affected;
  }
  if (affected == 0 || m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const long difference = client.Width() - total;
  if (difference <= 0) return;
  const int each = static_cast<int>(difference / affected);
  int leftOver = static_cast<int>(difference % affected);
  for (int c = first; c < GetColumnCount(); ++c) {
    int& width = m_colWidths[static_cast<size_t>(c)];
    if (width <= 0) continue;
    width += each;
    if (leftOver > 0) {
      ++width;
      --leftOver;
    }
  }
}

CGridCell* CGridCtrl::GetCell(int nRow, int nCol) const {
  if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount()) return nullptr;
  return const_cast<CGridCell*>(&m_rows[static_cast<size_t>(nRow)].cells[static_cast<size_t>(nCol)]);
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCWSTR str) {
  CGridCell* cell = GetCell(nRow, nCol);
  if (cell == nullptr) return FALSE;
  cell->SetText(str);
  SetModified(TRUE, nRow, nCol);
  return TRUE;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCSTR str) {
  return SetItemText(nRow, nCol, CStringW(str).GetString());
}

CStringW CGridCtrl::GetItemText(int nRow, int nCol) const {
  const CGridCell* cell = GetCell(nRow, nCol);
  return cell != nullptr ? cell->GetTextString() : CStringW();
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam) {
  return ChangeCell(GetCell(nRow, nCol), [&](CGridCell& cell) { cell.SetData(lParam); });
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const {
  const CGridCell* cell = GetCell(nRow, nCol);
  return cell != nullptr ? cell->GetData() : 0;
}

BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state) {
  return ChangeCell(GetCell(nRow, nCol), [&](CGridCell& cell) { cell.SetState(state); });
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const {
  const CGridCell* cell = GetCell(nRow, nCol);
  if (cell == nullptr) return 0;
  UINT state = cell->GetState();
  if (m_selection.InRange(nRow, nCol)) state |= GVIS_SELECTED;
  if (m_focus == CCellID(nRow, nCol)) state |= GVIS_FOCUSED;
  return state;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat) {
  return ChangeCell(GetCell(nRow, nCol), [&](CGridCell& cell) { cell.SetFormat(nFormat); });
}

UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const {
  const CGridCell* cell = GetCell(nRow, nCol);
  return cell != nullptr ? cell->GetFormat() : 0;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr) {
  return ChangeCell(GetCell(nRow, nCol), [&](CGridCell& cell) { cell.SetBackClr(cr); });
}

COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const {
  const CGridCell* cell = GetCell(nRow, nCol);
  return cell != nullptr ? cell->GetBackClr() : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr) {
  return ChangeCell(GetCell(nRow, nCol), [&](CGridCell& cell) { cell.SetTextClr(cr); });
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const {
  const CGridCell* cell = GetCell(nRow, nCol);
  return cell != nullptr ? cell->GetTextClr() : CLR_DEFAULT;
}

BOOL CGridCtrl::IsCellFixed(int nRow, int nCol) const {
  return (nRow >= 0 && nRow < m_nFixedRows) || (nCol >= 0 && nCol < m_nFixedCols);
}

BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const {
  return IsEditable() && (GetItemState(nRow, nCol) & GVIS_READONLY) == 0;
}

void CGridCtrl::SetModified(BOOL bModified, int nRow, int nCol) {
  if (nRow >= 0 && nCol >= 0) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (cell == nullptr) return;
    if (bModified) {
      cell->SetState(cell->GetState() | GVIS_MODIFIED);
      m_bModified = TRUE;
      if (m_pfnModified != nullptr) m_pfnModified(this, nRow, nCol, m_lModifiedParam);
    } else {
      cell->SetState(cell->GetState() & ~static_cast<UINT>(GVIS_MODIFIED));
    }
    return;
  }
  m_bModified = bModified;
  if (!bModified) {
    for (Row& row : m_rows) {
      for (CGridCell& cell : row.cells) cell.SetState(cell.GetState() & ~static_cast<UINT>(GVIS_MODIFIED));
    }
  }
}

BOOL CGridCtrl::GetModified(int nRow, int nCol) const {
  if (nRow >= 0 && nCol >= 0) return (GetItemState(nRow, nCol) & GVIS_MODIFIED) != 0;
  return m_bModified;
}

BOOL CGridCtrl::SetRowData(int nRow, LPARAM lParam) {
  if (nRow < 0 || nRow >= GetRowCount()) return FALSE;
  m_rows[static_cast<size_t>(nRow)].data = lParam;
  return TRUE;
}

LPARAM CGridCtrl::GetRowData(int nRow) const {
  return nRow >= 0 && nRow < GetRowCount() ? m_rows[static_cast<size_t>(nRow)].data : 0;
}

void CGridCtrl::SetFocusCell(int nRow, int nCol) { m_focus = IsValid(nRow, nCol) ? CCellID(nRow, nCol) : CCellID(); }

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol) {
  if (m_bListMode) {
    nMinCol = m_nFixedCols;
    nMaxCol = GetColumnCount() - 1;
  }
  nMinRow = std::max(nMinRow, 0);
  nMinCol = std::max(nMinCol, 0);
  nMaxRow = std::min(nMaxRow, GetRowCount() - 1);
  nMaxCol = std::min(nMaxCol, GetColumnCount() - 1);
  m_selection = CCellRange(nMinRow, nMinCol, nMaxRow, nMaxCol);
  if (!m_selection.IsValid()) m_selection = CCellRange();
}

BOOL CGridCtrl::SortItems(int nCol, BOOL bAscending, LPARAM data) {
  PFNLVCOMPARE compare = m_pfnCompare;
  if (compare == nullptr) {
    switch (GetColumnType(nCol)) {
      case GVCT_NUMERIC:
        compare = &CompareCellsNumeric;
        break;
      case GVCT_DATE:
        compare = m_pfnDateCompare != nullptr ? m_pfnDateCompare : &CompareCellsText;
        break;
      default:
        compare = &CompareCellsText;
        break;
    }
  }
  return SortItems(compare, nCol, bAscending, data);
}

BOOL CGridCtrl::SortTextItems(int nCol, BOOL bAscending, LPARAM data) {
  return SortItems(&CompareCellsText, nCol, bAscending, data);
}

BOOL CGridCtrl::SortItems(PFNLVCOMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data) {
  if (pfnCompare == nullptr || nCol < 0 || nCol >= GetColumnCount()) return FALSE;
  m_nSortColumn = nCol;
  m_bAscending = bAscending;
  if (m_nFixedRows >= GetRowCount()) return TRUE;
  const auto column = static_cast<size_t>(nCol);
  const auto first = static_cast<size_t>(m_nFixedRows);
  auto cellOf = [&](size_t index) { return reinterpret_cast<LPARAM>(&m_rows[first + index].cells[column]); };
  auto less = [&](size_t a, size_t b) {
    return bAscending ? pfnCompare(cellOf(a), cellOf(b), data) < 0 : pfnCompare(cellOf(b), cellOf(a), data) < 0;
  };
  const std::vector<size_t> order = StableOrder(m_rows.size() - first, less);
  std::vector<Row> sorted;
  sorted.reserve(order.size());
  for (size_t index : order) sorted.push_back(std::move(m_rows[first + index]));
  std::move(sorted.begin(), sorted.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(first));
  m_focus = CCellID();
  m_selection = CCellRange();
  return TRUE;
}

int CGridCtrl::CompareCellsText(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  const auto* a = reinterpret_cast<const CGridCell*>(lParam1);
  const auto* b = reinterpret_cast<const CGridCell*>(lParam2);
  if (a == nullptr || b == nullptr) return 0;
  return Sign(StrCmpLogicalW(a->GetText(), b->GetText()));
}

int CGridCtrl::CompareCellsNumeric(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  const auto* a = reinterpret_cast<const CGridCell*>(lParam1);
  const auto* b = reinterpret_cast<const CGridCell*>(lParam2);
  if (a == nullptr || b == nullptr) return 0;
  const double x = CellNumber(a);
  const double y = CellNumber(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

BOOL CGridCtrl::SetColumnType(int nCol, int nType) {
  if (nCol < 0 || nCol >= GetColumnCount() || nType < 0) return FALSE;
  m_colTypes[static_cast<size_t>(nCol)] = nType;
  return TRUE;
}

int CGridCtrl::GetColumnType(int nCol) const {
  return nCol >= 0 && nCol < GetColumnCount() ? m_colTypes[static_cast<size_t>(nCol)] : GVCT_TEXT;
}

CStringW CGridCtrl::CopyTextFromGrid() const {
  CStringW text;
  if (!m_selection.IsValid()) return text;
  for (int r = m_selection.GetMinRow(); r <= m_selection.GetMaxRow(); ++r) {
    if (r > m_selection.GetMinRow()) text += u"\r\n";
    for (int c = m_selection.GetMinCol(); c <= m_selection.GetMaxCol(); ++c) {
      if (c > m_selection.GetMinCol()) text += u'\t';
      text += GetItemText(r, c);
    }
  }
  return text;
}

BOOL CGridCtrl::PasteTextToGrid(CCellID cell, const CStringW& text) {
  if (!IsValid(cell.row, cell.col)) return FALSE;
  int row = cell.row;
  int start = 0;
  const int length = text.GetLength();
  while (start < length) {
    int end = text.Find(u'\n', start);
    if (end < 0) end = length;
    CStringW line = text.Mid(start, end - start);
    line.TrimRight(u'\r');
    int col = cell.col;
    int fieldStart = 0;
    for (;;) {
      int tab = line.Find(u'\t', fieldStart);
      const CStringW field = line.Mid(fieldStart, (tab < 0 ? line.GetLength() : tab) - fieldStart);
      if (IsValid(row, col) && !IsCellFixed(row, col) && IsCellEditable(row, col) && GetItemText(row, col) != field) {
        SetItemText(row, col, field.GetString());
      }
      ++col;
      if (tab < 0) break;
      fieldStart = tab + 1;
    }
    ++row;
    start = end + 1;
  }
  return TRUE;
}

void CGridCtrl::OnEditCopy() {
  if (!m_selection.IsValid()) return;
  SetClipboardUnicode(m_hWnd, CopyTextFromGrid());
}

void CGridCtrl::OnEditPaste() {
  CCellID cell = m_selection.IsValid() ? m_selection.GetTopLeft() : m_focus;
  if (!cell.IsValid()) return;
  const CStringW text = ClipboardText();
  if (!text.IsEmpty()) PasteTextToGrid(cell, text);
}

void CGridCtrl::OnEndEditCell(int nRow, int nCol, const CStringW& str) {
  if (!IsValid(nRow, nCol) || IsCellFixed(nRow, nCol) || !IsCellEditable(nRow, nCol)) return;
  if (GetItemText(nRow, nCol) != str) SetItemText(nRow, nCol, str.GetString());
}

void CGridCtrl::OnFixedRowClick(const CCellID& cell) {
  if (!m_bSortOnClick || !IsValid(cell.row, cell.col)) return;
  const BOOL ascending = cell.col == m_nSortColumn ? !m_bAscending : TRUE;
  SortItems(cell.col, ascending);
}

CCellID CGridCtrl::GetCellFromPt(CPoint point) const {
  CCellID cell;
  int x = 0;
  for (int c = 0; c < GetColumnCount(); ++c) {
    const int width = m_colWidths[static_cast<size_t>(c)];
    if (point.x >= x && point.x < x + width) {
      cell.col = c;
      break;
    }
    x += width;
  }
  int y = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    const int height = m_rows[static_cast<size_t>(r)].height;
    if (point.y >= y && point.y < y + height) {
      cell.row = r;
      break;
    }
    y += height;
  }
  return cell.IsValid() ? cell : CCellID();
}

void CGridCtrl::OnLButtonDown(UINT, CPoint point) {
  m_downPoint = point;
  const CCellID cell = GetCellFromPt(point);
  if (!cell.IsValid() || IsCellFixed(cell.row, cell.col)) return;
  SetFocusCell(cell.row, cell.col);
  SetSelectedRange(cell.row, cell.col, cell.row, cell.col);
}

void CGridCtrl::OnLButtonUp(UINT, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  // A click: down and up on the same header cell.
  if (cell.IsValid() && cell.row < m_nFixedRows && GetCellFromPt(m_downPoint) == cell) OnFixedRowClick(cell);
}

LRESULT CGridCtrl::OnUserSelect(WPARAM wParam, LPARAM) {
  const int row = LOWORD(wParam);
  const int col = HIWORD(wParam);
  if (!IsValid(row, col) || IsCellFixed(row, col)) return FALSE;
  SetFocusCell(row, col);
  SetSelectedRange(row, col, row, col);
  return TRUE;
}

LRESULT CGridCtrl::OnUserType(WPARAM, LPARAM lParam) {
  if (!m_focus.IsValid() || !IsCellEditable(m_focus.row, m_focus.col)) return FALSE;
  const char* text = reinterpret_cast<const char*>(lParam);
  OnEndEditCell(m_focus.row, m_focus.col, CStringW(CStringA(text != nullptr ? text : "")));
  return TRUE;
}

LRESULT CGridCtrl::OnCopy(WPARAM, LPARAM) {
  OnEditCopy();
  return 0;
}

LRESULT CGridCtrl::OnPaste(WPARAM, LPARAM) {
  OnEditPaste();
  return 0;
}
