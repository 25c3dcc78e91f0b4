// The application object. A library built on the class library has one; its module start-up
// (AfxModuleStartup, what the library's entry point does on Windows) fills in the names and paths and runs
// InitInstance, and its exit runs ExitInstance. Profile values live in the Windows layer's registry under
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>. Help calls are recorded, not shown.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CStringT.h"
#include "platform/mfc/ui/CCmdTarget.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WinWindow.h"

class CWnd;

class QV_MFC_API CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  ~CWinThread() override;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  CWnd* m_pMainWnd = nullptr;
};

enum AFX_HELP_TYPE { afxWinHelp = 0, afxHTMLHelp = 1 };

#define HELP_CONTEXT 0x0001
#define HELP_FINDER 0x000B
#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_HELP_CONTEXT 0x000F

// One help request as the application made it.
struct QvHelpCall {
  std::string kind;      // "HtmlHelp" or "WinHelp"
  std::string helpFile;  // the application's help file path at the time
  DWORD_PTR data = 0;    // the context id, or the address of a topic text for HH_DISPLAY_TOPIC
  std::string topic;     // the topic text when the command carries one
  UINT command = 0;
};

class QV_MFC_API CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Strings the class library allocates with malloc and frees with free (programs replace them so).
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  AFX_HELP_TYPE m_eHelpType = afxWinHelp;

  BOOL InitInstance() override;
  int ExitInstance() override;

  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  void EnableHtmlHelp();
  virtual void HtmlHelp(DWORD_PTR dwData, UINT nCmd = HH_HELP_CONTEXT);
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

  // Icons and cursors of the module's resources and the standard ones, as recorded handles.
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;

  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CStringA GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  // Opened keys the caller closes; null when there is no registry key or it cannot be opened or made.
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCSTR lpszSection);
};

QV_MFC_API CWinApp* AfxGetApp();
QV_MFC_API HINSTANCE AfxGetInstanceHandle();
QV_MFC_API HINSTANCE AfxGetResourceHandle();
QV_MFC_API BOOL AfxInitRichEdit2();

// The module start-up of a library built on the class library: names and paths from the module's file
// (`modulePath`, a Windows-form path; the module file of `instance` when null), then InitInstance. FALSE
// when there is no application object or InitInstance failed.
QV_MFC_API BOOL AfxModuleStartup(HINSTANCE instance, LPCSTR modulePath = nullptr);
// The module exit: ExitInstance's code (0 without an application object).
QV_MFC_API int AfxModuleExit();

// Defines, in a library built on the class library, the two entries the host program calls after loading
// it and before unloading it (the names of platform/hostapi/PlugInRecords.h).
#define QV_IMPLEMENT_MODULE_ENTRIES()                                                              \
  extern "C" __attribute__((visibility("default"))) int QvModuleStartup(void* module, const char* path) { \
    return AfxModuleStartup(static_cast<HINSTANCE>(module), path);                                \
  }                                                                                                \
  extern "C" __attribute__((visibility("default"))) int QvModuleExit() { return AfxModuleExit(); }

// The help requests made so far, oldest first; and forgetting them.
QV_MFC_API std::vector<QvHelpCall> QvHelpCalls();
QV_MFC_API void QvClearHelpCalls();
