#include "foundation/MachineFacts.h"

#include <vector>

#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"
#include "platform/win/WinSystem.h"

namespace {

bool SpecialFolder(int folder, CString& path) {
  char buffer[MAX_PATH + 1] = {};
  if (SHGetFolderPathA(nullptr, folder, nullptr, 0, buffer) != 0) {
    path.Empty();
    return false;
  }
  path = buffer;
  return true;
}

}  // namespace

bool GetAppDataFolder(CString& path) { return SpecialFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE, path); }
bool GetLocalAppDataFolder(CString& path) { return SpecialFolder(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, path); }
bool GetMyDocumentsFolder(CString& path) { return SpecialFolder(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, path); }
bool GetProgramFilesFolder(CString& path) { return SpecialFolder(CSIDL_PROGRAM_FILES, path); }

CString GetModuleFolder() {
  // Linux paths can be longer than 255 bytes: grow the buffer until the name fits.
  const HMODULE module = QvModuleOf(reinterpret_cast<const void*>(&GetModuleFolder));
  std::vector<char> buffer(256);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameA(module, buffer.data(), size);
    if (length == 0) return CString();
    if (length < size - 1) break;
    buffer.assign(buffer.size() * 2, 0);
  }
  PathRemoveFileSpecA(buffer.data());
  CString folder(buffer.data());
  folder += '\\';
  return folder;
}

CString GetComputerNameString() {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size)) return CString();
  return CString(buffer);
}

CString GetUserNameString() {
  // A user name may hold up to 256 characters; a 16-character buffer would lose longer ones.
  std::vector<char> buffer(257);
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!GetUserNameA(buffer.data(), &size)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= buffer.size()) return CString();
    buffer.assign(size, 0);
    if (!GetUserNameA(buffer.data(), &size)) return CString();
  }
  return CString(buffer.data());
}

CString LoadStringOrDefault(UINT id) {
  CString text;
  if (!text.LoadString(id)) text.Format("Application Error: %d", static_cast<int>(id));
  return text;
}
