// Page labels set by the document's operations, and the progress of the caller's monitor.
#include "document/AcrobatDoc.h"
#include "foundation/ProgressPump.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

bool CAcrobatDoc::SetPageLabel(int pageIndex, const CStringW& label) {
  if (!m_pdDoc) return false;
  bool set = false;
  DURING
    int size = 0;
    const CHostBytes prefix(MakeUtf16BEWithBOM(label, label.GetLength(), size), size);
    const PDPageLabel pageLabel = PDPageLabelNew(m_pdDoc, ASAtomFromString("None"), prefix.Data(), prefix.Size(), 1);
    PDDocSetPageLabel(m_pdDoc, pageIndex, pageLabel);
    set = true;
  HANDLER
    set = false;
  END_HANDLER
  return set;
}

void CAcrobatDoc::StepProgress(ASInt32 value) {
  if (m_pProgressMonitor && m_pProgressMonitor->setCurrValue) {
    UpdateProgress(m_pProgressMonitor, value, m_pProgressClientData);
  }
}
