#include "search/BatchCommandSearchAndCopy.h"

#include "foundation/HostErrorText.h"
#include "platform/hostapi/HostFrame.h"
#include "search/DlgSearchText.h"
#include "search/SearchAndCopyJob.h"

CBatchCommandSearchAndCopy gSearchAndCopyCommand;

namespace {

QV_BATCH_COMMAND_PROCS(SearchAndCopy, gSearchAndCopyCommand);

const char kCommandName[] = "ZNDK_QuorvantaSearchAndCopyCommand";

}  // namespace

CBatchCommandSearchAndCopy::CBatchCommandSearchAndCopy() {
  SetTitles("Search and Copy Files");
  m_bCanShowDialog = true;
  m_bCanDescribeParams = true;
}

CBatchCommandSearchAndCopy::~CBatchCommandSearchAndCopy() = default;

bool CBatchCommandSearchAndCopy::InitDefaultParams() {
  EmptyDefaultParams();
  return true;
}

bool CBatchCommandSearchAndCopy::ValidateParams(ASCab) { return true; }

void CBatchCommandSearchAndCopy::DescribeParams(ASCab, ASCab) {}

int CBatchCommandSearchAndCopy::ShowSettingsDialog(ASCab& cab) {
  if (!cab) return 0;
  CDlgSearchText dialog(nullptr);
  dialog.LoadFromCab(cab);
  if (dialog.DoModal() == IDOK) dialog.SaveToCab(cab);
  return 1;
}

bool CBatchCommandSearchAndCopy::ProcessDocument(AVCommand, PDDoc doc, ASCab params, ASProgressMonitor) {
  CSearchAndCopyJob job;
  if (PrepareJob) PrepareJob(job);
  bool ok = true;
  DURING
    job.LoadSettings(params);
    // The search ends early only at a host exception; with no rules there is nothing to search.
    if (!job.ProcessDocument(doc) && !job.Settings.Rules.IsEmpty()) {
      job.Errors.Add(u"The text search of the document ended with an error.");
      ok = false;
    }
  HANDLER
    CString text;
    GetHostErrorText(text);
    job.Errors.Add(CStringW(text.IsEmpty() ? CString("The document could not be searched.") : text));
    ok = false;
  END_HANDLER
  CStringW report, csv;
  if (!job.WriteReport(report, csv)) ok = false;
  if (!ok) {
    m_strFailure.Empty();
    for (INT_PTR i = 0; i < job.Errors.GetSize(); ++i) {
      if (!m_strFailure.IsEmpty()) m_strFailure += u" ";
      m_strFailure += job.Errors[i];
    }
  }
  return ok;
}

bool RegisterSearchAndCopyCommand() {
  gSearchAndCopyCommand.RegisterHandler(kCommandName, SearchAndCopyProcs);
  return gSearchAndCopyCommand.m_pHandlerRec != nullptr;
}

void ReleaseSearchAndCopyCommand() { gSearchAndCopyCommand.Clear(); }
