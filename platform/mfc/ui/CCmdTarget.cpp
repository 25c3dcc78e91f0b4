#include "platform/mfc/ui/CCmdTarget.h"

#include "platform/mfc/ui/MessageMap.h"
#include "platform/mfc/ui/CWaitCursor.h"

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID) {
  for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
  const AFX_MSGMAP_ENTRY* e =
      FindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(static_cast<WORD>(nCode)), nID);
  if (e == nullptr) return FALSE;
  switch (e->nSig) {
    case AfxSigCmd_v:
      (this->*e->pfn)();
      return TRUE;
    case AfxSigCmd_RANGE:
      (this->*AfxFromPmsg<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
      return TRUE;
    case AfxSigCmd_b:
      return (this->*AfxFromPmsg<BOOL (CCmdTarget::*)()>(e->pfn))();
    default:
      return FALSE;
  }
}

void CCmdTarget::BeginWaitCursor() { QvWaitCursorBegin(); }
void CCmdTarget::EndWaitCursor() { QvWaitCursorEnd(); }
void CCmdTarget::RestoreWaitCursor() { QvWaitCursorRestore(); }
