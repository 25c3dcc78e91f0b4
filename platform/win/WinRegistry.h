// The registry: a per-user store kept in files beside the application data, one file per root key
// ($XDG_CONFIG_HOME/qvwin-registry/HKCU.reg, HKLM.reg, HKCR.reg; the folder is $QV_REGISTRY_DIR when set).
// Every change rewrites its file atomically (temporary file and rename); a file changed by another process
// is read again on the next call. Key and value names compare case-insensitively and keep their spelling.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinTypes.h"

#include <string>

typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002))))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000003))))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// Never creates a key.
QV_WINAPI LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
QV_WINAPI LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
QV_WINAPI LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                  REGSAM desired, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
QV_WINAPI LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                                  LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
QV_WINAPI LSTATUS RegCloseKey(HKEY key);
QV_WINAPI LSTATUS RegFlushKey(HKEY key);
// Strings are kept as UTF-16; the narrow twins convert REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data.
QV_WINAPI LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                   LPDWORD dataSize);
QV_WINAPI LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                   LPDWORD dataSize);
QV_WINAPI LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
QV_WINAPI LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// The default value of a subkey, as a string.
QV_WINAPI LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize);
QV_WINAPI LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize);
QV_WINAPI LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
QV_WINAPI LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
// Fails with ERROR_ACCESS_DENIED while the key has subkeys, as on Windows.
QV_WINAPI LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
QV_WINAPI LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Subkeys in name order; values in the order they were first set.
QV_WINAPI LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                                LPDWORD classSize, LPFILETIME lastWriteTime);
QV_WINAPI LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                                LPDWORD classSize, LPFILETIME lastWriteTime);
QV_WINAPI LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                                LPDWORD type, LPBYTE data, LPDWORD dataSize);
QV_WINAPI LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                                LPDWORD type, LPBYTE data, LPDWORD dataSize);

inline LSTATUS RegOpenKeyEx(HKEY k, LPCSTR s, DWORD o, REGSAM d, PHKEY r) { return RegOpenKeyExA(k, s, o, d, r); }
inline LSTATUS RegCreateKeyEx(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM d, LPSECURITY_ATTRIBUTES sa, PHKEY h,
                              LPDWORD disp) {
  return RegCreateKeyExA(k, s, r, c, o, d, sa, h, disp);
}
inline LSTATUS RegQueryValueEx(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  return RegQueryValueExA(k, n, r, t, d, s);
}
inline LSTATUS RegSetValueEx(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
  return RegSetValueExA(k, n, r, t, d, s);
}
inline LSTATUS RegQueryValue(HKEY k, LPCSTR s, LPSTR d, PLONG n) { return RegQueryValueA(k, s, d, n); }
inline LSTATUS RegDeleteValue(HKEY k, LPCSTR n) { return RegDeleteValueA(k, n); }
inline LSTATUS RegDeleteKey(HKEY k, LPCSTR s) { return RegDeleteKeyA(k, s); }

// Drops what is in memory, so that the next call reads the files again (from $QV_REGISTRY_DIR as it is then).
QV_WINAPI void QvRegistryReload();
// The folder the registry files are in.
QV_WINAPI std::string QvRegistryFolder();
