// The metadata export: one spreadsheet row of the 23 document properties per file.
#include <memory>

#include "document/AcrobatDoc.h"
#include "document/DocumentProperties.h"
#include "foundation/FileNames.h"
#include "foundation/ShellRun.h"
#include "foundation/TableReportWriter.h"
#include "platform/hostapi/HostCalls.h"
#include "plugin/DlgAddFiles.h"
#include "plugin/Gate.h"
#include "plugin/Menus.h"
#include "plugin/ProgressMonitor.h"
#include "tools/MetadataCommands.h"
#include "tools/ToolAlerts.h"

namespace {

const char kInputPrompt[] =
    "Press \"Add Files...\" button to select files to export metadata from. Press OK button to start exporting.";
const char kFilter[] =
    "Microsoft Excel XML File (*.xml)|*.xml|Text CSV File (*.csv)|*.csv|Tab-delimited Text File (*.txt)|*.txt||";
const char kCannotCreate[] = "Cannot create output file. Please select a different location or filename.";
const char kCannotOpen[] = "Cannot open file";

CExcelXLSField Cell(const CStringW& text, int width) {
  CExcelXLSField field(text);
  field.Width = width;
  return field;
}

}  // namespace

int ExportDocumentProperties(const CStringWArray& files, CTableReportWriter& writer, CProgressMonitorWrapper* monitor) {
  CArray<CDocumentProperty> names;
  GetDocumentPropertyNames(names);
  const int count = static_cast<int>(files.GetSize());
  int written = 0;
  for (int n = 1; n <= count; ++n) {
    if (monitor != nullptr) {
      CString status;
      status.Format("Loading metadata from file %d out of %d...", n, count);
      monitor->SetText(status.GetString());
      monitor->SetCurrValue(static_cast<unsigned>(n));
      if (monitor->IsCancelled()) break;
    }
    CExcelXLSFieldArray row;
    CAcrobatDoc doc;
    if (!doc.OpenW(files[n - 1])) {
      // The row still names its file, in the columns an opened file fills with its name and path.
      row.Add(Cell(GetFileNameW(files[n - 1]), 100));
      row.Add(Cell(files[n - 1], 100));
      for (INT_PTR i = 2; i < names.GetSize(); ++i) row.Add(Cell(CStringW(kCannotOpen), 100));
    } else {
      // The decoded values: a UTF-16 title is text, not the bytes of its byte-order mark.
      CArray<CDocumentPropertyW> properties;
      if (doc.GetDocumentPropertiesW(properties)) {
        for (INT_PTR i = 0; i < properties.GetSize(); ++i) row.Add(Cell(properties[i].value, 100));
      } else if (!doc.GetStructureProblem().IsEmpty()) {
        // The file's row says why it has no values, as a file that does not open does.
        for (INT_PTR i = 0; i < names.GetSize(); ++i) row.Add(Cell(doc.GetStructureProblem(), 100));
      }
    }
    writer.AddRow(row);
    doc.Close();
    ++written;
  }
  return written;
}

void DoExportMetadataCommand(void*) {
  if (!VerifyHostForCommand()) return;

  CStringWArray files;
  if (!ChooseInputFiles(kInputPrompt, files)) return;

  CFileDialog chooser(FALSE, "xml", "Metadata", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, nullptr);
  if (chooser.DoModal() != IDOK) return;
  const CStringW path(chooser.GetPathName());

  CWaitCursor wait;
  CTableReportWriter writer;
  writer.SetFormat(CTableReportWriter::FormatForPath(path));
  CArray<CDocumentProperty> names;
  GetDocumentPropertyNames(names);
  CExcelXLSFieldArray header;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) header.Add(Cell(CStringW(names[i].name), 150));
  if (!writer.OpenW(path, header)) {
    AVAlertNote(kCannotCreate);
    return;
  }

  auto monitor = std::make_unique<CCustomMonitor>();
  monitor->CreateDialog();
  monitor->Show();
  monitor->SetDuration(static_cast<unsigned>(files.GetSize()));
  ExportDocumentProperties(files, writer, monitor.get());
  writer.Close();
  monitor->Hide();
  monitor.reset();

  if (AskYesNoAlert("Do you want to open output file in the editor?"))
    ShellExecuteFileW(path.GetString(), u"open", nullptr, SW_SHOWNORMAL);
}

// The command's item of the tools submenu comes with it.
[[maybe_unused]] const bool kMenuItemRegistered =
    RegisterToolsMenuItem({40, "E&xport Metadata and Document Properties For Multiple Documents...",
                           "ZNDK:QuorvantaExportMetadata", &DoExportMetadataCommand});
