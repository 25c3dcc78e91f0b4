#include "platform/win/WinHandle.h"

#include "platform/win/WinError.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_mutex;
uintptr_t g_next = 0x1000;

std::unordered_map<uintptr_t, std::shared_ptr<QvKernelObject>>& Table() {
  static std::unordered_map<uintptr_t, std::shared_ptr<QvKernelObject>> t;
  return t;
}

}  // namespace

HANDLE QvRegisterHandle(std::shared_ptr<QvKernelObject> object) {
  std::lock_guard<std::mutex> g(g_mutex);
  const uintptr_t id = g_next;
  g_next += 4;  // handle values are multiples of four, as on Windows
  Table()[id] = std::move(object);
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<QvKernelObject> QvLookupHandle(HANDLE handle) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  return it == Table().end() ? nullptr : it->second;
}

bool QvReleaseHandle(HANDLE handle) {
  std::shared_ptr<QvKernelObject> object;  // destroyed outside the lock: destructors may close files
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Table().end()) return false;
    object = std::move(it->second);
    Table().erase(it);
  }
  return true;
}

BOOL CloseHandle(HANDLE handle) {
  if (!QvReleaseHandle(handle)) return QvFail(ERROR_INVALID_HANDLE);
  return TRUE;
}
