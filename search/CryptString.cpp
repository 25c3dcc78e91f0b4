#include "search/CryptString.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include "foundation/Base64.h"

namespace {

const BYTE kVersion = 1;
const uint64_t kScryptN = 1u << 14;
const uint64_t kScryptR = 8;
const uint64_t kScryptP = 1;
const uint64_t kScryptMaxMemory = 32u * 1024 * 1024;

std::string Utf16LeBytes(const CStringW& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.GetLength()) * 2);
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text.GetString()[i];
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

bool FromUtf16LeBytes(const std::string& bytes, CStringW& text) {
  if (bytes.size() % 2 != 0) return false;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | static_cast<BYTE>(bytes[i + 1]) << 8);
  }
  text = CStringW(units.data(), static_cast<int>(units.size()));
  return true;
}

std::string Bytes(const CString& text) { return std::string(text.GetString(), static_cast<size_t>(text.GetLength())); }

// count characters drawn evenly from the alphabet.
void RandomChars(CString& out, int count, const char* alphabet) {
  out.Empty();
  const int size = static_cast<int>(std::strlen(alphabet));
  const int limit = 256 / size * size;  // bytes at or above it would favour the first characters
  std::string text;
  while (static_cast<int>(text.size()) < count) {
    BYTE random[64];
    if (RAND_bytes(random, sizeof random) != 1) return;
    for (BYTE b : random) {
      if (b < limit && static_cast<int>(text.size()) < count) text += alphabet[b % size];
    }
  }
  out = CString(text.data(), static_cast<int>(text.size()));
}

struct CipherContext {
  CipherContext() : ctx(EVP_CIPHER_CTX_new()) {}
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  EVP_CIPHER_CTX* ctx;
};

}  // namespace

struct CCryptString::Key {
  ~Key() {
    OPENSSL_cleanse(&passPhrase[0], passPhrase.size());
    OPENSSL_cleanse(key, sizeof key);
  }
  std::string passPhrase;
  BYTE salt[kSaltSize];
  BYTE key[kKeySize];
  bool sealing = false;
};

CCryptString::CCryptString() : IsAvailable(EnsureKeyContainer()) {}

CCryptString::~CCryptString() = default;

bool CCryptString::EnsureKeyContainer() { return RAND_status() == 1 && EVP_aes_256_gcm() != nullptr; }

const CCryptString::Key* CCryptString::SealingKey(const std::string& passPhrase) {
  for (const auto& key : m_keys) {
    if (key->sealing && key->passPhrase == passPhrase) return key.get();
  }
  std::unique_ptr<Key> key(new Key);
  key->passPhrase = passPhrase;
  key->sealing = true;
  if (RAND_bytes(key->salt, kSaltSize) != 1) return nullptr;
  if (EVP_PBE_scrypt(passPhrase.data(), passPhrase.size(), key->salt, kSaltSize, kScryptN, kScryptR, kScryptP,
                     kScryptMaxMemory, key->key, kKeySize) != 1) {
    return nullptr;
  }
  m_keys.push_back(std::move(key));
  return m_keys.back().get();
}

const CCryptString::Key* CCryptString::OpeningKey(const std::string& passPhrase, const BYTE* salt) {
  for (const auto& key : m_keys) {
    if (key->passPhrase == passPhrase && std::memcmp(key->salt, salt, kSaltSize) == 0) return key.get();
  }
  std::unique_ptr<Key> key(new Key);
  key->passPhrase = passPhrase;
  std::memcpy(key->salt, salt, kSaltSize);
  if (EVP_PBE_scrypt(passPhrase.data(), passPhrase.size(), key->salt, kSaltSize, kScryptN, kScryptR, kScryptP,
                     kScryptMaxMemory, key->key, kKeySize) != 1) {
    return nullptr;
  }
  m_keys.push_back(std::move(key));
  return m_keys.back().get();
}

bool CCryptString::Seal(const std::string& passPhrase, const std::string& plain, std::vector<BYTE>& sealed) {
  sealed.clear();
  if (!IsAvailable || plain.size() > 0x7FFFFFFF - kOverhead) return false;
  const Key* key = SealingKey(passPhrase);
  if (!key) return false;
  std::vector<BYTE> out(plain.size() + kOverhead);
  out[0] = kVersion;
  std::memcpy(&out[1], key->salt, kSaltSize);
  BYTE* nonce = &out[1 + kSaltSize];
  BYTE* cipher = nonce + kNonceSize;
  BYTE* tag = cipher + plain.size();
  if (RAND_bytes(nonce, kNonceSize) != 1) return false;
  CipherContext c;
  int length = 0;
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key->key, nonce) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &length, out.data(), 1 + kSaltSize) != 1) {
    return false;
  }
  if (!plain.empty() && EVP_EncryptUpdate(c.ctx, cipher, &length, reinterpret_cast<const BYTE*>(plain.data()),
                                          static_cast<int>(plain.size())) != 1) {
    return false;
  }
  if (EVP_EncryptFinal_ex(c.ctx, cipher + plain.size(), &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1) {
    return false;
  }
  sealed.swap(out);
  return true;
}

bool CCryptString::Open(const std::string& passPhrase, const BYTE* sealed, size_t count, std::string& plain) {
  plain.clear();
  if (!IsAvailable || !sealed || count < static_cast<size_t>(kOverhead) || sealed[0] != kVersion) return false;
  const Key* key = OpeningKey(passPhrase, sealed + 1);
  if (!key) return false;
  const BYTE* nonce = sealed + 1 + kSaltSize;
  const BYTE* cipher = nonce + kNonceSize;
  const size_t cipherLength = count - kOverhead;
  BYTE tag[kTagSize];
  std::memcpy(tag, cipher + cipherLength, kTagSize);
  std::string out(cipherLength, '\0');
  CipherContext c;
  int length = 0;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key->key, nonce) != 1 ||
      EVP_DecryptUpdate(c.ctx, nullptr, &length, sealed, 1 + kSaltSize) != 1) {
    return false;
  }
  if (cipherLength > 0 && EVP_DecryptUpdate(c.ctx, reinterpret_cast<BYTE*>(&out[0]), &length, cipher,
                                            static_cast<int>(cipherLength)) != 1) {
    return false;
  }
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1) return false;
  BYTE rest[16];
  if (EVP_DecryptFinal_ex(c.ctx, rest, &length) != 1) {
    OPENSSL_cleanse(&out[0], out.size());
    return false;
  }
  plain.swap(out);
  return true;
}

bool CCryptString::SealToText(const std::string& passPhrase, const std::string& plain, CString& out) {
  out.Empty();
  if (plain.empty()) return IsAvailable;
  std::vector<BYTE> sealed;
  if (!Seal(passPhrase, plain, sealed)) return false;
  int length = Base64EncodedSize(static_cast<int>(sealed.size()), 0);
  std::vector<char> text(static_cast<size_t>(length));
  if (!Base64Encode(sealed.data(), static_cast<int>(sealed.size()), text.data(), &length, 0)) return false;
  out = CString(text.data(), length);
  return true;
}

bool CCryptString::OpenFromText(const std::string& passPhrase, const CString& form, std::string& plain) {
  plain.clear();
  if (form.IsEmpty()) return IsAvailable;
  int length = Base64DecodedSize(form.GetLength());
  std::vector<BYTE> sealed(static_cast<size_t>(length) + 1);
  if (!Base64Decode(form.GetString(), form.GetLength(), sealed.data(), &length)) return false;
  return Open(passPhrase, sealed.data(), static_cast<size_t>(length), plain);
}

bool CCryptString::EncryptToText(const CString& text, CString& out, const CString& passPhrase) {
  return SealToText(Bytes(passPhrase), Bytes(text), out);
}

bool CCryptString::EncryptToTextW(const CStringW& text, CStringW& out, const CStringW& passPhrase) {
  CString form;
  const bool ok = SealToText(Utf16LeBytes(passPhrase), Utf16LeBytes(text), form);
  out = CStringW(form);
  return ok;
}

bool CCryptString::DecryptFromText(const CString& form, CString& out, const CString& passPhrase) {
  std::string plain;
  const bool ok = OpenFromText(Bytes(passPhrase), form, plain);
  out = CString(plain.data(), static_cast<int>(plain.size()));
  return ok;
}

bool CCryptString::DecryptFromTextW(const CStringW& form, CStringW& out, const CStringW& passPhrase) {
  out.Empty();
  std::string plain;
  if (!OpenFromText(Utf16LeBytes(passPhrase), CString(form), plain)) return false;
  return FromUtf16LeBytes(plain, out);
}

bool CCryptString::SealInto(const std::string& passPhrase, const std::string& plain, BYTE* out, DWORD& count) {
  std::vector<BYTE> sealed;
  if (!out || !Seal(passPhrase, plain, sealed) || sealed.size() > count) return false;
  std::memcpy(out, sealed.data(), sealed.size());
  count = static_cast<DWORD>(sealed.size());
  return true;
}

bool CCryptString::EncryptBytes(const CString& text, BYTE* out, DWORD& count, const CString& passPhrase) {
  return SealInto(Bytes(passPhrase), Bytes(text), out, count);
}

bool CCryptString::EncryptBytesW(const CStringW& text, BYTE* out, DWORD& count, const CStringW& passPhrase) {
  return SealInto(Utf16LeBytes(passPhrase), Utf16LeBytes(text), out, count);
}

bool CCryptString::DecryptBytes(const BYTE* bytes, DWORD count, CString& text, const CString& passPhrase) {
  text.Empty();
  std::string plain;
  if (!Open(Bytes(passPhrase), bytes, count, plain)) return false;
  text = CString(plain.data(), static_cast<int>(plain.size()));
  return true;
}

bool CCryptString::DecryptBytesW(const BYTE* bytes, DWORD count, CStringW& text, const CStringW& passPhrase) {
  text.Empty();
  std::string plain;
  return Open(Utf16LeBytes(passPhrase), bytes, count, plain) && FromUtf16LeBytes(plain, text);
}

void CCryptString::RandomString(CString& out, int count) {
  RandomChars(out, count, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

void CCryptString::RandomPassPhrase(CString& out, int count) {
  RandomChars(out, count, "0123456789abcdefghijklmnopqrstuvwxyz");
}

bool CCryptString::SelfTest() {
  CString passPhrase;
  RandomPassPhrase(passPhrase, 24);
  if (passPhrase.IsEmpty()) return false;
  for (int i = 0; i < 1000; ++i) {
    CString text, form, back;
    RandomString(text, 50);
    if (!EncryptToText(text, form, passPhrase) || !DecryptFromText(form, back, passPhrase) || back != text)
      return false;
  }
  return true;
}
