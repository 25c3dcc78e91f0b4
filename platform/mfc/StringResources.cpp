/*
 * Keeps one table of UTF-16 texts by numeric ID behind a single mutex. Each access holds the lock
 * for the whole call and copies text in or out, so callers never hold a reference into the table.
 */
#include "platform/mfc/StringResources.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

// Built on first use, so it is ready even for calls made during static initialisation. Use it only
// with TableLock held.
std::unordered_map<UINT, std::u16string>& Table() {
  static std::unordered_map<UINT, std::u16string> table;
  return table;
}

}  // namespace

void QvSetStringResource(UINT nID, const char16_t* text) {
  std::lock_guard<std::mutex> guard(TableLock());
  if (text)
    Table()[nID] = text;
  else
    Table().erase(nID);
}

bool QvFindStringResource(UINT nID, std::u16string& text) {
  std::lock_guard<std::mutex> guard(TableLock());
  const auto found = Table().find(nID);
  if (found == Table().end()) return false;
  text = found->second;
  return true;
}

void QvClearStringResources() {
  std::lock_guard<std::mutex> guard(TableLock());
  Table().clear();
}
