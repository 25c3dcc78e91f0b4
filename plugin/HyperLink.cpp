#include "plugin/HyperLink.h"

#include <cstring>

#include "platform/win/WinProcess.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinShell.h"

namespace {

// The system highlight colour (there is no system palette to ask on this platform).
const COLORREF kSystemHighlight = 0x00D77800;
const UINT kTimerPeriod = 100;

}  // namespace

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CHyperLink::CHyperLink() = default;

CHyperLink::~CHyperLink() = default;

BOOL CHyperLink::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) return FALSE;
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

BOOL CHyperLink::SubclassWindow(HWND hWnd) {
  if (!CStatic::SubclassWindow(hWnd)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

void CHyperLink::PreSubclassWindow() {
  ModifyStyle(0, SS_NOTIFY);
  CString text;
  GetWindowText(text);
  if (m_url.IsEmpty()) m_url = text;
  if (text.IsEmpty()) SetWindowText(m_url.GetString());

  if (!m_fontsMade) {
    LOGFONTA lf{};
    CFont* font = GetFont();
    if (font == nullptr || !font->GetLogFont(&lf)) {
      lf = LOGFONTA{};
      lf.lfHeight = -11;
      lf.lfWeight = FW_NORMAL;
      std::strncpy(lf.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    }
    m_normalFont.CreateFontIndirect(&lf);
    lf.lfUnderline = TRUE;
    m_underlineFont.CreateFontIndirect(&lf);
    m_fontsMade = true;
  }
  UseUnderlinedFont(m_underline == 1);
  AdjustSize();
  if (m_cursor == nullptr) m_cursor = LoadCursorA(nullptr, IDC_HAND);
  m_toolTip.Create(this);
  m_toolTip.AddTool(this, m_url.GetString());
}

BOOL CHyperLink::DestroyWindow() {
  KillTimer(m_timerId);
  return CStatic::DestroyWindow();
}

BOOL CHyperLink::PreTranslateMessage(MSG* pMsg) {
  m_toolTip.RelayEvent(pMsg);
  return CStatic::PreTranslateMessage(pMsg);
}

void CHyperLink::SetURL(const char* url) {
  m_url = url;
  if (!::IsWindow(m_hWnd)) return;
  AdjustSize();
  if (!m_helpTopic) UpdateTooltip(url);
}

void CHyperLink::SetColours(COLORREF link, COLORREF visited, COLORREF hover) {
  m_linkColour = link;
  m_visitedColour = visited;
  m_hoverColour = hover == 0xFFFFFFFF ? kSystemHighlight : hover;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CHyperLink::SetVisited(bool visited) {
  m_visited = visited;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CHyperLink::SetLinkCursor(HCURSOR cursor) {
  m_cursor = cursor != nullptr ? cursor : LoadCursorA(nullptr, IDC_HAND);
}

void CHyperLink::SetUnderline(int mode) {
  m_underline = mode;
  if (::IsWindow(m_hWnd)) {
    UseUnderlinedFont(mode == 1);
    Invalidate();
  }
}

void CHyperLink::SetAutoSize(bool autoSize) {
  m_adjustToFit = autoSize;
  if (::IsWindow(m_hWnd)) AdjustSize();
}

void CHyperLink::UpdateTooltip(const char* text) {
  if (!::IsWindow(m_toolTip.m_hWnd)) return;
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = m_hWnd;
  ti.uFlags = TTF_IDISHWND;
  ti.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  ti.lpszText = const_cast<LPSTR>(text);
  m_toolTip.SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

COLORREF CHyperLink::CurrentTextColour() const {
  if (m_hovering) return m_hoverColour;
  return m_visited ? m_visitedColour : m_linkColour;
}

void CHyperLink::UseUnderlinedFont(bool underlined) {
  m_currentUnderlined = underlined;
  if (::IsWindow(m_hWnd) && m_fontsMade) SetFont(underlined ? &m_underlineFont : &m_normalFont, FALSE);
}

// Text is not measured on this platform: the width is estimated from the font's character height.
void CHyperLink::AdjustSize() {
  if (!m_adjustToFit || !::IsWindow(m_hWnd)) return;
  CString text;
  GetWindowText(text);
  LOGFONTA lf{};
  m_normalFont.GetLogFont(&lf);
  const int charHeight = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight > 0 ? lf.lfHeight : 11);
  const int width = text.GetLength() * (charHeight + 1) / 2 + 2;
  CRect rect;
  GetWindowRect(&rect);
  CWnd* parent = GetParent();
  if (parent != nullptr) parent->ScreenToClient(&rect);
  const DWORD style = GetStyle();
  int left = rect.left;
  if ((style & SS_CENTER) != 0) {
    left = rect.left + (rect.Width() - width) / 2;
  } else if ((style & SS_RIGHT) != 0) {
    left = rect.right - width;
  }
  SetWindowPos(nullptr, left, rect.top, width, rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT) {
  if (m_cursor == nullptr) return FALSE;
  ::SetCursor(m_cursor);
  return TRUE;
}

void CHyperLink::OnMouseMove(UINT, CPoint) {
  if (m_hovering) return;
  m_hovering = true;
  if (m_underline == -1) UseUnderlinedFont(true);
  Invalidate();
  SetTimer(m_timerId, kTimerPeriod, nullptr);
}

void CHyperLink::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_timerId) return;
  POINT p{};
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) return;
  m_hovering = false;
  KillTimer(m_timerId);
  if (m_underline != 1) UseUnderlinedFont(false);
  client.bottom += 10;
  InvalidateRect(&client);
}

void CHyperLink::OnClicked() {
  m_hovering = false;
  if (m_url.IsEmpty()) {
    if (m_callback != nullptr) m_callback(m_hWnd, m_callbackData);
    return;
  }
  if (m_helpTopic) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(m_url.GetString()), HH_DISPLAY_TOPIC);
    SetVisited(true);
    return;
  }
  INT_PTR result = GotoURL(m_url.GetString(), SW_SHOW);
  if (result > 32) {
    SetVisited(true);
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  AfxMessageBox(ErrorText(result).GetString(), MB_ICONEXCLAMATION | MB_OK);
}

CString CHyperLink::ErrorText(INT_PTR code) {
  CString text;
  switch (code) {
    case 0: text = "The operating system is out\nof memory or resources."; break;
    case 2: text = "The specified file was not found."; break;
    case 3: text = "The specified path was not found."; break;
    case 5: text = "The operating system denied\naccess to the specified file."; break;
    case 8: text = "There was not enough memory to complete the operation."; break;
    case 11: text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: text = "A sharing violation occurred. "; break;
    case 27: text = "The filename association is\nincomplete or invalid."; break;
    case 28: text = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: text = "The DDE transaction failed."; break;
    case 30:
      text = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
      break;
    case 31: text = "There is no application associated\nwith the given filename extension."; break;
    case 32: text = "The specified dynamic-link library was not found."; break;
    default: text.Format("Unknown Error (%d) occurred.", static_cast<int>(code)); break;
  }
  return CString("Unable to open hyperlink:\n\n") + text;
}

INT_PTR CHyperLink::GotoURL(const char* url, int showCommand) {
  INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, showCommand));
  if (result > 32) return result;
  char program[MAX_PATH * 2] = {};
  LONG size = sizeof program;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", program, &size) != ERROR_SUCCESS) return result;
  CString commandKey = CString(program) + "\\shell\\open\\command";
  char command[MAX_PATH * 2] = {};
  size = sizeof command;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, commandKey.GetString(), command, &size) != ERROR_SUCCESS) return result;
  CString line(command);
  int placeholder = line.Find("%1");
  if (placeholder >= 0) {
    if (placeholder > 0 && line.GetAt(placeholder - 1) == '"') --placeholder;
    line = line.Left(placeholder);
  }
  line.TrimRight();
  line += " ";
  line += url;
  return static_cast<INT_PTR>(WinExec(line.GetString(), static_cast<UINT>(showCommand)));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CHyperLink& rControl) {
  if (rControl.m_hWnd != nullptr) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}
