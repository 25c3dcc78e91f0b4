#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(Crt, WideTextOnUtf16) {
  EXPECT_EQ(wcslen(u"ab\U0001F600"), 4u);
  EXPECT_EQ(_wcsicmp(u"Stra\u00C4e", u"stra\u00E4E"), 0);
  EXPECT_LT(_wcsicmp(u"a", u"B"), 0);
  EXPECT_EQ(towlower(u'\u00C9'), u'\u00E9');
  EXPECT_TRUE(iswspace(u'\u3000'));
  EXPECT_TRUE(iswalnum(u'\u00E9'));
  EXPECT_FALSE(iswalnum(u'-'));
  EXPECT_TRUE(iswpunct(u'-'));
  const WCHAR* s = u"x\u00E9y";
  EXPECT_EQ(wcschr(s, u'\u00E9'), s + 1);
  EXPECT_EQ(wcsstr(s, u"y"), s + 2);
  EXPECT_GT(wcscoll(u"apple", u"Banana"), 0);  // the "C" locale: code-unit order
  EXPECT_LT(wcscoll(u"Item 10", u"Item 9"), 0);
  EXPECT_LT(wcscoll(u"Z", u"\u00C4"), 0);
}

TEST(Crt, NumbersIgnoreTheProcessLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the classic notation must hold either way
  WCHAR* end = nullptr;
  const WCHAR* text = u"12.5e1 rest";
  EXPECT_DOUBLE_EQ(wcstod(text, &end), 125.0);
  EXPECT_EQ(end, text + 6);
  EXPECT_EQ(wcstol(u"-42x", &end, 10), -42);
  EXPECT_EQ(*end, u'x');
  EXPECT_EQ(_wtoi(u"17"), 17);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Crt, SplitPath) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath("Z:\\docs\\a.b\\report.final.pdf", drive, dir, name, ext);
  EXPECT_STREQ(drive, "Z:");
  EXPECT_STREQ(dir, "\\docs\\a.b\\");
  EXPECT_STREQ(name, "report.final");
  EXPECT_STREQ(ext, ".pdf");
  WCHAR wname[4], wext[8];
  EXPECT_EQ(_wsplitpath_s(u"Z:\\x\\longname.pdf", nullptr, 0, nullptr, 0, wname, 4, wext, 8), ERANGE);
  EXPECT_EQ(wname[0], 0);
  EXPECT_EQ(_wsplitpath_s(u"noext", nullptr, 0, nullptr, 0, wname, 4, wext, 8), ERANGE);
  WCHAR big[16];
  ASSERT_EQ(_wsplitpath_s(u"noext", nullptr, 0, nullptr, 0, big, 16, wext, 8), 0);
  EXPECT_EQ(std::u16string(big), u"noext");
  EXPECT_EQ(std::u16string(wext), u"");
  unsigned char mixed[] = "\xC3\x89T\xC3\xA9 Abc";
  EXPECT_STREQ(reinterpret_cast<char*>(_mbslwr(mixed)), "\xC3\x89t\xC3\xA9 abc");  // ASCII only
}
