#include "foundation/TextCleaning.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCleaning, CollapseBlankLinesWide) {
  CStringW s(u"\r\n\r\na\r\n\r\n\t\r\n\r\nb\r\n");
  CollapseBlankLinesW(s);
  EXPECT_EQ(CStringW(u"a\rb"), s);
  CStringW single(u"a\r\nb");
  CollapseBlankLinesW(single);
  EXPECT_EQ(CStringW(u"a\r\nb"), single);
  CStringW lf(u"x\n \ny\n\n\n");
  CollapseBlankLinesW(lf);
  EXPECT_EQ(CStringW(u"x\ry"), lf);
}

TEST(TextCleaning, SpacesAndLineBreaks) {
  CString spaces("a     b\t\tc");
  EXPECT_TRUE(CollapseSpaces(spaces));
  EXPECT_EQ(CString("a b\t\tc"), spaces);
  CStringW lead(u"\nab");
  CutAtLineBreakW(lead);
  EXPECT_EQ(CStringW(u"\nab"), lead);
  CStringW cut(u"ab\r\ncd");
  CutAtLineBreakW(cut);
  EXPECT_EQ(CStringW(u"ab"), cut);
  CStringW breaks(u"a\r\nb\nc");
  ReplaceLineBreaksW(breaks, u' ');
  EXPECT_EQ(CStringW(u"a  b c"), breaks);
}

TEST(TextCleaning, CharacterClasses) {
  CString under("a b-c");
  ReplaceNonAlnum(under, '_');
  EXPECT_EQ(CString("a_b_c"), under);
  CStringW w(u"\u00c9t\u00e9 2025 (draft)!");
  StripNonAlnumW(w);
  EXPECT_EQ(CStringW(u"\u00c9t\u00e9 2025 draft"), w);
  CStringW repl(u"x\u00e9-\U0001F600");
  ReplaceNonAlnumW(repl, u'_');
  EXPECT_EQ(CStringW(u"x\u00e9__"), repl) << "a pair is one character";
  CStringW controls(u"a\x0001" "b\tc");
  ControlToSpaceW(controls);
  EXPECT_EQ(CStringW(u"a b c"), controls);
  CStringW printable(u"a\x0007" "b\u2028c \U0001F600");
  ReplaceNonPrintableW(printable, u'?');
  EXPECT_EQ(CStringW(u"a?b?c \U0001F600"), printable);
  CString narrowControls("a\x01\x1f" "b");
  ControlToSpace(narrowControls);
  EXPECT_EQ(CString("a  b"), narrowControls);
  CStringW ws(u" a\tb\u00a0c\n");
  RemoveWhiteSpaceW(ws);
  EXPECT_EQ(CStringW(u"abc"), ws);
  CString nws(" a\tb\r\n");
  RemoveWhiteSpace(nws);
  EXPECT_EQ(CString("ab"), nws);
}

TEST(TextCleaning, PunctuationToSpace) {
  CString n("a.b,c!d?e-f");
  PunctuationToSpace(n);
  EXPECT_EQ(CString("a b c d e f"), n);
  CStringW w(u"a.'&b.c");
  PunctuationToSpaceW(w);
  EXPECT_EQ(CStringW(u"a b.c"), w);
}

TEST(TextCleaning, TrailingZeros) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1.500", "1.5"}, {"2.000", "2."}, {"1.050", "1.050"}, {"100", "100"}, {"-3.10", "-3.1"},
               {"x 1.20", "x 1.20"}, {"1.20\n3.400", "1.2\n3.4"}};
  for (const auto& c : cases) {
    CString s(c.in);
    StripTrailingZeros(s);
    EXPECT_EQ(CString(c.out), s) << c.in;
    CStringW w{CStringW(c.in)};
    StripTrailingZerosW(w);
    EXPECT_EQ(CStringW(c.out), w) << c.in;
  }
}

TEST(TextCleaning, TrimmingCopies) {
  EXPECT_EQ(CStringW(u"Report (final"), TrimAfterLastAlnumW(CStringW(u"Report (final)...")));
  EXPECT_EQ(CStringW(), TrimAfterLastAlnumW(CStringW(u"...")));
  EXPECT_EQ(CString("caf\xC3\xA9"), TrimAfterLastAlnum(CString("caf\xC3\xA9!!")));
  EXPECT_EQ(CStringW(u"name"), TrimTrailingCharsW(CStringW(u"name;;"), CStringW(u";")));
  EXPECT_EQ(CStringW(u"name;;"), TrimTrailingCharsW(CStringW(u"name;;"), CStringW()));
}

}  // namespace
