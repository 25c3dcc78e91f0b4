#include "tools/DlgSpreadsheet.h"

#include <map>

#include "foundation/DateTextParsing.h"
#include "foundation/DelimitedTextReader.h"
#include "foundation/FileNames.h"
#include "foundation/ShellRun.h"
#include "foundation/TableReportWriter.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrt.h"
#include "plugin/ProgressMonitor.h"
#include "resources/MetadataDialogIds.h"
#include "tools/ToolAlerts.h"

namespace {

const int kMargin = 10;
const int kAddedColumnWidth = 250;
const COLORREF kAddedHeaderBack = RGB(132, 132, 132);
const COLORREF kAddedHeaderText = RGB(255, 255, 255);
const COLORREF kModifiedText = RGB(255, 0, 0);
const COLORREF kModifiedBack = RGB(252, 243, 207);

const char kSpreadsheetFilter[] =
    "Microsoft Excel XML File (*.xml)|*.xml|Text CSV File (*.csv)|*.csv|Tab-delimited Text File (*.txt)|*.txt||";
const char kDelimitedFilter[] = "Text CSV File (*.csv)|*.csv|Tab-delimited Text File (*.txt)|*.txt||";
// The fields an update file must have one of (compared exactly).
const char16_t* const kRequiredFields[] = {u"Title", u"Author", u"Subject", u"Keywords", u"Creator", u"Producer"};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSpreadsheet, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedApply)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgSpreadsheet::CDlgSpreadsheet(CWnd* pParent)
    : CDialog(IDD_SPREADSHEET, pParent), m_nMenuId(IDR_SPREADSHEET_MENU) {}

CDlgSpreadsheet::~CDlgSpreadsheet() = default;

void CDlgSpreadsheet::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SPREADSHEET_GRID, m_Grid);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_LEGEND_EDITABLE, m_legend[0]);
  DDX_Control(pDX, IDC_LEGEND_NON_EDITABLE, m_legend[1]);
  DDX_Control(pDX, IDC_LEGEND_EDITABLE_TEXT, m_legend[2]);
  DDX_Control(pDX, IDC_LEGEND_NON_EDITABLE_TEXT, m_legend[3]);
}

BOOL CDlgSpreadsheet::OnInitDialog() {
  CDialog::OnInitDialog();
  CWaitCursor wait;
  SetupColumns();
  if (m_pfnLoadRow != nullptr) LoadRecords();
  // Filling the cells marked them.
  m_Grid.SetModified(FALSE);
  m_Grid.ExpandColumnsToFit();
  if (m_bStartMaximized) ShowWindow(SW_SHOWMAXIMIZED);

  if (!m_strOkText.IsEmpty()) m_btnOk.SetWindowText(m_strOkText.GetString());
  if (!m_strCancelText.IsEmpty()) m_btnCancel.SetWindowText(m_strCancelText.GetString());
  if (m_bHideOkButton) m_btnOk.ShowWindow(SW_HIDE);
  for (CStatic& legend : m_legend) legend.ShowWindow(m_bShowLegend ? SW_SHOW : SW_HIDE);
  CStringW title;
  title.Format(u"%s - %d record(s)", m_strTitle.GetString(), m_Grid.GetRowCount() - 1);
  SetWindowText(title.GetString());

  SetMenu(nullptr);
  m_menu.DestroyMenu();
  if (m_nMenuId > 0 && m_menu.LoadMenu(static_cast<UINT>(m_nMenuId))) SetMenu(&m_menu);
  m_Grid.SetModifiedCallback(&PaintModifiedCell, 0);
  return TRUE;
}

void CDlgSpreadsheet::SetupColumns() {
  m_Grid.SetFixedRowCount(1);
  m_Grid.SetColumnCount(static_cast<int>(m_columns.GetSize()));
  for (int i = 0; i < m_columns.GetSize(); ++i) {
    const CSpreadsheetColumn& column = m_columns[i];
    m_Grid.SetColumnWidth(i, column.Width);
    if (column.Numeric) m_Grid.SetColumnType(i, GVCT_NUMERIC);
    m_Grid.SetItemText(0, i, column.Text.GetString());
    m_Grid.SetItemBkColour(0, i, column.BackColor);
    m_Grid.SetItemFgColour(0, i, column.TextColor);
  }
  m_Grid.SetGridLines(GVL_BOTH);
  m_Grid.SetListMode(TRUE);
  m_Grid.SetHeaderSort(TRUE);
  m_Grid.EnableTitleTips(TRUE);
  m_Grid.SetDateCompareFunction(&CompareCellsDate);
  m_nTitleColumn = FindColumn(CStringW(u"Title"));
  m_nSubjectColumn = FindColumn(CStringW(u"Subject"));
  m_nAuthorColumn = FindColumn(CStringW(u"Author"));
  m_nKeywordsColumn = FindColumn(CStringW(u"Keywords"));
}

void CDlgSpreadsheet::LoadRecords() {
  const int count = m_nRecordCount > 0 ? m_nRecordCount : 0;
  m_Grid.SetRowCount(count + 1);
  m_loaded.assign(static_cast<size_t>(count), false);
  for (int r = 1; r <= count; ++r) m_Grid.SetRowData(r, r - 1);

  CCustomMonitor monitor;
  monitor.CreateDialog();
  monitor.Show();
  monitor.SetDuration(static_cast<unsigned>(count));
  for (int r = 1; r <= count; ++r) {
    CString status;
    status.Format("Processing file %d out of %d...", r, count);
    monitor.SetText(status);
    monitor.SetCurrValue(static_cast<unsigned>(r + 1));
    if (monitor.IsCancelled()) break;
    CSpreadsheetRow row;
    m_pfnLoadRow(r - 1, row, m_pLoadContext);
    m_loaded[static_cast<size_t>(r - 1)] = true;
    for (int i = 0; i < row.GetSize(); ++i) {
      const CSpreadsheetColumn& cell = row[i];
      int column = FindColumn(cell.Key);
      if (column < 0) {
        if (m_bAddUnknownColumns) {
          if (cell.ReadOnly) continue;
          column = AddColumn(CStringW(cell.Key));
        } else {
          column = i;
        }
      }
      if (column >= m_Grid.GetColumnCount()) continue;
      m_Grid.SetItemText(r, column, cell.Text.GetString());
      if (cell.ReadOnly) m_Grid.SetItemState(r, column, m_Grid.GetItemState(r, column) | GVIS_READONLY);
      m_Grid.SetItemBkColour(r, column, cell.BackColor);
      m_Grid.SetItemFgColour(r, column, cell.TextColor);
    }
  }
  monitor.Hide();
}

int CDlgSpreadsheet::FindColumn(const CStringW& name) const {
  for (int c = 0; c < m_Grid.GetColumnCount(); ++c) {
    if (_wcsicmp(m_Grid.GetItemText(0, c).GetString(), name.GetString()) == 0) return c;
  }
  return -1;
}

int CDlgSpreadsheet::FindColumn(const CString& name) const { return FindColumn(CStringW(name)); }

CSpreadsheetColumn CDlgSpreadsheet::AddedColumnDefinition(const CStringW& name) {
  CSpreadsheetColumn definition;
  definition.Text = name;
  definition.Key = CString(name);
  definition.Width = kAddedColumnWidth;
  definition.BackColor = kAddedHeaderBack;
  definition.TextColor = kAddedHeaderText;
  return definition;
}

int CDlgSpreadsheet::AddColumn(const CStringW& name) {
  CStringW trimmed(name);
  trimmed.Trim();
  const CSpreadsheetColumn definition = AddedColumnDefinition(trimmed);
  m_columns.Add(definition);
  const int existing = FindColumn(definition.Text);
  if (existing >= 0) return existing;
  return InsertColumnAt(FindColumn(CStringW(u"Producer")) + 1, definition);
}

int CDlgSpreadsheet::InsertColumnAt(int position, const CSpreadsheetColumn& definition) {
  const int column = m_Grid.InsertColumn(definition.Text.GetString(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, position);
  if (column < 0) return column;
  m_Grid.SetColumnWidth(column, definition.Width);
  if (definition.Numeric) m_Grid.SetColumnType(column, GVCT_NUMERIC);
  m_Grid.SetItemText(0, column, definition.Text.GetString());
  m_Grid.SetItemBkColour(0, column, definition.BackColor);
  m_Grid.SetItemFgColour(0, column, definition.TextColor);
  // The remembered columns move with the columns after them, so that the commands keep writing to them.
  for (int* remembered : {&m_nTitleColumn, &m_nSubjectColumn, &m_nAuthorColumn, &m_nKeywordsColumn}) {
    if (*remembered >= column) ++*remembered;
  }
  return column;
}

int CDlgSpreadsheet::GetRecordIndex(int row) const { return static_cast<int>(m_Grid.GetRowData(row)); }

BOOL CDlgSpreadsheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_SAVE_RECORDS_AS_SPREADSHEET:
      OnSaveRecordsAsSpreadsheet();
      break;
    case ID_SEARCH_AND_REPLACE:
      OnSearchAndReplace();
      break;
    case ID_UPDATE_RECORDS_FROM_SPREADSHEET:
      OnUpdateRecordsFromSpreadsheet();
      break;
    case ID_SET_DOCUMENTS_DESCRIPTION:
      OnSetDocumentsDescription();
      break;
    case ID_ADD_CUSTOM_METADATA_FIELDS:
      OnAddCustomMetadataFields();
      break;
    default:
      break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgSpreadsheet::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RepositionControls(cx, cy);
}

void CDlgSpreadsheet::RepositionControls(int cx, int cy) {
  if (m_Grid.m_hWnd == nullptr || m_btnOk.m_hWnd == nullptr || m_btnCancel.m_hWnd == nullptr) return;
  CRect button;
  m_btnOk.GetWindowRect(&button);
  const int bw = button.Width();
  const int bh = button.Height();
  m_Grid.MoveWindow(kMargin, kMargin, cx - 2 * kMargin, cy - 3 * kMargin - bh);
  m_Grid.ExpandColumnsToFit();
  const int y = cy - kMargin - bh;
  m_btnOk.MoveWindow(cx - 2 * kMargin - 2 * bw, y, bw, bh);
  m_btnCancel.MoveWindow(cx - kMargin - bw, y, bw, bh);
  int x = kMargin;
  // Swatch, text, swatch, text.
  for (CStatic* legend : {&m_legend[0], &m_legend[2], &m_legend[1], &m_legend[3]}) {
    if (legend->m_hWnd == nullptr) continue;
    CRect r;
    legend->GetWindowRect(&r);
    legend->MoveWindow(x, y, r.Width(), r.Height());
    x += r.Width() + kMargin;
  }
}

void CDlgSpreadsheet::RedrawGrid() {
  m_Grid.Invalidate();
  m_Grid.UpdateWindow();
}

void CDlgSpreadsheet::ShowCount(const char* format, int count, UINT type) {
  CString text;
  text.Format(format, count);
  AfxMessageBox(text, type);
}

void CDlgSpreadsheet::OnBnClickedApply() {
  if (m_pfnSaveRow != nullptr) {
    for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
      const int record = GetRecordIndex(r);
      // A record that was never loaded holds no data of its own: saving it would blank the record.
      if (record < 0 || static_cast<size_t>(record) >= m_loaded.size() || !m_loaded[static_cast<size_t>(record)]) {
        continue;
      }
      bool modified = false;
      for (int c = 0; c < m_Grid.GetColumnCount() && !modified; ++c) modified = m_Grid.GetModified(r, c) != FALSE;
      if (m_bOnlyModifiedRows && !modified) continue;
      CSpreadsheetRow row;
      for (int c = 0; c < m_Grid.GetColumnCount(); ++c) {
        CSpreadsheetColumn cell;
        cell.Text = m_Grid.GetItemText(r, c);
        cell.Key = CString(m_Grid.GetItemText(0, c));
        cell.ReadOnly = m_Grid.IsCellEditable(r, c) ? 0 : 1;
        row.Add(cell);
      }
      m_pfnSaveRow(record, row, m_pSaveContext);
    }
  }
  EndDialog(IDOK);
}

void CDlgSpreadsheet::OnSaveRecordsAsSpreadsheet() {
  CFileDialog chooser(FALSE, "xml", "Metadata", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSpreadsheetFilter, this);
  if (chooser.DoModal() != IDOK) return;
  const CString path = chooser.GetPathName();
  CTableReportWriter writer;
  writer.SetFormat(CTableReportWriter::FormatForPath(CStringW(path)));
  CExcelXLSFieldArray header;
  for (int c = 0; c < m_Grid.GetColumnCount(); ++c) {
    CExcelXLSField field(m_Grid.GetItemText(0, c));
    field.Width = m_Grid.GetColumnWidth(c);
    header.Add(field);
  }
  if (!writer.Open(path, header)) {
    AVAlertNote("Cannot create output file. Please select a different location or filename.");
    return;
  }
  for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
    CExcelXLSFieldArray cells;
    for (int c = 0; c < m_Grid.GetColumnCount(); ++c) cells.Add(CExcelXLSField(m_Grid.GetItemText(r, c)));
    writer.AddRow(cells);
  }
  writer.Close();
  if (AskYesNoAlert("Do you want to open output file in the editor?")) ShellExecuteFile(path, "open", nullptr);
}

void CDlgSpreadsheet::OnUpdateRecordsFromSpreadsheet() {
  CFileDialog chooser(TRUE, "csv", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kDelimitedFilter, this);
  if (chooser.DoModal() != IDOK) return;
  const CString path = chooser.GetPathName();
  const WCHAR separator = GetFileExtension(path).CompareNoCase("csv") == 0 ? u',' : u'\t';

  CDelimitedTextReader reader;
  if (!reader.Open(path, separator)) {
    AfxMessageBox("Cannot open input file. Please verify that this file is not open in another application.",
                  MB_ICONEXCLAMATION);
    return;
  }
  CStringWArray header;
  reader.GetFields(header);
  int filenameField = -1;
  if (header.GetSize() < 2) {
    AfxMessageBox("The input document contains less than two field.\nPlease verify file content and formatting.",
                  MB_ICONEXCLAMATION);
    return;
  }
  if (!reader.FindField(u"Filename", false, filenameField)) {
    AfxMessageBox("The input document does not contain a required \"Filename\" field.\nPlease verify file formatting.",
                  MB_ICONEXCLAMATION);
    return;
  }
  bool hasRequired = false;
  int unused = -1;
  for (const char16_t* name : kRequiredFields) hasRequired = hasRequired || reader.FindField(name, true, unused);
  if (!hasRequired) {
    AfxMessageBox("The input document does not contain any required fields.\nPlease verify file formatting.",
                  MB_ICONEXCLAMATION);
    return;
  }
  const int filenameColumn = FindColumn(CStringW(u"Filename"));
  if (filenameColumn < 0) {
    AfxMessageBox("Cannot find a \"Filename\" field in the current data view.", MB_ICONEXCLAMATION);
    return;
  }

  std::map<CStringW, int> rowsByName;
  for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
    CStringW name = m_Grid.GetItemText(r, filenameColumn);
    name.MakeLower();
    rowsByName[name] = r;
  }
  int updated = 0;
  CStringWArray fields;
  while (reader.ReadRecord(fields)) {
    if (filenameField >= fields.GetSize()) continue;
    CStringW name = fields[filenameField];
    name.MakeLower();
    const auto found = rowsByName.find(name);
    if (found == rowsByName.end()) continue;
    const int row = found->second;
    for (int f = 0; f < header.GetSize(); ++f) {
      // A field without a name would make a column without a title, and an information entry without a key.
      if (!CStringW(header[f]).Trim().IsEmpty() && FindColumn(header[f]) < 0) AddColumn(header[f]);
    }
    for (int c = 0; c < m_Grid.GetColumnCount(); ++c) {
      if (!m_Grid.IsCellEditable(row, c)) continue;
      const CStringW title = m_Grid.GetItemText(0, c);
      for (int f = 0; f < header.GetSize(); ++f) {
        if (_wcsicmp(header[f].GetString(), title.GetString()) != 0) continue;
        if (f < fields.GetSize() && fields[f] != m_Grid.GetItemText(row, c)) {
          m_Grid.SetItemText(row, c, fields[f].GetString());
          ++updated;
        }
        break;
      }
    }
  }
  reader.Close();
  RedrawGrid();
  ShowCount("%d record(s) have been updated.", updated, MB_ICONINFORMATION);
}

BOOL PaintModifiedCell(CGridCtrl* pGrid, int nRow, int nCol, LPARAM) {
  if (pGrid == nullptr) return FALSE;
  pGrid->SetItemFgColour(nRow, nCol, kModifiedText);
  pGrid->SetItemBkColour(nRow, nCol, kModifiedBack);
  return TRUE;
}

int CALLBACK CompareCellsDate(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  const auto* a = reinterpret_cast<const CGridCell*>(lParam1);
  const auto* b = reinterpret_cast<const CGridCell*>(lParam2);
  if (a == nullptr || b == nullptr) return 0;
  CTime ta;
  CTime tb;
  const bool dateA = ParseDateTimeLocale(a->GetTextString(), ta);
  const bool dateB = ParseDateTimeLocale(b->GetTextString(), tb);
  if (dateA && dateB) return ta < tb ? -1 : ta > tb ? 1 : 0;
  // Mixing the two comparisons for one pair only would make the order intransitive: dates come first.
  if (dateA != dateB) return dateA ? -1 : 1;
  const int r = _wcsicmp(a->GetText(), b->GetText());
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
