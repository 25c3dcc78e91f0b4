#include "foundation/RegistryValues.h"

#include "platform/win/WinError.h"

namespace {

const REGSAM kReadWrite = 0x2001F;
const REGSAM kRead = 0x20019;

bool OpenPath(HKEY root, const CStringArray& path, REGSAM access, HKEY& key) {
  if (path.GetSize() < 2) return false;
  HKEY current = root;
  for (INT_PTR i = 0; i + 1 < path.GetSize(); ++i) {
    HKEY next = nullptr;
    const LSTATUS status = RegOpenKeyExA(current, path.GetAt(i), 0, access, &next);
    if (current != root) RegCloseKey(current);
    if (status != ERROR_SUCCESS) return false;
    current = next;
  }
  key = current;
  return true;
}

bool QueryValue(HKEY key, const CString& name, DWORD expectedType, BYTE* data, DWORD size) {
  DWORD type = 0;
  DWORD length = size;
  const LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, data, &length);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == expectedType;
}

bool SetValue(const CStringArray& path, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  if (!OpenPath(HKEY_CURRENT_USER, path, kReadWrite, key)) return false;
  const LSTATUS status = RegSetValueExA(key, path.GetAt(path.GetSize() - 1), 0, type, data, size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace

bool OpenRegKeyPathHKCU(const CStringArray& path, HKEY& key) { return OpenPath(HKEY_CURRENT_USER, path, kReadWrite, key); }
bool OpenRegKeyPath(HKEY root, const CStringArray& path, HKEY& key) { return OpenPath(root, path, kRead, key); }

bool ReadRegDWordHKCU(const CStringArray& path, DWORD& value) {
  HKEY key = nullptr;
  if (!OpenRegKeyPathHKCU(path, key)) return false;
  return QueryValue(key, path.GetAt(path.GetSize() - 1), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
}

bool ReadRegDWord(HKEY root, const CStringArray& path, DWORD& value) {
  HKEY key = nullptr;
  if (!OpenRegKeyPath(root, path, key)) return false;
  return QueryValue(key, path.GetAt(path.GetSize() - 1), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
}

bool ReadRegBinary(HKEY root, const CStringArray& path, BYTE* buffer, DWORD bufferSize) {
  HKEY key = nullptr;
  if (!OpenRegKeyPath(root, path, key)) return false;
  return QueryValue(key, path.GetAt(path.GetSize() - 1), REG_BINARY, buffer, bufferSize);
}

bool WriteRegDWordHKCU(const CStringArray& path, DWORD value) {
  return SetValue(path, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool WriteRegBinaryHKCU(const CStringArray& path, const BYTE* bytes, DWORD count) {
  return SetValue(path, REG_BINARY, bytes, count);
}

bool ReadRegDWordValue(HKEY root, const CString& subKey, const CString& valueName, DWORD& value) {
  value = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, kRead, &key) != ERROR_SUCCESS) return false;
  return QueryValue(key, valueName, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
}
