#include "platform/mfc/ui/CDialog.h"

#include <cxxabi.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/mfc/ui/CFont.h"
#include "platform/mfc/ui/CGridCtrl.h"
#include "platform/mfc/ui/ControlModels.h"
#include "platform/mfc/ui/ResourceTables.h"
#include "platform/win/Utf.h"
#include "platform/win/WinUiAnswers.h"

namespace {

const char kDialogClass[] = "#32770";

LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterDialogClass() {
  static bool done = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DialogClassProc;
    wc.lpszClassName = kDialogClass;
    RegisterClassA(&wc);
    QvRegisterControlClasses();
    return true;
  }();
  (void)done;
}

// One font handle per face and size, shared by the dialogs that use it.
HFONT DialogFont(const QvDialogTemplate& t) {
  if (t.fontFace == nullptr || t.fontFace[0] == '\0') return nullptr;
  static std::map<std::string, HFONT>* fonts = new std::map<std::string, HFONT>;
  std::string key = std::string(t.fontFace) + "/" + std::to_string(t.fontSize);
  auto it = fonts->find(key);
  if (it != fonts->end()) return it->second;
  LOGFONTA lf{};
  lf.lfHeight = -((t.fontSize * 96 + 36) / 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, t.fontFace, LF_FACESIZE - 1);
  HFONT h = QvCreateFontHandle(lf);
  (*fonts)[key] = h;
  return h;
}

// The rows of a grid below its fixed header rows, every column: row 1 is the row an answer's "cell"
// names row 1.
void GridRows(HWND h, std::vector<std::string>& rows) {
  const auto* grid = dynamic_cast<const CGridCtrl*>(CWnd::FromHandlePermanent(h));
  if (grid == nullptr) return;
  for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r) {
    std::string row;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
      const CStringW text = grid->GetItemText(r, c);
      row += (c > 0 ? " | " : "") + QvUtf16ToUtf8(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
    }
    rows.push_back(row);
  }
}

// The rows of the dialog's tables (report lists with column headers, grids) as they stand, cells joined
// by " | ": without a screen the journal is the only place a run's results can be read.
std::vector<std::string> TableRows(HWND dlg) {
  std::vector<std::string> rows;
  char cls[32];
  std::vector<char> cell(32768);
  for (HWND h = ::GetWindow(dlg, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetClassNameA(h, cls, sizeof cls) != 0 && std::strcmp(cls, "MFCGridCtrl") == 0) {
      GridRows(h, rows);
      continue;
    }
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE));
    if (::GetClassNameA(h, cls, sizeof cls) == 0 || std::strcmp(cls, WC_LISTVIEWA) != 0 ||
        (style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_NOCOLUMNHEADER) != 0)
      continue;
    int columns = 0;
    for (LVCOLUMNA column{}; ::SendMessageA(h, LVM_GETCOLUMNA, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(&column));)
      ++columns;
    const int count = static_cast<int>(::SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::string row;
      for (int c = 0; c < std::max(columns, 1); ++c) {
        LVITEMA item{};
        item.iSubItem = c;
        item.pszText = cell.data();
        item.cchTextMax = static_cast<int>(cell.size());
        cell[0] = 0;
        ::SendMessageA(h, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        row += (c > 0 ? " | " : "") + std::string(cell.data());
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// A dialog whose one button is its only way out is a note (the run's results): like a box with a
// single button, it needs no answer.
bool IsNote(HWND dlg) {
  int buttons = 0;
  char cls[32];
  for (HWND h = ::GetWindow(dlg, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    const DWORD type = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
    if (::GetClassNameA(h, cls, sizeof cls) != 0 && std::strcmp(cls, WC_BUTTONA) == 0 &&
        (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
      ++buttons;
  }
  return buttons == 1;
}

std::string ResultName(INT_PTR result) {
  switch (result) {
    case IDOK:
      return "IDOK";
    case IDCANCEL:
      return "IDCANCEL";
    case IDYES:
      return "IDYES";
    case IDNO:
      return "IDNO";
    default:
      return std::to_string(result);
  }
}

}  // namespace

void QvDialogUnitsToPixels(RECT* rect) {
  rect->left = rect->left * 6 / 4;
  rect->right = rect->right * 6 / 4;
  rect->top = rect->top * 13 / 8;
  rect->bottom = rect->bottom * 13 / 8;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

CDialogEx::~CDialogEx() = default;

std::string CDialog::DriverClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Only the class's own name: drivers are registered by it, whatever namespace holds it.
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
  if (lpRect != nullptr) QvDialogUnitsToPixels(lpRect);
}

BOOL CDialog::BuildFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, bool modal) {
  RegisterDialogClass();
  const QvDialogTemplate* t = QvFindDialogTemplate(nIDTemplate);
  if (t == nullptr) return FALSE;
  m_nIDHelp = nIDTemplate;
  m_modal = modal;
  RECT r{t->x, t->y, t->x + t->cx, t->y + t->cy};
  QvDialogUnitsToPixels(&r);
  HWND parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
  DWORD style = t->style & ~static_cast<DWORD>(WS_VISIBLE);
  HWND dlg = ::CreateWindowExA(t->exStyle, kDialogClass, t->caption, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (dlg == nullptr) return FALSE;
  HFONT font = DialogFont(*t);
  for (int i = 0; i < t->controlCount; ++i) {
    const QvControlTemplate& c = t->controls[i];
    RECT cr{c.x, c.y, c.x + c.cx, c.y + c.cy};
    QvDialogUnitsToPixels(&cr);
    HWND h = ::CreateWindowExA(c.exStyle, c.className, c.text, c.style | WS_CHILD, cr.left, cr.top,
                               cr.right - cr.left, cr.bottom - cr.top, dlg,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
    if (h == nullptr) {
      // A control class that nothing registered: the dialog cannot be made, as on Windows.
      ::DestroyWindow(dlg);
      return FALSE;
    }
    if (font != nullptr) ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (font != nullptr) ::SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SubclassWindow(dlg);
  m_nModalResult = -1;
  // The dialog manager's initialisation: WM_INITDIALOG, then the focus on the first control that takes it.
  HWND focusTo = nullptr;
  for (HWND h = ::GetWindow(dlg, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    DWORD s = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE));
    if ((s & WS_TABSTOP) != 0 && (s & WS_DISABLED) == 0) {
      focusTo = h;
      break;
    }
  }
  if (::SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(focusTo), 0) != 0 && focusTo != nullptr &&
      ::IsWindow(focusTo)) {
    ::SetFocus(focusTo);
  }
  return TRUE;
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  UINT templateId = m_nIDHelp;
  std::string className = DriverClassName();
  QvUiRecord record;
  record.kind = "dialog";
  record.text = std::to_string(templateId) + " " + className;
  if (!BuildFromTemplate(templateId, m_pParentWnd, true)) {
    record.answer = "-1 (no template or control class)";
    QvUiRecordShown(record);
    return -1;
  }
  HWND dlg = m_hWnd;
  CStringA caption;
  GetWindowText(caption);
  record.title = caption.GetString();
  INT_PTR result = 0;
  std::string how;
  if (!::QvDialogEnded(dlg, &result)) {
    ::ShowWindow(dlg, SW_SHOW);
    bool driven = QvUiRunDialogDriver(dlg, static_cast<int>(templateId), className);
    if (!::QvDialogEnded(dlg, &result) && ::IsWindow(dlg)) {
      const bool note = !driven && IsNote(dlg);
      // Nobody ended the dialog: cancel it the way Escape does, through its own Cancel command.
      ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      if (!::QvDialogEnded(dlg, &result)) {
        ::EndDialog(dlg, IDCANCEL);  // a Cancel handler that refuses to end cannot hold a run
        how = " (forced)";
      }
      ::QvDialogEnded(dlg, &result);
      how = (driven ? " (driver left it open: cancelled" : note ? " (only button: closed" : " (no answer: cancelled") + how + ")";
    }
  }
  m_nModalResult = static_cast<int>(result);
  record.answer = ResultName(result) + how;
  if (::IsWindow(dlg)) {
    record.rows = TableRows(dlg);
    ::DestroyWindow(dlg);
  }
  if (m_hWnd != nullptr) Detach();
  QvUiRecordShown(record);
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  std::string className = DriverClassName();
  QvUiRecord record;
  record.kind = "dialog";
  record.text = std::to_string(nIDTemplate) + " " + className + " (modeless)";
  if (!BuildFromTemplate(nIDTemplate, pParentWnd, false)) {
    record.answer = "not created (no template or control class)";
    QvUiRecordShown(record);
    return FALSE;
  }
  const QvDialogTemplate* t = QvFindDialogTemplate(nIDTemplate);
  if (t != nullptr && (t->style & WS_VISIBLE) != 0) ::ShowWindow(m_hWnd, SW_SHOW);
  CStringA caption;
  GetWindowText(caption);
  record.title = caption.GetString();
  record.answer = "created";
  QvUiRecordShown(record);
  // A modeless dialog's driver may act now or post clicks that the message pumps deliver later.
  QvUiRunDialogDriver(m_hWnd, static_cast<int>(nIDTemplate), className);
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  if (m_hWnd != nullptr) ::EndDialog(m_hWnd, nResult);
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
