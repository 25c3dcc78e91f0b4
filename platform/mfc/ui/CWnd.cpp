/*
 * Ties C++ window objects to window handles and turns raw window messages into calls on the
 * handlers in their message maps. Two global maps under one recursive mutex record which object is
 * attached to a handle and which temporary object stands in for a handle that has none. A message
 * goes from AfxWndProc to WindowProc and then OnWndMsg; if no handler takes it, DefWindowProc
 * hands it to the procedure that was there before subclassing. Attaching comes before the
 * procedure is replaced, because AfxWndProc finds its object through the permanent map. Much of
 * the rest is thin calls on the stored handle.
 */
#include "platform/mfc/ui/CWnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>

#include "platform/mfc/ui/AfxMessageBox.h"
#include "platform/mfc/ui/CFont.h"
#include "platform/mfc/ui/DataExchange.h"
#include "platform/win/Utf.h"
#include "platform/win/WinUiAnswers.h"

namespace {

// The objects attached to windows, and the temporary objects made for windows that have none.
struct HandleMaps {
  // Recursive because erasing a temporary object under the lock runs ~CWnd, which locks again on
  // the same thread.
  std::recursive_mutex mutex;
  std::map<HWND, CWnd*> permanent;
  // The map owns these objects. A pointer to one is good only until its window is gone and
  // FromHandle sweeps the map, or until another object is attached to the handle.
  std::map<HWND, std::unique_ptr<CWnd>> temporary;
  CWnd* mainWnd = nullptr;
};

HandleMaps& Maps() {
  static HandleMaps* maps = new HandleMaps;  // outlives the objects that static destructors delete
  return *maps;
}

// Drops only the map entry; clearing the object's own m_hWnd is left to the caller.
void Forget(HWND hWnd) {
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  m.permanent.erase(hWnd);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only attached objects are in the permanent map, so a temporary object fails this test and its
  // deletion leaves the window alone.
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
    // A window outliving its object would route messages to freed memory: destroy it as the class
    // library does for a window object that still owns its window.
    HWND h = m_hWnd;
    if (::IsWindow(h)) {
      // The earlier procedure goes back before the window is destroyed. With AfxWndProc still in
      // place and no object left to find, the destruction messages would go to DefWindowProcA and
      // the earlier procedure would miss its clean-up.
      if (m_pfnSuper != nullptr) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
      Forget(h);
      m_hWnd = nullptr;
      ::DestroyWindow(h);
    } else {
      Forget(h);
    }
  }
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  // Keeps AfxGetMainWnd from returning a deleted object.
  if (m.mainWnd == this) m.mainWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  auto it = m.permanent.find(hWnd);
  return it == m.permanent.end() ? nullptr : it->second;
}

// Returns the attached object if there is one, otherwise a temporary object owned by the map.
// Repeated calls for the same live window give the same temporary, but callers should not store
// the pointer, since a later call or an Attach can delete it.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  CWnd* w = FromHandlePermanent(hWnd);
  if (w != nullptr) return w;
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  // Temporary objects of windows that are gone are dropped here; handles are never reused.
  for (auto it = m.temporary.begin(); it != m.temporary.end();) {
    it = ::IsWindow(it->first) ? std::next(it) : m.temporary.erase(it);
  }
  auto& slot = m.temporary[hWnd];
  if (!slot) {
    slot.reset(QvNewWindowObjectFor(hWnd));
    // The temporary carries the handle but is not entered in the permanent map, so AfxWndProc
    // never routes messages to it.
    slot->m_hWnd = hWnd;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND hWndNew) {
  // An object holds one handle at a time; it must be detached before it can be attached to another
  // window.
  if (hWndNew == nullptr || m_hWnd != nullptr) return FALSE;
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  m_hWnd = hWndNew;
  m.permanent[hWndNew] = this;
  // The attached object takes over from the temporary one, which is deleted here, so pointers that
  // FromHandle gave out for this handle become invalid.
  auto t = m.temporary.find(hWndNew);
  if (t != m.temporary.end()) {
    t->second->m_hWnd = nullptr;
    m.temporary.erase(t);
  }
  return TRUE;
}

// Only breaks the link between object and handle. The window lives on with its current procedure;
// UnsubclassWindow also puts the earlier one back.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h != nullptr) Forget(h);
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
  // If AfxWndProc is already installed it must not be saved as the super procedure: DefWindowProc
  // would then call back into AfxWndProc without end. Otherwise the old procedure is saved before
  // the swap, so that any message arriving through AfxWndProc finds it.
  if (old != &AfxWndProc) {
    m_pfnSuper = old;
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) return FALSE;
  HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return h != nullptr && SubclassWindow(h);
}

HWND CWnd::UnsubclassWindow() {
  // The procedure is restored while m_hWnd is still set, because Detach clears it.
  if (m_hWnd != nullptr && m_pfnSuper != nullptr) {
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
  }
  return Detach();
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*) {
  // The rectangle's edges become a position and a size: {10, 20, 110, 50} gives x 10, y 20, width
  // 100 and height 30. For a child window the menu argument carries the control id.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  HWND h = ::CreateWindowExA(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                             nIDorHMenu, nullptr, lpParam);
  if (h == nullptr) return FALSE;
  // The object is attached only after creation returns, so messages sent during creation, such as
  // WM_CREATE, do not reach its handlers.
  return SubclassWindow(h);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // For a subclassed window m_hWnd is cleared during this call, when WM_NCDESTROY passes through
  // AfxWndProc.
  return ::DestroyWindow(m_hWnd);
}

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* w = CWnd::FromHandlePermanent(hWnd);
  if (w == nullptr) return DefWindowProcA(hWnd, nMsg, wParam, lParam);
  LRESULT r = w->WindowProc(nMsg, wParam, lParam);
  // WM_NCDESTROY is the last message a window gets, so the object lets go of the handle once its
  // handler has run. The second lookup skips this when the handler has already detached the
  // object.
  if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == w) {
    w->m_pfnSuper = nullptr;
    w->Detach();
    // This comes last and nothing touches the object afterwards, so an override may delete it.
    w->PostNcDestroy();
  }
  return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler can send this window further messages and re-enter this method. Saving and restoring
  // the record means that Default() in the outer handler still refers to the outer message.
  CurrentMessage saved = m_current;
  m_current = CurrentMessage{message, wParam, lParam};
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  m_current = saved;
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper != nullptr) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message now being handled with its original parameters, so changes a handler makes
// to its own arguments have no effect here.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

// Sends commands and notifications down their own routes and looks up other messages in the
// message map. FALSE means that nothing took the message, and WindowProc then gives it to the
// default procedure.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult != nullptr) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wParam, lParam, &result)) return FALSE;
    if (pResult != nullptr) *pResult = result;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
  if (e == nullptr) return FALSE;
  // The map stores handlers of every shape as one pointer type. The union reads the pointer back
  // as the type that nSig names, so an entry's signature must match its handler's real parameters.
  union {
    AFX_PMSG pfn;
    void (CWnd::*pfn_vv)();
    LRESULT (CWnd::*pfn_lwl)(WPARAM, LPARAM);
    void (CWnd::*pfn_vwii)(UINT, int, int);
    void (CWnd::*pfn_vwp)(UINT, CPoint);
    BOOL (CWnd::*pfn_bWww)(CWnd*, UINT, UINT);
    BOOL (CWnd::*pfn_bwsp)(UINT, short, CPoint);
    void (CWnd::*pfn_vbw)(BOOL, UINT);
    void (CWnd::*pfn_vw_ptr)(UINT_PTR);
    void (CWnd::*pfn_vwwW)(UINT, UINT, CWnd*);
  } mmf;
  mmf.pfn = e->pfn;
  switch (e->nSig) {
    case AfxSig_vv:
      (this->*mmf.pfn_vv)();
      break;
    case AfxSig_lwl:
      result = (this->*mmf.pfn_lwl)(wParam, lParam);
      break;
    // The halves of lParam are taken as signed 16-bit numbers: 0xFFFF arrives as -1, not 65535.
    case AfxSig_vwii:
      (this->*mmf.pfn_vwii)(static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(lParam)),
                            static_cast<SHORT>(HIWORD(lParam)));
      break;
    case AfxSig_vwp:
      (this->*mmf.pfn_vwp)(static_cast<UINT>(wParam), CPoint(lParam));
      break;
    case AfxSig_bWww:
      result = (this->*mmf.pfn_bWww)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam),
                                     HIWORD(lParam));
      break;
    case AfxSig_bwsp:
      // The high half of wParam is the signed wheel movement: 0xFF88 becomes -120.
      result = (this->*mmf.pfn_bwsp)(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), CPoint(lParam));
      break;
    case AfxSig_vbw:
      (this->*mmf.pfn_vbw)(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case AfxSig_vw_ptr:
      (this->*mmf.pfn_vw_ptr)(static_cast<UINT_PTR>(wParam));
      break;
    case AfxSig_vwwW:
      (this->*mmf.pfn_vwwW)(LOWORD(wParam), HIWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      break;
    default:
      // An unlisted signature counts as unhandled, so the message still reaches the default
      // procedure.
      return FALSE;
  }
  if (pResult != nullptr) *pResult = result;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  // lParam is the control's handle, or zero when the command comes from a menu or an accelerator.
  // The permanent map is enough here, since the aim is to reach an object with handlers of its
  // own.
  CWnd* child = lParam != 0 ? FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr;
  // The control's own object gets the first chance; if it takes the command, this window's
  // handlers are not tried.
  if (child != nullptr && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Lets a control handle a notification it sent to its parent. Adding WM_REFLECT_BASE to the
// message number keeps these entries apart from those for notifications that the control receives
// from its own children.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT code = 0;
  if (message == WM_COMMAND) {
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY && lParam != 0) {
    // Only the low 16 bits of the code are used in the lookup: NM_CLICK, which is -2, is looked up
    // as 0xFFFE. OnNotify cuts the code in the same way.
    code = static_cast<WORD>(reinterpret_cast<NMHDR*>(lParam)->code);
  } else {
    return FALSE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message + WM_REFLECT_BASE, code, 0);
  if (e == nullptr) return FALSE;
  if (e->nSig == AfxSigCmd_v) {
    (this->*e->pfn)();
    return TRUE;
  }
  if (e->nSig == AfxSigNotify_v) {
    // OnCommand passes no result pointer, so this gives the handler somewhere valid to write.
    LRESULT local = 0;
    (this->*AfxFromPmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(reinterpret_cast<NMHDR*>(lParam),
                                                                     pResult != nullptr ? pResult : &local);
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr == nullptr) return FALSE;
  CWnd* child = FromHandlePermanent(hdr->hwndFrom);
  // As with commands, the sending control is asked first, and a TRUE from it ends the search.
  if (child != nullptr && child != this && child->OnChildNotify(WM_NOTIFY, 0, lParam, pResult)) return TRUE;
  UINT code = static_cast<WORD>(hdr->code);
  // Handlers are found by the sender's control id: a tooltip (id 0) names the tool it asks about in
  // idFrom, which for a tool known by its window is a window handle.
  UINT id =
      hdr->hwndFrom != nullptr ? static_cast<UINT>(::GetDlgCtrlID(hdr->hwndFrom)) : static_cast<UINT>(hdr->idFrom);
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_NOTIFY, code, id);
  if (e == nullptr) return FALSE;
  LRESULT local = 0;
  LRESULT* result = pResult != nullptr ? pResult : &local;
  switch (e->nSig) {
    case AfxSigNotify_v:
      (this->*AfxFromPmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(hdr, result);
      return TRUE;
    case AfxSigNotify_RANGE:
      (this->*AfxFromPmsg<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, hdr, result);
      return TRUE;
    case AfxSigNotify_b:
      // This form lets the handler decline: its own return value becomes the answer, and FALSE
      // sends the notification on to the default procedure.
      return (this->*AfxFromPmsg<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, hdr, result);
    default:
      return FALSE;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::PostNcDestroy() {}

void CWnd::DoDataExchange(CDataExchange*) {}

// Runs DoDataExchange in the direction given by the flag: TRUE moves data from the controls to the
// members, FALSE the other way. A CUserException thrown by the exchange becomes a FALSE return;
// other exceptions pass through to the caller.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    // The failing exchange has already told the user and set the focus.
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

void CWnd::GetDlgItem(int nID, HWND* phWnd) const {
  if (phWnd != nullptr) *phWnd = ::GetDlgItem(m_hWnd, nID);
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

// Returns the id that the window had before.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Climbs through parents while the window has the WS_CHILD style and stops at the first one
// without it. A popup dialog is therefore its own top-level parent, even when another window owns
// it.
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  while (h != nullptr && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) != 0) h = ::GetParent(h);
  return FromHandle(h);
}

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

void CWnd::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl == nullptr) return;
  ::SetFocus(pWndCtrl->m_hWnd);
  // An edit control gets its whole text selected, as the dialog manager does.
  char cls[16] = {};
  ::GetClassNameA(pWndCtrl->m_hWnd, cls, sizeof cls);
  // Window class names do not depend on case, hence the comparison; the range 0 to -1 selects
  // everything.
  if (strcasecmp(cls, "Edit") == 0) ::SendMessageA(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CStringA& rString) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  // One extra character makes room for the terminating null. The count actually copied, not the
  // length asked for earlier, sets the size of the result.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowTextA(m_hWnd, &s[0], n + 1);
  rString = CStringA(s.c_str(), got);
}

void CWnd::GetWindowText(CStringW& rString) const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // Here the counts are in UTF-16 units, not bytes.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  int got = ::GetWindowTextW(m_hWnd, &s[0], n + 1);
  rString = CStringW(s.c_str(), got);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }

void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString) {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (h != nullptr) ::SetWindowTextW(h, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgItemText(int nID, CStringA& rString) const {
  // Emptied first, so a missing control gives an empty string and a length of 0.
  rString.Empty();
  CWnd* item = GetDlgItem(nID);
  if (item != nullptr) item->GetWindowText(rString);
  return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, CStringW& rString) const {
  rString.Empty();
  CWnd* item = GetDlgItem(nID);
  if (item != nullptr) item->GetWindowText(rString);
  return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
  }
  // 0 stands for no checked button, so the buttons of a group need ids other than 0.
  return 0;
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  // A null pWndInsertAfter equals HWND_TOP and raises the window, unless nFlags contains
  // SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  if (lpRect != nullptr) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
  }
}

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

// Converts the rectangle in place as two points, left/top and right/bottom. The casts rely on each
// pair being adjacent in RECT, laid out like a POINT.
void CWnd::ScreenToClient(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&lpRect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&lpRect->right));
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

void CWnd::ClientToScreen(LPRECT lpRect) const {
  if (lpRect == nullptr) return;
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&lpRect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&lpRect->right));
}

void CWnd::CenterWindow(CWnd*) {}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
  DWORD style = GetStyle();
  // Removal comes first, so a bit in both masks ends up set: style 5, remove 4, add 2 gives 3. An
  // unchanged style returns FALSE without touching the window.
  DWORD changed = (style & ~dwRemove) | dwAdd;
  if (changed == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
  DWORD style = GetExStyle();
  DWORD changed = (style & ~dwRemove) | dwAdd;
  if (changed == style) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
  return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, static_cast<WPARAM>(bRedraw), 0); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate, flags);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // A null font makes the window use the system font. The window receives only the handle, so the
  // font must exist for as long as the window uses it.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

BOOL CWnd::EnableToolTips(BOOL) { return TRUE; }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : AfxGetAppName(), nType);
}

// Overrides call these base handlers to get the default processing. They ignore their arguments
// and pass on the current message through Default(), so they make sense only while that message is
// being handled.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }

CWnd* AfxGetMainWnd() {
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  return m.mainWnd;
}

// Stores the pointer without taking ownership; null clears it.
void AfxSetMainWnd(CWnd* pWnd) {
  HandleMaps& m = Maps();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  m.mainWnd = pWnd;
}
