#include "platform/win/WinCrypt.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinSystem.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
constexpr char kMagic[5] = {'Q', 'V', 'D', 'P', 1};  // format and version

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string cur = path.substr(0, i);
      if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

bool ReadKey(const std::string& path, std::vector<unsigned char>& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 && st.st_uid == ::geteuid();
  key.assign(kKeySize + 1, 0);
  ssize_t n = ok ? ::read(fd, key.data(), key.size()) : -1;
  ::close(fd);
  if (!ok || n != static_cast<ssize_t>(kKeySize)) {
    errno = EACCES;
    return false;
  }
  key.resize(kKeySize);
  return true;
}

// The user's key; created (random, mode 0600) when `create` and it does not exist yet.
bool UserKey(bool create, std::vector<unsigned char>& key) {
  const std::string path = QvProtectKeyPath();
  if (ReadKey(path, key)) return true;
  // A key that is not there opens nothing; any other failure keeps its own reason (a refused key file is
  // EACCES).
  if (errno == ENOENT && !create) return QvFail(ERROR_INVALID_DATA);
  if (errno != ENOENT) return QvFailErrno();
  if (!MakeFolders(path.substr(0, path.rfind('/')))) return QvFailErrno();
  std::vector<unsigned char> fresh(kKeySize);
  if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return QvFail(ERROR_ENCRYPTION_FAILED);
  // Written to a private temporary file and linked into place, so that no reader sees half a key and two
  // first users agree on one key.
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return QvFailErrno();
  const bool wrote = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = wrote && (::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(tmp.c_str());
  if (!linked) return QvFailErrno();
  if (!ReadKey(path, key)) return QvFail(ERROR_ACCESS_DENIED);
  return true;
}

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

std::vector<unsigned char> Aad(const DATA_BLOB* entropy) {
  std::vector<unsigned char> aad(kMagic, kMagic + sizeof kMagic);
  if (entropy && entropy->pbData) aad.insert(aad.end(), entropy->pbData, entropy->pbData + entropy->cbData);
  return aad;
}

BOOL Output(const std::vector<unsigned char>& bytes, DATA_BLOB* out) {
  auto* p = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes.size()));
  if (!p) return FALSE;
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  out->pbData = p;
  out->cbData = static_cast<DWORD>(bytes.size());
  return TRUE;
}

}  // namespace

std::string QvProtectKeyPath() {
  const char* p = std::getenv("QV_PROTECT_KEY");
  if (p && *p == '/') return p;
  return QvDataHome() + "/qvwin/protect.key";
}

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, void*, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                      DATA_BLOB* dataOut) {
  if (!dataIn || !dataOut || (!dataIn->pbData && dataIn->cbData)) return QvFail(ERROR_INVALID_PARAMETER);
  std::vector<unsigned char> key;
  if (!UserKey(true, key)) return FALSE;
  // Plain text: description length (UTF-16 units, little endian), description, data.
  const std::u16string desc = description ? std::u16string(description) : std::u16string();
  std::vector<unsigned char> plain(4 + desc.size() * 2);
  const uint32_t n = static_cast<uint32_t>(desc.size());
  for (int i = 0; i < 4; ++i) plain[i] = static_cast<unsigned char>(n >> (8 * i));
  for (size_t i = 0; i < desc.size(); ++i) {
    plain[4 + 2 * i] = static_cast<unsigned char>(desc[i]);
    plain[5 + 2 * i] = static_cast<unsigned char>(desc[i] >> 8);
  }
  if (dataIn->cbData) plain.insert(plain.end(), dataIn->pbData, dataIn->pbData + dataIn->cbData);

  std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
  unsigned char nonce[kNonceSize];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return QvFail(ERROR_ENCRYPTION_FAILED);
  out.insert(out.end(), nonce, nonce + sizeof nonce);
  const size_t cipherAt = out.size();
  out.resize(cipherAt + plain.size() + kTagSize);
  const std::vector<unsigned char> aad = Aad(entropy);
  CipherCtx c;
  int len = 0;
  bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
            EVP_EncryptUpdate(c.ctx, nullptr, &len, aad.data(), static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(c.ctx, out.data() + cipherAt, &len, plain.data(), static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(c.ctx, out.data() + cipherAt + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + cipherAt + plain.size()) == 1;
  OPENSSL_cleanse(plain.data(), plain.size());
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) return QvFail(ERROR_ENCRYPTION_FAILED);
  return Output(out, dataOut);
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void*, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                        DATA_BLOB* dataOut) {
  if (description) *description = nullptr;
  if (!dataIn || !dataOut || !dataIn->pbData) return QvFail(ERROR_INVALID_PARAMETER);
  const size_t total = dataIn->cbData;
  const unsigned char* in = dataIn->pbData;
  if (total < sizeof kMagic + kNonceSize + kTagSize + 4 || std::memcmp(in, kMagic, sizeof kMagic) != 0)
    return QvFail(ERROR_INVALID_DATA);
  std::vector<unsigned char> key;
  if (!UserKey(false, key)) return FALSE;
  const unsigned char* nonce = in + sizeof kMagic;
  const unsigned char* cipher = nonce + kNonceSize;
  const size_t cipherLen = total - sizeof kMagic - kNonceSize - kTagSize;
  std::vector<unsigned char> tag(cipher + cipherLen, cipher + cipherLen + kTagSize);
  std::vector<unsigned char> plain(cipherLen);
  const std::vector<unsigned char> aad = Aad(entropy);
  CipherCtx c;
  int len = 0;
  bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
            EVP_DecryptUpdate(c.ctx, nullptr, &len, aad.data(), static_cast<int>(aad.size())) == 1 &&
            EVP_DecryptUpdate(c.ctx, plain.data(), &len, cipher, static_cast<int>(cipherLen)) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(c.ctx, plain.data() + len, &len) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return QvFail(ERROR_INVALID_DATA);
  }
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(plain[i]) << (8 * i);
  if (4 + static_cast<size_t>(n) * 2 > plain.size()) return QvFail(ERROR_INVALID_DATA);
  std::vector<unsigned char> data(plain.begin() + 4 + n * 2, plain.end());
  const BOOL r = Output(data, dataOut);
  if (r && description) {
    auto* d = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
    if (d) {
      for (uint32_t i = 0; i < n; ++i) d[i] = static_cast<WCHAR>(plain[4 + 2 * i] | (plain[5 + 2 * i] << 8));
      d[n] = 0;
      *description = d;
    }
  }
  OPENSSL_cleanse(plain.data(), plain.size());
  OPENSSL_cleanse(data.data(), data.size());
  return r;
}

// ---- hashing ----

namespace {

class ProviderObject : public QvKernelObject {};

class HashObject : public QvKernelObject {
 public:
  ALG_ID algid = 0;
  const EVP_MD* md = nullptr;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool finished = false;
  unsigned char value[EVP_MAX_MD_SIZE] = {};
  unsigned int size = 0;
  ~HashObject() override { EVP_MD_CTX_free(ctx); }
};

BOOL Acquire(HCRYPTPROV* prov) {
  if (!prov) return QvFail(ERROR_INVALID_PARAMETER);
  *prov = reinterpret_cast<HCRYPTPROV>(QvRegisterHandle(std::make_shared<ProviderObject>()));
  return TRUE;
}

std::shared_ptr<HashObject> HashOf(HCRYPTHASH h) {
  auto hash = QvHandleAs<HashObject>(reinterpret_cast<HANDLE>(h));
  if (!hash) SetLastError(ERROR_INVALID_HANDLE);
  return hash;
}

}  // namespace

BOOL CryptAcquireContextA(HCRYPTPROV* prov, LPCSTR, LPCSTR, DWORD, DWORD) { return Acquire(prov); }
BOOL CryptAcquireContextW(HCRYPTPROV* prov, LPCWSTR, LPCWSTR, DWORD, DWORD) { return Acquire(prov); }

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD) {
  const HANDLE h = reinterpret_cast<HANDLE>(prov);
  if (!QvHandleAs<ProviderObject>(h) || !QvReleaseHandle(h)) return QvFail(ERROR_INVALID_HANDLE);
  return TRUE;
}

BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID algid, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash) {
  if (!QvHandleAs<ProviderObject>(reinterpret_cast<HANDLE>(prov))) return QvFail(ERROR_INVALID_HANDLE);
  if (!hash || flags) return QvFail(flags ? NTE_BAD_FLAGS : ERROR_INVALID_PARAMETER);
  if (key) return QvFail(NTE_BAD_ALGID);
  const EVP_MD* md = algid == CALG_MD5 ? EVP_md5() : algid == CALG_SHA1 ? EVP_sha1() : algid == CALG_SHA_256 ? EVP_sha256() : nullptr;
  if (!md) return QvFail(NTE_BAD_ALGID);
  auto h = std::make_shared<HashObject>();
  h->algid = algid;
  h->md = md;
  if (!h->ctx || EVP_DigestInit_ex(h->ctx, md, nullptr) != 1) return QvFail(NTE_BAD_ALGID);
  *hash = reinterpret_cast<HCRYPTHASH>(QvRegisterHandle(h));
  return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD) {
  auto h = HashOf(hash);
  if (!h) return FALSE;
  if (h->finished) return QvFail(NTE_BAD_HASH_STATE);
  if (!data && length) return QvFail(ERROR_INVALID_PARAMETER);
  if (length && EVP_DigestUpdate(h->ctx, data, length) != 1) return QvFail(NTE_BAD_HASH);
  return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* length, DWORD) {
  auto h = HashOf(hash);
  if (!h) return FALSE;
  if (!length) return QvFail(ERROR_INVALID_PARAMETER);
  auto give = [&](const void* bytes, DWORD n) -> BOOL {
    if (!data) {
      *length = n;
      return TRUE;
    }
    if (*length < n) {
      *length = n;
      return QvFail(ERROR_MORE_DATA);
    }
    std::memcpy(data, bytes, n);
    *length = n;
    return TRUE;
  };
  const DWORD size = static_cast<DWORD>(EVP_MD_size(h->md));
  switch (param) {
    case HP_ALGID: {
      const DWORD a = h->algid;
      return give(&a, sizeof a);
    }
    case HP_HASHSIZE:
      return give(&size, sizeof size);
    case HP_HASHVAL:
      if (!data) {
        *length = size;
        return TRUE;
      }
      if (*length < size) {
        *length = size;
        return QvFail(ERROR_MORE_DATA);
      }
      if (!h->finished) {
        if (EVP_DigestFinal_ex(h->ctx, h->value, &h->size) != 1) return QvFail(NTE_BAD_HASH);
        h->finished = true;
      }
      return give(h->value, h->size);
    default:
      return QvFail(NTE_BAD_TYPE);
  }
}

BOOL CryptDestroyHash(HCRYPTHASH hash) {
  const HANDLE h = reinterpret_cast<HANDLE>(hash);
  if (!QvHandleAs<HashObject>(h) || !QvReleaseHandle(h)) return QvFail(ERROR_INVALID_HANDLE);
  return TRUE;
}
