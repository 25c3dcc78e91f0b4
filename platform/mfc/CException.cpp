#include "platform/mfc/CException.h"

#include <algorithm>
#include <cstring>

#include "platform/win/WinCodePage.h"
#include "platform/win/WinError.h"

CException::~CException() = default;

void CException::Delete() {
  if (m_bAutoDelete > 0) delete this;
}

CStringA CException::Message() const { return CStringA(); }

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  const CStringA text = Message();
  if (lpszError && nMaxError > 0) {
    size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), nMaxError - 1);
    // Never leave half a UTF-8 sequence at the end.
    while (n > 0 && n < static_cast<size_t>(text.GetLength()) &&
           (static_cast<unsigned char>(text.GetString()[n]) & 0xC0) == 0x80)
      --n;
    memcpy(lpszError, text.GetString(), n);
    lpszError[n] = '\0';
  }
  return text.IsEmpty() ? FALSE : TRUE;
}

BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  const CStringW text(Message());
  if (lpszError && nMaxError > 0) {
    const size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), nMaxError - 1);
    memcpy(lpszError, text.GetString(), n * sizeof(WCHAR));
    lpszError[n] = u'\0';
  }
  return text.IsEmpty() ? FALSE : TRUE;
}

CSimpleException::~CSimpleException() = default;

CMemoryException::~CMemoryException() = default;
CStringA CMemoryException::Message() const { return "Out of memory."; }

CInvalidArgException::~CInvalidArgException() = default;
CStringA CInvalidArgException::Message() const { return "Encountered an improper argument."; }

CNotSupportedException::~CNotSupportedException() = default;
CStringA CNotSupportedException::Message() const { return "Unsupported operation was attempted."; }

CResourceException::~CResourceException() = default;
CStringA CResourceException::Message() const { return "A required resource was unavailable."; }

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

CFileException::~CFileException() = default;

int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case ERROR_SUCCESS:
      return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
    case ERROR_NOACCESS:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
      return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
      return hardIO;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    default:
      return genericException;
  }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

CStringA CFileException::Message() const {
  const char* what;
  switch (m_cause) {
    case none: what = "No error occurred."; break;
    case fileNotFound: what = "%s was not found."; break;
    case badPath: what = "%s contains an invalid path."; break;
    case tooManyOpenFiles: what = "%s could not be opened because there are too many open files."; break;
    case accessDenied: what = "Access to %s was denied."; break;
    case invalidFile: what = "An unsupported operation was attempted on %s."; break;
    case removeCurrentDir: what = "%s could not be removed because it is the current directory."; break;
    case directoryFull: what = "%s could not be created because the directory is full."; break;
    case badSeek: what = "Seek failed on %s."; break;
    case hardIO: what = "A hardware I/O error was reported while accessing %s."; break;
    case sharingViolation: what = "A sharing violation occurred while accessing %s."; break;
    case lockViolation: what = "A locking violation occurred while accessing %s."; break;
    case diskFull: what = "Disk full while accessing %s."; break;
    case endOfFile: what = "An attempt was made to access %s past its end."; break;
    default: what = "An unexpected error occurred while accessing %s."; break;
  }
  CStringA text;
  text.Format(what, m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
  return text;
}

void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowResourceException() { throw new CResourceException(); }
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AtlThrow(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) AfxThrowMemoryException();
  if (hr == E_INVALIDARG) AfxThrowInvalidArgException();
  AfxThrowNotSupportedException();
}
