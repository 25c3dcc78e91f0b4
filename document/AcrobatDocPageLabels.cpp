// Page labels set and removed by the document's operations, and the progress of the caller's monitor.
#include "document/AcrobatDoc.h"
#include "foundation/ProgressPump.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

bool CAcrobatDoc::SetPageLabel(int pageIndex, const CStringW& label) {
  if (!m_pdDoc) return false;
  bool set = false;
  DURING
    int size = 0;
    char* prefixBytes = MakeUtf16BEWithBOM(label, label.GetLength(), size);
    const CHostBytes prefix(prefixBytes, size);
    const PDPageLabel pageLabel = PDPageLabelNew(m_pdDoc, ASAtomFromString("None"), prefix.Data(), prefix.Size(), 1);
    PDDocSetPageLabel(m_pdDoc, pageIndex, pageLabel);
    set = true;
  HANDLER
    set = false;
  END_HANDLER
  return set;
}

bool CAcrobatDoc::RemovePageLabels(int& pagesVisited, int& labelsRemoved) {
  pagesVisited = 0;
  labelsRemoved = 0;
  if (!m_pdDoc) return false;
  bool ok = false;
  DURING
    const int count = GetNumPages();
    for (int page = 0; page < count; ++page) {
      if (HasPageLabel(page)) {
        PDDocRemovePageLabel(m_pdDoc, page);
        ++labelsRemoved;
      }
      ++pagesVisited;
    }
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

void CAcrobatDoc::StepProgress(ASInt32 value) {
  if (m_pProgressMonitor && m_pProgressMonitor->setCurrValue) {
    UpdateProgress(m_pProgressMonitor, value, m_pProgressClientData);
  }
}

void CAcrobatDoc::SetProgressText(const char* text) {
  if (!m_pProgressMonitor || !m_pProgressMonitor->setText) return;
  ASText hostText = StringToASText(text);
  m_pProgressMonitor->setText(hostText, m_pProgressClientData);
  ASTextDestroy(hostText);
}
