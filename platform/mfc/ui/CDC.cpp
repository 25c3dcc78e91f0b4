#include "platform/mfc/ui/CDC.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/mfc/ui/CWinApp.h"
#include "platform/mfc/ui/CWnd.h"

namespace {

std::mutex g_mutex;

// Temporary objects for handles that no object of the caller holds; dropped when the handle is deleted.
std::map<HGDIOBJ, std::map<int, std::unique_ptr<CGdiObject>>>& GdiTemporaries() {
  static auto* table = new std::map<HGDIOBJ, std::map<int, std::unique_ptr<CGdiObject>>>;
  return *table;
}

std::map<HDC, std::unique_ptr<CDC>>& DcTemporaries() {
  static auto* table = new std::map<HDC, std::unique_ptr<CDC>>;
  return *table;
}

void Forget(HGDIOBJ handle) {
  std::map<int, std::unique_ptr<CGdiObject>> dropped;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = GdiTemporaries().find(handle);
  if (it == GdiTemporaries().end()) return;
  for (auto& t : it->second) t.second->m_hObject = nullptr;  // the handle is gone: not to be deleted again
  dropped = std::move(it->second);
  GdiTemporaries().erase(it);
}

void ForgetDc(HDC handle) {
  std::unique_ptr<CDC> dropped;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = DcTemporaries().find(handle);
  if (it == DcTemporaries().end()) return;
  it->second->m_hDC = nullptr;
  dropped = std::move(it->second);
  DcTemporaries().erase(it);
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  HGDIOBJ h = Detach();
  Forget(h);
  return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return Temporary(hObject, kGeneric); }

CGdiObject* CGdiObject::Temporary(HGDIOBJ hObject, TemporaryKind kind) {
  if (hObject == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& slot = GdiTemporaries()[hObject][kind];
  if (!slot) {
    switch (kind) {
      case kPen: slot.reset(new CPen); break;
      case kBrush: slot.reset(new CBrush); break;
      case kBitmap: slot.reset(new CBitmap); break;
      default: slot.reset(new CGdiObject); break;
    }
    slot->m_hObject = hObject;
  }
  return slot.get();
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC != nullptr ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

CDC::~CDC() {
  // A temporary's destructor runs after its handle was forgotten; an object of the caller deletes its own.
  if (m_hDC != nullptr) DeleteDC();
}

BOOL CDC::Attach(HDC hDC) {
  if (hDC == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  return h;
}

CDC* CDC::FromHandle(HDC hDC) {
  if (hDC == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& slot = DcTemporaries()[hDC];
  if (!slot) {
    slot.reset(new CDC);
    slot->m_hDC = hDC;
  }
  return slot.get();
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  HDC h = Detach();
  ForgetDc(h);
  return ::DeleteDC(h);
}

CWnd* CDC::GetWindow() const {
  HWND w = ::WindowFromDC(m_hDC);
  return w != nullptr ? CWnd::FromHandle(w) : nullptr;
}

CPen* CDC::SelectObject(CPen* pPen) {
  return pPen == nullptr ? nullptr : CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, *pPen)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
  return pBrush == nullptr ? nullptr : CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, *pBrush)));
}

CFont* CDC::SelectObject(CFont* pFont) {
  if (pFont == nullptr) return nullptr;
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return pBitmap == nullptr ? nullptr : CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, *pBitmap)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return pObject == nullptr ? nullptr : CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  HGDIOBJ stock = ::GetStockObject(nIndex);
  return stock == nullptr ? nullptr : CGdiObject::FromHandle(::SelectObject(m_hDC, stock));
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
  return CSize(s);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT previous{0, 0};
  ::MoveToEx(m_hDC, x, y, &previous);
  return CPoint(previous);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
  // Inverting is its own undo: the old frame is inverted away, then the new one inverted in. Where the two
  // overlap the pixels come out as if only the difference had been inverted.
  CBrush grey(RGB(128, 128, 128));
  if (pBrush == nullptr) pBrush = &grey;
  if (pBrushLast == nullptr) pBrushLast = pBrush;
  auto invertFrame = [this](const RECT& r, SIZE thick, CBrush* brush) {
    CBrush* old = SelectObject(brush);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int tx = std::min<int>(thick.cx, w), ty = std::min<int>(thick.cy, h);
    PatBlt(r.left, r.top, w, ty, PATINVERT);
    if (h > ty) PatBlt(r.left, r.bottom - ty, w, ty, PATINVERT);
    if (h > 2 * ty) {
      PatBlt(r.left, r.top + ty, tx, h - 2 * ty, PATINVERT);
      if (w > tx) PatBlt(r.right - tx, r.top + ty, tx, h - 2 * ty, PATINVERT);
    }
    SelectObject(old);
  };
  if (lpRectLast != nullptr) invertFrame(*lpRectLast, sizeLast, pBrushLast);
  if (lpRect != nullptr) invertFrame(*lpRect, size, pBrush);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  if (m_hDC != nullptr) {
    ::EndPaint(m_hWnd, &m_ps);
    m_hDC = nullptr;
  }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() {
  if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, Detach());
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC) {
  if (pDC == nullptr) return 0;
  HDC h = pDC->m_hDC;
  ForgetDc(h);
  return ::ReleaseDC(m_hWnd, h);
}
