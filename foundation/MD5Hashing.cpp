#include "foundation/MD5Hashing.h"

CMD5Hasher::CMD5Hasher() : m_provider(0) {
  if (!CryptAcquireContextA(&m_provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
    m_provider = 0;
}

CMD5Hasher::~CMD5Hasher() {
  if (m_provider) CryptReleaseContext(m_provider, 0);
}

CString FormatHashHex(const BYTE* digest, CString& text, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  text.Empty();
  for (int i = 0; i < 16; ++i) {
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 0x0F];
  }
  return text;
}

bool GetMD5Hash(const BYTE* data, DWORD count, CString& text) {
  text.Empty();
  CMD5Hasher hasher;
  HCRYPTHASH hash = 0;
  if (!hasher.GetProvider() || !CryptCreateHash(hasher.GetProvider(), CALG_MD5, 0, 0, &hash)) return false;
  BYTE digest[16];
  DWORD length = sizeof(digest);
  if (CryptHashData(hash, data, count, 0) && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) && length == 16)
    FormatHashHex(digest, text, false);
  CryptDestroyHash(hash);
  return !text.IsEmpty();
}

bool GetMD5HashW(const CStringW& text, CStringW& hash) {
  CString hex;
  const bool ok = GetMD5Hash(reinterpret_cast<const BYTE*>(text.GetString()),
                             static_cast<DWORD>(text.GetLength()) * sizeof(WCHAR), hex);
  hash = CStringW(hex);
  return ok;
}
