#include "platform/win/WinSystem.h"

#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinString.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

struct ModuleSearch {
  std::string name;  // wanted base name, or empty for the main program
  uintptr_t base = 0;
  bool found = false;
};

// Ends the search at this object; its address is that of its first loaded segment.
int Take(const dl_phdr_info* info, ModuleSearch* s) {
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
      s->base = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
      break;
    }
  s->found = true;
  return 1;
}

int FindModule(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<ModuleSearch*>(data);
  const std::string path = info->dlpi_name ? info->dlpi_name : "";
  if (s->name.empty()) {
    if (path.empty()) {  // the first object, with an empty name, is the program
      s->base = info->dlpi_addr;
      return Take(info, s);
    }
    return 0;
  }
  const std::string base = path.substr(path.find_last_of('/') + 1);
  std::u16string a = QvUtf8ToUtf16(base), b = QvUtf8ToUtf16(s->name);
  CharUpperBuffW(a.data(), static_cast<DWORD>(a.size()));
  CharUpperBuffW(b.data(), static_cast<DWORD>(b.size()));
  if (a == b) {
    return Take(info, s);
  }
  return 0;
}

// Load address of the object whose load bias is `bias`.
int FindByBias(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<ModuleSearch*>(data);
  if (info->dlpi_addr != s->base) return 0;
  return Take(info, s);
}

struct Loaded {
  void* handle;
  int count;
};
std::mutex g_libraryMutex;
std::map<HMODULE, Loaded>& Libraries() {
  static std::map<HMODULE, Loaded> m;
  return m;
}

HMODULE Load(const std::string& file) {
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  link_map* lm = nullptr;
  ModuleSearch s;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &lm) == 0 && lm) {
    s.base = lm->l_addr;
    dl_iterate_phdr(FindByBias, &s);
  }
  if (!s.found) {
    ::dlclose(handle);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const HMODULE module = reinterpret_cast<HMODULE>(s.base);
  std::lock_guard<std::mutex> g(g_libraryMutex);
  auto it = Libraries().find(module);
  if (it == Libraries().end()) {
    Libraries()[module] = Loaded{handle, 1};
  } else {
    ++it->second.count;
    ::dlclose(handle);  // the first handle holds the library
  }
  return module;
}

bool ModulePath(HMODULE module, std::string& path) {
  if (!module) {
    path = RealPath("/proc/self/exe");
    return true;
  }
  Dl_info info{};
  if (!dladdr(module, &info) || !info.dli_fname) return QvFail(ERROR_MOD_NOT_FOUND);
  std::string name = info.dli_fname;
  if (name.empty() || name.find('/') == std::string::npos) name = "/proc/self/exe";
  path = RealPath(name);
  return true;
}

template <class Ch>
DWORD ModuleAnswer(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  if (!buffer || size == 0) return QvFail(ERROR_INSUFFICIENT_BUFFER);
  if (text.size() + 1 > size) {
    std::memcpy(buffer, text.data(), (size - 1) * sizeof(Ch));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Ch));
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}

std::string UserName() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_name)
    return result->pw_name;
  const char* u = std::getenv("USER");
  return u ? u : "user";
}

std::string ComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
  std::string n = host;
  n = n.substr(0, n.find('.'));
  if (n.size() > MAX_COMPUTERNAME_LENGTH) n.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return n;
}

// In/out size with the terminator (user name rules).
template <class Ch>
BOOL SizedAnswer(const std::basic_string<Ch>& text, Ch* buffer, LPDWORD size) {
  if (!size) return QvFail(ERROR_INVALID_PARAMETER);
  const DWORD need = static_cast<DWORD>(text.size() + 1);
  if (!buffer || *size < need) {
    *size = need;
    return QvFail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), need * sizeof(Ch));
  *size = need;
  return TRUE;
}

template <class Ch>
BOOL ComputerAnswer(const std::basic_string<Ch>& text, Ch* buffer, LPDWORD size) {
  if (!size) return QvFail(ERROR_INVALID_PARAMETER);
  if (!buffer || *size < text.size() + 1) {
    *size = static_cast<DWORD>(text.size() + 1);
    return QvFail(ERROR_BUFFER_OVERFLOW);
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Ch));
  *size = static_cast<DWORD>(text.size());
  return TRUE;
}

template <class Ch>
DWORD EnvAnswer(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  SetLastError(ERROR_SUCCESS);
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Ch));
  return static_cast<DWORD>(text.size());
}

std::string Home() {
  const char* h = std::getenv("HOME");
  if (h && *h == '/') return h;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir) return result->pw_dir;
  return "/";
}

std::string XdgOr(const char* var, const std::string& fallback) {
  const char* v = std::getenv(var);
  return v && *v == '/' ? std::string(v) : fallback;
}

// Linux folder of a CSIDL; false when the CSIDL is unknown.
bool FolderOf(int csidl, std::string& out) {
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA: out = QvConfigHome(); return true;
    case CSIDL_LOCAL_APPDATA: out = QvDataHome(); return true;
    case CSIDL_PERSONAL: out = XdgOr("XDG_DOCUMENTS_DIR", Home() + "/Documents"); return true;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: out = XdgOr("XDG_DESKTOP_DIR", Home() + "/Desktop"); return true;
    case CSIDL_MYPICTURES: out = XdgOr("XDG_PICTURES_DIR", Home() + "/Pictures"); return true;
    case CSIDL_PROFILE: out = Home(); return true;
    case CSIDL_COMMON_APPDATA: out = "/etc/xdg"; return true;
    case CSIDL_PROGRAM_FILES: out = "/opt"; return true;
    case CSIDL_COMMON_DOCUMENTS: out = XdgOr("XDG_DOCUMENTS_DIR", Home() + "/Documents"); return true;
    default: return false;
  }
}

bool MakeFolders(const std::string& path) {
  std::string cur;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i + 1);
    if (j == std::string::npos) j = path.size();
    cur = path.substr(0, j);
    if (!cur.empty() && ::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    i = j;
  }
  return true;
}

HRESULT FolderPath(int folder, DWORD, std::string& out) {
  std::string folderPath;
  if (!FolderOf(folder, folderPath)) return E_INVALIDARG;
  while (folderPath.size() > 1 && folderPath.back() == '/') folderPath.pop_back();
  if ((folder & CSIDL_FLAG_CREATE) && !MakeFolders(folderPath)) return HRESULT_FROM_WIN32(QvErrorFromErrno(errno));
  out = QvLinuxToWindowsPathA(folderPath);
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return S_OK;
}

}  // namespace

std::string QvConfigHome() { return XdgOr("XDG_CONFIG_HOME", Home() + "/.config"); }
std::string QvDataHome() { return XdgOr("XDG_DATA_HOME", Home() + "/.local/share"); }

HMODULE QvModuleOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return info.dli_fbase;
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryA(QvUtf16ToUtf8(fileName).c_str());
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string file = fileName;
  if (file.find_first_of("\\:") != std::string::npos && !QvResolveWindowsPathA(file, file)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return Load(file);
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> g(g_libraryMutex);
  auto it = Libraries().find(module);
  if (it == Libraries().end()) return QvFail(ERROR_INVALID_HANDLE);
  if (--it->second.count == 0) {
    ::dlclose(it->second.handle);
    Libraries().erase(it);
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!procName || (reinterpret_cast<uintptr_t>(procName) >> 16) == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* handle = nullptr;
  bool borrowed = false;
  {
    std::lock_guard<std::mutex> g(g_libraryMutex);
    auto it = Libraries().find(module);
    if (it != Libraries().end()) handle = it->second.handle;
  }
  if (!handle) {  // a module loaded otherwise: the program, or a library it links
    Dl_info info{};
    if (!module) {
      handle = ::dlopen(nullptr, RTLD_NOW);
    } else if (dladdr(module, &info) && info.dli_fname) {
      handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
    if (!handle) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    borrowed = true;
  }
  void* symbol = ::dlsym(handle, procName);
  if (borrowed) ::dlclose(handle);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  return GetModuleHandleA(moduleName ? QvUtf16ToUtf8(moduleName).c_str() : nullptr);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  ModuleSearch s;
  if (moduleName) {
    std::string n = moduleName;
    n = n.substr(n.find_last_of("\\/") + 1);
    s.name = n;
  }
  dl_iterate_phdr(FindModule, &s);
  if (!s.found) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(s.base);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::string path;
  if (!ModulePath(module, path)) return 0;
  return ModuleAnswer(QvLinuxToWindowsPath(path), fileName, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  if (!ModulePath(module, path)) return 0;
  return ModuleAnswer(QvLinuxToWindowsPathA(path), fileName, size);
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) { return SizedAnswer(QvUtf8ToUtf16(UserName()), buffer, size); }
BOOL GetUserNameA(LPSTR buffer, LPDWORD size) { return SizedAnswer(UserName(), buffer, size); }
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) { return ComputerAnswer(QvUtf8ToUtf16(ComputerName()), buffer, size); }
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) { return ComputerAnswer(ComputerName(), buffer, size); }

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!name) return QvFail(ERROR_INVALID_PARAMETER);
  const char* v = std::getenv(name);
  if (!v) return QvFail(ERROR_ENVVAR_NOT_FOUND);
  return EnvAnswer(std::string(v), buffer, size);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) return QvFail(ERROR_INVALID_PARAMETER);
  const char* v = std::getenv(QvUtf16ToUtf8(name).c_str());
  if (!v) return QvFail(ERROR_ENVVAR_NOT_FOUND);
  return EnvAnswer(QvUtf8ToUtf16(v), buffer, size);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name || !*name || std::strchr(name, '=')) return QvFail(ERROR_INVALID_PARAMETER);
  const int rc = value ? ::setenv(name, value, 1) : ::unsetenv(name);
  return rc == 0 ? TRUE : QvFailErrno();
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!name) return QvFail(ERROR_INVALID_PARAMETER);
  const std::string v = value ? QvUtf16ToUtf8(value) : std::string();
  return SetEnvironmentVariableA(QvUtf16ToUtf8(name).c_str(), value ? v.c_str() : nullptr);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD flags, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  std::string out;
  const HRESULT hr = FolderPath(folder, flags, out);
  if (FAILED(hr)) return hr;
  const std::u16string w = QvUtf8ToUtf16(out);
  if (w.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::memcpy(path, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return S_OK;
}

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD flags, LPSTR path) {
  if (!path) return E_INVALIDARG;
  std::string out;
  const HRESULT hr = FolderPath(folder, flags, out);
  if (FAILED(hr)) return hr;
  if (out.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::memcpy(path, out.c_str(), out.size() + 1);
  return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create) {
  return SUCCEEDED(SHGetFolderPathW(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path));
}

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create) {
  return SUCCEEDED(SHGetFolderPathA(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path));
}
