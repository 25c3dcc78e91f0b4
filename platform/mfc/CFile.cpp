#include "platform/mfc/CFile.h"

#include <algorithm>
#include <cstring>

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinHandle.h"

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

int NameStart(const CStringA& path) {
  const int slash = path.ReverseFind('\\');
  const int forward = path.ReverseFind('/');
  const int colon = path.ReverseFind(':');
  return std::max(std::max(slash, forward), colon) + 1;
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile() {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error)) throw new CFileException(error.m_cause, error.m_lOsError, lpszFileName);
}

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) : CFile(CStringA(lpszFileName).GetString(), nOpenFlags) {}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  return Open(CStringA(lpszFileName).GetString(), nOpenFlags, pError);
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_hFile != hFileNull) Abort();
  m_strFileName = lpszFileName;
  DWORD access = 0;
  switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
  }
  DWORD share = 0;
  switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // compatibility mode and exclusive
  }
  DWORD creation = OPEN_EXISTING;
  if (nOpenFlags & modeCreate) creation = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (nOpenFlags & osNoBuffer) flags |= FILE_FLAG_NO_BUFFERING;
  if (nOpenFlags & osWriteThrough) flags |= FILE_FLAG_WRITE_THROUGH;
  if (nOpenFlags & osRandomAccess) flags |= FILE_FLAG_RANDOM_ACCESS;
  if (nOpenFlags & osSequentialScan) flags |= FILE_FLAG_SEQUENTIAL_SCAN;

  const CStringW wide(m_strFileName);
  const HANDLE file = lpszFileName && *lpszFileName
                          ? CreateFileW(wide.GetString(), access, share, nullptr, creation, flags, nullptr)
                          : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    const LONG error = (lpszFileName && *lpszFileName) ? static_cast<LONG>(GetLastError()) : ERROR_PATH_NOT_FOUND;
    if (pError) {
      pError->m_lOsError = error;
      pError->m_cause = CFileException::OsErrorToException(error);
      pError->m_strFileName = m_strFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = file;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

void CFile::ThrowLastError() const {
  LONG error = static_cast<LONG>(GetLastError());
  if (error == 0) error = ERROR_GEN_FAILURE;
  CFileException::ThrowOsError(error, m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError();
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError();
  if (written != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (nFrom > end) AfxThrowInvalidArgException();
  LARGE_INTEGER distance, position;
  distance.QuadPart = lOff;
  position.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, distance, &position, nFrom)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER distance, position;
  distance.QuadPart = 0;
  position.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, distance, &position, FILE_CURRENT)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  size.QuadPart = 0;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  Seek(static_cast<LONGLONG>(dwNewLen), begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  BOOL ok = TRUE;
  if (m_hFile != hFileNull) ok = CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (!ok) ThrowLastError();
  m_strFileName.Empty();
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CStringA CFile::GetFileName() const {
  return m_strFileName.Mid(NameStart(m_strFileName));
}

CStringA CFile::GetFileTitle() const {
  CStringA name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  if (m_hFile == hFileNull || m_strFileName.IsEmpty()) return FALSE;
  return GetStatus(m_strFileName, rStatus);
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  rStatus = CFileStatus();
  if (!lpszFileName || !*lpszFileName) return FALSE;
  WIN32_FILE_ATTRIBUTE_DATA data;
  memset(&data, 0, sizeof data);
  const CStringW wide(lpszFileName);
  if (!GetFileAttributesExW(wide.GetString(), GetFileExInfoStandard, &data)) return FALSE;
  const size_t length = strlen(lpszFileName);
  if (length < MAX_PATH) memcpy(rStatus.m_szFullName, lpszFileName, length + 1);
  rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes & 0xFF);
  rStatus.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  rStatus.m_ctime = CTime(data.ftCreationTime);
  rStatus.m_atime = CTime(data.ftLastAccessTime);
  rStatus.m_mtime = CTime(data.ftLastWriteTime);
  return TRUE;
}

void CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status) {
  const CStringW wide(lpszFileName);
  const DWORD current = GetFileAttributesW(wide.GetString());
  if (current == INVALID_FILE_ATTRIBUTES) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
  const DWORD wanted = status.m_attribute;
  const bool changeAttributes = (current & 0xFF) != wanted;
  // A read-only file must lose that attribute before its times can be written.
  if (changeAttributes && (current & FILE_ATTRIBUTE_READONLY)) {
    if (!SetFileAttributesW(wide.GetString(), wanted))
      CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
  }
  if (status.m_mtime.GetTime() != 0) {
    const HANDLE file = CreateFileW(wide.GetString(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
    FILETIME created, accessed;
    const FILETIME written = QvUnixToFileTime(status.m_mtime.GetTime());
    if (status.m_ctime.GetTime() != 0) created = QvUnixToFileTime(status.m_ctime.GetTime());
    if (status.m_atime.GetTime() != 0) accessed = QvUnixToFileTime(status.m_atime.GetTime());
    const BOOL ok = SetFileTime(file, status.m_ctime.GetTime() != 0 ? &created : nullptr,
                                status.m_atime.GetTime() != 0 ? &accessed : nullptr, &written);
    const LONG error = static_cast<LONG>(GetLastError());
    CloseHandle(file);
    if (!ok) CFileException::ThrowOsError(error, lpszFileName);
  }
  if (changeAttributes && !(current & FILE_ATTRIBUTE_READONLY)) {
    if (!SetFileAttributesW(wide.GetString(), wanted))
      CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
  }
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (!MoveFileW(CStringW(lpszOldName).GetString(), CStringW(lpszNewName).GetString()))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void CFile::Remove(LPCSTR lpszFileName) {
  if (!DeleteFileW(CStringW(lpszFileName).GetString()))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
