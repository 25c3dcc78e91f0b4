#include "document/XBitArray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/FileNames.h"
#include "platform/win/Windows.h"

namespace {

// Set bits of a 64-bit word without a processor instruction the build may not assume.
ULONGLONG CountWord(uint64_t w) {
  w = w - ((w >> 1) & 0x5555555555555555ull);
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (w * 0x0101010101010101ull) >> 56;
}

// Set bits of `count` bytes, of each byte after masking with the other set's byte when one is given;
// eight bytes at a time (sets are compared by the thousand in near-duplicate searches).
ULONGLONG CountBits(const BYTE* bytes, const BYTE* mask, ULONGLONG count) {
  ULONGLONG total = 0;
  ULONGLONG i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (mask) {
      uint64_t other;
      std::memcpy(&other, mask + i, 8);
      word &= other;
    }
    total += CountWord(word);
  }
  for (; i < count; ++i) total += CountWord(mask ? bytes[i] & mask[i] : bytes[i]);
  return total;
}

HANDLE OpenFile(const CString& path, DWORD access, DWORD share, DWORD disposition) {
  CStringW longPath;
  MakeLongPathW(CStringW(path), longPath);
  return CreateFileW(longPath, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads or writes `count` bytes in chunks the file calls take; false unless all of them moved.
template <class Buffer, class Call>
bool MoveExactly(HANDLE file, Buffer* data, ULONGLONG count, Call call) {
  while (count > 0) {
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD moved = 0;
    if (!call(file, data, chunk, &moved, nullptr) || moved != chunk) return false;
    data += chunk;
    count -= chunk;
  }
  return true;
}

bool ReadExactly(HANDLE file, BYTE* buffer, ULONGLONG count) { return MoveExactly(file, buffer, count, ReadFile); }
bool WriteExactly(HANDLE file, const BYTE* data, ULONGLONG count) { return MoveExactly(file, data, count, WriteFile); }

}  // namespace

WORD HashWordContinue(WORD hash, LPCWSTR text, int count) {
  unsigned int h = hash;
  for (int i = 0; i < count; ++i) h = (h * 63 + text[i]) & 0xFFFF;
  return static_cast<WORD>(h);
}

WORD HashWordN(LPCWSTR text, int count) { return HashWordContinue(0, text, count); }

WORD HashWord(LPCWSTR text) {
  int count = 0;
  while (text[count]) ++count;
  return HashWordN(text, count);
}

CXBitArray::CXBitArray() { Allocate(kDefaultBits); }

CXBitArray::CXBitArray(ULONGLONG bits) { Allocate(bits); }

CXBitArray::~CXBitArray() {
  if (!m_boundFile.IsEmpty()) SaveToFile(m_boundFile);
  if (!m_boundKey.IsEmpty() && m_byteCount > 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, m_boundKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, m_boundValue, 0, REG_BINARY, m_buffer.data(), static_cast<DWORD>(m_byteCount));
      RegCloseKey(key);
    }
  }
}

void CXBitArray::BindToFile(const CString& path) { m_boundFile = path; }

void CXBitArray::BindToRegistry(const CString& keyPath, const CString& valueName) {
  m_boundKey = keyPath;
  m_boundValue = valueName;
}

void CXBitArray::Allocate(ULONGLONG bits) {
  m_byteCount = ((bits == 0 ? 1 : bits) + 7) / 8;
  m_bitCount = m_byteCount * 8;
  m_buffer.assign(m_byteCount, 0);
}

void CXBitArray::Free() {
  std::vector<BYTE>().swap(m_buffer);
  m_byteCount = 0;
  m_bitCount = 0;
}

void CXBitArray::FallBack(ULONGLONG bits, int fill) {
  if (m_buffer.empty()) Allocate(bits);
  std::fill(m_buffer.begin(), m_buffer.end(), fill ? 0xFF : 0);
}

void CXBitArray::SetWord(LPCWSTR word) { SetBits(HashWord(word), 1, 1); }
void CXBitArray::SetWordN(LPCWSTR word, int count) { SetBits(HashWordN(word, count), 1, 1); }
bool CXBitArray::TestWord(LPCWSTR word) const { return !IsBitClear(HashWord(word)); }
bool CXBitArray::TestWordN(LPCWSTR word, int count) const { return !IsBitClear(HashWordN(word, count)); }

void CXBitArray::SetBits(ULONGLONG first, ULONGLONG count, int value) {
  if (first >= m_bitCount) return;
  const ULONGLONG end = count > m_bitCount - first ? m_bitCount : first + count;
  for (ULONGLONG bit = first; bit < end; ++bit) {
    if (value)
      m_buffer[bit >> 3] |= static_cast<BYTE>(1u << (bit & 7));
    else
      m_buffer[bit >> 3] &= static_cast<BYTE>(~(1u << (bit & 7)));
  }
}

bool CXBitArray::IsBitClear(ULONGLONG bit) const { return bit >= m_bitCount || !IsSet(bit); }

void CXBitArray::ClearAll() { std::fill(m_buffer.begin(), m_buffer.end(), 0); }

ULONGLONG CXBitArray::CountSetBits() const {
  return CountBits(m_buffer.data(), nullptr, m_byteCount);
}

double CXBitArray::OverlapRatio(const CXBitArray& other, ULONGLONG& setHere, ULONGLONG& setInBoth) const {
  setHere = 0;
  setInBoth = 0;
  // Both sets hold whole bytes, so the bits below the smaller bit count are whole bytes too.
  const ULONGLONG bytes = std::min(m_byteCount, other.m_byteCount);
  setHere = CountBits(m_buffer.data(), nullptr, bytes);
  setInBoth = CountBits(m_buffer.data(), other.m_buffer.data(), bytes);
  return setHere == 0 ? 0.0 : static_cast<double>(setInBoth) / static_cast<double>(setHere);
}

int CXBitArray::CountCommonSetBits(const CXBitArray& other) const {
  const ULONGLONG bytes = std::min(m_byteCount, other.m_byteCount);
  return static_cast<int>(CountBits(m_buffer.data(), other.m_buffer.data(), bytes));
}

bool CXBitArray::ReadFromFile(const CString& path, BYTE* header, DWORD headerSize) {
  if (path.IsEmpty()) return false;
  HANDLE file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool complete = false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > static_cast<LONGLONG>(headerSize) && size.QuadPart <= 0xFFFFFFFELL &&
      (headerSize == 0 || ReadExactly(file, header, headerSize))) {
    const ULONGLONG bytes = static_cast<ULONGLONG>(size.QuadPart) - headerSize;
    m_buffer.assign(bytes, 0);
    m_byteCount = bytes;
    m_bitCount = bytes * 8;
    complete = ReadExactly(file, m_buffer.data(), bytes);
  }
  CloseHandle(file);
  return complete;
}

bool CXBitArray::LoadFromFile(const CString& path, ULONGLONG bits, int fill) {
  return LoadFromFileWithHeader(path, bits, fill, nullptr, 0);
}

bool CXBitArray::LoadFromFileWithHeader(const CString& path, ULONGLONG bits, int fill, BYTE* header, DWORD headerSize) {
  Free();
  if (ReadFromFile(path, header, headerSize)) return true;
  FallBack(bits, fill);
  return false;
}

bool CXBitArray::LoadFromRegistry(const CString& keyPath, const CString& valueName, ULONGLONG bits, int fill) {
  Free();
  HKEY key = nullptr;
  bool loaded = false;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
      m_buffer.assign(size, 0);
      m_byteCount = size;
      m_bitCount = 8ull * size;
      loaded = RegQueryValueExA(key, valueName, nullptr, nullptr, m_buffer.data(), &size) == ERROR_SUCCESS &&
               size == m_byteCount;
    }
    RegCloseKey(key);
  }
  if (!loaded) FallBack(bits, fill);
  return loaded;
}

bool CXBitArray::Load(const CString& path) { return LoadWithHeader(path, nullptr, 0); }

bool CXBitArray::LoadWithHeader(const CString& path, BYTE* header, DWORD headerSize) {
  if (!FileExists(path)) return false;
  if (LoadFromFileWithHeader(path, kDefaultBits, 0, header, headerSize)) return true;
  m_boundFile.Empty();
  m_boundKey.Empty();
  m_boundValue.Empty();
  Free();
  Allocate(kDefaultBits);
  return false;
}

bool CXBitArray::WriteToFile(const CString& path, const BYTE* header, DWORD headerSize) const {
  if (m_buffer.empty() || path.IsEmpty()) return false;
  HANDLE file = OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (headerSize) WriteExactly(file, header, headerSize);
  const bool written = WriteExactly(file, m_buffer.data(), m_byteCount) && FlushFileBuffers(file);
  CloseHandle(file);
  return written;
}

bool CXBitArray::SaveToFile(const CString& path) const { return WriteToFile(path, nullptr, 0); }
bool CXBitArray::Save(const CString& path) const { return SaveToFile(path); }
bool CXBitArray::SaveToFileWithHeader(const CString& path, const BYTE* header, DWORD headerSize) const {
  return WriteToFile(path, header, headerSize);
}
