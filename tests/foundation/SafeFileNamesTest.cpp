#include "foundation/SafeFileNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SafeFileNames, TitlesBecomeOneNameInsideTheFolder) {
  struct Case {
    std::u16string title;
    std::u16string expected;
  } cases[] = {
      {u"Quarterly report", u"Quarterly report"},
      {u"..", u"Unknown"},
      {u".", u"Unknown"},
      {u"....", u"Unknown"},
      {u"   ", u"Unknown"},
      {u"", u"Unknown"},
      {u"report. . ", u"report"},
      {u"CON", u"_CON"},
      {u"con.txt", u"_con.txt"},
      {u"Aux .log", u"_Aux .log"},
      {u"LPT9", u"_LPT9"},
      {u"COM0", u"COM0"},
      {u"CONSOLE", u"CONSOLE"},
      {u"..\\..\\escape.txt", u".._.._escape.txt"},
      {u"../up/slash.txt", u".._up_slash.txt"},
      {u"C:\\Windows\\evil.txt", u"C_Windows_evil.txt"},
  };
  for (const Case& c : cases) {
    CStringW name(c.title.c_str());
    MakeSafeFileNameW(name, 0, u"Unknown");
    EXPECT_EQ(std::u16string(name.GetString()), c.expected) << std::string(c.title.begin(), c.title.end());
    EXPECT_TRUE(IsSafeFileNameW(name));
  }
}

TEST(SafeFileNames, CutsBeforeStrippingAndKeepsSurrogatePairs) {
  CStringW name(u"abc. def");
  EXPECT_FALSE(MakeSafeFileNameW(name, 5, u"Unknown"));
  EXPECT_EQ(name, CStringW(u"abc"));  // the cut leaves "abc. ", whose dot and blank go

  CStringW emoji(u"ab\U0001F600");
  MakeSafeFileNameW(emoji, 3, u"Unknown");
  EXPECT_EQ(emoji, CStringW(u"ab"));

  CStringW kept(u"plain name.txt");
  EXPECT_TRUE(MakeSafeFileNameW(kept, 239, u"Unknown"));
}

TEST(SafeFileNames, JoinRefusesNamesThatLeaveTheFolder) {
  CStringW path(u"unchanged");
  EXPECT_TRUE(JoinSafeFileNameW(CStringW(u"Z:\\out\\"), CStringW(u"a.txt"), path));
  EXPECT_EQ(path, CStringW(u"Z:\\out\\a.txt"));
  EXPECT_TRUE(JoinSafeFileNameW(CStringW(u"Z:\\out"), CStringW(u"a.txt"), path));
  EXPECT_EQ(path, CStringW(u"Z:\\out\\a.txt"));
  for (const char16_t* bad : {u"..", u".", u"", u"a\\b", u"a/b", u"C:x", u"NUL", u"x. "}) {
    path = u"unchanged";
    EXPECT_FALSE(JoinSafeFileNameW(CStringW(u"Z:\\out\\"), CStringW(bad), path));
    EXPECT_EQ(path, CStringW(u"unchanged"));
  }
}

}  // namespace
