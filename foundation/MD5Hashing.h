// MD5 digests of byte buffers and wide strings through the CryptoAPI, and the hexadecimal form of a digest.
#pragma once

#include "platform/mfc/Mfc.h"
#include "platform/win/Windows.h"

// One verify-only provider for the length of one operation; 0 when none could be acquired.
class CMD5Hasher {
 public:
  CMD5Hasher();
  virtual ~CMD5Hasher();
  CMD5Hasher(const CMD5Hasher&) = delete;
  CMD5Hasher& operator=(const CMD5Hasher&) = delete;

  HCRYPTPROV GetProvider() const { return m_provider; }

 private:
  HCRYPTPROV m_provider;
};

// 32 lower-case hexadecimal digits; true when the text is not empty (false on any CryptoAPI failure).
bool GetMD5Hash(const BYTE* data, DWORD count, CString& text);
// Over the UTF-16LE bytes of the text, without a terminator.
bool GetMD5HashW(const CStringW& text, CStringW& hash);
// The 16 digest bytes as 32 hexadecimal digits, upper-case letters when asked.
CString FormatHashHex(const BYTE* digest, CString& text, bool upperCase);
