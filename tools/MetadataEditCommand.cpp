// The metadata editor: one grid row of document information per file, changed rows saved in place.
#include <ctime>

#include "document/AcrobatDoc.h"
#include "document/DocumentProperties.h"
#include "foundation/FileNames.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"
#include "plugin/DlgAddFiles.h"
#include "plugin/Gate.h"
#include "plugin/Menus.h"
#include "plugin/ProcessingLog.h"
#include "resources/MetadataDialogIds.h"
#include "tools/DlgMetadataLoadOptions.h"
#include "tools/DlgSpreadsheet.h"
#include "tools/MetadataCommands.h"

MetadataEditState gMetadataEdit;

namespace {

const char kInputPrompt[] =
    "Press \"Add Files...\" button to select PDF files for editing document metadata. Press OK button once all "
    "files have been selected.";
const char kUpdatedText[] = "%d document(s) out of %d have been updated with metadata changes.";

const COLORREF kHeaderText = 0xFFFFFF;
const COLORREF kFixedHeader = RGB(92, 92, 92);
const COLORREF kEditableHeader = RGB(132, 132, 132);
const COLORREF kEditableBack = 0xFFFFFF;
const COLORREF kNonEditableBack = RGB(255, 255, 80);
const COLORREF kFailedBack = RGB(255, 50, 50);

const char* const kInfoKeys[] = {"Title", "Subject", "Author", "Keywords", "Creator", "Producer"};
const char* const kStatisticsTitles[] = {"PDF Version", "File Size", "Modified", "Pages", "Attachments", "Fields"};

CSpreadsheetColumn Definition(const char* title, int width, bool numeric, bool readOnly, COLORREF header) {
  CSpreadsheetColumn column;
  column.Text = CStringW(title);
  column.Key = title;
  column.Width = width;
  column.Numeric = numeric ? 1 : 0;
  column.ReadOnly = readOnly ? 1 : 0;
  column.BackColor = header;
  column.TextColor = kHeaderText;
  return column;
}

void BuildColumns(CSpreadsheetRow& columns) {
  columns.Add(Definition("Filename", 10 * GetSystemMetrics(SM_CXVSCROLL), false, true, kFixedHeader));
  for (const char* key : kInfoKeys) columns.Add(Definition(key, 100, false, false, kEditableHeader));
  if (gMetadataEdit.loadStatistics) {
    const int widths[] = {50, 50, 70, 50, 50, 50};
    const bool numeric[] = {false, true, false, true, true, true};
    for (int i = 0; i < 6; ++i) columns.Add(Definition(kStatisticsTitles[i], widths[i], numeric[i], true, kFixedHeader));
  }
  if (gMetadataEdit.loadSecurity) columns.Add(Definition("Security", 150, false, true, kFixedHeader));
}

void AddCell(CSpreadsheetRow& row, const char* key, const CStringW& text, bool readOnly, COLORREF back,
             COLORREF fore = 0) {
  CSpreadsheetColumn cell;
  cell.Key = key;
  cell.Text = text;
  cell.ReadOnly = readOnly ? 1 : 0;
  cell.BackColor = back;
  cell.TextColor = fore;
  row.Add(cell);
}

// File size and modification time as the host's file system reports them.
void FileFacts(const CStringW& path, CStringW& size, CStringW& modified) {
  ASFileSysItemPropsRec props{};
  const bool known = GetFileItemPropsW(path, &props);
  size.Format(u"%d", known ? static_cast<int>(props.fileSize) : 0);
  CString time;
  modified = u"Unknown";
  if (known && props.modDateKnown && FormatFileItemTime(props.modDate, time)) modified = CStringW(time);
}

CStringW Number(int value) {
  CStringW text;
  text.Format(u"%d", value);
  return text;
}

}  // namespace

bool ReadMetadataRow(int recordIndex, CSpreadsheetRow& row, void* context) {
  auto* files = static_cast<CStringWArray*>(context);
  if (files == nullptr || recordIndex < 0 || recordIndex >= files->GetSize()) return false;
  const CStringW path = files->GetAt(recordIndex);
  CStringW size, modified;
  FileFacts(path, size, modified);

  CAcrobatDoc doc;
  if (!doc.OpenW(path)) {
    // Keyed like the columns they stand in, so that they show whichever columns are on.
    const COLORREF white = 0xFFFFFF;
    AddCell(row, "Filename", GetFileNameW(path), true, kFailedBack, white);
    for (const char* key : kInfoKeys) AddCell(row, key, u"Cannot open file", true, kFailedBack, white);
    AddCell(row, kStatisticsTitles[0], u"Cannot open file", true, kFailedBack, white);
    AddCell(row, kStatisticsTitles[1], size, true, kFailedBack, white);
    AddCell(row, kStatisticsTitles[2], modified, true, kFailedBack, white);
    for (int i = 3; i < 6; ++i) AddCell(row, kStatisticsTitles[i], u"Unknown", true, kFailedBack, white);
    AddCell(row, "Security", u"Cannot open a file", true, kFailedBack, white);
    return true;
  }

  const bool editable = doc.PermRequestDoc(PDPermReqOprModify) == 0;
  const COLORREF back = editable ? kEditableBack : kNonEditableBack;
  AddCell(row, "Filename", GetFileNameW(path), true, back);
  for (const char* key : kInfoKeys) {
    CStringW value;
    doc.GetInfoText(key, value);
    AddCell(row, key, value, !editable, back);
  }
  CStringWArray custom;
  doc.GetCustomMetadataNames(custom);
  for (INT_PTR i = 0; i < custom.GetSize(); ++i) {
    const CString key(custom[i]);
    CStringW value;
    doc.GetInfoText(key.GetString(), value);
    AddCell(row, key.GetString(), value, !editable, back);
  }
  ASInt16 major = 0, minor = 0;
  doc.GetVersion(major, minor);
  CStringW version;
  version.Format(u"%d.%d", static_cast<int>(major), static_cast<int>(minor));
  AddCell(row, kStatisticsTitles[0], version, true, back);
  AddCell(row, kStatisticsTitles[1], size, true, back);
  AddCell(row, kStatisticsTitles[2], modified, true, back);
  AddCell(row, kStatisticsTitles[3], Number(doc.GetNumPages()), true, back);
  AddCell(row, kStatisticsTitles[4], Number(doc.GetEmbeddedFileCount()), true, back);
  const int fieldCount = doc.GetFormFieldCount();
  // A form too large to walk has no count: the cell says why.
  const CStringW fields = doc.GetStructureProblem().IsEmpty() ? Number(fieldCount) : doc.GetStructureProblem();
  AddCell(row, kStatisticsTitles[5], fields, true, back);
  AddCell(row, "Security", CStringW(GetSecurityRestrictionsText(doc)), true, back);
  doc.Close();
  return true;
}

bool WriteMetadataRow(int recordIndex, CSpreadsheetRow& row, void* context) {
  auto* files = static_cast<CStringWArray*>(context);
  if (files == nullptr || recordIndex < 0 || recordIndex >= files->GetSize()) return false;
  CWaitCursor wait;
  const CStringW path = files->GetAt(recordIndex);
  CAcrobatDoc doc;
  if (!doc.OpenW(path)) return false;
  for (INT_PTR i = 0; i < row.GetSize(); ++i) {
    const CSpreadsheetColumn& cell = row[i];
    if (cell.Key.IsEmpty() || cell.ReadOnly) continue;
    doc.SetInfoText(CStringW(cell.Key), cell.Text);
  }
  if (doc.SaveWithParamsW(path, false)) {
    ++gMetadataEdit.updatedDocuments;
  } else {
    // The closing note only counts the documents written: the log says which one was not, and why.
    const CString reason = doc.GetLastSaveError().text;
    const CString text = CString("metadata changes were not saved: ") +
                         (reason.IsEmpty() ? CString("the document could not be written.") : reason);
    LogWriteNameValue(CString(path).GetString(), text.GetString(), 1);
  }
  doc.Close();
  return true;
}

void DoEditMetadataCommand(void*) {
  if (!VerifyHostForCommand()) return;

  CStringWArray files;
  if (!ChooseInputFiles(kInputPrompt, files)) return;

  {
    CDlgMetadataLoadOptions options(nullptr);
    options.m_bLoadCustomFields = gMetadataEdit.loadCustomFields;
    options.m_bLoadStatistics = gMetadataEdit.loadStatistics;
    options.m_bLoadSecurity = gMetadataEdit.loadSecurity;
    if (options.DoModal() != IDOK) return;
    gMetadataEdit.loadCustomFields = options.m_bLoadCustomFields != 0;
    gMetadataEdit.loadStatistics = options.m_bLoadStatistics != 0;
    gMetadataEdit.loadSecurity = options.m_bLoadSecurity != 0;
  }

  CDlgSpreadsheet grid(nullptr);
  BuildColumns(grid.m_columns);
  grid.m_nRecordCount = static_cast<int>(files.GetSize());
  grid.m_bAddUnknownColumns = gMetadataEdit.loadCustomFields;
  grid.m_bShowLegend = true;
  grid.m_pfnLoadRow = &ReadMetadataRow;
  grid.m_pLoadContext = &files;
  grid.m_pfnSaveRow = &WriteMetadataRow;
  grid.m_pSaveContext = &files;
  grid.m_strTitle = u"Edit Document Metadata";
  grid.m_nMenuId = IDR_SPREADSHEET_MENU;
  gMetadataEdit.updatedDocuments = 0;
  if (grid.DoModal() != IDOK) return;

  CString text;
  text.Format(kUpdatedText, gMetadataEdit.updatedDocuments, static_cast<int>(files.GetSize()));
  AVAlertNote(text.GetString());
}

// The command's item of the tools submenu comes with it.
[[maybe_unused]] const bool kMenuItemRegistered =
    RegisterToolsMenuItem({30, "&Edit Metadata For Multiple Documents...",
                           "ZNDK:QuorvantaEditMetadata", &DoEditMetadataCommand});
