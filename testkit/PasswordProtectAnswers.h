// The password-protect command's dialogs answered as a user answers them; shared by the command's tests
// and bench/bench_protect.
#pragma once

#include <string>

#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"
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

// The same answers as an answers file for `pdfhost --menu ZNDK:QuorvantaPasswordProtect`: the folder
// picked with "Add Folder", both passwords ("open sesame", "Owner-Pa55") and the restrictions above,
// then the confirmation.
inline std::string ProtectFolderAnswersFile(const std::string& folder) {
  return "# pick the folder, set both passwords and the permissions, confirm\n"
         "folder " + folder + "\n"
         "dialog CDlgAddFiles\n"
         "  click 1092                    # Add Folder...\n"
         "  click 1\n"
         "end\n"
         "dialog 120\n"
         "  check 1224 on\n"
         "  type 1018 \"open sesame\"\n"
         "  type 4040 \"open sesame\"\n"
         "  check 1225 on\n"
         "  type 4041 \"Owner-Pa55\"\n"
         "  type 4042 \"Owner-Pa55\"\n"
         "  select 4046 \"Filling Forms and Signing Only\"\n"
         "  select 4047 \"Low Resolution (150 dpi)\"\n"
         "  check 4048 off               # no copying of content\n"
         "  click 1\n"
         "end\n"
         "alert ok\n";
}
