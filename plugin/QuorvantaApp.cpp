#include "plugin/QuorvantaApp.h"

#include <string>
#include <vector>

#include "foundation/MachineFacts.h"
#include "platform/hostapi/PlugInRecords.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinSystem.h"
#include "plugin/ProcessingLog.h"

CSecuritySettings gPasswordProtectSettings;
CString gAllowedFileExtensions("pdf");

namespace {

CQuorvantaApp* g_theApp = nullptr;
// The module file the host named at start-up; empty: read it from the loaded module.
std::string g_startupModulePath;

std::string LoadedModulePath() {
  const HMODULE module = QvModuleOf(reinterpret_cast<const void*>(&QvModuleStartup));
  // Linux paths can be longer than the 255 characters a Windows module path had: grow until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameA(module, buffer.data(), size);
    if (length == 0) return std::string();
    if (length < size - 1) return std::string(buffer.data(), length);
    buffer.assign(buffer.size() * 2, 0);
  }
}

// The pointer types of the host's look-ups and ours must agree.
static_assert(sizeof(QvModuleStartupProcType) == sizeof(&QvModuleStartup), "module start-up signature");

}  // namespace

BEGIN_MESSAGE_MAP(CQuorvantaApp, CWinApp)
END_MESSAGE_MAP()

CQuorvantaApp::CQuorvantaApp() : CWinApp(nullptr) {}

CQuorvantaApp::~CQuorvantaApp() = default;

CQuorvantaApp* GetQuorvantaApp() { return g_theApp; }

CString HelpFilePathFor(const CString& upperModulePath) {
  CString help = upperModulePath;
  help.Replace(".API", ".CHM");
  return help;
}

BOOL CQuorvantaApp::InitInstance() {
  EnableHtmlHelp();
  SetRegistryKey("Zendrik");
  free(const_cast<char*>(m_pszHelpFilePath));
  m_pszHelpFilePath = nullptr;
  AfxInitRichEdit2();

  std::string module = g_startupModulePath.empty() ? LoadedModulePath() : g_startupModulePath;
  _mbsupr(reinterpret_cast<unsigned char*>(&module[0]));
  m_modulePath = module.c_str();

  CString appData;
  GetAppDataFolder(appData);  // empty on failure: the names are then built on the bare folder text
  m_settingsFolder = appData + "\\Zendrik\\Quorvanta\\";
  m_settingsFile = m_settingsFolder + "Quorvanta.cfs";
  m_searchSettingsFile = m_settingsFolder + "QuorvantaSearchSettings.cfs";
  m_pszHelpFilePath = strdup(HelpFilePathFor(m_modulePath).GetString());
  m_logFile = m_settingsFolder + "QuorvantaLog.txt";
  m_loggingEnabled = true;
  CWinApp::InitInstance();
  return TRUE;
}

int CQuorvantaApp::ExitInstance() {
  StopLog();
  return CWinApp::ExitInstance();
}

void CQuorvantaApp::StartLog() {
  if (m_loggingEnabled) OpenLog(m_logFile.GetString(), true);
}

void CQuorvantaApp::StopLog() { CloseLog(m_modulePath.GetString()); }

int QvModuleStartup(void* moduleHandle, const char* modulePath) {
  g_startupModulePath = modulePath != nullptr ? modulePath : "";
  if (g_theApp == nullptr) g_theApp = new CQuorvantaApp;
  return AfxModuleStartup(static_cast<HINSTANCE>(moduleHandle), modulePath);
}

int QvModuleExit() {
  int code = AfxModuleExit();
  delete g_theApp;
  g_theApp = nullptr;
  return code;
}
