#include "tools/RenameFilesCommand.h"

#include "foundation/CabFile.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"
#include "plugin/DlgAddFiles.h"
#include "plugin/DlgResults.h"
#include "plugin/Gate.h"
#include "plugin/Menus.h"
#include "plugin/QuorvantaApp.h"
#include "tools/AutoRenameJob.h"
#include "tools/DlgAutoRename.h"
#include "tools/DlgSpreadsheet.h"

namespace {

const int kColumnWidth = 350;
const COLORREF kHeaderBack = 0x5C5C5C;
const COLORREF kHeaderText = 0xFFFFFF;

CSpreadsheetColumn ColumnDefinition(const char16_t* title, bool readOnly) {
  CSpreadsheetColumn column;
  column.Text = title;
  column.Key = CString(CStringW(title));
  column.Width = kColumnWidth;
  column.ReadOnly = readOnly ? 1 : 0;
  column.BackColor = kHeaderBack;
  column.TextColor = kHeaderText;
  return column;
}

CString SettingsPath() {
  CQuorvantaApp* app = GetQuorvantaApp();
  return (app != nullptr ? app->m_settingsFolder : CString()) + "AutoRenameFiles.cfg";
}

}  // namespace

void DoRenameFilesCommand(void*) {
  if (!VerifyHostForCommand()) return;
  CDlgAutoRename dialog(nullptr);
  const CString settingsPath = SettingsPath();
  CreateParentFolder(settingsPath);
  if (ASCab cab = LoadCabFromFile(settingsPath)) {
    dialog.LoadSettings(cab);
    ASCabDestroy(cab);
  }
  if (dialog.DoModal() != IDOK) return;
  if (dialog.m_settingsCab != nullptr) SaveCabToFile(settingsPath, dialog.m_settingsCab);

  CAutoRenameJob job;
  CRenameSettings options;
  WriteRenameSettings(dialog, options);
  ReadRenameSettings(options, job);

  CDlgAddFiles filesDialog(nullptr);
  if (filesDialog.DoModal() != IDOK) return;
  job.SetFiles(filesDialog.m_entries);
  if (job.m_files.GetSize() == 0) return;

  CDlgSpreadsheet grid(nullptr);
  grid.m_bAddUnknownColumns = false;
  grid.m_nRecordCount = static_cast<int>(job.m_files.GetSize());
  grid.m_columns.Add(ColumnDefinition(u"Input File", true));
  grid.m_columns.Add(ColumnDefinition(u"Output Filename (double-click on the cell to edit)", false));
  job.Reset();
  grid.m_pfnLoadRow = &CAutoRenameJob::MakeNewName;
  grid.m_pLoadContext = &job;
  grid.m_pfnSaveRow = &CAutoRenameJob::RenameFile;
  grid.m_pSaveContext = &job;
  grid.m_nMenuId = 0;
  grid.m_strTitle = u"Review and Confirm New Filenames";
  grid.m_strOkText = u"Rename";
  grid.m_bStartMaximized = false;
  grid.m_bOnlyModifiedRows = false;
  if (grid.DoModal() != IDOK) return;
  CStringW report;
  job.WriteReport(report);
  if (report.IsEmpty()) return;
  CDlgPlainReport reportDialog(nullptr);
  reportDialog.m_reportText = report;
  reportDialog.DoModal();
}

// The command's item of the tools submenu comes with it.
[[maybe_unused]] const bool kMenuItemRegistered =
    RegisterToolsMenuItem({50, "&Rename PDF Files...",
                           "ZNDK:QuorvantaAutoRename", &DoRenameFilesCommand});
