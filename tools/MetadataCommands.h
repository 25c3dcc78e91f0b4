// "Edit Metadata For Multiple Documents..." (a grid of the document information of many files, written
// back on Apply) and "Export Metadata and Document Properties For Multiple Documents..." (one
// spreadsheet row of document properties per file).
#pragma once

#include "platform/mfc/Mfc.h"
#include "tools/SpreadsheetColumn.h"

class CProgressMonitorWrapper;

// The menu items' execute procedures (host callbacks: the client data is unused).
void DoEditMetadataCommand(void* clientData);
void DoExportMetadataCommand(void* clientData);

// The grid's row callbacks; the context is the list of input paths (CStringWArray), the record an index
// into it.
bool ReadMetadataRow(int recordIndex, CSpreadsheetRow& row, void* context);
bool WriteMetadataRow(int recordIndex, CSpreadsheetRow& row, void* context);

// The load options of the editor and its count of documents saved, kept while the host runs.
struct MetadataEditState {
  bool loadCustomFields = true;
  bool loadStatistics = true;
  bool loadSecurity = false;
  int updatedDocuments = 0;
};
extern MetadataEditState gMetadataEdit;

// The export's rows of the files into the open writer, one per file in list order; the monitor, when
// given, shows the progress and can stop the loop. The number of rows written.
class CTableReportWriter;
int ExportDocumentProperties(const CStringWArray& files, CTableReportWriter& writer, CProgressMonitorWrapper* monitor);
