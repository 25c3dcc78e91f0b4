#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string ToWide(UINT cp, DWORD flags, const std::string& s) {
  const int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string w(static_cast<size_t>(n), u'\0');
  if (n) MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

}  // namespace

TEST(CodePage, SurrogatePairRoundTrips) {
  const std::string utf8 = "a\xF0\x9F\x98\x80z";  // U+1F600 between two letters
  for (UINT cp : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_THREAD_ACP)}) {
    const int n = MultiByteToWideChar(cp, 0, utf8.c_str(), -1, nullptr, 0);
    ASSERT_EQ(n, 5);  // a, high, low, z, terminator
    WCHAR w[8] = {};
    ASSERT_EQ(MultiByteToWideChar(cp, 0, utf8.c_str(), -1, w, 8), 5);
    EXPECT_EQ(w[1], 0xD83D);
    EXPECT_EQ(w[2], 0xDE00);
    char back[16] = {};
    ASSERT_EQ(WideCharToMultiByte(cp, 0, w, -1, back, sizeof back, nullptr, nullptr), 7);
    EXPECT_EQ(std::string(back), utf8);
  }
  EXPECT_EQ(QvUtf16ToUtf8(QvUtf8ToUtf16(utf8)), utf8);
}

TEST(CodePage, AnsiIsUtf8) {
  EXPECT_EQ(GetACP(), 65001u);
  EXPECT_EQ(GetOEMCP(), 65001u);
  EXPECT_EQ(ToWide(CP_ACP, MB_PRECOMPOSED, "\xC3\xA9t\xC3\xA9"), u"\u00E9t\u00E9");
}

TEST(CodePage, InvalidInputFlags) {
  const std::string bad = "a\xFF" "b\xC3";  // a stray byte and a truncated sequence
  EXPECT_EQ(ToWide(CP_UTF8, 0, bad), u"a\uFFFDb\uFFFD");
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(), static_cast<int>(bad.size()), nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xEF\xBF\xBD", 3, nullptr, 0), 1);  // a real U+FFFD is valid

  const WCHAR lone[] = {u'x', 0xD800, u'y', 0};
  char out[16] = {};
  BOOL used = FALSE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, lone, -1, out, sizeof out, "?", &used), 4);
  EXPECT_STREQ(out, "x?y");
  EXPECT_TRUE(used);
  used = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, u"ok", -1, out, sizeof out, "?", &used), 3);
  EXPECT_FALSE(used);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, sizeof out, nullptr, nullptr), 6);
  EXPECT_STREQ(out, "x\xEF\xBF\xBDy");
}

TEST(CodePage, RefusalsAsOnWindows) {
  struct Case {
    UINT cp;
    DWORD flags;
    const char* def;
    bool wantUsed;
    DWORD error;
  };
  const Case cases[] = {
      {CP_UTF8, WC_NO_BEST_FIT_CHARS, nullptr, false, ERROR_INVALID_FLAGS},
      {CP_UTF8, 0, "?", false, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, nullptr, true, ERROR_INVALID_PARAMETER},
      {12345, 0, nullptr, false, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    char out[8];
    BOOL used;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.cp, c.flags, u"a", -1, out, sizeof out, c.def, c.wantUsed ? &used : nullptr), 0);
    EXPECT_EQ(GetLastError(), c.error) << c.cp << " " << c.flags;
  }
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(CodePage, ShortBufferFails) {
  WCHAR w[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char n[3];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9\u00E9", -1, n, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, Windows1252) {
  EXPECT_EQ(ToWide(1252, 0, "\x80\xE9"), u"\u20AC\u00E9");
  char out[8] = {};
  BOOL used = FALSE;
  ASSERT_EQ(WideCharToMultiByte(1252, 0, u"\u20AC\u4E00", -1, out, sizeof out, nullptr, &used), 3);
  EXPECT_STREQ(out, "\x80?");
  EXPECT_TRUE(used);
}
