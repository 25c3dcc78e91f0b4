// Win32 error codes, the per-thread last error, and the one table that turns errno values into Win32 codes.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_CURRENT_DIRECTORY 16L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_SEEK 25L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_BAD_NETPATH 53L
#define ERROR_FILE_EXISTS 80L
#define ERROR_CANNOT_MAKE 82L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_OPEN_FAILED 110L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BUSY 170L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_PARTIAL_COPY 299L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_NOT_FOUND 1168L
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_NO_ASSOCIATION 1155L
#define ERROR_CANCELLED 1223L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#define ERROR_TIMEOUT 1460L
#define ERROR_INVALID_DATATYPE 1804L
#define ERROR_USER_MAPPED_FILE 1224L
#define ERROR_NO_TOKEN 1008L
#define ERROR_NOACCESS 998L
#define ERROR_LOGON_FAILURE 1326L
#define ERROR_DECRYPTION_FAILED 6001L
#define ERROR_ENCRYPTION_FAILED 6000L

// HRESULT helpers and the codes the layer returns.
#define S_OK static_cast<HRESULT>(0L)
#define S_FALSE static_cast<HRESULT>(1L)
#define E_FAIL static_cast<HRESULT>(0x80004005L)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EL)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001L)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_FROM_WIN32(x) \
  (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x) : static_cast<HRESULT>((static_cast<DWORD>(x) & 0x0000FFFF) | 0x80070000u))

// CryptoAPI errors (as DWORD values of GetLastError).
#define NTE_BAD_DATA static_cast<DWORD>(0x80090005L)
#define NTE_BAD_ALGID static_cast<DWORD>(0x80090008L)
#define NTE_BAD_FLAGS static_cast<DWORD>(0x80090009L)
#define NTE_BAD_TYPE static_cast<DWORD>(0x8009000AL)
#define NTE_BAD_HASH static_cast<DWORD>(0x80090002L)
#define NTE_BAD_UID static_cast<DWORD>(0x80090001L)
#define NTE_BAD_HASH_STATE static_cast<DWORD>(0x8009000CL)

QV_WINAPI DWORD GetLastError();
QV_WINAPI void SetLastError(DWORD error);

// The Win32 code for an errno value (the one table of the layer); ERROR_GEN_FAILURE for unknown values.
QV_WINAPI DWORD QvErrorFromErrno(int err);
// Sets the last error from errno (or from `err`) and returns FALSE, for `return QvFailErrno();`.
QV_WINAPI BOOL QvFailErrno();
QV_WINAPI BOOL QvFailErrno(int err);
// Sets the last error and returns FALSE.
QV_WINAPI BOOL QvFail(DWORD error);

// FormatMessage with FORMAT_MESSAGE_FROM_SYSTEM: the English text of the codes above.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a LPSTR*/LPWSTR* that receives a LocalAlloc'd text.
QV_WINAPI DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size, void* args);
QV_WINAPI DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size, void* args);
inline DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size, void* args) {
  return FormatMessageA(flags, source, messageId, languageId, buffer, size, args);
}
