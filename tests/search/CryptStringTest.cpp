// Texts sealed under a pass phrase: round trips of narrow and wide texts, the text form, a wrong pass
// phrase and any altered byte failing, byte buffers checked against their capacity, random strings.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/Base64.h"
#include "search/CryptString.h"

namespace {

std::string Decoded(const CString& form) {
  std::string bytes(static_cast<size_t>(form.GetLength()), '\0');
  int length = static_cast<int>(bytes.size());
  EXPECT_TRUE(Base64Decode(form.GetString(), form.GetLength(), reinterpret_cast<BYTE*>(&bytes[0]), &length));
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

CString Encoded(const std::string& bytes) {
  int length = Base64EncodedSize(static_cast<int>(bytes.size()), 0);
  std::string text(static_cast<size_t>(length), '\0');
  EXPECT_TRUE(
      Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), &text[0], &length, 0));
  return CString(text.data(), length);
}

TEST(CryptString, RoundTripsAndTheTextForm) {
  CCryptString crypt;
  ASSERT_TRUE(crypt.IsAvailable);
  const CStringW phrase(u"k3y0phrase0of0twentyfour");
  const CStringW texts[] = {CStringW(u"Jane Doe"), CStringW(u"\u00C9l\u00E8ve \u041C\u0438\u0440 \xD83D\xDE00"),
                            CStringW(std::u16string(100, u'w').c_str())};
  for (const CStringW& text : texts) {
    CStringW form, back;
    ASSERT_TRUE(crypt.EncryptToTextW(text, form, phrase));
    EXPECT_TRUE(crypt.DecryptFromTextW(form, back, phrase));
    EXPECT_EQ(back, text);
    // Base64 of version, salt, nonce, the text's UTF-16 bytes and the tag, in lines of 76 characters.
    const CString narrow(form);
    EXPECT_EQ(Decoded(narrow).size(), static_cast<size_t>(2 * text.GetLength() + CCryptString::kOverhead));
    EXPECT_EQ(Decoded(narrow)[0], 1);
    int line = 0;
    for (int i = 0; i < narrow.GetLength(); ++i) {
      const char c = narrow[i];
      if (c == '\r') {
        EXPECT_EQ(line, 76);
        EXPECT_EQ(narrow[i + 1], '\n');
        ++i;
        line = 0;
      } else {
        EXPECT_TRUE(Base64CharValue(c) >= 0 || c == '=') << c;
        ++line;
      }
    }
    EXPECT_GT(line, 0);
    EXPECT_LE(line, 76);
  }
  CString narrowForm, narrowBack;
  ASSERT_TRUE(crypt.EncryptToText(u8"Caf\u00E9", narrowForm, "phrase"));
  EXPECT_EQ(Decoded(narrowForm).size(), 5u + CCryptString::kOverhead);  // UTF-8 bytes
  EXPECT_TRUE(crypt.DecryptFromText(narrowForm, narrowBack, "phrase"));
  EXPECT_EQ(narrowBack, CString(u8"Caf\u00E9"));
}

TEST(CryptString, EmptyTextsAndForms) {
  CCryptString crypt;
  CStringW form(u"x"), text(u"x");
  EXPECT_TRUE(crypt.EncryptToTextW(u"", form, u"p"));
  EXPECT_TRUE(form.IsEmpty());
  EXPECT_TRUE(crypt.DecryptFromTextW(u"", text, u"p"));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(CryptString, SameTextTwiceGivesTwoFormsUnderOneSaltPerObject) {
  CCryptString crypt, other;
  CString a, b, c;
  ASSERT_TRUE(crypt.EncryptToText("same", a, "phrase"));
  ASSERT_TRUE(crypt.EncryptToText("same", b, "phrase"));
  ASSERT_TRUE(other.EncryptToText("same", c, "phrase"));
  EXPECT_NE(a, b);  // a fresh nonce every time
  const std::string da = Decoded(a), db = Decoded(b), dc = Decoded(c);
  EXPECT_EQ(da.substr(1, 16), db.substr(1, 16));  // one key derivation per object and pass phrase
  EXPECT_NE(da.substr(1, 16), dc.substr(1, 16));  // another object: another salt
  EXPECT_NE(da.substr(17, 12), db.substr(17, 12));
  CString back;
  EXPECT_TRUE(other.DecryptFromText(a, back, "phrase"));  // any object opens it
  EXPECT_EQ(back, CString("same"));
}

TEST(CryptString, WrongPassPhraseAndAlteredFormsFail) {
  CCryptString crypt;
  CString form, back("untouched");
  ASSERT_TRUE(crypt.EncryptToText("secret term", form, "right phrase"));
  EXPECT_FALSE(crypt.DecryptFromText(form, back, "wrong phrase"));
  EXPECT_TRUE(back.IsEmpty());
  const std::string sealed = Decoded(form);
  // Version, salt, nonce, cipher text and tag: each altered byte fails.
  for (size_t i : {size_t{0}, size_t{5}, size_t{20}, size_t{30}, sealed.size() - 1}) {
    std::string altered = sealed;
    altered[i] = static_cast<char>(altered[i] ^ 0x01);
    EXPECT_FALSE(crypt.DecryptFromText(Encoded(altered), back, "right phrase")) << "byte " << i;
  }
  EXPECT_FALSE(crypt.DecryptFromText(Encoded(sealed.substr(0, sealed.size() - 1)), back, "right phrase"));
  EXPECT_FALSE(crypt.DecryptFromText(Encoded(sealed.substr(0, 20)), back, "right phrase"));
  EXPECT_FALSE(crypt.DecryptFromText("not base64 at all!", back, "right phrase"));
  // Line breaks and blanks inside the form do not matter.
  CString spaced = form;
  spaced.Insert(10, "\r\n  ");
  EXPECT_TRUE(crypt.DecryptFromText(spaced, back, "right phrase"));
  EXPECT_EQ(back, CString("secret term"));
}

TEST(CryptString, ByteBuffersAreCheckedAgainstTheirCapacity) {
  CCryptString crypt;
  const CStringW text(u"abc");
  const DWORD needed = CCryptString::GetSealedSize(6);
  std::string buffer(needed + 8, '\x5A');
  DWORD count = needed - 1;
  EXPECT_FALSE(crypt.EncryptBytesW(text, reinterpret_cast<BYTE*>(&buffer[0]), count, u"p"));
  EXPECT_EQ(count, needed - 1);
  EXPECT_EQ(buffer, std::string(needed + 8, '\x5A'));  // nothing written
  count = needed + 8;
  ASSERT_TRUE(crypt.EncryptBytesW(text, reinterpret_cast<BYTE*>(&buffer[0]), count, u"p"));
  EXPECT_EQ(count, needed);
  EXPECT_EQ(buffer[needed], '\x5A');
  CStringW back;
  EXPECT_TRUE(crypt.DecryptBytesW(reinterpret_cast<const BYTE*>(buffer.data()), count, back, u"p"));
  EXPECT_EQ(back, text);
  EXPECT_FALSE(crypt.DecryptBytesW(reinterpret_cast<const BYTE*>(buffer.data()), count - 1, back, u"p"));
  EXPECT_FALSE(crypt.DecryptBytesW(nullptr, 0, back, u"p"));
  CString narrowBack;
  count = needed;
  ASSERT_TRUE(crypt.EncryptBytes("abc", reinterpret_cast<BYTE*>(&buffer[0]), count, "p"));
  EXPECT_EQ(count, CCryptString::GetSealedSize(3));
  EXPECT_TRUE(crypt.DecryptBytes(reinterpret_cast<const BYTE*>(buffer.data()), count, narrowBack, "p"));
  EXPECT_EQ(narrowBack, CString("abc"));
}

TEST(CryptString, RandomStrings) {
  CString text;
  CCryptString::RandomString(text, 0);
  EXPECT_TRUE(text.IsEmpty());
  std::set<char> seen;
  CCryptString::RandomString(text, 2000);
  ASSERT_EQ(text.GetLength(), 2000);
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
    seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 62u);
  CString phrase, again;
  CCryptString::RandomPassPhrase(phrase, 24);
  CCryptString::RandomPassPhrase(again, 24);
  ASSERT_EQ(phrase.GetLength(), 24);
  EXPECT_NE(phrase, again);
  for (int i = 0; i < phrase.GetLength(); ++i)
    EXPECT_TRUE((phrase[i] >= '0' && phrase[i] <= '9') || (phrase[i] >= 'a' && phrase[i] <= 'z'));
  CCryptString crypt;
  EXPECT_TRUE(crypt.SelfTest());
}

}  // namespace
