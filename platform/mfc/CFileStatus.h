// The status of a file as CFile::GetStatus reports it and CFile::SetStatus applies it.
#pragma once

#include "platform/mfc/AfxDefs.h"
#include "platform/mfc/CTime.h"

struct CFileStatus {
  CTime m_ctime;        // creation
  CTime m_mtime;        // last write
  CTime m_atime;        // last access
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;  // CFile::Attribute bits
  // The path as given (Windows form); empty when it does not fit (paths of MAX_PATH characters or more).
  CHAR m_szFullName[MAX_PATH] = {};
};
