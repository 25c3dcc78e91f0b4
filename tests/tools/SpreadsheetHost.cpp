#include "SpreadsheetHost.h"

#include "platform/win/WinClipboard.h"

bool LoadRecord(int record, CSpreadsheetRow& row, void* context) {
  Records& records = *static_cast<Records*>(context);
  if (records.onLoad) records.onLoad(record);
  records.loaded.push_back(record);
  for (const CellSpec& given : records.rows.at(static_cast<size_t>(record))) {
    CSpreadsheetColumn cell;
    cell.Text = given.text.c_str();
    cell.Key = given.key.c_str();
    cell.ReadOnly = given.readOnly ? 1 : 0;
    cell.BackColor = given.back;
    cell.TextColor = given.fore;
    row.Add(cell);
  }
  return true;
}

bool SaveRecord(int record, CSpreadsheetRow& row, void* context) {
  Records& records = *static_cast<Records*>(context);
  records.saveOrder.push_back(record);
  auto& cells = records.saved[record];
  auto& readOnly = records.savedReadOnly[record];
  for (int i = 0; i < row.GetSize(); ++i) {
    cells.emplace_back(row[i].Key.GetString(), row[i].Text.Std());
    readOnly.push_back(row[i].ReadOnly != 0);
  }
  return true;
}

CSpreadsheetColumn Column(const char16_t* title, int width, bool numeric, bool readOnly) {
  CSpreadsheetColumn column;
  column.Text = title;
  column.Width = width;
  column.Numeric = numeric ? 1 : 0;
  column.ReadOnly = readOnly ? 1 : 0;
  column.BackColor = RGB(132, 132, 132);
  column.TextColor = RGB(255, 255, 255);
  return column;
}

CSpreadsheetRow MetadataColumns() {
  CSpreadsheetRow columns;
  columns.Add(Column(u"Filename", 170, false, true));
  for (const char16_t* title : {u"Title", u"Subject", u"Author", u"Keywords", u"Creator", u"Producer"}) {
    columns.Add(Column(title));
  }
  return columns;
}

std::vector<CellSpec> MetadataRow(const std::u16string& file, const std::u16string& title,
                                  const std::u16string& subject, const std::u16string& author, bool editable) {
  const COLORREF back = editable ? 0xFFFFFF : RGB(255, 255, 80);
  std::vector<CellSpec> row;
  row.push_back({file, "Filename", true, back, 0});
  row.push_back({title, "Title", !editable, back, 0});
  row.push_back({subject, "Subject", !editable, back, 0});
  row.push_back({author, "Author", !editable, back, 0});
  row.push_back({u"", "Keywords", !editable, back, 0});
  row.push_back({u"Writer", "Creator", !editable, back, 0});
  row.push_back({u"Engine 1.0", "Producer", !editable, back, 0});
  return row;
}

void SpreadsheetHost::TearDown() {
  QvUiReset();
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

INT_PTR SpreadsheetHost::Run(CDlgSpreadsheet& dlg, Records& records, const std::function<void(HWND)>& driver) {
  dlg.m_nRecordCount = static_cast<int>(records.rows.size());
  dlg.m_pfnLoadRow = &LoadRecord;
  dlg.m_pLoadContext = &records;
  dlg.m_pfnSaveRow = &SaveRecord;
  dlg.m_pSaveContext = &records;
  QvUiSetDialogDriver(IDD_SPREADSHEET, driver);
  const INT_PTR result = dlg.DoModal();
  QvUiSetDialogDriver(IDD_SPREADSHEET, nullptr);
  return result;
}

void SpreadsheetHost::TypeInCell(CDlgSpreadsheet& dlg, int row, int col, const std::string& text) {
  ASSERT_TRUE(dlg.m_Grid.SendMessage(QVM_USERSELECT, MAKEWPARAM(row, col), 0)) << row << "," << col;
  dlg.m_Grid.SendMessage(QVM_USERTYPE, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SpreadsheetHost::Command(CDlgSpreadsheet& dlg, UINT id) {
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

std::vector<std::u16string> SpreadsheetHost::Headers(const CDlgSpreadsheet& dlg) {
  std::vector<std::u16string> out;
  for (int c = 0; c < dlg.m_Grid.GetColumnCount(); ++c) out.push_back(Cell(dlg, 0, c));
  return out;
}

std::vector<std::u16string> SpreadsheetHost::ColumnTexts(const CDlgSpreadsheet& dlg, int col) {
  std::vector<std::u16string> out;
  for (int r = 1; r < dlg.m_Grid.GetRowCount(); ++r) out.push_back(Cell(dlg, r, col));
  return out;
}

std::vector<QvUiRecord> SpreadsheetHost::Shown(const std::string& kind) {
  std::vector<QvUiRecord> out;
  for (const QvUiRecord& r : QvUiJournal()) {
    if (r.kind == kind) out.push_back(r);
  }
  return out;
}

std::string SpreadsheetHost::LastText(const std::string& kind) {
  const std::vector<QvUiRecord> shown = Shown(kind);
  return shown.empty() ? std::string() : shown.back().text;
}
