// Removal of top-level content: everything, the marked-content containers of one tag, and those with the
// first few paths. Nothing inside containers, groups or forms is visited.
#include <vector>

#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASInt32 kPathKind = 2;
const ASInt32 kContainerKind = 12;

bool HasTag(PDEElement element, const CString& tag) {
  return PDEObjectGetType(reinterpret_cast<PDEObject>(element)) == kContainerKind &&
         tag == ASAtomGetString(PDEContainerGetMCTag(reinterpret_cast<PDEContainer>(element)));
}

}  // namespace

bool CAcrobatPage::RemoveAllElements() {
  if (!m_pdPage || !AcquireContent()) return false;
  bool removed = true;
  DURING
    for (ASInt32 i = PDEContentGetNumElems(m_pdeContent) - 1; i >= 0; --i) PDEContentRemoveElem(m_pdeContent, i);
  HANDLER
    removed = false;
  END_HANDLER
  if (!removed) {
    ReleaseContent();
    return false;
  }
  CommitContent();
  return true;
}

bool CAcrobatPage::RemoveMarkedContent(const CString& tag) {
  if (tag.IsEmpty() || !m_pdPage || !AcquireContent()) return false;
  bool changed = false;
  for (ASInt32 i = PDEContentGetNumElems(m_pdeContent) - 1; i >= 0; --i) {
    if (!HasTag(PDEContentGetElem(m_pdeContent, i), tag)) continue;
    PDEContentRemoveElem(m_pdeContent, i);
    changed = true;
  }
  if (changed) {
    CommitContent();
  } else {
    ReleaseContent();
  }
  return true;
}

bool CAcrobatPage::RemoveMarkedContentAndPaths(const CString& tag, int maxPaths) {
  if (tag.IsEmpty() || !m_pdPage || !AcquireContent()) return false;
  std::vector<ASInt32> doomed;
  int paths = 0;
  const ASInt32 count = PDEContentGetNumElems(m_pdeContent);
  for (ASInt32 i = 0; i < count; ++i) {
    const PDEElement element = PDEContentGetElem(m_pdeContent, i);
    if (PDEObjectGetType(reinterpret_cast<PDEObject>(element)) == kPathKind && paths < maxPaths) {
      doomed.push_back(i);
      ++paths;
    } else if (HasTag(element, tag)) {
      doomed.push_back(i);
    }
  }
  if (doomed.empty()) {
    ReleaseContent();
    return true;
  }
  for (auto i = doomed.rbegin(); i != doomed.rend(); ++i) PDEContentRemoveElem(m_pdeContent, *i);
  CommitContent();
  return true;
}
