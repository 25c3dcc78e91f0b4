// Host text objects and the translation of PDF text strings, with the callers' buffer sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/api/HostImpl.h"
#include "host/api/core/HostText.h"

using namespace hostimpl;

namespace {

TEST(HostText, NarrowIsUtf8AndWideIsUtf16) {
  const std::string narrow =
      "Stra\xC3\x9F"
      "e \xF0\x9F\x98\x80";  // "Straße 😀"
  ASText text = ASTextFromScriptText(narrow.c_str(), kASRomanScript);
  EXPECT_EQ(host::TextValue(text), u"Stra\u00DFe \U0001F600");
  EXPECT_EQ(std::string(ASTextGetScriptText(text, kASRomanScript)), narrow);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(ASTextGetUnicode(text))), u"Stra\u00DFe \U0001F600");

  ASUTF16Val* be = ASTextGetUnicodeCopy(text, kUTF16BigEndian);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(be);
  EXPECT_EQ(b[0], 0x00);
  EXPECT_EQ(b[1], 'S');
  ASText fromBe = ASTextFromUnicode(be, kUTF16BigEndian);
  EXPECT_EQ(ASTextCmp(text, fromBe), 0);
  ASfree(be);

  ASUTF16Val* utf8 = ASTextGetUnicodeCopy(text, kUTF8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(utf8)), narrow);
  ASfree(utf8);

  ASText sized = ASTextFromSizedUnicode(ASTextGetUnicode(text), kUTF16HostEndian, 3);
  EXPECT_EQ(host::TextValue(sized), u"Str");
  ASTextCat(sized, fromBe);
  EXPECT_EQ(host::TextValue(sized), u"StrStra\u00DFe \U0001F600");
  for (ASText t : {text, fromBe, sized}) ASTextDestroy(t);
}

TEST(HostText, PdfTextStringsInBothEncodings) {
  struct Case {
    std::string pd;
    std::u16string text;
  } cases[] = {
      {"plain", u"plain"},
      {"\x80 \x93 \xA0 \x18 \xE9", u"\u2022 \uFB01 \u20AC \u02D8 \u00E9"},  // bullet, fi, euro, breve, é
      {std::string("\xFE\xFF\x00H\x65\xE5\xD8\x3D\xDE\x00", 10), u"H\u65E5\U0001F600"},
      {"\xEF\xBB\xBFs\xC3\xBC\xC3\x9F", u"s\u00FC\u00DF"},
  };
  for (const Case& c : cases) {
    ASText text = ASTextFromSizedPDText(c.pd.data(), static_cast<ASInt32>(c.pd.size()));
    EXPECT_EQ(host::TextValue(text), c.text) << c.pd;
    ASTextDestroy(text);
  }
  // Zero-terminated UTF-16BE ends at a zero unit, not at the first zero byte.
  ASText terminated = ASTextFromPDText(std::string("\xFE\xFF\x00"
                                                   "A\x00"
                                                   "B\x00\x00",
                                                   9)
                                           .c_str());
  EXPECT_EQ(host::TextValue(terminated), u"AB");
  ASTextDestroy(terminated);
}

TEST(HostText, PdfTextCopyPrefersPdfDocEncoding) {
  ASText latin = host::NewText(u"Caf\u00E9 \u2014 \uFB02");
  ASInt32 len = 0;
  char* copy = ASTextGetPDTextCopy(latin, &len);
  EXPECT_EQ(std::string(copy, static_cast<size_t>(len)), "Caf\xE9 \x84 \x94");
  ASfree(copy);
  ASText cjk = host::NewText(u"A\u65E5");
  copy = ASTextGetPDTextCopy(cjk, &len);
  EXPECT_EQ(std::string(copy, static_cast<size_t>(len)), std::string("\xFE\xFF\x00"
                                                                     "A\x65\xE5",
                                                                     6));
  ASfree(copy);
  ASTextDestroy(latin);
  ASTextDestroy(cjk);
}

TEST(HostText, TranslationToHostHonoursTheBufferSize) {
  const std::string pd = "\x93rst \x80";  // "ﬁrst •": three and three bytes in UTF-8
  struct Case {
    ASUns32 size;
    std::string expected;
  } cases[] = {{64, "\xEF\xAC\x81rst \xE2\x80\xA2"},
               {10, "\xEF\xAC\x81rst "},
               {9, "\xEF\xAC\x81rst "},
               {3, ""},
               {4, "\xEF\xAC\x81"},
               {1, ""}};
  for (const Case& c : cases) {
    char out[80];
    std::memset(out, 'x', sizeof out);
    ASInt32 n = PDXlateToHostEx(pd.data(), static_cast<ASUns32>(pd.size()), out, c.size);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.expected) << c.size;
    EXPECT_EQ(out[n], '\0');
    EXPECT_EQ(out[c.size], 'x') << "wrote past the buffer of " << c.size;
  }
}

TEST(HostText, TranslationToPdfTextHonoursTheBufferSize) {
  const std::string host = "\xE2\x80\xA2 Caf\xC3\xA9 \xE6\x97\xA5";  // "• Café 日"
  char out[64];
  std::memset(out, 'x', sizeof out);
  ASInt32 n = PDXlateToPDFDocEncEx(false, host.data(), static_cast<ASUns32>(host.size()), out, sizeof out);
  EXPECT_EQ(std::string(out, static_cast<size_t>(n)), "\x80 Caf\xE9 ?");
  n = PDXlateToPDFDocEncEx(true, host.data(), static_cast<ASUns32>(host.size()), out, sizeof out);
  EXPECT_EQ(std::string(out, static_cast<size_t>(n)), std::string("\xFE\xFF\x20\x22\x00 \x00"
                                                                  "C\x00"
                                                                  "a\x00"
                                                                  "f\x00\xE9\x00 \x65\xE5",
                                                                  18));
  // A cut buffer keeps whole UTF-16 units and never writes beyond its size.
  std::memset(out, 'x', sizeof out);
  n = PDXlateToPDFDocEncEx(true, host.data(), static_cast<ASUns32>(host.size()), out, 7);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(out[7], 'x');
  const std::string surrogate = "a\xF0\x9F\x98\x80";  // "a😀"
  n = PDXlateToPDFDocEncEx(true, surrogate.data(), static_cast<ASUns32>(surrogate.size()), out, 7);
  EXPECT_EQ(n, 4);  // the pair does not fit: neither half is written
  n = PDXlateToPDFDocEncEx(false, host.data(), static_cast<ASUns32>(host.size()), out, 3);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::string(out, 3), "\x80 C");
}

}  // namespace
