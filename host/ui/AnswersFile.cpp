#include "host/ui/AnswersFile.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/win/WinControls.h"
#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"

namespace host {
namespace ui {
namespace {

// The words of a line: quoted texts keep their blanks; a comment ends the line.
bool Split(const std::string& line, std::vector<std::string>& words, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#' && (i + 1 >= line.size() || line[i + 1] < '0' || line[i + 1] > '9')) {
      break;  // "#2" is an index, "# ..." a comment
    } else if (c == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          w += line[i++];
        }
      }
      if (!closed) {
        *error = "a quoted text is not closed";
        return false;
      }
      words.push_back(w);
    } else {
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      words.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

bool ParseId(const std::string& word, int* id) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || v < -1 || v > 0xFFFF) return false;
  *id = static_cast<int>(v);
  return true;
}

// Something the run could not do as the file said: it goes into the journal beside what was shown.
void Report(const std::string& what) {
  QvUiRecord r;
  r.kind = "answer";
  r.text = what;
  r.answer = "not done";
  QvUiRecordShown(r);
}

std::function<void(const std::string&)>& CancelPressedObserver() {
  static auto* observer = new std::function<void(const std::string&)>;
  return *observer;
}

void TellCancelPressed(HWND dialog) {
  if (!CancelPressedObserver()) return;
  char caption[256] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  CancelPressedObserver()(caption);
}

using Action = std::function<void(HWND)>;

// The index of the item with this text in a list or combo box or list view; -1 when there is none.
int FindItem(HWND control, const std::string& text) {
  char cls[32] = {};
  GetClassNameA(control, cls, sizeof cls);
  std::string c = cls;
  LPARAM t = reinterpret_cast<LPARAM>(text.c_str());
  if (c == WC_LISTBOXA) return static_cast<int>(SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), t));
  if (c == WC_COMBOBOXA) return static_cast<int>(SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), t));
  if (c == WC_LISTVIEWA) {
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    return static_cast<int>(SendMessageA(control, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  }
  return -1;
}

bool ParseAction(const std::vector<std::string>& w, Action* action, std::string* error) {
  const std::string& verb = w[0];
  int id = 0;
  if (verb == "html-click") {
    if (w.size() != 2) return *error = "html-click takes an element id", false;
    std::string element = w[1];
    *action = [element](HWND h) {
      if (!QvUiHtmlClick(h, element)) Report("html-click " + element);
    };
    return true;
  }
  if (w.size() < 2 || !ParseId(w[1], &id)) return *error = verb + " needs a control id", false;
  if (verb == "menu") {
    if (w.size() != 2) return *error = "menu takes a command id only", false;
    // A menu bar command reaches the dialog as the bar sends it.
    *action = [id](HWND h) { SendMessageA(h, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    return true;
  }
  if (verb == "cell") {
    int row = 0, col = 0;
    if (w.size() != 5 || !ParseId(w[2], &row) || !ParseId(w[3], &col) || row < 1 || col < 0)
      return *error = "cell takes a grid id, a row (from 1), a column (from 0) and a text", false;
    std::string text = w[4];
    *action = [id, row, col, text](HWND h) {
      HWND grid = GetDlgItem(h, id);
      const bool done = grid != nullptr && SendMessageA(grid, QVM_USERSELECT, MAKEWPARAM(row, col), 0) != 0 &&
                        SendMessageA(grid, QVM_USERTYPE, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
      if (!done)
        Report("cell " + std::to_string(id) + " " + std::to_string(row) + " " + std::to_string(col) +
               " (no such grid or cell, or the cell is read-only)");
    };
    return true;
  }
  if (verb == "click" || verb == "post-click") {
    if (w.size() != 2) return *error = verb + " takes a control id only", false;
    bool post = verb == "post-click";
    *action = [id, post](HWND h) {
      HWND control = GetDlgItem(h, id);
      if (post && control != nullptr) {
        if (id == IDCANCEL) TellCancelPressed(h);
        PostMessageA(control, BM_CLICK, 0, 0);
      } else if (id == IDCANCEL && control != nullptr) {
        TellCancelPressed(h);  // before the click: the dialog and its caption go with it
        if (!QvUiClick(h, id)) Report("click " + std::to_string(id) + " (no such control, or disabled or hidden)");
      } else if (!QvUiClick(h, id)) {
        Report("click " + std::to_string(id) + " (no such control, or disabled or hidden)");
      }
    };
    return true;
  }
  if (verb == "check") {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return *error = "check takes a control id and on or off", false;
    bool on = w[2] == "on";
    *action = [id, on](HWND h) {
      if (!QvUiSetCheck(h, id, on)) Report("check " + std::to_string(id) + (on ? " on" : " off"));
    };
    return true;
  }
  if (verb == "type") {
    if (w.size() != 3) return *error = "type takes a control id and a text", false;
    std::string text = w[2];
    // The text is often a password: a report names the control only.
    *action = [id, text](HWND h) {
      if (!QvUiType(h, id, text)) Report("type " + std::to_string(id) + " (no such control, or disabled or hidden)");
    };
    return true;
  }
  if (verb == "select" || verb == "dblclick") {
    if (w.size() != 3) return *error = verb + " takes a control id and an item text or #index", false;
    std::string item = w[2];
    bool byIndex = item.size() > 1 && item[0] == '#';
    int index = 0;
    if (byIndex && !ParseId(item.substr(1), &index)) return *error = "bad item index " + item, false;
    bool dbl = verb == "dblclick";
    *action = [id, item, byIndex, index, dbl](HWND h) {
      bool ok = false;
      if (!dbl) {
        ok = byIndex ? QvUiSelect(h, id, index) : QvUiSelectText(h, id, item);
      } else {
        int at = byIndex ? index : FindItem(GetDlgItem(h, id), item);
        ok = at >= 0 && QvUiDoubleClick(h, id, at);
      }
      if (!ok) Report(std::string(dbl ? "dblclick " : "select ") + std::to_string(id) + " " + item);
    };
    return true;
  }
  *error = "unknown dialog action \"" + verb + "\"";
  return false;
}

struct Pending {
  std::vector<int> buttons;  // per kind, in file order
  std::vector<std::vector<std::string>> files;
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::vector<Action>>> dialogs;
};

}  // namespace

void SetCancelPressedObserver(std::function<void(const std::string& caption)> observer) {
  CancelPressedObserver() = std::move(observer);
}

bool LoadAnswersText(const std::string& text, std::string* error) {
  std::string localError;
  if (error == nullptr) error = &localError;
  Pending p;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool inDialog = false;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> w;
    std::string splitError;
    if (!Split(line, w, &splitError)) return fail(splitError);
    if (w.empty()) continue;
    const std::string& key = w[0];
    if (inDialog) {
      if (key == "end") {
        if (w.size() != 1) return fail("end takes nothing");
        inDialog = false;
        continue;
      }
      Action action;
      std::string actionError;
      if (!ParseAction(w, &action, &actionError)) return fail(actionError);
      p.dialogs.back().second.push_back(action);
      continue;
    }
    if (key == "messagebox" || key == "alert" || key == "button") {
      int id = w.size() == 2 ? QvUiButtonFromName(w[1]) : 0;
      if (id == 0) return fail(key + " takes one button: ok, cancel, yes, no, abort, retry or ignore");
      p.buttons.push_back(id);
    } else if (key == "open" || key == "save") {
      if (w.size() < 2) return fail(key + " takes paths or cancel");
      std::vector<std::string> paths(w.begin() + 1, w.end());
      if (paths.size() == 1 && paths[0] == "cancel") paths.clear();
      p.files.push_back(paths);
    } else if (key == "folder") {
      if (w.size() != 2) return fail("folder takes one path or cancel");
      p.folders.push_back(w[1] == "cancel" ? std::string() : w[1]);
    } else if (key == "dialog") {
      if (w.size() != 2) return fail("dialog takes a template id or a class name");
      p.dialogs.push_back({w[1], {}});
      inDialog = true;
    } else {
      return fail("unknown answer \"" + key + "\"");
    }
  }
  if (inDialog) return fail("the last dialog has no end");
  for (int b : p.buttons) QvUiQueueButton(b);
  for (const auto& f : p.files) QvUiQueueFiles(f);
  for (const auto& f : p.folders) QvUiQueueFolder(f);
  for (const auto& d : p.dialogs) {
    std::vector<Action> actions = d.second;
    QvUiQueueDialogAnswer(d.first, [actions](HWND h) {
      for (const Action& a : actions) {
        if (!IsWindow(h)) break;
        a(h);
      }
    });
  }
  return true;
}

bool LoadAnswersFile(const std::string& linuxPath, std::string* error) {
  std::ifstream in(linuxPath, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + linuxPath;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string lineError;
  if (!LoadAnswersText(text.str(), &lineError)) {
    if (error != nullptr) *error = linuxPath + ": " + lineError;
    return false;
  }
  return true;
}

}  // namespace ui
}  // namespace host
