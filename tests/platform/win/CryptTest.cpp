#include "platform/win/Windows.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

class ProtectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = std::getenv("QV_PROTECT_KEY");
    setenv("QV_PROTECT_KEY", tree.Linux("user/protect.key").c_str(), 1);
  }
  void TearDown() override { setenv("QV_PROTECT_KEY", m_saved.c_str(), 1); }

  static bool Unprotect(DATA_BLOB& in, std::string& out, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB plain{};
    LPWSTR description = nullptr;
    if (!CryptUnprotectData(&in, &description, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return false;
    out.assign(reinterpret_cast<char*>(plain.pbData), plain.cbData);
    EXPECT_EQ(std::u16string(description), u"password");
    LocalFree(plain.pbData);
    LocalFree(description);
    return true;
  }

  qvtest::TempTree tree;

 private:
  std::string m_saved;
};

}  // namespace

TEST_F(ProtectTest, OpensWithTheUsersKeyOnly) {
  std::string secret = "s3cret \xC3\xA9";
  DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(secret.data())};
  DATA_BLOB sealed{};
  ASSERT_TRUE(CryptProtectData(&in, u"password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sealed.pbData), sealed.cbData).find("s3cret"), std::string::npos);

  struct stat st;
  ASSERT_EQ(::stat(tree.Linux("user/protect.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string out;
  ASSERT_TRUE(Unprotect(sealed, out));
  EXPECT_EQ(out, secret);

  // Bound entropy must match.
  BYTE salt[] = {1, 2, 3};
  DATA_BLOB entropy{3, salt};
  EXPECT_FALSE(Unprotect(sealed, out, &entropy));

  // Another user's key (another key file) does not open it; nor does a damaged blob.
  setenv("QV_PROTECT_KEY", tree.Linux("other/protect.key").c_str(), 1);
  DATA_BLOB dummy{};
  ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &dummy));  // creates the other key
  LocalFree(dummy.pbData);
  EXPECT_FALSE(Unprotect(sealed, out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  setenv("QV_PROTECT_KEY", tree.Linux("user/protect.key").c_str(), 1);
  sealed.pbData[sealed.cbData - 1] ^= 1;
  EXPECT_FALSE(Unprotect(sealed, out));
  LocalFree(sealed.pbData);
}

TEST_F(ProtectTest, KeyReadableByOthersIsRefused) {
  std::string secret = "x";
  DATA_BLOB in{1, reinterpret_cast<BYTE*>(secret.data())};
  DATA_BLOB sealed{};
  ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &sealed));
  ::chmod(tree.Linux("user/protect.key").c_str(), 0644);
  DATA_BLOB plain{};
  EXPECT_FALSE(CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, 0, &plain));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  LocalFree(sealed.pbData);
}

// A key that cannot be made keeps the reason of the failure.
TEST_F(ProtectTest, KeyThatCannotBeMadeSaysWhy) {
  tree.Write("blocker", "a file where the key's folder would be");
  setenv("QV_PROTECT_KEY", tree.Linux("blocker/keys/protect.key").c_str(), 1);
  std::string secret = "x";
  DATA_BLOB in{1, reinterpret_cast<BYTE*>(secret.data())};
  DATA_BLOB sealed{};
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &sealed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(CryptoApi, Md5) {
  HCRYPTPROV prov = 0;
  ASSERT_TRUE(CryptAcquireContextA(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  HCRYPTHASH hash = 0;
  ASSERT_TRUE(CryptCreateHash(prov, CALG_MD5, 0, 0, &hash));
  ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("a"), 1, 0));
  ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("bc"), 2, 0));
  DWORD size = 0, len = sizeof size;
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &len, 0));
  EXPECT_EQ(size, 16u);
  BYTE value[16];
  len = 8;
  EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, value, &len, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  len = sizeof value;
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &len, 0));
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (BYTE b : value) text += std::string{hex[b >> 4], hex[b & 15]};
  EXPECT_EQ(text, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const BYTE*>("d"), 1, 0));
  EXPECT_TRUE(CryptDestroyHash(hash));
  EXPECT_TRUE(CryptReleaseContext(prov, 0));
  EXPECT_FALSE(CryptCreateHash(prov, CALG_MD5, 0, 0, &hash));
}
