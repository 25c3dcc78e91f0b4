#include "foundation/Filename.h"

#include "foundation/FileNames.h"
#include "foundation/UniqueNames.h"

namespace {
const int kMaxPart = 255;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

void CFilename::SplitPath(CString& drive, CString& folder, CString& name, CString& extension) const {
  drive.Empty();
  folder.Empty();
  name.Empty();
  extension.Empty();
  CString rest(m_path);
  if (rest.GetLength() >= 2 && rest[1] == ':') {
    drive = rest.Left(2);
    rest = rest.Mid(2);
  }
  int lastSeparator = -1;
  for (int i = 0; i < rest.GetLength(); ++i)
    if (IsSeparator(rest[i])) lastSeparator = i;
  folder = rest.Left(lastSeparator + 1);
  CString file = rest.Mid(lastSeparator + 1);
  const int dot = file.ReverseFind('.');
  if (dot >= 0) {
    extension = file.Mid(dot);
    name = file.Left(dot);
  } else {
    name = file;
  }
  if (folder.GetLength() > kMaxPart) folder.Empty();
  if (name.GetLength() > kMaxPart) name.Empty();
  if (extension.GetLength() > kMaxPart) extension.Empty();
}

CString CFilename::GetDrive() const {
  CString d, f, n, e;
  SplitPath(d, f, n, e);
  return d;
}

CString CFilename::GetDirectory() const {
  CString d, f, n, e;
  SplitPath(d, f, n, e);
  return f;
}

CString CFilename::GetFileTitle() const {
  CString d, f, n, e;
  SplitPath(d, f, n, e);
  return n;
}

CString CFilename::GetExtension() const {
  CString d, f, n, e;
  SplitPath(d, f, n, e);
  return e;
}

int CFilename::CountBackslashes() const {
  int n = 0;
  for (int i = 0; i < m_path.GetLength(); ++i)
    if (m_path[i] == '\\') ++n;
  return n;
}

bool CFilename::IsAbsolutePath() {
  m_path.Trim();
  return IsUncPath(m_path) || (m_path.GetLength() >= 4 && m_path[1] == ':');
}

bool CFilename::MakeValidName() { return MakeValidFileName(m_path, '_'); }

bool CFilename::MakeValidNameCompact() { return MakeValidNameCompactA(m_path); }
