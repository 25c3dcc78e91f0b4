// The class library's exceptions. They are thrown as pointers to heap objects and the catcher deletes them:
//   try { ... } catch (CException* e) { e->Delete(); }
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CStringT.h"

class QV_MFC_API CException : public CObject {
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override;

  // Frees the exception when it was allocated on the heap (auto-delete); a no-op otherwise.
  void Delete();
  // Copies the exception's message, cut to nMaxError - 1 characters; FALSE when there is none.
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
  BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;

 protected:
  // The message in narrow text; empty when the exception has none.
  virtual CStringA Message() const;

 public:
  BOOL m_bAutoDelete;
};

class QV_MFC_API CSimpleException : public CException {
 public:
  using CException::CException;
  ~CSimpleException() override;
};

class QV_MFC_API CMemoryException : public CSimpleException {
 public:
  CMemoryException() = default;
  ~CMemoryException() override;

 protected:
  CStringA Message() const override;
};

class QV_MFC_API CInvalidArgException : public CSimpleException {
 public:
  CInvalidArgException() = default;
  ~CInvalidArgException() override;

 protected:
  CStringA Message() const override;
};

class QV_MFC_API CNotSupportedException : public CSimpleException {
 public:
  CNotSupportedException() = default;
  ~CNotSupportedException() override;

 protected:
  CStringA Message() const override;
};

class QV_MFC_API CResourceException : public CSimpleException {
 public:
  CResourceException() = default;
  ~CResourceException() override;

 protected:
  CStringA Message() const override;
};

class QV_MFC_API CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszArchiveName = nullptr);
  ~CFileException() override;

  // The cause that a Win32 error code stands for.
  static int OsErrorToException(LONG lOsError);
  // Throws a CFileException for a Win32 error code (nothing for 0).
  [[noreturn]] static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CStringA m_strFileName;

 protected:
  CStringA Message() const override;
};

[[noreturn]] QV_MFC_API void AfxThrowMemoryException();
[[noreturn]] QV_MFC_API void AfxThrowInvalidArgException();
[[noreturn]] QV_MFC_API void AfxThrowNotSupportedException();
[[noreturn]] QV_MFC_API void AfxThrowResourceException();
[[noreturn]] QV_MFC_API void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);

// The string and collection framework's error path: E_OUTOFMEMORY raises CMemoryException, E_INVALIDARG
// CInvalidArgException, anything else CNotSupportedException.
[[noreturn]] QV_MFC_API void AtlThrow(HRESULT hr);
