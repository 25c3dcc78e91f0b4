// "Purge Catalog Index" and "Rebuild Catalog Index" for the host's batch sequences
// (ZNDK_QuorvantaPurgeIndexCommand, ZNDK_QuorvantaRebuildIndexCommand): for every document of a sequence
// the full-text index named by the parameter "File" is purged (rebuilt) once more through the host's
// optional Catalog table, and the result is logged. The document is neither read nor changed.
#pragma once

#include "plugin/BatchCommand.h"

// What the two commands share; they differ in names, texts and the Catalog call.
class CBatchCommandCatalogIndex : public CBatchCommand {
 public:
  ~CBatchCommandCatalogIndex() override;

  bool InitDefaultParams() override;
  bool ValidateParams(ASCab cab) override;
  void DescribeParams(ASCab params, ASCab desc) override;
  int ShowSettingsDialog(ASCab& cab) override;
  // Without an index configured, nothing to do. A missing index file, a host without the Catalog table,
  // a host exception and a result that is no success (0, 1, 5 or unknown) fail the document.
  bool ProcessDocument(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;

  // The log message of a Catalog result code for an index path; empty for an unknown code.
  static CString ResultMessage(ASInt32 code, const CString& indexPath);

 protected:
  CBatchCommandCatalogIndex(const char* title, const char* descriptionFormat);
  // The command's Catalog call on a writable copy of the index path.
  virtual ASInt32 CallCatalog(char* indexPath) = 0;

 private:
  const char* m_descriptionFormat;
};

class CBatchCommandPurgeIndex : public CBatchCommandCatalogIndex {
 public:
  CBatchCommandPurgeIndex();

 protected:
  ASInt32 CallCatalog(char* indexPath) override;
};

class CBatchCommandRebuildIndex : public CBatchCommandCatalogIndex {
 public:
  CBatchCommandRebuildIndex();

 protected:
  ASInt32 CallCatalog(char* indexPath) override;
};

extern CBatchCommandPurgeIndex gPurgeIndexCommand;
extern CBatchCommandRebuildIndex gRebuildIndexCommand;

void RegisterPurgeIndexCommand();
void ReleasePurgeIndexCommand();
void RegisterRebuildIndexCommand();
void ReleaseRebuildIndexCommand();
