// Base64 with the standard alphabet: padding and line breaks by flags, lenient decoding, the buffer
// sizes callers allocate, output buffers checked against their capacity, and the UTF-16 text forms.
#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes, DWORD flags) {
  int length = Base64EncodedSize(static_cast<int>(bytes.size()), flags);
  std::vector<char> out(static_cast<size_t>(length) + 1, '#');
  EXPECT_TRUE(Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), out.data(),
                           &length, flags));
  EXPECT_LE(length, Base64EncodedSize(static_cast<int>(bytes.size()), flags));
  return std::string(out.data(), static_cast<size_t>(length));
}

std::string Decode(const std::string& text) {
  int length = Base64DecodedSize(static_cast<int>(text.size()));
  std::vector<BYTE> out(static_cast<size_t>(length) + 1);
  EXPECT_TRUE(Base64Decode(text.data(), static_cast<int>(text.size()), out.data(), &length));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length));
}

TEST(Base64, EncodingWithAndWithoutPaddingAndLineBreaks) {
  struct Case {
    std::string bytes;
    DWORD flags;
    std::string expected;
  };
  const std::string line(76, 'A');
  const Case cases[] = {
      {"", 0, ""},
      {std::string(1, '\0'), 0, "AA=="},
      {std::string(1, '\0'), BASE64_NO_PADDING, "AA"},
      {"Ma", 0, "TWE="},
      {"Man", 0, "TWFu"},
      {"\xFB\xFF", BASE64_NO_LINE_BREAKS, "+/8="},
      {std::string(57, '\0'), 0, line},
      {std::string(58, '\0'), 0, line + "\r\nAA=="},
      {std::string(58, '\0'), BASE64_NO_LINE_BREAKS, line + "AA=="},
      {std::string(114, '\0'), 0, line + "\r\n" + line},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.bytes, c.flags), c.expected) << c.bytes.size() << " bytes, flags " << c.flags;
    EXPECT_EQ(Decode(c.expected), c.bytes) << c.expected;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (DWORD flags : {0u, 1u, 2u, 3u}) EXPECT_EQ(Decode(Encode(all, flags)), all) << flags;
}

TEST(Base64, DecodingSkipsWhatIsOutsideTheAlphabet) {
  EXPECT_EQ(Decode("TW\r\nF u=\x80"), "Man");
  EXPECT_EQ(Decode("TWE"), "Ma");
  EXPECT_EQ(Decode("T"), "");  // a single left-over character gives no byte
  EXPECT_EQ(Base64CharValue('A'), 0);
  EXPECT_EQ(Base64CharValue('/'), 63);
  EXPECT_EQ(Base64CharValue('='), -1);
  EXPECT_EQ(Base64CharValue('\xC3'), -1);
}

TEST(Base64, BuffersAreCheckedAgainstTheirCapacity) {
  char out[8] = "#######";
  int length = 3;
  EXPECT_FALSE(Base64Encode(reinterpret_cast<const BYTE*>("Man"), 3, out, &length, 0));
  EXPECT_EQ(std::string(out), "#######");
  EXPECT_FALSE(Base64Encode(nullptr, 3, out, &length, 0));
  BYTE bytes[2] = {0x5A, 0x5A};
  length = 2;
  EXPECT_FALSE(Base64Decode("TWFu", 4, bytes, &length));
  EXPECT_EQ(bytes[0], 0x5A);
  EXPECT_FALSE(Base64Decode(nullptr, 4, bytes, &length));
  EXPECT_EQ(Base64EncodedSize(0, 0), 0);
  EXPECT_EQ(Base64EncodedSize(1, 0), 6);
  EXPECT_EQ(Base64EncodedSize(57, 0), 80);
}

TEST(Base64, Utf16Text) {
  CString form;
  Base64EncodeText(CStringW(u"A\u00E9"), form);
  EXPECT_EQ(form, CString("QQDpAA=="));
  CStringW back;
  EXPECT_TRUE(Base64DecodeToText(form, back));
  EXPECT_EQ(back, CStringW(u"A\u00E9"));
  EXPECT_TRUE(Base64DecodeToText("QQAAAEIA", back));  // up to the first zero unit
  EXPECT_EQ(back, CStringW(u"A"));
  EXPECT_FALSE(Base64DecodeToText(nullptr, back));
}

}  // namespace
