// The shell: file operations on lists of items, and opening documents, links and programs.
//
// Documents, folders and links (http:, https:, mailto:, file: ...) go to the opener: by default the program
// named by $QV_OPENER, else xdg-open, started without a shell; tests install their own with QvSetShellOpener.
// Programs (executable files) start with posix_spawn and an argument vector split from the parameters with
// the Windows rules; never through a shell.
// SHFileOperation works without a user interface: there is no recycle bin (FOF_ALLOWUNDO deletes), and
// where Windows would ask, the answer is "no" unless FOF_NOCONFIRMATION is given.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <string>

#include "platform/win/WinShowCommands.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_UNICODE 0x00004000
#define SEE_MASK_NO_CONSOLE 0x00008000
#define SEE_MASK_WAITFORINPUTIDLE 0x02000000

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
};
typedef SHELLEXECUTEINFOW* LPSHELLEXECUTEINFOW;

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
};
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFOA;

// Above 32 on success, else an SE_ERR_ code, as on Windows.
QV_WINAPI HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show);
QV_WINAPI HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
// With SEE_MASK_NOCLOSEPROCESS a started program's handle comes back in hProcess (null for the opener).
QV_WINAPI BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
QV_WINAPI BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
inline HINSTANCE ShellExecute(HWND o, LPCSTR v, LPCSTR f, LPCSTR p, LPCSTR d, INT s) { return ShellExecuteA(o, v, f, p, d, s); }
inline BOOL ShellExecuteEx(SHELLEXECUTEINFOA* i) { return ShellExecuteExA(i); }

// The opener of documents, folders and links: gets the verb ("open" when none was given) and the target
// (a Linux path, or the link as given); answers whether it could open it. An empty function restores the
// default.
using QvShellOpener = std::function<bool(const std::string& verb, const std::string& target)>;
QV_WINAPI void QvSetShellOpener(QvShellOpener opener);

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_CONFIRMMOUSE 0x0002
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
#define FOF_NOCOPYSECURITYATTRIBS 0x0800
#define FOF_NORECURSION 0x1000
#define FOF_NO_CONNECTED_ELEMENTS 0x2000
#define FOF_WANTNUKEWARNING 0x4000
#define FOF_NO_UI (FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR)
typedef WORD FILEOP_FLAGS;

// pFrom and pTo are lists of names, each terminated, the list ending with an empty name.
struct SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTW* LPSHFILEOPSTRUCTW;
struct SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;
  LPCSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTA* LPSHFILEOPSTRUCTA;
typedef SHFILEOPSTRUCTA SHFILEOPSTRUCT;

// 0 on success, else the Win32 error of the first failure.
QV_WINAPI int SHFileOperationW(LPSHFILEOPSTRUCTW op);
QV_WINAPI int SHFileOperationA(LPSHFILEOPSTRUCTA op);
inline int SHFileOperation(LPSHFILEOPSTRUCTA op) { return SHFileOperationA(op); }
