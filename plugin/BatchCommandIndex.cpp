#include "plugin/BatchCommandIndex.h"

#include <vector>

#include "foundation/CabinetAccess.h"
#include "foundation/FileNames.h"
#include "foundation/HostErrorText.h"
#include "platform/hostapi/HostFrame.h"
#include "plugin/ProcessingLog.h"

CBatchCommandPurgeIndex gPurgeIndexCommand;
CBatchCommandRebuildIndex gRebuildIndexCommand;

namespace {

QV_BATCH_COMMAND_PROCS(PurgeIndex, gPurgeIndexCommand);
QV_BATCH_COMMAND_PROCS(RebuildIndex, gRebuildIndexCommand);

const char kFileKey[] = "File";

// Result codes of the Catalog calls that mean the index is in order.
bool IsSuccess(ASInt32 code) { return code == 2 || code == 3 || code == 4; }

}  // namespace

CBatchCommandCatalogIndex::CBatchCommandCatalogIndex(const char* title, const char* descriptionFormat)
    : m_descriptionFormat(descriptionFormat) {
  SetTitles(title);
}

CBatchCommandCatalogIndex::~CBatchCommandCatalogIndex() = default;

CString CBatchCommandCatalogIndex::ResultMessage(ASInt32 code, const CString& indexPath) {
  static const char* const kMessages[] = {"Index is invalid: %s",  "Index could not be saved: %s",
                                          "Rebuild is done: %s",   "Index is purged: %s",
                                          "Index is loaded: %s",   "Cannot rebuild index (Catalog is busy): %s"};
  CString message;
  if (code >= 0 && code < static_cast<ASInt32>(sizeof kMessages / sizeof kMessages[0]))
    message.Format(kMessages[code], indexPath.GetString());
  return message;
}

bool CBatchCommandCatalogIndex::InitDefaultParams() {
  PutCabString(kFileKey, EmptyDefaultParams(), "");
  return true;
}

bool CBatchCommandCatalogIndex::ValidateParams(ASCab) { return true; }

void CBatchCommandCatalogIndex::DescribeParams(ASCab params, ASCab desc) {
  CString line;
  line.Format(m_descriptionFormat, (params ? GetCabString(kFileKey, params, "") : CString()).GetString());
  PutCabString("1", desc, line);
}

int CBatchCommandCatalogIndex::ShowSettingsDialog(ASCab& cab) {
  if (!cab) return 0;
  const CString file = GetCabString(kFileKey, cab, "");
  CFileDialog dialog(TRUE, "pdx", file, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Acrobat Catalog Index File (*.pdx)|*.pdx||", nullptr, 0, TRUE);
  if (dialog.DoModal() == IDOK) PutCabString(kFileKey, cab, dialog.GetPathName());
  return 1;
}

bool CBatchCommandCatalogIndex::ProcessDocument(AVCommand, PDDoc, ASCab params, ASProgressMonitor) {
  const CString indexPath = params ? GetCabString(kFileKey, params, "") : CString();
  if (indexPath.IsEmpty()) return true;  // nothing configured
  if (!FileExists(indexPath)) {
    m_strFailure = CStringW(u"The index file does not exist: ") + CStringW(indexPath);
    LogWriteNameValue(m_strTitle, CString(m_strFailure), 3);
    return false;
  }
  // The table is optional: a host without it cannot be asked.
  if (gCatalogHFT == nullptr) {
    m_strFailure = CStringW(u"The Catalog is not available on this host: ") + CStringW(indexPath);
    LogWriteNameValue(m_strTitle, CString(m_strFailure), 3);
    return false;
  }
  bool succeeded = false;
  DURING
    std::vector<char> buffer(indexPath.GetString(), indexPath.GetString() + indexPath.GetLength() + 1);
    const ASInt32 code = CallCatalog(buffer.data());
    const CString message = ResultMessage(code, indexPath);
    LogWriteNameValue(m_strTitle, message, 3);
    succeeded = IsSuccess(code);
    if (!succeeded) {
      m_strFailure = message.IsEmpty() ? CStringW(u"The Catalog answered an unknown result for the index: ") +
                                             CStringW(indexPath)
                                       : CStringW(message);
    }
  HANDLER
    CString error;
    GetHostErrorText(error);
    m_strFailure = CStringW(m_strTitle) + u": " + CStringW(error) + u" " + CStringW(indexPath);
    succeeded = false;
  END_HANDLER
  return succeeded;
}

CBatchCommandPurgeIndex::CBatchCommandPurgeIndex()
    : CBatchCommandCatalogIndex("Purge Catalog Index", "Index file to purge: %s") {}

ASInt32 CBatchCommandPurgeIndex::CallCatalog(char* indexPath) { return CatalogPurgeIndex(indexPath); }

CBatchCommandRebuildIndex::CBatchCommandRebuildIndex()
    : CBatchCommandCatalogIndex("Rebuild Catalog Index", "Index file to rebuild: %s") {}

ASInt32 CBatchCommandRebuildIndex::CallCatalog(char* indexPath) { return CatalogRebuildIndex(indexPath); }

void RegisterPurgeIndexCommand() { gPurgeIndexCommand.RegisterHandler("ZNDK_QuorvantaPurgeIndexCommand", PurgeIndexProcs); }
void ReleasePurgeIndexCommand() { gPurgeIndexCommand.Clear(); }

void RegisterRebuildIndexCommand() {
  gRebuildIndexCommand.RegisterHandler("ZNDK_QuorvantaRebuildIndexCommand", RebuildIndexProcs);
}
void ReleaseRebuildIndexCommand() { gRebuildIndexCommand.Clear(); }
