#include "foundation/TextSplitting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Items(const CStringWArray& a) {
  std::vector<std::u16string> v;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(a[i].Std());
  return v;
}
using V = std::vector<std::u16string>;

TEST(TextSplitting, SplitAtAnySeparatorWithoutEmptyParts) {
  CStringWArray parts;
  EXPECT_TRUE(SplitStringW(CStringW(u";a;;b;"), CStringW(u";"), parts));
  EXPECT_EQ((V{u"a", u"b"}), Items(parts));
  EXPECT_FALSE(SplitStringW(CStringW(u";;"), CStringW(u";"), parts));
  EXPECT_EQ(0, parts.GetSize());
  EXPECT_TRUE(SplitStringW(CStringW(u"x\r\ny\n\nz"), CStringW(u"\r\n"), parts));
  EXPECT_EQ((V{u"x", u"y", u"z"}), Items(parts));
  CStringArray narrow;
  EXPECT_TRUE(SplitString(CString("pdf, txt;doc"), CString(",;"), narrow));
  ASSERT_EQ(3, narrow.GetSize());
  EXPECT_EQ(CString(" txt"), narrow[1]);
}

TEST(TextSplitting, DelimitedLineKeepsFieldPositionsWhenAsked) {
  CStringWArray fields;
  EXPECT_TRUE(SplitDelimitedLine(CStringW(u"a,,b"), u',', fields, false));
  EXPECT_EQ((V{u"a", u"b"}), Items(fields));
  EXPECT_TRUE(SplitDelimitedLine(CStringW(u"a,,b"), u',', fields, true));
  EXPECT_EQ((V{u"a", u"", u"b"}), Items(fields));
  EXPECT_TRUE(SplitDelimitedLine(CStringW(u"\"x;y\";z"), u';', fields, true));
  EXPECT_EQ((V{u"x;y", u"z"}), Items(fields));
}

TEST(TextSplitting, WordListsBecomeTrimmedSets) {
  CMapStringToString set;
  AddConjunctions(set, true);
  CString value;
  EXPECT_TRUE(set.Lookup("where", value));
  EXPECT_TRUE(set.Lookup("whether", value));
  EXPECT_TRUE(set.Lookup("while", value));
  EXPECT_TRUE(set.Lookup("untill", value));
  EXPECT_EQ(25, set.GetCount());
  AddStopWords(set, true);
  EXPECT_EQ(122, set.GetCount());
  AddPrepositions(set, false);
  EXPECT_TRUE(set.Lookup("underneath", value));
  AddPrepositions(set, true);
  EXPECT_EQ(70, set.GetCount());
  CMapStringWToStringW small;
  AddTitleCaseSmallWords(small, true);
  EXPECT_EQ(27, small.GetCount());
  CStringW wvalue;
  EXPECT_TRUE(small.Lookup(u"v.s.", wvalue));

  CMapStringToString custom;
  SplitToStringSet(CString(" a\x01" "b ,\"c,d\",,"), custom, ',', true);
  EXPECT_TRUE(custom.Lookup("a b", value));
  EXPECT_TRUE(custom.Lookup("c,d", value));
  EXPECT_TRUE(custom.Lookup("", value)) << "an empty field is the empty member";
  EXPECT_EQ(3, custom.GetCount());
}

TEST(TextSplitting, BreakUnitsForWrapping) {
  CStringWArray units;
  EXPECT_TRUE(SplitBreakUnits(CStringW(u"Hello, world! 42"), units, CStringW()));
  EXPECT_EQ((V{u"Hello, ", u"world! ", u"42"}), Items(units));
  EXPECT_TRUE(SplitBreakUnits(CStringW(u"well-known fact"), units, CStringW(u"-")));
  EXPECT_EQ((V{u"well-", u"known ", u"fact"}), Items(units));
  EXPECT_TRUE(SplitBreakUnits(CStringW(u"x -5"), units, CStringW(u"-")));
  EXPECT_EQ((V{u"x ", u"-5"}), Items(units));
  EXPECT_TRUE(SplitBreakUnits(CStringW(u"q"), units, CStringW()));
  EXPECT_EQ((V{u"q"}), Items(units));
  EXPECT_FALSE(SplitBreakUnits(CStringW(), units, CStringW()));
}

TEST(TextSplitting, JoinInOrderOrReversed) {
  CStringWArray parts;
  for (const char16_t* p : {u"a", u"b", u"c"}) parts.Add(CStringW(p));
  CStringW out;
  JoinStrings(parts, out, false);
  EXPECT_EQ(CStringW(u"abc"), out);
  JoinStrings(parts, out, true);
  EXPECT_EQ(CStringW(u"cba"), out);
}

TEST(TextSplitting, ConfusablePairsBothWays) {
  CCharPairMap map;
  BuildConfusableMap(map, false);
  EXPECT_EQ(92, map.GetCount());
  int value = 0;
  EXPECT_TRUE(map.Lookup(u"0O", value));
  EXPECT_EQ(1, value);
  CCharPairMap lower;
  BuildConfusableMap(lower, true);
  EXPECT_LT(lower.GetCount(), 92);
  EXPECT_TRUE(lower.Lookup(u"il", value));
  EXPECT_TRUE(lower.Lookup(u"l1", value));
  EXPECT_FALSE(lower.Lookup(u"Il", value));
}

}  // namespace
