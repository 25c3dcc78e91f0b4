/*
 * Keeps the current application object, fills in its names and paths when the module starts, and
 * reads and writes its profile values through the registry. Start-up needs a CWinApp already
 * constructed, because the constructor is what publishes the object that the Afx functions look
 * up. Each profile call opens its section key, uses it and closes it again, so no registry handle
 * is held between calls. Help requests are appended to a mutex-guarded list, which callers receive
 * as a copy.
 */
#include "platform/mfc/ui/CWinApp.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/mfc/StringResources.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinSystem.h"

namespace {

// The most recently constructed application; a destructor clears this only if it still points at
// the object being destroyed.
CWinApp* g_app = nullptr;

std::mutex g_helpMutex;
// The list is allocated once and never deleted, so it stays usable while static objects are being
// destroyed at exit.
std::vector<QvHelpCall>& HelpCalls() {
  static auto* calls = new std::vector<QvHelpCall>;
  return *calls;
}

// Frees the old string before copying the new one, so value must not point into the field being
// replaced. The field must hold malloc memory or null; a null value just clears it.
void Replace(LPCSTR& field, const char* value) {
  free(const_cast<char*>(field));
  field = value != nullptr ? strdup(value) : nullptr;
}

void RecordHelp(const char* kind, const CWinApp& app, DWORD_PTR data, UINT command) {
  QvHelpCall call;
  call.kind = kind;
  call.helpFile = app.m_pszHelpFilePath != nullptr ? app.m_pszHelpFilePath : "";
  call.data = data;
  call.command = command;
  // Only for this command is data read as a string address. The text is copied now because the
  // caller's buffer need not outlive the call.
  if (command == HH_DISPLAY_TOPIC && data != 0) call.topic = reinterpret_cast<const char*>(data);
  std::lock_guard<std::mutex> lock(g_helpMutex);
  HelpCalls().push_back(call);
}

const UINT kAppTitleId = 0xE000;  // the application title string resource

}  // namespace

CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return 0; }

CWinApp::CWinApp(LPCSTR lpszAppName) {
  // Without a name the field stays null, which lets AfxModuleStartup choose one later.
  if (lpszAppName != nullptr) m_pszAppName = strdup(lpszAppName);
  g_app = this;
}

CWinApp::~CWinApp() {
  Replace(m_pszAppName, nullptr);
  Replace(m_pszExeName, nullptr);
  Replace(m_pszHelpFilePath, nullptr);
  Replace(m_pszRegistryKey, nullptr);
  Replace(m_pszProfileName, nullptr);
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

// Also switches the profile name to the application name. With no application name yet, the
// profile name becomes null, and GetAppRegistryKey returns null until one is set.
void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  Replace(m_pszRegistryKey, lpszRegistryKey);
  Replace(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  std::u16string text;
  // A missing string resource leaves the registry key and the profile name as they were.
  if (QvFindStringResource(nIDRegistryKey, text)) SetRegistryKey(QvUtf16ToUtf8(text).c_str());
}

void CWinApp::EnableHtmlHelp() { m_eHelpType = afxHTMLHelp; }

void CWinApp::HtmlHelp(DWORD_PTR dwData, UINT nCmd) { RecordHelp("HtmlHelp", *this, dwData, nCmd); }

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) { RecordHelp("WinHelp", *this, dwData, nCmd); }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(nIDResource)); }

HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return ::LoadCursorA(m_hInstance, MAKEINTRESOURCEA(nIDResource)); }

HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }

HKEY CWinApp::GetAppRegistryKey() {
  if (m_pszRegistryKey == nullptr || m_pszProfileName == nullptr) return nullptr;
  // With registry key "Maker" and profile name "Tool" the path is Software\Maker\Tool. The key is
  // created if missing, even when the caller only wants to read.
  std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                      nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR lpszSection) {
  HKEY app = GetAppRegistryKey();
  // A null section yields the application key itself, so it must not be closed here.
  if (app == nullptr || lpszSection == nullptr) return app;
  HKEY section = nullptr;
  DWORD disposition = 0;
  LSTATUS status = RegCreateKeyExA(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                                   nullptr, &section, &disposition);
  RegCloseKey(app);
  return status == ERROR_SUCCESS ? section : nullptr;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  HKEY key = GetSectionKey(lpszSection);
  if (key == nullptr) return static_cast<UINT>(nDefault);
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  LSTATUS status = RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  // A value of another type counts as absent. The default goes through the same unsigned return
  // type, so a default of -1 comes back as 4294967295.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return static_cast<UINT>(nDefault);
  return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  HKEY key = GetSectionKey(lpszSection);
  if (key == nullptr) return FALSE;
  DWORD value = static_cast<DWORD>(nValue);
  LSTATUS status = RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? TRUE : FALSE;
}

CStringA CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  CStringA fallback(lpszDefault);
  HKEY key = GetSectionKey(lpszSection);
  if (key == nullptr) return fallback;
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and asks only for the type and the size in bytes.
  LSTATUS status = RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    RegCloseKey(key);
    return fallback;
  }
  // The extra zero byte keeps the text terminated even when the stored value has no null of its
  // own; the result ends at the first null.
  std::string data(size + 1, '\0');
  status = RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&data[0]), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return fallback;
  return CStringA(data.c_str());
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  HKEY key = GetSectionKey(lpszSection);
  if (key == nullptr) return FALSE;
  LSTATUS status = ERROR_SUCCESS;
  if (lpszEntry == nullptr) {
    status = ERROR_SUCCESS;  // deleting a whole section is not needed by anything yet
  } else if (lpszValue == nullptr) {
    status = RegDeleteValueA(key, lpszEntry);
  } else {
    // The byte count includes the terminating null, so "abc" is stored as 4 bytes.
    status = RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                            static_cast<DWORD>(std::strlen(lpszValue) + 1));
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? TRUE : FALSE;
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app != nullptr ? g_app->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

BOOL AfxInitRichEdit2() { return TRUE; }

BOOL AfxModuleStartup(HINSTANCE instance, LPCSTR modulePath) {
  CWinApp* app = g_app;
  if (app == nullptr) return FALSE;
  app->m_hInstance = instance;
  std::string path;
  if (modulePath != nullptr) {
    path = modulePath;
  } else {
    char buffer[4096] = {};
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(instance), buffer, sizeof buffer);
    path.assign(buffer, n);
  }
  // Names from the file: "X:\dir\Name.ext" gives the exe name "Name" and the help file "X:\dir\Name.HLP".
  size_t slash = path.find_last_of("\\/");
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.rfind('.');
  std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  // From here on only names that are still null are filled in, so values set before start-up are
  // kept.
  if (app->m_pszExeName == nullptr) Replace(app->m_pszExeName, stem.c_str());
  if (app->m_pszAppName == nullptr) {
    std::u16string title;
    // The title resource is preferred to the file stem. The converted temporary lives until
    // Replace has copied it.
    Replace(app->m_pszAppName, QvFindStringResource(kAppTitleId, title) ? QvUtf16ToUtf8(title).c_str() : stem.c_str());
  }
  if (app->m_pszHelpFilePath == nullptr && !path.empty()) {
    size_t pathDot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "X:\v1.2\Name" is kept whole and gives
    // "X:\v1.2\Name.HLP".
    std::string base = pathDot == std::string::npos || (slash != std::string::npos && pathDot < slash)
                           ? path
                           : path.substr(0, pathDot);
    Replace(app->m_pszHelpFilePath, (base + ".HLP").c_str());
  }
  if (app->m_pszProfileName == nullptr) Replace(app->m_pszProfileName, (stem + ".INI").c_str());
  return app->InitInstance();
}

int AfxModuleExit() { return g_app != nullptr ? g_app->ExitInstance() : 0; }

std::vector<QvHelpCall> QvHelpCalls() {
  std::lock_guard<std::mutex> lock(g_helpMutex);
  return HelpCalls();
}

void QvClearHelpCalls() {
  std::lock_guard<std::mutex> lock(g_helpMutex);
  HelpCalls().clear();
}
