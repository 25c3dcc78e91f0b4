// A bit set of fixed size (65,536 bits by default) used as a hashed word set: a word is reduced to a
// 16-bit hash and the bit with that number is set. It loads from and saves to a file, optionally behind a
// header of the caller's, and loads from a binary value under HKEY_CURRENT_USER.
#pragma once

#include "platform/mfc/Mfc.h"

#include <vector>

// h = (h x 63 + unit) mod 65536 over the UTF-16 units; 0 for an empty text.
WORD HashWord(LPCWSTR text);
WORD HashWordN(LPCWSTR text, int count);
// The hash of a text that continues one whose hash is `hash` with these units.
WORD HashWordContinue(WORD hash, LPCWSTR text, int count);

class CXBitArray {
 public:
  // Requests of this many bits give 8,192 bytes, 65,536 bits.
  static const ULONGLONG kDefaultBits = 65535;

  CXBitArray();
  // A set of `bits` bits, all clear, stored in whole bytes.
  explicit CXBitArray(ULONGLONG bits);
  // Writes the set back to a bound file, then to a bound registry value.
  virtual ~CXBitArray();
  CXBitArray(const CXBitArray&) = delete;
  CXBitArray& operator=(const CXBitArray&) = delete;

  // Bindings: the destructor writes the set to the file or value named here.
  void BindToFile(const CString& path);
  void BindToRegistry(const CString& keyPath, const CString& valueName);

  void SetWord(LPCWSTR word);
  void SetWordN(LPCWSTR word, int count);
  bool TestWord(LPCWSTR word) const;
  bool TestWordN(LPCWSTR word, int count) const;
  WORD WordHash(LPCWSTR word) const { return HashWord(word); }
  WORD WordHashN(LPCWSTR word, int count) const { return HashWordN(word, count); }

  // Bits first .. first + count - 1 (up to the last bit), set when `value` is not 0, else cleared.
  void SetBits(ULONGLONG first, ULONGLONG count, int value);
  // True for a clear bit and for a bit outside the set.
  bool IsBitClear(ULONGLONG bit) const;
  void ClearAll();
  ULONGLONG CountSetBits() const;
  // Share of the bits set here that are set in `other` too, over the bits both sets have.
  double OverlapRatio(const CXBitArray& other, ULONGLONG& setHere, ULONGLONG& setInBoth) const;
  int CountCommonSetBits(const CXBitArray& other) const;

  ULONGLONG GetByteCount() const { return m_byteCount; }
  ULONGLONG GetBitCount() const { return m_bitCount; }
  const BYTE* GetBytes() const { return m_buffer.data(); }

  // On failure the set has `bits` bits (sizing rule), every byte 0xFF when `fill` is not 0, and false.
  bool LoadFromFile(const CString& path, ULONGLONG bits, int fill);
  bool LoadFromFileWithHeader(const CString& path, ULONGLONG bits, int fill, BYTE* header, DWORD headerSize);
  bool LoadFromRegistry(const CString& keyPath, const CString& valueName, ULONGLONG bits, int fill);
  // False at once for a missing file; a failed load leaves an empty set of the default size, unbound.
  bool Load(const CString& path);
  bool LoadWithHeader(const CString& path, BYTE* header, DWORD headerSize);

  bool SaveToFile(const CString& path) const;
  bool Save(const CString& path) const;
  bool SaveToFileWithHeader(const CString& path, const BYTE* header, DWORD headerSize) const;

 private:
  void Allocate(ULONGLONG bits);
  void Free();
  void FallBack(ULONGLONG bits, int fill);
  bool ReadFromFile(const CString& path, BYTE* header, DWORD headerSize);
  bool WriteToFile(const CString& path, const BYTE* header, DWORD headerSize) const;
  bool IsSet(ULONGLONG bit) const { return (m_buffer[bit >> 3] >> (bit & 7)) & 1; }

  CString m_boundFile;
  CString m_boundKey;
  CString m_boundValue;
  std::vector<BYTE> m_buffer;  // bit i is bit (i mod 8) of byte i / 8
  ULONGLONG m_byteCount = 0;
  ULONGLONG m_bitCount = 0;
};
