#include "foundation/DialogControls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Clipboard.h"
#include "foundation/StampFonts.h"

namespace {

const char* const kFontFaces[] = {"Arial", "Arial, Bold", "Arial, Bold, Italic", "Arial Black", "Arial Narrow",
                                  "Calibri", "Century", "Courier New", "Lucida Console", "Verdana", "Verdana, Bold",
                                  "Impact", "Times New Roman", "Tahoma", "AdobeArabic-Regular",
                                  "AdobeHebrew-Regular", "Adobe Ming Std L", "AdobeThai-Regular"};

void CreateFontOfWeight(CWnd* window, CFont& font, int heightChange, const char* face, int weight) {
  const int height = GetWindowFontHeight(window) + heightChange;
  if (height == 0) return;
  font.DeleteObject();
  font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, DEFAULT_PITCH, face);
}

CHARRANGE Selection(CWnd& edit) {
  CHARRANGE r{};
  edit.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

void Select(CWnd& edit, CHARRANGE r) { edit.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r)); }

void ReplaceSelection(CWnd& edit, const WCHAR* text, DWORD flags) {
  SETTEXTEX set{flags, 1200};
  edit.SendMessage(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(text != nullptr ? text : u""));
}

}  // namespace

int AddComboItemWithData(CWnd& combo, const char* text, DWORD data) {
  int index = static_cast<int>(combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  if (index >= 0) combo.SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  return index;
}

DWORD GetSelectedComboItemData(CWnd& combo, DWORD defaultData) {
  LRESULT selected = combo.SendMessage(CB_GETCURSEL);
  if (selected == CB_ERR) return defaultData;
  return static_cast<DWORD>(combo.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(selected)));
}

bool SelectComboItemByData(CWnd& combo, DWORD data) {
  const int count = static_cast<int>(combo.SendMessage(CB_GETCOUNT));
  for (int i = 0; i < count; ++i) {
    if (static_cast<DWORD>(combo.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))) == data) {
      combo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
      return true;
    }
  }
  combo.SendMessage(CB_SETCURSEL, 0);
  return false;
}

void FillFontCombo(CWnd& combo) {
  for (const char* face : kFontFaces) AddComboItemWithData(combo, face, 0);
  combo.SendMessage(CB_SETCURSEL, 0);
}

void FillStandardFontCombo(CWnd& combo) {
  for (int i = 0; i < 14; ++i) AddComboItemWithData(combo, GetWindowsFontName(i), static_cast<DWORD>(i));
  combo.SendMessage(CB_SETCURSEL, 0);
}

void FillPageSubsetCombo(CWnd& combo) {
  AddComboItemWithData(combo, "All Pages", 0);
  AddComboItemWithData(combo, "Odd Pages Only", 1);
  AddComboItemWithData(combo, "Even Pages Only", 2);
}

int FindListItemByText(CWnd& list, const WCHAR* text) {
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = text;
  return static_cast<int>(list.SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

LRESULT GetListItemTextW(CWnd& list, int item, int subItem, CStringW& text) {
  std::vector<WCHAR> buffer(1025, 0);
  LVITEMW lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = item;
  lv.iSubItem = subItem;
  lv.pszText = buffer.data();
  lv.cchTextMax = 1024;
  LRESULT result = list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
  text = buffer.data();
  return result;
}

int InsertListColumnW(CWnd& list, int column, const WCHAR* title, int width) {
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  col.fmt = LVCFMT_LEFT;
  col.cx = width;
  col.pszText = const_cast<WCHAR*>(title);
  return static_cast<int>(list.SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
}

BOOL SetListItemTextW(CWnd& list, int item, int subItem, const WCHAR* text) {
  LVITEMW lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = item;
  lv.iSubItem = subItem;
  lv.pszText = const_cast<WCHAR*>(text);
  return static_cast<BOOL>(list.SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
}

BOOL SetListItemTextAndImageW(CWnd& list, int item, int subItem, const WCHAR* text, int image) {
  LVITEMW lv{};
  lv.mask = LVIF_TEXT | LVIF_IMAGE;
  lv.iItem = item;
  lv.iSubItem = subItem;
  lv.pszText = const_cast<WCHAR*>(text);
  lv.iImage = image;
  return static_cast<BOOL>(list.SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
}

int SelectListItem(CWnd& list, int index) {
  list.SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
  list.SetFocus();
  LVITEMA none{};
  none.stateMask = LVIS_SELECTED;
  list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMA one{};
  one.state = LVIS_SELECTED;
  one.stateMask = LVIS_SELECTED;
  list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&one));
  list.SendMessage(LVM_SETSELECTIONMARK, 0, index);
  return index;
}

void BeginControlUpdate(CWnd& control) {
  control.SendMessage(WM_SETREDRAW, FALSE);
  control.ModifyStyle(0, 0x2000);
}

void EndControlUpdate(CWnd& control) {
  control.ModifyStyle(0x2000, 0);
  control.SendMessage(WM_SETREDRAW, TRUE);
  control.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
}

BOOL SetTreeItemTextW(CWnd& tree, HTREEITEM item, const WCHAR* text) {
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = const_cast<WCHAR*>(text);
  return static_cast<BOOL>(tree.SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

void GetRichEditTextRangeW(CWnd& edit, CStringW& text, LONG first, LONG last) {
  const LONG length = static_cast<LONG>(edit.SendMessage(WM_GETTEXTLENGTH));
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  CHARRANGE saved = Selection(edit);
  Select(edit, CHARRANGE{first, last});
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
  get.flags = GT_SELECTION;
  get.codepage = 1200;
  edit.SendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer.data()));
  buffer.back() = 0;
  text = buffer.data();
  Select(edit, saved);
}

void GetRichEditTextW(CWnd& edit, CStringW& text) { GetRichEditTextRangeW(edit, text, 0, -1); }

void SetRichEditTextRangeW(CWnd& edit, const WCHAR* text, LONG first, LONG last) {
  CHARRANGE saved = Selection(edit);
  Select(edit, CHARRANGE{first, last});
  ReplaceSelection(edit, text, ST_KEEPUNDO | ST_SELECTION);
  Select(edit, saved);
}

void SetRichEditTextW(CWnd& edit, const WCHAR* text) { SetRichEditTextRangeW(edit, text, 0, -1); }

void SetRichEditTextRangeWithFormatW(CWnd& edit, const WCHAR* text, LONG first, LONG last, CHARFORMAT2A& format) {
  CHARRANGE saved = Selection(edit);
  Select(edit, CHARRANGE{first, last});
  edit.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  ReplaceSelection(edit, text, ST_KEEPUNDO | ST_SELECTION);
  Select(edit, saved);
}

void SetRichEditTextWithFont(CWnd& edit, const WCHAR* text, const char* face, int points) {
  CHARFORMAT2A format{};
  format.cbSize = sizeof format;
  format.dwMask = 0xE000003F;
  format.dwEffects = CFE_AUTOCOLOR;
  format.yHeight = points * 20;
  if (face != nullptr) std::strncpy(format.szFaceName, face, LF_FACESIZE - 1);
  SetRichEditTextRangeWithFormatW(edit, text, 0, -1, format);
}

void ReplaceRichEditSelectionW(CWnd& edit, const WCHAR* text) { ReplaceSelection(edit, text, ST_KEEPUNDO | ST_SELECTION); }

void PasteClipboardIntoRichEdit(CWnd& edit) {
  CStringW text;
  if (!GetClipboardTextW(text)) text.Empty();
  text.Trim();
  ReplaceRichEditSelectionW(edit, text.GetString());
}

bool FindRichEditTextW(CWnd& edit, const WCHAR* text, FINDTEXTEXW& find, LONG first, LONG last) {
  find.chrg.cpMin = first;
  find.chrg.cpMax = last;
  find.lpstrText = text;
  return edit.SendMessage(EM_FINDTEXTEXW, FR_DOWN, reinterpret_cast<LPARAM>(&find)) >= 0;
}

int GetWindowFontHeight(CWnd* window) {
  if (window == nullptr || window->m_hWnd == nullptr) return 0;
  HFONT handle = reinterpret_cast<HFONT>(window->SendMessage(WM_GETFONT));
  LOGFONTA lf{};
  if (handle == nullptr || !QvGetFontRecord(handle, &lf)) return 0;
  return lf.lfHeight;
}

void CreateBoldFont(CWnd* window, CFont& font, int heightChange, const char* face) {
  CreateFontOfWeight(window, font, heightChange, face, FW_BOLD);
}

void CreateNormalFont(CWnd* window, CFont& font, int heightChange, const char* face) {
  CreateFontOfWeight(window, font, heightChange, face, FW_NORMAL);
}

int GetWindowInt(CWnd* window, int low, int high, int defaultValue) {
  if (window == nullptr) return defaultValue;
  CString text;
  window->GetWindowText(text);
  int value = std::atoi(text.GetString());
  return value < low || value > high ? defaultValue : value;
}

void SetWindowInt(CWnd* window, int number) {
  if (window == nullptr) return;
  CString text;
  text.Format("%d", number);
  window->SetWindowText(text.GetString());
}

HWND CreateToolTip(int controlId, HWND dialog, const char* text) {
  if (controlId == 0 || dialog == nullptr || text == nullptr) return nullptr;
  HWND control = ::GetDlgItem(dialog, controlId);
  HWND tip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_BALLOON, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
  if (control == nullptr || tip == nullptr) {
    if (tip != nullptr) ::DestroyWindow(tip);
    return nullptr;
  }
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = dialog;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = const_cast<LPSTR>(text);
  ::SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  return tip;
}

bool AnswerToolTipRequest(NMHDR* request, const CToolTipText* texts, size_t count) {
  if (request == nullptr || (request->code != TTN_NEEDTEXTA && request->code != TTN_NEEDTEXTW)) return false;
  // Both forms of the request start alike up to their text buffers, and name their flags at different places.
  const bool wide = request->code == TTN_NEEDTEXTW;
  const UINT flags =
      wide ? reinterpret_cast<NMTTDISPINFOW*>(request)->uFlags : reinterpret_cast<NMTTDISPINFOA*>(request)->uFlags;
  if ((flags & TTF_IDISHWND) == 0) return false;
  const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(request->idFrom));
  for (size_t i = 0; i < count; ++i) {
    if (texts[i].ControlId != id || id == 0) continue;
    if (wide) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(request);
      const CStringW text(texts[i].Text);
      const int n = std::min(text.GetLength(), static_cast<int>(sizeof info->szText / sizeof info->szText[0]) - 1);
      std::memcpy(info->szText, text.GetString(), static_cast<size_t>(n) * sizeof(WCHAR));
      info->szText[n] = 0;
      info->lpszText = info->szText;
    } else {
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(request);
      std::strncpy(info->szText, texts[i].Text, sizeof info->szText - 1);
      info->szText[sizeof info->szText - 1] = '\0';
      info->lpszText = info->szText;
    }
    return true;
  }
  return false;
}

void RecreateControl(CWnd& control, CWnd* parent, int newId) {
  if (control.m_hWnd == nullptr || parent == nullptr) return;
  WINDOWINFO info{};
  info.cbSize = sizeof info;
  ::GetWindowInfo(control.m_hWnd, &info);
  char className[255] = {};
  ::GetClassNameA(control.m_hWnd, className, 254);
  RECT rect = info.rcWindow;
  POINT topLeft{rect.left, rect.top};
  ::ScreenToClient(parent->m_hWnd, &topLeft);
  HWND fresh = ::CreateWindowExA(info.dwExStyle | WS_EX_CLIENTEDGE, className, nullptr,
                                 info.dwStyle | WS_CHILD | WS_VISIBLE, topLeft.x, topLeft.y, rect.right - rect.left,
                                 rect.bottom - rect.top, parent->m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(newId)), AfxGetInstanceHandle(), nullptr);
  if (fresh == nullptr) return;
  ::ShowWindow(fresh, SW_SHOW);
  HWND old = control.UnsubclassWindow();
  ::DestroyWindow(old);
  control.SubclassWindow(fresh);
}
