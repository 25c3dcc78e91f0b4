// Tooltip objects over the tooltip model: the tools and their texts are recorded.
#pragma once

#include <cstring>

#include "platform/mfc/ui/CWnd.h"

class QV_MFC_API CToolTipCtrl : public CWnd {
 public:
  CToolTipCtrl() = default;
  ~CToolTipCtrl() override;
  using CWnd::Create;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0) {
    return CWnd::CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nullptr);
  }
  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
    ti.uFlags = lpRectTool == nullptr && nIDTool == 0 ? TTF_IDISHWND | TTF_SUBCLASS : TTF_SUBCLASS;
    ti.uId = nIDTool == 0 ? reinterpret_cast<UINT_PTR>(ti.hwnd) : nIDTool;
    if (lpRectTool != nullptr) ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
  int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
  void RelayEvent(LPMSG) {}
};
