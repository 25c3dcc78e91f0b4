// Single 32-bit and binary registry values addressed by a list of key names: elements 0 to n-2 name nested
// keys, the last one the value. A path needs at least two elements. Nothing is ever created.
#pragma once

#include "platform/mfc/Mfc.h"
#include "platform/win/WinRegistry.h"

// The innermost key, opened for reading and writing below HKEY_CURRENT_USER; the caller closes it.
bool OpenRegKeyPathHKCU(const CStringArray& path, HKEY& key);
// The innermost key, opened for reading below `root`.
bool OpenRegKeyPath(HKEY root, const CStringArray& path, HKEY& key);
bool ReadRegDWordHKCU(const CStringArray& path, DWORD& value);
bool ReadRegDWord(HKEY root, const CStringArray& path, DWORD& value);
bool ReadRegBinary(HKEY root, const CStringArray& path, BYTE* buffer, DWORD bufferSize);
bool WriteRegDWordHKCU(const CStringArray& path, DWORD value);
bool WriteRegBinaryHKCU(const CStringArray& path, const BYTE* bytes, DWORD count);
// One subkey path with backslashes and a value name; the value is 0 unless it is read.
bool ReadRegDWordValue(HKEY root, const CString& subKey, const CString& valueName, DWORD& value);
