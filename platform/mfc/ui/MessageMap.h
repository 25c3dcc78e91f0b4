// Message-map declarations and entries: the macros a dialog or window class uses to bind messages,
// commands and control notifications to its member functions.
#pragma once

#include "platform/mfc/ui/CCmdTarget.h"
#include "platform/win/WinControls.h"
#include "platform/win/WinWindow.h"

class CWnd;

// Handler signatures.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSigCmd_v,      // void ()                        commands and control notifications
  AfxSigCmd_b,      // BOOL ()                        ON_COMMAND_EX-style
  AfxSigCmd_RANGE,  // void (UINT id)                 ON_COMMAND_RANGE, ON_CONTROL_RANGE
  AfxSigNotify_v,   // void (NMHDR*, LRESULT*)        ON_NOTIFY
  AfxSigNotify_b,   // BOOL (UINT id, NMHDR*, LRESULT*)  ON_NOTIFY_EX
  AfxSigNotify_RANGE,  // void (UINT id, NMHDR*, LRESULT*)  ON_NOTIFY_RANGE
  AfxSig_vv,        // void ()                        WM_DESTROY, WM_PAINT, WM_CLOSE
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)       ON_MESSAGE
  AfxSig_vwii,      // void (UINT, int, int)          WM_SIZE
  AfxSig_vwp,       // void (UINT, CPoint)            mouse buttons and moves
  AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)       WM_SETCURSOR
  AfxSig_bwsp,      // BOOL (UINT, short, CPoint)     WM_MOUSEWHEEL
  AfxSig_vbw,       // void (BOOL, UINT)              WM_SHOWWINDOW
  AfxSig_vw_ptr,    // void (UINT_PTR)                WM_TIMER
  AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*) WM_HSCROLL, WM_VSCROLL (the bar as a CWnd)
};

#define CN_COMMAND 0

#define DECLARE_MESSAGE_MAP()                     \
 public:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();   \
                                                  \
 protected:                                       \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                              \
    using ThisClass [[maybe_unused]] = theClass;                                 \
    using TheBaseClass = baseClass;                                              \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                              \
  {0, 0, 0, 0, AfxSig_end, nullptr}};                                                  \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                  \
  }

#define QV_AFX_PMSG(type, f) AfxToPmsg<type>(static_cast<type>(f))

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(id), AfxSigCmd_v, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                      \
  {WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(idLast), AfxSigCmd_RANGE,    \
   QV_AFX_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                      \
  {WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<WORD>(id), static_cast<WORD>(id), AfxSigCmd_v, \
   static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                  \
  {WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<WORD>(id), static_cast<WORD>(idLast), \
   AfxSigCmd_RANGE, QV_AFX_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Control notifications (WM_NOTIFY).
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                          \
  {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<WORD>(id), static_cast<WORD>(id), \
   AfxSigNotify_v, QV_AFX_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                       \
  {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<WORD>(id),              \
   static_cast<WORD>(idLast), AfxSigNotify_RANGE,                                                   \
   QV_AFX_PMSG(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                          \
  {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<WORD>(id), static_cast<WORD>(id), \
   AfxSigNotify_b, QV_AFX_PMSG(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                  \
  {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<WORD>(id),            \
   static_cast<WORD>(idLast), AfxSigNotify_b,                                                     \
   QV_AFX_PMSG(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)},

// Notifications a control handles itself (reflected back from its parent): the parent's handlers do not
// see them then.
#define WM_REFLECT_BASE 0xBC00
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                               \
  {WM_COMMAND + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSigCmd_v,             \
   static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                      \
  {WM_NOTIFY + WM_REFLECT_BASE, static_cast<WORD>(static_cast<int>(wNotifyCode)), 0, 0, AfxSigNotify_v, \
   QV_AFX_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)},

// Window messages.
#define ON_MESSAGE(message, memberFxn) \
  {message, 0, 0, 0, AfxSig_lwl, QV_AFX_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_vv, QV_AFX_PMSG(void (CWnd::*)(), &ThisClass::OnDestroy)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_vv, QV_AFX_PMSG(void (CWnd::*)(), &ThisClass::OnPaint)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_vv, QV_AFX_PMSG(void (CWnd::*)(), &ThisClass::OnClose)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, QV_AFX_PMSG(void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AfxSig_vw_ptr, QV_AFX_PMSG(void (CWnd::*)(UINT_PTR), &ThisClass::OnTimer)},
#define ON_WM_LBUTTONDOWN() \
  {WM_LBUTTONDOWN, 0, 0, 0, AfxSig_vwp, QV_AFX_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDown)},
#define ON_WM_LBUTTONUP() \
  {WM_LBUTTONUP, 0, 0, 0, AfxSig_vwp, QV_AFX_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() \
  {WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, QV_AFX_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDblClk)},
#define ON_WM_MOUSEMOVE() \
  {WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, QV_AFX_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMouseMove)},
#define ON_WM_SETCURSOR() \
  {WM_SETCURSOR, 0, 0, 0, AfxSig_bWww, QV_AFX_PMSG(BOOL (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnSetCursor)},
#define ON_WM_MOUSEWHEEL() \
  {WM_MOUSEWHEEL, 0, 0, 0, AfxSig_bwsp, QV_AFX_PMSG(BOOL (CWnd::*)(UINT, short, CPoint), &ThisClass::OnMouseWheel)},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, QV_AFX_PMSG(void (CWnd::*)(BOOL, UINT), &ThisClass::OnShowWindow)},
#define ON_WM_HSCROLL() \
  {WM_HSCROLL, 0, 0, 0, AfxSig_vwwW, QV_AFX_PMSG(void (CWnd::*)(UINT, UINT, CWnd*), &ThisClass::OnHScroll)},
#define ON_WM_VSCROLL() \
  {WM_VSCROLL, 0, 0, 0, AfxSig_vwwW, QV_AFX_PMSG(void (CWnd::*)(UINT, UINT, CWnd*), &ThisClass::OnVScroll)},

#define afx_msg
