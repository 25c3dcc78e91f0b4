// The password-protect command's dialogs answered as a user answers them; shared by the command's tests
// and bench/bench_protect.
#pragma once

#include <string>

#include "platform/win/WinUiAnswers.h"
#include "resources/SecurityDialogIds.h"
#include "resources/resource.h"

// The input dialog: `folder` picked with "Add Folder", then OK.
inline void AnswerInputFolder(const std::string& folder) {
  QvUiQueueFolder(folder);
  QvUiQueueDialogAnswer("CDlgAddFiles", [](HWND h) {
    QvUiClick(h, IDC_ADD_FOLDER);
    QvUiClick(h, IDOK);
  });
}

// In the security settings dialog: an open password, typed twice.
inline void RequireOpenPassword(HWND settings, const std::string& password) {
  QvUiSetCheck(settings, IDC_REQUIRE_OPEN_PASSWORD, true);
  QvUiType(settings, IDC_OPEN_PASSWORD, password);
  QvUiType(settings, IDC_OPEN_PASSWORD_REPEAT, password);
}

// In the security settings dialog: restricted permissions under a permissions password (forms and
// signing only, low-resolution printing, no copying).
inline void RestrictPermissions(HWND settings, const std::string& password) {
  QvUiSetCheck(settings, IDC_RESTRICT_PERMISSIONS, true);
  QvUiType(settings, IDC_PERM_PASSWORD, password);
  QvUiType(settings, IDC_PERM_PASSWORD_REPEAT, password);
  QvUiSelectText(settings, IDC_ALLOW_CHANGES, "Filling Forms and Signing Only");
  QvUiSelectText(settings, IDC_ALLOW_PRINTING, "Low Resolution (150 dpi)");
  QvUiSetCheck(settings, IDC_ALLOW_COPYING, false);
}
