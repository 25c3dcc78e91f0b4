// Base64 with the standard alphabet: padding and line breaks by flags, lenient decoding, the buffer
// sizes callers allocate, output buffers checked against their capacity, and the UTF-16 text forms.
#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempTree.h"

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


// Against Python's coder: its text broken into lines of 76 with CR LF is ours with flags 0, and the
// byte-array forms give its unbroken text and its bytes back.
TEST(Base64, AgreesWithPython) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 37 + i / 7) % 256);
  qvtest::TempTree tree;
  tree.Write("bytes.bin", bytes);
  const qvtest::ProgramRun python = qvtest::RunProgram(
      {"python3", "-c",
       "import base64,sys; t=base64.b64encode(open(sys.argv[1],'rb').read()).decode();"
       "sys.stdout.write('\\r\\n'.join(t[i:i+76] for i in range(0,len(t),76)))",
       tree.Linux("bytes.bin")});
  ASSERT_EQ(python.exitCode, 0) << python.output;
  EXPECT_EQ(Encode(bytes, 0), python.output);
  CByteArray array;
  array.SetSize(static_cast<INT_PTR>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), array.GetData());
  CString unbroken;
  ASSERT_TRUE(Base64EncodeBytes(array, unbroken));
  std::string expected = python.output;
  expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
  expected.erase(std::remove(expected.begin(), expected.end(), '\n'), expected.end());
  EXPECT_EQ(std::string(unbroken.GetString()), expected);
  CByteArray back;
  ASSERT_TRUE(Base64ToByteArray(CString(python.output.c_str()), back));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetData()), static_cast<size_t>(back.GetSize())), bytes);
  CString empty = "x";
  EXPECT_TRUE(Base64EncodeBytes(CByteArray(), empty));
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
