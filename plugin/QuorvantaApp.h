// The plug-in's application object and the process-wide state that goes with it.
//
// The object is made by the plug-in's module start-up (QvModuleStartup, which the host runs after loading
// the library and before PlugInMain), which then runs the class library's module start-up and so
// InitInstance. The module exit (QvModuleExit, after the unload callback) runs ExitInstance, which closes
// the processing log, and deletes the object.
#pragma once

#include "foundation/SecuritySettings.h"
#include "platform/mfc/Mfc.h"

class CQuorvantaApp : public CWinApp {
 public:
  CQuorvantaApp();
  ~CQuorvantaApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Opens the processing log in append mode when logging is enabled.
  void StartLog();
  void StopLog();

  CString m_modulePath;          // the plug-in's own file, upper-cased
  CString m_settingsFile;        // settings folder + "Quorvanta.cfs"
  CString m_searchSettingsFile;  // settings folder + "QuorvantaSearchSettings.cfs"
  CString m_settingsFolder;      // application-data folder + "\Zendrik\Quorvanta\"
  bool m_loggingEnabled = false;
  CString m_logFile;             // settings folder + "QuorvantaLog.txt"

  DECLARE_MESSAGE_MAP()
};

// The application object; null before the module start-up and after the module exit.
CQuorvantaApp* GetQuorvantaApp();

// The help file beside the plug-in: the upper-cased module path with every ".API" replaced by ".CHM".
CString HelpFilePathFor(const CString& upperModulePath);

// Process-wide settings of the menu commands.
extern CSecuritySettings gPasswordProtectSettings;  // loaded from and saved to the settings file
extern CString gAllowedFileExtensions;              // extensions an unattended run processes ("pdf")

// The module start-up and exit the host runs (PlugInRecords.h). `modulePath` is the module's file in
// Windows form; null reads it from the loaded module.
extern "C" __attribute__((visibility("default"))) int QvModuleStartup(void* moduleHandle, const char* modulePath);
extern "C" __attribute__((visibility("default"))) int QvModuleExit();
