// The process and its surroundings: module file names, user and computer names, environment variables,
// special folders (XDG), process and thread ids.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <string>

// A module handle is the load address of the module, as on Windows; null is the main program.
// QvModuleOf answers the module that holds an address (a function or object of that module).
QV_WINAPI HMODULE QvModuleOf(const void* address);
QV_WINAPI HMODULE GetModuleHandleW(LPCWSTR moduleName);
QV_WINAPI HMODULE GetModuleHandleA(LPCSTR moduleName);
// The module's real path (links resolved) in Windows form. A short buffer gets the truncated, terminated
// text, the answer `size` and ERROR_INSUFFICIENT_BUFFER.
QV_WINAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
QV_WINAPI DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// Loads a shared library (a Windows-form or Linux path, or a bare name the dynamic loader searches);
// the module handle is its load address, as GetModuleHandle answers it.
QV_WINAPI HMODULE LoadLibraryW(LPCWSTR fileName);
QV_WINAPI HMODULE LoadLibraryA(LPCSTR fileName);
QV_WINAPI BOOL FreeLibrary(HMODULE module);
typedef void (*FARPROC)();
// By name only; ordinals are not offered.
QV_WINAPI FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
inline HMODULE LoadLibrary(LPCSTR f) { return LoadLibraryA(f); }
inline DWORD GetModuleFileName(HMODULE m, LPSTR f, DWORD n) { return GetModuleFileNameA(m, f, n); }
inline HMODULE GetModuleHandle(LPCSTR n) { return GetModuleHandleA(n); }

// *size holds the buffer size in characters and receives the length with the terminator
// (ERROR_INSUFFICIENT_BUFFER when short).
QV_WINAPI BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
QV_WINAPI BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
inline BOOL GetUserName(LPSTR b, LPDWORD n) { return GetUserNameA(b, n); }
// The host name up to its first dot, upper-cased and cut to 15 characters, as a NetBIOS name.
// *size receives the length without the terminator (ERROR_BUFFER_OVERFLOW and the size needed when short).
#define MAX_COMPUTERNAME_LENGTH 15
QV_WINAPI BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
QV_WINAPI BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
inline BOOL GetComputerName(LPSTR b, LPDWORD n) { return GetComputerNameA(b, n); }

// Environment at the UTF-8 boundary.
QV_WINAPI DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
QV_WINAPI DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
QV_WINAPI BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
QV_WINAPI BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
inline DWORD GetEnvironmentVariable(LPCSTR n, LPSTR b, DWORD s) { return GetEnvironmentVariableA(n, b, s); }
inline BOOL SetEnvironmentVariable(LPCSTR n, LPCSTR v) { return SetEnvironmentVariableA(n, v); }

QV_WINAPI DWORD GetCurrentProcessId();
QV_WINAPI DWORD GetCurrentThreadId();

// Special folders, in Windows form without a trailing backslash:
//   CSIDL_APPDATA         $XDG_CONFIG_HOME, else ~/.config
//   CSIDL_LOCAL_APPDATA   $XDG_DATA_HOME, else ~/.local/share
//   CSIDL_PERSONAL        $XDG_DOCUMENTS_DIR, else ~/Documents
//   CSIDL_DESKTOPDIRECTORY $XDG_DESKTOP_DIR, else ~/Desktop
//   CSIDL_PROFILE         $HOME
//   CSIDL_COMMON_APPDATA  /etc/xdg
//   CSIDL_PROGRAM_FILES   /opt
// With CSIDL_FLAG_CREATE the folder is created when missing.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_COMMON_DOCUMENTS 0x002E
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// `path` holds MAX_PATH characters. S_OK, or E_INVALIDARG for an unknown folder.
QV_WINAPI HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
QV_WINAPI HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
QV_WINAPI BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
QV_WINAPI BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
inline HRESULT SHGetFolderPath(HWND o, int f, HANDLE t, DWORD fl, LPSTR p) { return SHGetFolderPathA(o, f, t, fl, p); }
inline BOOL SHGetSpecialFolderPath(HWND o, LPSTR p, int f, BOOL c) { return SHGetSpecialFolderPathA(o, p, f, c); }

// The Linux folders behind the special folders (used by the registry and data protection as well).
QV_WINAPI std::string QvConfigHome();
QV_WINAPI std::string QvDataHome();
