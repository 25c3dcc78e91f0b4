#include "platform/mfc/ui/ControlModels.h"

#include <algorithm>
#include <cstring>

#include "platform/win/Utf.h"

namespace qvctl {

void NotifyCommand(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

LRESULT NotifyParent(HWND h, NMHDR* hdr, UINT code) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return 0;
  hdr->hwndFrom = h;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
  hdr->code = code;
  return SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

std::string WindowText(HWND h) {
  int n = static_cast<int>(DefWindowProcA(h, WM_GETTEXTLENGTH, 0, 0));
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = static_cast<int>(DefWindowProcA(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(&s[0])));
  s.resize(static_cast<size_t>(got));
  return s;
}

std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == Lower(prefix);
}

int CopyText(const std::string& text, char* buffer, int max) {
  if (buffer == nullptr || max <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int CopyText(const std::string& text, char16_t* buffer, int max) {
  if (buffer == nullptr || max <= 0) return 0;
  std::u16string w = QvUtf8ToUtf16(text);
  size_t n = std::min(w.size(), static_cast<size_t>(max - 1));
  std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = u'\0';
  return static_cast<int>(n);
}

std::string FromWide(const char16_t* s) { return s == nullptr ? std::string() : QvUtf16ToUtf8(s); }

std::string FromNarrow(const char* s) { return s == nullptr ? std::string() : std::string(s); }

}  // namespace qvctl

void QvRegisterControlClasses() {
  static bool done = [] {
    struct Entry {
      const char* name;
      WNDPROC proc;
    };
    const Entry entries[] = {
        {WC_BUTTONA, &qvctl::ButtonProc},      {WC_STATICA, &qvctl::StaticProc},
        {WC_EDITA, &qvctl::EditProc},          {RICHEDIT_CLASSA, &qvctl::RichEditProc},
        {RICHEDIT_CLASSW, &qvctl::RichEditProc}, {"RICHEDIT50W", &qvctl::RichEditProc},
        {WC_COMBOBOXA, &qvctl::ComboBoxProc},  {WC_LISTBOXA, &qvctl::ListBoxProc},
        {WC_LISTVIEWA, &qvctl::ListViewProc},  {WC_TREEVIEWA, &qvctl::TreeViewProc},
        {UPDOWN_CLASSA, &qvctl::UpDownProc},   {PROGRESS_CLASSA, &qvctl::ProgressProc},
        {TOOLTIPS_CLASSA, &qvctl::ToolTipProc}, {"ScrollBar", &DefWindowProcA},
    };
    for (const Entry& e : entries) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = e.proc;
      wc.lpszClassName = e.name;
      RegisterClassA(&wc);
    }
    return true;
  }();
  static_cast<void>(done);
}
