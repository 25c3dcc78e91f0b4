#include "host/ui/UiSession.h"

#include "host/engine/core/EventLoop.h"
#include "host/api/HostImpl.h"
#include "host/ui/IdleProcs.h"
#include "host/ui/MainWindow.h"
#include "host/ui/Menus.h"

namespace host {
namespace ui {
namespace {

int g_sourceId = 0;

// One turn of the loop for the user interface: the waiting messages, then the idle procedures that are
// due; when neither had anything to do, the tick clock moves on to the next due procedure. With no
// message waiting and no idle procedure left, the source leaves the loop, so that the loop can end.
void Turn() {
  int dispatched = PumpMessages();
  if (host::QuitRequested()) return;
  int ran = RunDueIdleProcs();
  if (dispatched == 0 && ran == 0) RunNextIdleProcs();
  if (IdleProcCount() == 0 && QvPendingMessageCount() == 0 && g_sourceId != 0) {
    host::RemoveIdleProc(g_sourceId);
    g_sourceId = 0;
  }
}

}  // namespace

void WakeEventSources() {
  if (g_sourceId == 0) g_sourceId = host::AddIdleProc(&Turn);
}

void StartUi() {
  CreateMainWindow();
  WakeEventSources();
}

void StopUi() {
  if (g_sourceId != 0) host::RemoveIdleProc(g_sourceId);
  g_sourceId = 0;
  DestroyMainWindow();
  ResetIdleProcs();
}

bool ExecuteMenuItemByName(const std::string& name, std::string* error) {
  AVMenuItem item = FindMenuItem(name);
  if (item == nullptr) {
    if (error != nullptr) *error = "no menu item named \"" + name + "\"";
    return false;
  }
  if (!hostimpl::AVMenuItemIsEnabled(item)) {
    if (error != nullptr) *error = "the menu item \"" + name + "\" is disabled";
    return false;
  }
  hostimpl::AVMenuItemExecute(item);
  WakeEventSources();
  return true;
}

std::string FormatRecord(const QvUiRecord& r) {
  std::string s = "[" + r.kind + "]";
  if (!r.title.empty()) s += " " + r.title + ":";
  if (!r.text.empty()) s += " " + r.text;
  if (!r.detail.empty()) s += " (" + r.detail + ")";
  s += " -> " + r.answer;
  return s;
}

void EchoJournal(FILE* out, std::function<void(const QvUiRecord&)> also, std::function<void()> before) {
  if (out == nullptr) {
    QvUiSetObserver(nullptr);
    return;
  }
  QvUiSetObserver([out, also, before](const QvUiRecord& r) {
    if (before) before();
    std::fprintf(out, "%s\n", FormatRecord(r).c_str());
    for (size_t i = 0; i < r.rows.size(); ++i) std::fprintf(out, "  row %zu: %s\n", i + 1, r.rows[i].c_str());
    std::fflush(out);
    if (also) also(r);
  });
}

bool IsNote(const QvUiRecord& r) { return r.answer.find("(only button") != std::string::npos; }

std::string CancelOf(const QvUiRecord& r) {
  if (r.kind == "answer") return std::string();  // an action of the answers file, not a question
  std::string question = "the " + r.kind;
  if (!r.title.empty()) question += " \"" + r.title + "\"";
  if (r.kind == "dialog") {
    question += " (" + r.text + ")";
  } else if (r.kind == "messagebox" || r.kind == "alert") {
    question += ": \"" + r.text + "\"";
  }
  const std::string& a = r.answer;
  auto has = [&a](const char* marker) { return a.find(marker) != std::string::npos; };
  if (has("(default)") || has(": default)") || has("(no answer")) return "no answer for " + question;
  if (has("(driver left it open")) return "the answers did not close " + question;
  if (a == "cancel" || a.rfind("cancel ", 0) == 0 || (a.rfind("IDCANCEL", 0) == 0 && !IsNote(r)))
    return question + " was answered Cancel";
  return std::string();
}

}  // namespace ui
}  // namespace host
