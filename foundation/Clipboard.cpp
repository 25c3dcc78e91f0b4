/*
 * Reads and writes clipboard text, closing the clipboard again on each path that opened it.
 * Reading tests the formats first, then tries wide text and falls back to narrow text; writing
 * replaces the contents with one narrow global memory block.
 */
#include "foundation/Clipboard.h"

#include <cstring>

#include "platform/win/WinClipboard.h"
#include "platform/win/WinMemory.h"

namespace {

const UINT kShareFlag = 0x2000;

}  // namespace

bool GetClipboardTextW(CStringW& text) {
  text.Empty();
  const bool unicode = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  const bool ansi = IsClipboardFormatAvailable(CF_TEXT) != FALSE;
  const bool oem = IsClipboardFormatAvailable(CF_OEMTEXT) != FALSE;
  if (!unicode && !ansi) return false;
  if (!OpenClipboard(nullptr)) return false;
  bool done = false;
  if (unicode) {
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
        text = CStringW(chars, static_cast<int>(QvStrLen(chars)));
        done = true;
      }
      GlobalUnlock(data);
    }
  }
  // `done` stops the loop at the first format that yields text, so this runs only as a fallback
  // when the Unicode data could not be fetched or locked.
  for (const UINT format : {static_cast<UINT>(CF_TEXT), static_cast<UINT>(CF_OEMTEXT)}) {
    if (done || !(format == CF_TEXT ? ansi : oem)) continue;
    if (const HANDLE data = GetClipboardData(format)) {
      if (const auto* chars = static_cast<const char*>(GlobalLock(data))) {
        text = CStringW(CString(chars));
        done = true;
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return done;
}

bool SetClipboardText(const char* text, HWND owner) {
  if (!OpenClipboard(owner)) return false;
  // Must come before SetClipboardData: it drops the old contents and makes `owner` the clipboard's
  // owner.
  EmptyClipboard();
  const size_t length = text ? std::strlen(text) : 0;
  if (const HGLOBAL block = GlobalAlloc(kShareFlag, length + 1)) {
    if (char* chars = static_cast<char*>(GlobalLock(block))) {
      // A null text has length 0, so the copy is skipped and the block holds just the terminator.
      if (length) std::memcpy(chars, text, length);
      chars[length] = 0;
      GlobalUnlock(block);
      // Once the system accepts the block it owns it, so the block is unlocked first and not freed
      // here.
      SetClipboardData(CF_TEXT, block);
    } else {
      GlobalFree(block);
    }
  }
  return CloseClipboard() != FALSE;
}
