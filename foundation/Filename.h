// A path with its parts (drive, folder, name, extension) and name cleaning.
#pragma once

#include "platform/mfc/Mfc.h"

class CFilename {
 public:
  CFilename() = default;
  explicit CFilename(const CString& path) : m_path(path) {}
  virtual ~CFilename() = default;

  const CString& GetPath() const { return m_path; }
  void SetPath(const CString& path) { m_path = path; }

  // As the C library's path splitting: backslash and slash separate, the folder keeps its trailing
  // separator, the extension its dot. Parts longer than 255 bytes (drive: 2) come back empty.
  void SplitPath(CString& drive, CString& folder, CString& name, CString& extension) const;
  CString GetDrive() const;
  CString GetDirectory() const;
  CString GetFileTitle() const;
  CString GetExtension() const;
  int CountBackslashes() const;
  // Trims the stored path in place, then: a UNC path, or at least four characters with ':' second.
  bool IsAbsolutePath();
  bool MakeValidName();
  bool MakeValidNameCompact();

 private:
  CString m_path;
};
