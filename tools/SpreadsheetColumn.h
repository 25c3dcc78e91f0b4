// One column definition of the spreadsheet dialog, or one cell of a row: the same record serves both.
#pragma once

#include "platform/mfc/Mfc.h"

class CSpreadsheetColumn {
 public:
  CStringW Text;                 // column title, or the cell's text
  int Width = 100;               // column width in pixels (definitions only)
  BYTE Numeric = 0;              // the column sorts as numbers (definitions only)
  BYTE ReadOnly = 0;             // the cell cannot be edited; a read-only column is not offered for searching
  COLORREF BackColor = 0xFFFFFF;  // header or cell background
  COLORREF TextColor = 0;         // header or cell text colour
  CString Key;                    // a cell's column title; empty: the cell goes by its position
};

// The column definitions of a dialog, or the cells of one row.
typedef CArray<CSpreadsheetColumn, const CSpreadsheetColumn&> CSpreadsheetRow;

// The row callbacks: the record's index, its cells (empty when loading; one per grid column when saving)
// and the caller's context. Their results are not used.
typedef bool (*SpreadsheetRowProc)(int recordIndex, CSpreadsheetRow& row, void* context);
