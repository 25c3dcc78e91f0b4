// The initialise and unload callbacks (menus, settings file, processing log, batch commands).
#include "plugin/PlugInHandshake.h"

#include "foundation/CabFile.h"
#include "foundation/HostPaths.h"
#include "plugin/BatchCommandIndex.h"
#include "plugin/BatchCommandPasswordProtect.h"
#include "plugin/BatchCommandProcessExternal.h"
#include "plugin/Menus.h"
#include "plugin/ProcessingLog.h"
#include "plugin/QuorvantaApp.h"

namespace {

// The settings file's keys.
const char kPasswordProtectKey[] = "PasswordProtectFiles";
const char kAllowLoggingKey[] = "AllowLogging";

void LoadSettingsFile(CQuorvantaApp& app) {
  CreateParentFolder(app.m_settingsFile);
  ASCab cab = LoadCabFromFile(app.m_settingsFile);
  if (cab == nullptr) return;
  ASCab security = ASCabGetCab(cab, kPasswordProtectKey);
  if (security != nullptr) gPasswordProtectSettings.Load(security);
  app.m_loggingEnabled = ASCabGetBool(cab, kAllowLoggingKey, true) != 0;
  ASCabDestroy(cab);
}

// Writes the password-protection settings and the logging switch back, keeping every other entry.
void SaveSettingsFile(const CQuorvantaApp& app) {
  ASCab cab = LoadCabFromFile(app.m_settingsFile);
  if (cab == nullptr) cab = ASCabNew();
  if (cab == nullptr) return;
  ASCab security = ASCabNew();
  CString problem;
  if (gPasswordProtectSettings.Save(security, &problem)) {
    ASCabPutCab(cab, kPasswordProtectKey, security);
  } else {
    // Writing the settings without the passwords would lose the ones stored before: those stay.
    ASCabDestroy(security);
    LogWriteLine("The password-protection settings were not saved. " + problem);
  }
  ASCabPutBool(cab, kAllowLoggingKey, app.m_loggingEnabled);
  SaveCabToFile(app.m_settingsFile, cab);
  ASCabDestroy(cab);
}

}  // namespace

ASBool PluginInit() {
  AddPluginMenus();
  CQuorvantaApp* app = GetQuorvantaApp();
  if (app != nullptr) {
    LoadSettingsFile(*app);
    app->StartLog();
  }
  RegisterRebuildIndexCommand();
  RegisterPurgeIndexCommand();
  RegisterProcessExternalCommand();
  RegisterPasswordProtectCommand();
  return true;
}

// The password-protect command is not released here: the host's Terminate callback clears it.
ASBool PluginUnload() {
  ReleaseRebuildIndexCommand();
  ReleasePurgeIndexCommand();
  ReleaseProcessExternalCommand();
  CQuorvantaApp* app = GetQuorvantaApp();
  if (app != nullptr) SaveSettingsFile(*app);
  return true;
}
