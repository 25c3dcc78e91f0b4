// CCryptString: a text enciphered under a pass phrase, in a form that can be stored as an ordinary string.
//
// Sealed bytes: version (1), salt (16), nonce (12), cipher text (as long as the text's bytes), tag (16).
// The key is scrypt (N 2^14, r 8, p 1) of the pass phrase's bytes and the salt; the text is sealed with
// AES-256-GCM under a fresh nonce, version and salt authenticated with it, so a wrong pass phrase or an
// altered form fails instead of giving other text. Text form: base64 of the sealed bytes with CR LF after
// every 76 characters; decoding skips characters outside the alphabet.
// Narrow operations seal the text's UTF-8 bytes under the phrase's UTF-8 bytes; wide ones the UTF-16
// little-endian bytes of both.
//
// Deriving a key is slow by design: an object derives one salt and key per pass phrase for everything it
// seals, and keeps the keys it derived for opening, so that a dictionary of many entries costs one
// derivation to save and one to load. Keys are wiped when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Mfc.h"

class CCryptString {
 public:
  static const int kSaltSize = 16;
  static const int kNonceSize = 12;
  static const int kTagSize = 16;
  static const int kKeySize = 32;
  // Version, salt, nonce and tag around the cipher text.
  static const int kOverhead = 1 + kSaltSize + kNonceSize + kTagSize;

  CCryptString();
  virtual ~CCryptString();
  CCryptString(const CCryptString&) = delete;
  CCryptString& operator=(const CCryptString&) = delete;

  // Whether the random source and the cipher work here.
  static bool EnsureKeyContainer();

  // An empty text gives an empty form and an empty form an empty text, both true.
  bool EncryptToText(const CString& text, CString& out, const CString& passPhrase);
  bool EncryptToTextW(const CStringW& text, CStringW& out, const CStringW& passPhrase);
  // False, out empty, for a form that does not open under the pass phrase.
  bool DecryptFromText(const CString& form, CString& out, const CString& passPhrase);
  bool DecryptFromTextW(const CStringW& form, CStringW& out, const CStringW& passPhrase);

  // count: the capacity of out in, the sealed length out; false, nothing written, when it does not fit.
  bool EncryptBytes(const CString& text, BYTE* out, DWORD& count, const CString& passPhrase);
  bool EncryptBytesW(const CStringW& text, BYTE* out, DWORD& count, const CStringW& passPhrase);
  bool DecryptBytes(const BYTE* bytes, DWORD count, CString& text, const CString& passPhrase);
  bool DecryptBytesW(const BYTE* bytes, DWORD count, CStringW& text, const CStringW& passPhrase);
  static DWORD GetSealedSize(DWORD textBytes) { return textBytes + kOverhead; }

  // count characters from 0-9, a-z, A-Z; from 0-9 and a-z for the pass phrase form. Empty when the random
  // source fails.
  static void RandomString(CString& out, int count);
  static void RandomPassPhrase(CString& out, int count);
  // Round trips of random texts under a random pass phrase.
  bool SelfTest();

  bool IsAvailable;

 private:
  struct Key;

  const Key* SealingKey(const std::string& passPhrase);
  const Key* OpeningKey(const std::string& passPhrase, const BYTE* salt);
  bool Seal(const std::string& passPhrase, const std::string& plain, std::vector<BYTE>& sealed);
  bool Open(const std::string& passPhrase, const BYTE* sealed, size_t count, std::string& plain);
  bool SealInto(const std::string& passPhrase, const std::string& plain, BYTE* out, DWORD& count);
  bool SealToText(const std::string& passPhrase, const std::string& plain, CString& out);
  bool OpenFromText(const std::string& passPhrase, const CString& form, std::string& plain);

  std::vector<std::unique_ptr<Key>> m_keys;
};
