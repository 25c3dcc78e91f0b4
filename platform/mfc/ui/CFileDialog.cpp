#include "platform/mfc/ui/CFileDialog.h"

#include <cstring>

#include "platform/win/PathMap.h"
#include "platform/win/WinUiAnswers.h"

namespace {

// Paths from answers may be in Linux or Windows form; the system sees Windows form.
std::string WindowsForm(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path;
  return QvLinuxToWindowsPathA(path);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::vector<std::string>& paths) {
  std::string s;
  for (const std::string& p : paths) s += (s.empty() ? "" : "; ") + p;
  return s;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog) {
  m_pParentWnd = pParentWnd;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
  m_ofn.lpstrFile = m_fileBuffer;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.nFilterIndex = 1;
  if (lpszDefExt != nullptr) {
    m_defExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_defExt.c_str();
  }
  if (lpszFileName != nullptr) std::strncpy(m_fileBuffer, lpszFileName, MAX_PATH - 1);
  if (lpszFilter != nullptr) {
    m_filter = lpszFilter;
    for (char& c : m_filter) {
      if (c == '|') c = '\0';
    }
    m_filter.push_back('\0');
    m_ofn.lpstrFilter = m_filter.c_str();
  }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  QvUiRecord r;
  r.kind = m_bOpenFileDialog ? "open" : "save";
  r.title = m_ofn.lpstrTitle != nullptr ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
  // The caller's buffer holds the initial name; it need not be terminated within its size.
  r.text = m_ofn.lpstrFile != nullptr ? std::string(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile)) : "";
  std::string filter;
  for (const char* f = m_ofn.lpstrFilter; f != nullptr && *f != '\0'; f += std::strlen(f) + 1) {
    filter += std::string(f) + "|";
  }
  r.detail = "filter " + filter + " ext " + (m_ofn.lpstrDefExt != nullptr ? m_ofn.lpstrDefExt : "") + " folder " +
             (m_ofn.lpstrInitialDir != nullptr ? m_ofn.lpstrInitialDir : "") +
             ((m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0 ? " multiple" : "");
  std::vector<std::string> answer;
  m_chosen.clear();
  bool answered = QvUiTakeFiles(&answer);
  if (!answered || answer.empty()) {
    r.answer = answered ? "cancel" : "cancel (default)";
    QvUiRecordShown(r);
    return IDCANCEL;
  }
  for (const std::string& a : answer) {
    std::string path = WindowsForm(a);
    // A typed name without an extension gets the default one, as the dialog adds it.
    if (m_ofn.lpstrDefExt != nullptr && *m_ofn.lpstrDefExt != '\0' && NameOf(path).find('.') == std::string::npos) {
      path += std::string(".") + m_ofn.lpstrDefExt;
    }
    m_chosen.push_back(path);
  }
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0 && m_chosen.size() > 1) m_chosen.resize(1);
  // The result in the caller's buffer: one full path, or the folder then the names, each NUL-ended.
  std::string out;
  if (m_chosen.size() == 1) {
    out = m_chosen.front();
    out.push_back('\0');
  } else {
    out = FolderOf(m_chosen.front());
    out.push_back('\0');
    for (const std::string& p : m_chosen) {
      out += NameOf(p);
      out.push_back('\0');
    }
  }
  out.push_back('\0');
  if (m_ofn.lpstrFile == nullptr || out.size() > m_ofn.nMaxFile) {
    r.answer = Joined(m_chosen) + " (does not fit the file buffer: cancelled)";
    QvUiRecordShown(r);
    m_chosen.clear();
    return IDCANCEL;
  }
  std::memcpy(m_ofn.lpstrFile, out.data(), out.size());
  std::string first = m_chosen.front();
  m_ofn.nFileOffset = static_cast<WORD>(first.size() - NameOf(first).size());
  size_t dot = NameOf(first).rfind('.');
  m_ofn.nFileExtension = dot == std::string::npos ? 0 : static_cast<WORD>(m_ofn.nFileOffset + dot + 1);
  r.answer = Joined(m_chosen);
  QvUiRecordShown(r);
  return IDOK;
}

CStringA CFileDialog::GetPathName() const { return m_chosen.empty() ? CStringA() : CStringA(m_chosen.front().c_str()); }

CStringA CFileDialog::GetFileName() const {
  return m_chosen.empty() ? CStringA() : CStringA(NameOf(m_chosen.front()).c_str());
}

CStringA CFileDialog::GetFileExt() const {
  std::string name = m_chosen.empty() ? std::string() : NameOf(m_chosen.front());
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? CStringA() : CStringA(name.substr(dot + 1).c_str());
}

CStringA CFileDialog::GetFileTitle() const {
  std::string name = m_chosen.empty() ? std::string() : NameOf(m_chosen.front());
  size_t dot = name.rfind('.');
  return CStringA((dot == std::string::npos ? name : name.substr(0, dot)).c_str());
}

CStringA CFileDialog::GetFolderPath() const {
  return m_chosen.empty() ? CStringA() : CStringA(FolderOf(m_chosen.front()).c_str());
}

POSITION CFileDialog::GetStartPosition() const {
  return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(1));
}

CStringA CFileDialog::GetNextPathName(POSITION& pos) const {
  size_t i = static_cast<size_t>(reinterpret_cast<INT_PTR>(pos)) - 1;
  if (pos == nullptr || i >= m_chosen.size()) {
    pos = nullptr;
    return CStringA();
  }
  pos = i + 1 < m_chosen.size() ? reinterpret_cast<POSITION>(static_cast<INT_PTR>(i + 2)) : nullptr;
  return CStringA(m_chosen[i].c_str());
}

CFolderPickerDialog::CFolderPickerDialog(LPCSTR lpszFolder, DWORD, CWnd* pParentWnd, DWORD, BOOL) {
  m_pParentWnd = pParentWnd;
  if (lpszFolder != nullptr) m_initial = lpszFolder;
}

CFolderPickerDialog::~CFolderPickerDialog() = default;

INT_PTR CFolderPickerDialog::DoModal() {
  QvUiRecord r;
  r.kind = "folder";
  r.title = m_title.empty() ? "Select Folder" : m_title;
  r.text = m_initial;
  std::string folder;
  bool answered = QvUiTakeFolder(&folder);
  if (!answered || folder.empty()) {
    r.answer = answered ? "cancel" : "cancel (default)";
    QvUiRecordShown(r);
    return IDCANCEL;
  }
  m_chosen = WindowsForm(folder);
  r.answer = m_chosen;
  QvUiRecordShown(r);
  return IDOK;
}
