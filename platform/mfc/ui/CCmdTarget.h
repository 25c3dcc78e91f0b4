// The root of the classes that handle messages and commands: the message-map machinery.
//
// A class declares its map with DECLARE_MESSAGE_MAP() and defines it between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP (MessageMap.h). The maps chain to the base class's map; the first entry that matches
// wins, searching the most derived class first.
#pragma once

#include <cstring>

#include "platform/mfc/CObject.h"

class CCmdTarget;
typedef void (CCmdTarget::*AFX_PMSG)();

// Handlers of every signature are stored as AFX_PMSG and turned back into their own type when called; the
// bytes are copied because the language allows no cast between member-function types of other signatures.
template <typename F>
inline AFX_PMSG AfxToPmsg(F f) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG), "member function pointer size");
  AFX_PMSG r;
  std::memcpy(&r, &f, sizeof r);
  return r;
}
template <typename F>
inline F AfxFromPmsg(AFX_PMSG p) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG), "member function pointer size");
  F f;
  std::memcpy(&f, &p, sizeof f);
  return f;
}

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message
  UINT nCode;     // control notification code (16 bits) or WM_NOTIFY code
  UINT nID;       // first control id
  UINT nLastID;   // last control id of a range
  UINT_PTR nSig;  // handler signature (AfxSig)
  AFX_PMSG pfn;   // the handler, cast back to its signature when called
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class QV_MFC_API CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override;

  // Routes a command (WM_COMMAND with its notification code) to the first handler in the map chain;
  // TRUE when one handled it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

  // Waiting cursor for the duration of a long operation (recorded, nothing is shown).
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // The first entry of the map chain of `map` that matches; null when none does.
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID);
};
