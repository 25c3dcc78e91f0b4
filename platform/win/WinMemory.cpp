#include "platform/win/WinMemory.h"

#include "platform/win/WinError.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

namespace {

// The block header sits before the data; the handle is the data pointer itself, so that GlobalLock of a
// fixed block answers the handle as on Windows.
struct alignas(16) BlockHeader {
  SIZE_T size;
  UINT magic;
  LONG locks;
};
constexpr UINT kMagic = 0x51564D42;  // "QVMB"

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::unordered_set<void*>& Blocks() {
  static std::unordered_set<void*> s;
  return s;
}

HANDLE Alloc(UINT flags, SIZE_T bytes) {
  auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (bytes ? bytes : 1)));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->size = bytes;
  h->magic = kMagic;
  h->locks = 0;
  void* data = h + 1;
  if (flags & GMEM_ZEROINIT) std::memset(data, 0, bytes ? bytes : 1);
  std::lock_guard<std::mutex> g(Lock());
  Blocks().insert(data);
  return data;
}

BlockHeader* Find(HANDLE mem) {
  std::lock_guard<std::mutex> g(Lock());
  if (!mem || !Blocks().count(mem)) return nullptr;
  return static_cast<BlockHeader*>(mem) - 1;
}

HANDLE Free(HANDLE mem) {
  if (!mem) return nullptr;
  {
    std::lock_guard<std::mutex> g(Lock());
    if (!Blocks().erase(mem)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return mem;
    }
  }
  std::free(static_cast<BlockHeader*>(mem) - 1);
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes); }

LPVOID GlobalLock(HGLOBAL mem) {
  BlockHeader* h = Find(mem);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++h->locks;
  return mem;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  BlockHeader* h = Find(mem);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (h->locks > 0) --h->locks;
  SetLastError(NO_ERROR);
  return h->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  BlockHeader* h = Find(mem);
  return h ? h->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) { return Free(mem); }
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL mem) { return Free(mem); }

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) return QvFail(ERROR_INVALID_PARAMETER);
  std::ifstream in("/proc/meminfo");
  std::string key;
  ULONGLONG value = 0, total = 0, avail = 0, swapTotal = 0, swapFree = 0;
  std::string unit;
  while (in >> key >> value) {
    std::getline(in, unit);
    if (key == "MemTotal:") total = value * 1024;
    else if (key == "MemAvailable:") avail = value * 1024;
    else if (key == "SwapTotal:") swapTotal = value * 1024;
    else if (key == "SwapFree:") swapFree = value * 1024;
  }
  status->ullTotalPhys = total;
  status->ullAvailPhys = avail;
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - avail * 100 / total) : 0;
  status->ullTotalPageFile = total + swapTotal;
  status->ullAvailPageFile = avail + swapFree;
  status->ullTotalVirtual = 0x7FFFFFFFFFFFull;
  status->ullAvailVirtual = 0x7FFFFFFFFFFFull;
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}
