#include "plugin/Gate.h"

#include "foundation/HostMenusViews.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"
#include "plugin/DlgProtectedModeHTML.h"

bool VerifyHostForCommand() {
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  if (major < 9) {
    AVAlertNote("Can't execute in the Acrobat version prior 9.0.");
    return false;
  }
  if (!HasBatchEditMenuItem()) {
    AVAlertNote(
        "Quorvanta plug-in requires Adobe Acrobat Professional software installed on your computer.\n"
        "Batch processing is not available in Standard version.");
    return false;
  }
  if (IsHostInProtectedMode()) {
    CDlgProtectedModeHTML notice;
    notice.DoModal();
  }
  return true;
}

bool IsHostInProtectedMode() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return true;
  return !app->WriteProfileInt("Settings", "ProtectedModeProbe", 0);
}
