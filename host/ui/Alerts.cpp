// The host's alerts: recorded in the user-interface journal and answered from its button queue
// (platform/win/WinUiAnswers.h). A queued answer names a button (ok, cancel, yes, no); without one, or with
// one the alert does not offer, the safe default is taken: Cancel, else No, else the last button.
#include <string>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"
#include "platform/win/WinUiAnswers.h"

namespace {

std::string Plain(const char* title) {
  std::string s;
  for (const char* p = title; p != nullptr && *p != '\0'; ++p) {
    if (*p != '&') s += *p;
  }
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

const char* IconName(ASInt32 icon) {
  switch (icon) {
    case ALERT_STOP:
      return "stop icon";
    case ALERT_CAUTION:
      return "caution icon";
    case ALERT_NOTE:
      return "note icon";
    case ALERT_QUESTION:
      return "question icon";
    default:
      return "no icon";
  }
}

// The 1-based button the alert answers with.
ASInt32 Answer(const std::vector<std::string>& buttons, std::string* how) {
  ASInt32 safe = static_cast<ASInt32>(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (Lower(buttons[i]) == "no") safe = static_cast<ASInt32>(i + 1);
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (Lower(buttons[i]) == "cancel") safe = static_cast<ASInt32>(i + 1);
  }
  if (buttons.size() <= 1) {
    *how = "(only button)";
    return 1;
  }
  int id = 0;
  if (!QvUiTakeButton(&id)) {
    *how = "(default)";
    return safe;
  }
  std::string wanted = QvUiButtonName(id);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (Lower(buttons[i]) == wanted) {
      *how = "answered";
      return static_cast<ASInt32>(i + 1);
    }
  }
  *how = "(no button " + wanted + ": default)";
  return safe;
}

ASInt32 Show(ASInt32 icon, const char* message, const std::vector<std::string>& buttons) {
  std::string how;
  ASInt32 chosen = Answer(buttons, &how);
  QvUiRecord r;
  r.kind = "alert";
  r.text = message != nullptr ? message : "";
  std::string list;
  for (const std::string& b : buttons) list += (list.empty() ? "" : "/") + Lower(b);
  r.detail = list + ", " + IconName(icon);
  r.answer = Lower(buttons.at(static_cast<size_t>(chosen - 1))) + (how == "answered" ? "" : " " + how);
  QvUiRecordShown(r);
  return chosen;
}

}  // namespace

namespace host {
namespace api {

ASInt32 AVAlert(ASInt32 iconType, const char* message, const char* button1, const char* button2, const char* button3,
                ASBool) {
  if (message == nullptr) throw host::Error(genErrBadParm);
  std::vector<std::string> buttons;
  for (const char* b : {button1, button2, button3}) {
    if (b == nullptr) break;
    buttons.push_back(Plain(b));
  }
  if (buttons.empty()) buttons.push_back("OK");
  return Show(iconType, message, buttons);
}

void AVAlertNote(const char* message) {
  if (message == nullptr) throw host::Error(genErrBadParm);
  Show(ALERT_NOTE, message, {"OK"});
}

ASBool AVAlertConfirm(const char* message) {
  if (message == nullptr) throw host::Error(genErrBadParm);
  return Show(ALERT_CAUTION, message, {"OK", "Cancel"}) == 1 ? 1 : 0;
}

}  // namespace api
}  // namespace host
