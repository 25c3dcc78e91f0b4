#include "search/DictionaryPassPhrase.h"

#include <openssl/crypto.h>

#include <string>
#include <vector>

#include "platform/win/WinCrypt.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinRegistry.h"
#include "search/CryptString.h"

namespace {

const char kKeyPath[] = "Software\\Zendrik\\Quorvanta\\TextSearch";
const char kValueName[] = "DictionaryPassPhrase";
// Binds the protected value to its purpose: a blob made for something else does not open as this phrase.
const char kEntropy[] = "Quorvanta dictionary pass phrase";
const int kPhraseLength = 24;

DATA_BLOB Blob(const std::string& bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

bool ReadStored(HKEY key, std::string& blob) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, kValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
    return false;
  blob.assign(size, '\0');
  if (size > 0 &&
      RegQueryValueExA(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&blob[0]), &size) != ERROR_SUCCESS) {
    return false;
  }
  blob.resize(size);
  return true;
}

}  // namespace

bool GetDictionaryPassPhrase(CStringW& phrase) {
  phrase.Empty();
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                      &key, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  const std::string entropyText(kEntropy);
  DATA_BLOB entropy = Blob(entropyText);
  std::string blob;
  bool ok = false;
  if (ReadStored(key, blob)) {
    DATA_BLOB in = Blob(blob), out{0, nullptr};
    if (CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      phrase = CStringW(CString(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData)));
      OPENSSL_cleanse(out.pbData, out.cbData);
      LocalFree(out.pbData);
      ok = !phrase.IsEmpty();
    }
  } else {
    CString made;
    CCryptString::RandomPassPhrase(made, kPhraseLength);
    const std::string secret(made.GetString(), static_cast<size_t>(made.GetLength()));
    DATA_BLOB in = Blob(secret), out{0, nullptr};
    if (made.GetLength() == kPhraseLength &&
        CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      ok = RegSetValueExA(key, kValueName, 0, REG_BINARY, out.pbData, out.cbData) == ERROR_SUCCESS;
      LocalFree(out.pbData);
      if (ok) phrase = CStringW(made);
    }
  }
  RegCloseKey(key);
  return ok;
}
