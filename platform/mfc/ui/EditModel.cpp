// Edit controls: single and multi-line text with selection, limit, read-only state and one undo step.
// Positions count the narrow text's bytes, as an ANSI edit control counts its characters.
#include <algorithm>
#include <cstring>

#include "platform/mfc/ui/ControlModels.h"

namespace qvctl {
namespace {

struct EditState {
  int selStart = 0;
  int selEnd = 0;
  UINT limit = 30000;
  bool modified = false;
  std::string undo;
  bool canUndo = false;
  char passwordChar = 0;
};
using Store = StateStore<EditState>;

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }

void SetStoredText(HWND h, const std::string& text) { DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

int Clamp(int v, int n) { return v < 0 ? n : std::min(v, n); }

// The user's text as the control accepts it: case folding, digits only, the length limit.
bool Accept(HWND h, std::string& text, bool* cut) {
  DWORD style = StyleOf(h);
  if ((style & ES_NUMBER) != 0 && text.find_first_not_of("0123456789") != std::string::npos) return false;
  for (char& c : text) {
    if ((style & ES_UPPERCASE) != 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((style & ES_LOWERCASE) != 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if ((style & ES_MULTILINE) == 0) {
    size_t nl = text.find_first_of("\r\n");
    if (nl != std::string::npos) text.erase(nl);
  }
  UINT limit = Store::Get(h).limit;
  *cut = text.size() > limit;
  if (*cut) {
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.erase(n);
  }
  return true;
}

void Changed(HWND h) {
  NotifyCommand(h, EN_UPDATE);
  NotifyCommand(h, EN_CHANGE);
}

}  // namespace

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      EditState& s = Store::Get(h);
      s.undo = WindowText(h);
      SetStoredText(h, FromNarrow(reinterpret_cast<const char*>(lParam)));
      s.selStart = s.selEnd = 0;
      s.modified = false;
      s.canUndo = false;
      // Multi-line edits do not report text set by a program.
      if ((StyleOf(h) & ES_MULTILINE) == 0) Changed(h);
      return TRUE;
    }
    case QVM_USERTYPE: {
      if ((StyleOf(h) & ES_READONLY) != 0) return FALSE;
      std::string text = FromNarrow(reinterpret_cast<const char*>(lParam));
      bool cut = false;
      if (!Accept(h, text, &cut)) return FALSE;
      EditState& s = Store::Get(h);
      s.undo = WindowText(h);
      s.canUndo = true;
      SetStoredText(h, text);
      s.selStart = s.selEnd = static_cast<int>(text.size());
      s.modified = true;
      Changed(h);
      if (cut) NotifyCommand(h, EN_MAXTEXT);
      return TRUE;
    }
    case EM_GETSEL: {
      EditState& s = Store::Get(h);
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s.selStart);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s.selEnd);
      return MAKELONG(s.selStart, s.selEnd);
    }
    case EM_SETSEL: {
      EditState& s = Store::Get(h);
      int n = static_cast<int>(WindowText(h).size());
      int a = static_cast<int>(static_cast<INT_PTR>(wParam));
      int b = static_cast<int>(lParam);
      if (a == -1) {
        s.selStart = s.selEnd;  // -1 removes the selection, keeping the caret
        return 0;
      }
      a = Clamp(a, n);
      b = Clamp(b, n);
      s.selStart = std::min(a, b);
      s.selEnd = std::max(a, b);
      return 0;
    }
    case EM_REPLACESEL: {
      EditState& s = Store::Get(h);
      std::string text = WindowText(h);
      std::string insert = FromNarrow(reinterpret_cast<const char*>(lParam));
      int a = std::min(s.selStart, static_cast<int>(text.size()));
      int b = std::min(s.selEnd, static_cast<int>(text.size()));
      if (wParam != 0) {
        s.undo = text;
        s.canUndo = true;
      }
      text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
      SetStoredText(h, text);
      s.selStart = s.selEnd = a + static_cast<int>(insert.size());
      s.modified = true;
      Changed(h);
      return 0;
    }
    case EM_LIMITTEXT:
      Store::Get(h).limit = wParam == 0 ? 0x7FFFFFFE : static_cast<UINT>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return Store::Get(h).limit;
    case EM_GETMODIFY:
      return Store::Get(h).modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      Store::Get(h).modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      DWORD style = StyleOf(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
      return TRUE;
    }
    case EM_CANUNDO:
      return Store::Get(h).canUndo ? TRUE : FALSE;
    case EM_UNDO: {
      EditState& s = Store::Get(h);
      if (!s.canUndo) return FALSE;
      std::string current = WindowText(h);
      SetStoredText(h, s.undo);
      s.undo = current;
      Changed(h);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      Store::Get(h).canUndo = false;
      return 0;
    case EM_SETPASSWORDCHAR:
      Store::Get(h).passwordChar = static_cast<char>(wParam);
      return 0;
    case EM_GETPASSWORDCHAR:
      return Store::Get(h).passwordChar;
    case EM_GETLINECOUNT: {
      std::string text = WindowText(h);
      return 1 + std::count(text.begin(), text.end(), '\n');
    }
    case EM_LINEINDEX: {
      std::string text = WindowText(h);
      int line = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (line < 0) return 0;
      size_t pos = 0;
      for (int i = 0; i < line; ++i) {
        pos = text.find('\n', pos);
        if (pos == std::string::npos) return -1;
        ++pos;
      }
      return static_cast<LRESULT>(pos);
    }
    case EM_GETLINE: {
      std::string text = WindowText(h);
      size_t pos = 0;
      for (WPARAM i = 0; i < wParam; ++i) {
        pos = text.find('\n', pos);
        if (pos == std::string::npos) return 0;
        ++pos;
      }
      size_t end = text.find_first_of("\r\n", pos);
      std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      char* buffer = reinterpret_cast<char*>(lParam);
      WORD max = 0;
      std::memcpy(&max, buffer, sizeof max);
      size_t n = std::min(line.size(), static_cast<size_t>(max));
      std::memcpy(buffer, line.data(), n);  // not terminated, as the control does
      return static_cast<LRESULT>(n);
    }
    case WM_NCDESTROY:
      Store::Drop(h);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

}  // namespace qvctl
