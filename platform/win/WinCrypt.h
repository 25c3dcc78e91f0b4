// Per-user data protection and the CryptoAPI hashing subset, on OpenSSL.
//
// Data protection: AES-256-GCM under a random per-user key kept in a file of mode 0600, created on first use
// ($XDG_DATA_HOME/qvwin/protect.key, outside the settings folder; $QV_PROTECT_KEY names another file).
// A key file that others may read is refused. A blob protected under one key does not open under another:
// CryptUnprotectData fails with ERROR_INVALID_DATA. Optional entropy is bound into the blob.
// Linux deviation: CRYPTPROTECT_LOCAL_MACHINE uses the same per-user key.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <string>

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
typedef DATA_BLOB CRYPT_INTEGER_BLOB;
typedef DATA_BLOB* PDATA_BLOB;
struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4
#define CRYPTPROTECT_AUDIT 0x10

// The output blob (and the description) are LocalAlloc'd: release them with LocalFree.
QV_WINAPI BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* optionalEntropy, void* reserved,
                                CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
QV_WINAPI BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* optionalEntropy, void* reserved,
                                  CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
// The key file data protection uses now.
QV_WINAPI std::string QvProtectKeyPath();

typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTHASH;
typedef ULONG_PTR HCRYPTKEY;
typedef UINT ALG_ID;

#define PROV_RSA_FULL 1
#define PROV_RSA_AES 24
#define MS_DEF_PROV_A "Microsoft Base Cryptographic Provider v1.0"
#define CRYPT_VERIFYCONTEXT 0xF0000000u
#define CRYPT_NEWKEYSET 0x00000008
#define CRYPT_MACHINE_KEYSET 0x00000020
#define CRYPT_SILENT 0x00000040

#define CALG_MD5 0x00008003
#define CALG_SHA1 0x00008004
#define CALG_SHA_256 0x0000800c
#define HP_ALGID 0x0001
#define HP_HASHVAL 0x0002
#define HP_HASHSIZE 0x0004

// Any provider type and container are accepted; the context only hands out hashes.
QV_WINAPI BOOL CryptAcquireContextA(HCRYPTPROV* prov, LPCSTR container, LPCSTR provider, DWORD provType, DWORD flags);
QV_WINAPI BOOL CryptAcquireContextW(HCRYPTPROV* prov, LPCWSTR container, LPCWSTR provider, DWORD provType, DWORD flags);
QV_WINAPI BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);
// MD5, SHA-1 and SHA-256; keyed hashes are not offered (`key` must be 0).
QV_WINAPI BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID algid, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
QV_WINAPI BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags);
// HP_HASHVAL finishes the hash; later CryptHashData calls fail with NTE_BAD_HASH_STATE.
QV_WINAPI BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* length, DWORD flags);
QV_WINAPI BOOL CryptDestroyHash(HCRYPTHASH hash);
inline BOOL CryptAcquireContext(HCRYPTPROV* p, LPCSTR c, LPCSTR pr, DWORD t, DWORD f) {
  return CryptAcquireContextA(p, c, pr, t, f);
}
