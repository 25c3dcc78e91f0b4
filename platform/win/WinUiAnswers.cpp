#include "platform/win/WinUiAnswers.h"

#include <deque>
#include <map>
#include <mutex>

#include "platform/win/Utf.h"
#include "platform/win/WinControls.h"
#include "platform/win/WinWindow.h"

namespace {

struct State {
  std::mutex mutex;
  std::vector<QvUiRecord> journal;
  std::function<void(const QvUiRecord&)> observer;
  std::deque<int> buttons;
  std::deque<std::vector<std::string>> files;
  std::deque<std::string> folders;
  std::map<std::string, std::deque<QvDialogDriver>> oneShot;
  std::map<std::string, QvDialogDriver> standing;
};

State& S() {
  static State* s = new State;  // outlives static destructors that may still show something
  return *s;
}

struct ButtonName {
  int id;
  const char* name;
};
const ButtonName kButtons[] = {{IDOK, "ok"},        {IDCANCEL, "cancel"}, {IDABORT, "abort"}, {IDRETRY, "retry"},
                               {IDIGNORE, "ignore"}, {IDYES, "yes"},       {IDNO, "no"},       {IDCLOSE, "close"},
                               {IDHELP, "help"}};

// The buttons a box offers and its safe default (the first entry).
std::vector<int> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDCANCEL, IDOK};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDCANCEL, IDYES, IDNO};
    case MB_YESNO:
      return {IDNO, IDYES};
    case MB_RETRYCANCEL:
      return {IDCANCEL, IDRETRY};
    default:
      return {IDOK};
  }
}

std::string Describe(UINT type) {
  std::string s;
  for (int id : ButtonsOf(type)) {
    if (!s.empty()) s += "/";
    s += QvUiButtonName(id);
  }
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      s += ", error icon";
      break;
    case MB_ICONQUESTION:
      s += ", question icon";
      break;
    case MB_ICONEXCLAMATION:
      s += ", warning icon";
      break;
    case MB_ICONASTERISK:
      s += ", information icon";
      break;
    default:
      break;
  }
  return s;
}

HWND UsableControl(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr || !IsWindowEnabled(control) || (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) == 0) {
    return nullptr;
  }
  return control;
}

std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  std::string s = name;
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

void QvUiRecordShown(const QvUiRecord& record) {
  std::function<void(const QvUiRecord&)> observer;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.journal.push_back(record);
    observer = s.observer;
  }
  if (observer) observer(record);
}

std::vector<QvUiRecord> QvUiJournal() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.journal;
}

void QvUiSetObserver(std::function<void(const QvUiRecord&)> observer) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.observer = std::move(observer);
}

void QvUiQueueButton(int id) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.buttons.push_back(id);
}

bool QvUiTakeButton(int* id) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.buttons.empty()) return false;
  if (id != nullptr) *id = s.buttons.front();
  s.buttons.pop_front();
  return true;
}

int QvUiAnswerBox(UINT type, std::string* how) {
  std::vector<int> offered = ButtonsOf(type);
  if (offered.size() == 1) {
    if (how != nullptr) *how = "(only button)";
    return offered.front();
  }
  int id = 0;
  if (!QvUiTakeButton(&id)) {
    if (how != nullptr) *how = "(default)";
    return offered.front();
  }
  for (int b : offered) {
    if (b == id) {
      if (how != nullptr) *how = "answered";
      return id;
    }
  }
  if (how != nullptr) *how = std::string("(no button ") + QvUiButtonName(id) + ": default)";
  return offered.front();
}

int QvUiButtonFromName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.size() > 2 && lower.compare(0, 2, "id") == 0) lower = lower.substr(2);
  for (const ButtonName& b : kButtons) {
    if (lower == b.name) return b.id;
  }
  return 0;
}

const char* QvUiButtonName(int id) {
  for (const ButtonName& b : kButtons) {
    if (b.id == id) return b.name;
  }
  return "?";
}

void QvUiQueueFiles(const std::vector<std::string>& paths) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.files.push_back(paths);
}

bool QvUiTakeFiles(std::vector<std::string>* paths) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.files.empty()) return false;
  if (paths != nullptr) *paths = s.files.front();
  s.files.pop_front();
  return true;
}

void QvUiQueueFolder(const std::string& folder) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.folders.push_back(folder);
}

bool QvUiTakeFolder(std::string* folder) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.folders.empty()) return false;
  if (folder != nullptr) *folder = s.folders.front();
  s.folders.pop_front();
  return true;
}

void QvUiSetDialogDriver(int templateId, QvDialogDriver driver) {
  QvUiSetDialogDriver(std::to_string(templateId), std::move(driver));
}

void QvUiSetDialogDriver(const std::string& className, QvDialogDriver driver) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (driver) {
    s.standing[className] = std::move(driver);
  } else {
    s.standing.erase(className);
  }
}

void QvUiQueueDialogAnswer(const std::string& key, QvDialogDriver driver) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.oneShot[key].push_back(std::move(driver));
}

bool QvUiRunDialogDriver(HWND dialog, int templateId, const std::string& className) {
  QvDialogDriver driver;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string keys[2] = {className, std::to_string(templateId)};
    for (const std::string& key : keys) {
      auto it = s.oneShot.find(key);
      if (key.empty() || it == s.oneShot.end() || it->second.empty()) continue;
      driver = std::move(it->second.front());
      it->second.pop_front();
      break;
    }
    for (int i = 0; i < 2 && !driver; ++i) {
      auto it = s.standing.find(keys[i]);
      if (!keys[i].empty() && it != s.standing.end()) driver = it->second;
    }
  }
  if (!driver) return false;
  driver(dialog);  // outside the lock: the driver shows nested dialogs and boxes
  return true;
}

void QvUiReset() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.journal.clear();
  s.buttons.clear();
  s.files.clear();
  s.folders.clear();
  s.oneShot.clear();
  s.standing.clear();
}

size_t QvUiUnusedAnswers() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  size_t n = s.buttons.size() + s.files.size() + s.folders.size();
  for (const auto& entry : s.oneShot) n += entry.second.size();
  return n;
}

bool QvUiClick(HWND dialog, int id) {
  HWND control = UsableControl(dialog, id);
  if (control == nullptr) return false;
  SendMessageA(control, BM_CLICK, 0, 0);
  return true;
}

bool QvUiSetCheck(HWND dialog, int id, bool checked) {
  HWND control = UsableControl(dialog, id);
  if (control == nullptr) return false;
  bool now = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (now != checked) SendMessageA(control, BM_CLICK, 0, 0);
  return (SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) == checked;
}

bool QvUiType(HWND dialog, int id, const std::string& text) {
  HWND control = UsableControl(dialog, id);
  if (control == nullptr) return false;
  SendMessageA(control, QVM_USERTYPE, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

bool QvUiSelect(HWND dialog, int id, int index) {
  HWND control = UsableControl(dialog, id);
  if (control == nullptr) return false;
  return SendMessageA(control, QVM_USERSELECT, static_cast<WPARAM>(index), 0) != 0;
}

bool QvUiSelectText(HWND dialog, int id, const std::string& text) {
  HWND control = UsableControl(dialog, id);
  if (control == nullptr) return false;
  std::string cls = ClassOf(control);
  LRESULT index = -1;
  if (cls == "COMBOBOX") {
    index = SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  } else if (cls == "LISTBOX") {
    index = SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  } else if (cls == "SYSLISTVIEW32") {
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    index = SendMessageA(control, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
  }
  if (index < 0) return false;
  return SendMessageA(control, QVM_USERSELECT, static_cast<WPARAM>(index), 0) != 0;
}

bool QvUiDoubleClick(HWND dialog, int id, int index) {
  HWND control = UsableControl(dialog, id);
  if (control == nullptr) return false;
  return SendMessageA(control, QVM_USERDBLCLK, static_cast<WPARAM>(index), 0) != 0;
}

bool QvUiHtmlClick(HWND dialog, const std::string& element) {
  if (!IsWindow(dialog)) return false;
  return SendMessageA(dialog, QVM_HTMLCLICK, 0, reinterpret_cast<LPARAM>(element.c_str())) != 0;
}

std::string QvUiText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return std::string();
  int n = GetWindowTextLengthA(control);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(control, &s[0], n + 1);
  s.resize(static_cast<size_t>(got));
  return s;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  std::string how;
  int answer = QvUiAnswerBox(type, &how);
  QvUiRecord r;
  r.kind = "messagebox";
  r.title = caption != nullptr ? caption : "Error";
  r.text = text != nullptr ? text : "";
  r.detail = Describe(type);
  r.answer = std::string(QvUiButtonName(answer)) + (how == "answered" ? "" : " " + how);
  QvUiRecordShown(r);
  return answer;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::string t = text != nullptr ? QvUtf16ToUtf8(text) : std::string();
  std::string c = caption != nullptr ? QvUtf16ToUtf8(caption) : std::string();
  return MessageBoxA(owner, t.c_str(), caption != nullptr ? c.c_str() : nullptr, type);
}

BOOL MessageBeep(UINT) { return TRUE; }
