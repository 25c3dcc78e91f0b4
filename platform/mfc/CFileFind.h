// The class library's folder search over the Windows layer's listings (sorted by name, masks matched
// without regard to case). Usage:
//   CFileFind finder;
//   for (BOOL more = finder.FindFile("Z:\\docs\\*.pdf"); more;) { more = finder.FindNextFile(); ... }
// FindNextFile moves to the next entry and answers whether another one follows it.
#pragma once

#include "platform/mfc/AfxDefs.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CStringT.h"
#include "platform/mfc/CTime.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFind.h"

class QV_MFC_API CFileFind : public CObject {
 public:
  CFileFind();
  ~CFileFind() override;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // A null name searches "*.*" (everything in the working folder, which Windows-form paths never use).
  virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  CStringA GetFileName() const;
  CStringA GetFilePath() const;
  CStringA GetFileTitle() const;
  CStringA GetRoot() const { return m_strRoot; }
  ULONGLONG GetLength() const;
  BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  BOOL GetLastWriteTime(CTime& refTime) const;
  BOOL GetCreationTime(CTime& refTime) const;
  BOOL GetLastAccessTime(CTime& refTime) const;

  BOOL MatchesMask(DWORD dwMask) const;
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }

 private:
  HANDLE m_hContext;
  bool m_bHasFound = false;  // FindNextFile has been called: m_found is the current entry
  bool m_bHasNext = false;   // m_next holds an entry not yet reached
  WIN32_FIND_DATAW m_found;
  WIN32_FIND_DATAW m_next;
  CStringA m_strRoot;
};
