/*
 * Keeps a clipboard in process memory as a map from format to global memory block. A caller opens
 * it, empties, sets or gets data, and closes it; closing keeps the data. The mutex guards the open
 * flag and the map for the length of one call, while the flag is what spans the calls between open
 * and close. Text asked for in a format that is not stored is converted from one that is, and the
 * result is stored too.
 */
#include "platform/win/WinClipboard.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinMemory.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
bool g_open = false;
std::map<UINT, HANDLE> g_data;

bool IsText(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }

// Copies the bytes into a new movable block. The caller owns it until it is put into g_data.
HANDLE Block(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

// Makes `format` from another text format on the clipboard; null when there is none.
HANDLE Synthesise(UINT format) {
  // Runs with g_mutex held by the caller. UTF-16 is tried first, and the first stored source
  // decides the result, even when its conversion fails.
  for (UINT from : {static_cast<UINT>(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT), static_cast<UINT>(CF_OEMTEXT)}) {
    auto it = g_data.find(from);
    if (from == format || it == g_data.end()) continue;
    const auto* p = static_cast<const char*>(GlobalLock(it->second));
    const size_t size = GlobalSize(it->second);
    HANDLE made;
    if (format == CF_UNICODETEXT) {
      // The block may lack a terminator, so the search for one is bounded by the block size.
      const std::string text(p, strnlen(p, size));
      const std::u16string w = QvUtf8ToUtf16(text);
      made = Block(w.c_str(), (w.size() + 1) * sizeof(char16_t));
    } else if (from == CF_UNICODETEXT) {
      std::u16string w(size / 2, u'\0');
      std::memcpy(w.data(), p, w.size() * 2);
      // Cuts the text at its first zero unit; a block can be larger than the string in it.
      w.resize(std::u16string(w.c_str()).size());
      const std::string n = QvUtf16ToUtf8(w);
      made = Block(n.c_str(), n.size() + 1);
    } else {
      made = Block(p, size);  // CF_TEXT and CF_OEMTEXT are the same code page here
    }
    GlobalUnlock(it->second);
    if (made) g_data[format] = made;
    return made;
  }
  return nullptr;
}

}  // namespace

// The owner window is ignored. A second open before the close fails, from the same thread too.
BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> g(g_mutex);
  if (g_open) return QvFail(ERROR_ACCESS_DENIED);
  g_open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> g(g_mutex);
  if (!g_open) return QvFail(ERROR_CLIPBOARD_NOT_OPEN);
  g_open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> g(g_mutex);
  if (!g_open) return QvFail(ERROR_CLIPBOARD_NOT_OPEN);
  for (auto& [format, h] : g_data) GlobalFree(h);
  g_data.clear();
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::mutex> g(g_mutex);
  if (g_data.count(format)) return TRUE;
  // One stored text format makes the other text formats available, because GetClipboardData can
  // synthesise them.
  if (IsText(format))
    for (const auto& [f, h] : g_data)
      if (IsText(f)) return TRUE;
  return FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  std::lock_guard<std::mutex> g(g_mutex);
  if (!g_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!mem || GlobalSize(mem) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto it = g_data.find(format);
  // Setting the same block again must not free it, as it is about to be stored.
  if (it != g_data.end() && it->second != mem) GlobalFree(it->second);
  g_data[format] = mem;
  if (IsText(format)) {  // synthesised forms of older text are stale now
    for (UINT f : {static_cast<UINT>(CF_TEXT), static_cast<UINT>(CF_OEMTEXT), static_cast<UINT>(CF_UNICODETEXT)}) {
      if (f == format) continue;
      auto other = g_data.find(f);
      if (other != g_data.end()) {
        GlobalFree(other->second);
        g_data.erase(other);
      }
    }
  }
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> g(g_mutex);
  if (!g_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = g_data.find(format);
  // The handle stays valid only until the format is replaced or the clipboard is emptied, since
  // both free the block.
  if (it != g_data.end()) return it->second;
  if (IsText(format)) return Synthesise(format);
  SetLastError(ERROR_NOT_FOUND);
  return nullptr;
}

int CountClipboardFormats() {
  std::lock_guard<std::mutex> g(g_mutex);
  return static_cast<int>(g_data.size());
}
