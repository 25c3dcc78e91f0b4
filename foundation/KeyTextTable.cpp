#include "foundation/KeyTextTable.h"

#include <cstring>
#include <vector>
#include "platform/hostapi/HostCalls.h"

namespace {

CMapStringToString& Table() {
  static CMapStringToString table(10);
  return table;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// One line as read (line end included): key and text, or false for a line that holds none.
bool ParseLine(const char* line, CString& key, CString& text) {
  if (std::strlen(line) <= 1) return false;
  while (IsBlank(*line)) ++line;
  if (*line == '#') return false;
  const char* equals = std::strchr(line, '=');
  if (!equals || equals == line) return false;
  key = CString(line, static_cast<int>(equals - line));
  key.TrimRight();
  text = equals + 1;
  text.TrimRight();
  return true;
}

bool LoadFile(CMapStringToString& map, const char* path, size_t bufferSize) {
  CStdioFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::typeText | CFile::shareDenyNone)) return false;
  std::vector<char> buffer(bufferSize);
  CString key, text;
  while (file.ReadString(buffer.data(), static_cast<UINT>(buffer.size()))) {
    if (ParseLine(buffer.data(), key, text)) SetMapString(map, key, text);
  }
  file.Close();
  return true;
}

}  // namespace

void SetTableString(const char* key, const char* text) { SetMapString(Table(), key, text); }

void SetMapString(CMapStringToString& map, const char* key, const char* text) { map.SetAt(key, text ? text : ""); }

const char* GetTableString(const char* key, const char* defaultText) { return GetMapString(Table(), key, defaultText); }

const char* GetMapString(const CMapStringToString& map, const char* key, const char* defaultText) {
  const CMapStringToString::CPair* pair = map.PLookup(key);
  return pair ? pair->value.GetString() : defaultText;
}

bool HasTableString(const char* key) { return HasMapString(Table(), key); }

bool HasMapString(const CMapStringToString& map, const char* key) { return map.PLookup(key) != nullptr; }

void LoadTableStringFile(const char* path) { LoadFile(Table(), path, 512); }

bool LoadMapStringFile(CMapStringToString& map, const char* path) { return LoadFile(map, path, 10000); }
