// A tooltip's request for the text of one tool of a dialog, sent as the tooltip control sends it: from the
// tooltip's own window, naming the tool by its window (or, when asked, by its control id alone).
#pragma once

#include <string>

#include "platform/mfc/Mfc.h"
#include "platform/win/Utf.h"

namespace tooltiptest {

enum class Request { Narrow, Wide, ById };

// The text the dialog answers for the control; "(none)" when it leaves the request alone.
inline std::string ToolTipOf(HWND dialog, int controlId, Request form = Request::Narrow) {
  HWND tip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
  HWND tool = ::GetDlgItem(dialog, controlId);
  std::string text = "(none)";
  if (form == Request::Wide) {
    NMTTDISPINFOW info{};
    info.hdr = NMHDR{tip, reinterpret_cast<UINT_PTR>(tool), TTN_NEEDTEXTW};
    info.uFlags = TTF_IDISHWND;
    ::SendMessageA(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText != nullptr) text = QvUtf16ToUtf8(std::u16string(info.lpszText));
  } else {
    NMTTDISPINFOA info{};
    const bool byId = form == Request::ById;
    info.hdr = NMHDR{tip, byId ? static_cast<UINT_PTR>(controlId) : reinterpret_cast<UINT_PTR>(tool), TTN_NEEDTEXTA};
    info.uFlags = byId ? 0 : TTF_IDISHWND;
    ::SendMessageA(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText != nullptr) text = info.lpszText;
  }
  ::DestroyWindow(tip);
  return text;
}

}  // namespace tooltiptest
