/*
 * Searches one entry ahead of the caller: FindFile reads the first match into m_next, and
 * FindNextFile moves it to m_found and fetches its successor, which is how it knows whether more
 * follow. The getters read m_found alone and answer empty, zero or FALSE until FindNextFile has
 * run. FindFile also cuts m_strRoot from the pattern, and GetFilePath joins it to the entry's
 * name.
 */
#include "platform/mfc/CFileFind.h"

#include <algorithm>
#include <cstring>

#include "platform/win/WinHandle.h"

CFileFind::CFileFind() : m_hContext(INVALID_HANDLE_VALUE) {
  memset(&m_found, 0, sizeof m_found);
  memset(&m_next, 0, sizeof m_next);
}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  if (m_hContext != INVALID_HANDLE_VALUE) FindClose(m_hContext);
  // Resetting the handle keeps a second Close, or the destructor's, from closing it twice.
  m_hContext = INVALID_HANDLE_VALUE;
  m_bHasFound = m_bHasNext = false;
  m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD /*dwUnused*/) {
  Close();
  const CStringA pattern(pstrName && *pstrName ? pstrName : "*.*");
  m_hContext = FindFirstFileW(CStringW(pattern).GetString(), &m_next);
  if (m_hContext == INVALID_HANDLE_VALUE) return FALSE;
  m_bHasNext = true;
  const int slash = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
  // The root leaves out the slash: "Z:\docs\*.pdf" gives "Z:\docs", and GetFilePath puts the
  // separator back.
  if (slash >= 0)
    m_strRoot = pattern.Left(slash);
  else if (pattern.GetLength() >= 2 && pattern[1] == ':')
    m_strRoot = pattern.Left(2);
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  // After the last entry a further call answers FALSE and leaves m_found there.
  if (!m_bHasNext) return FALSE;
  m_found = m_next;
  m_bHasFound = true;
  m_bHasNext = FindNextFileW(m_hContext, &m_next) != FALSE;
  return m_bHasNext ? TRUE : FALSE;
}

CStringA CFileFind::GetFileName() const {
  return m_bHasFound ? CStringA(m_found.cFileName) : CStringA();
}

CStringA CFileFind::GetFilePath() const {
  if (!m_bHasFound) return CStringA();
  CStringA path = m_strRoot;
  if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\' && path[path.GetLength() - 1] != '/') path += '\\';
  return path + GetFileName();
}

CStringA CFileFind::GetFileTitle() const {
  const CStringA name = GetFileName();
  const int dot = name.ReverseFind('.');
  // "a.tar.gz" gives "a.tar"; a dot at index 0 does not count, so ".cfg" stays whole.
  return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const {
  // The high half is widened before the shift: high 1 and low 5 give 4294967301.
  return m_bHasFound ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (!m_bHasFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_found.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (!m_bHasFound) return FALSE;
  refTime = CTime(m_found.ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const {
  if (!m_bHasFound) return FALSE;
  refTime = CTime(m_found.ftCreationTime);
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
  if (!m_bHasFound) return FALSE;
  refTime = CTime(m_found.ftLastAccessTime);
  return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  // One shared bit is enough, so a mask of several attributes need not match in full.
  return m_bHasFound && (m_found.dwFileAttributes & dwMask) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
  if (!IsDirectory()) return FALSE;
  const char16_t* n = m_found.cFileName;
  return (n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0))) ? TRUE : FALSE;
}
