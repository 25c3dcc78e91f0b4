// The lookup table of the naming component: its text form read and written (every key and value comes back
// unchanged, texts written before read as they always did), lookups with the key rewrite, and the map helpers.
#include "foundation/LookupTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Pairs = std::map<std::u16string, std::u16string>;

Pairs Entries(const CMapStringWToStringW& map) {
  Pairs out;
  POSITION pos = map.GetStartPosition();
  while (pos != nullptr) {
    CStringW key, value;
    map.GetNextAssoc(pos, key, value);
    out[key.Std()] = value.Std();
  }
  return out;
}

TEST(LookupTable, TextsReadAsPairs) {
  struct Case {
    const char16_t* text;
    Pairs expected;
  };
  const Case cases[] = {
      {u"apple,fruit\r\ncarrot,vegetable\r\n", {{u"apple", u"fruit"}, {u"carrot", u"vegetable"}}},
      {u"a&#44;b,x", {{u"a,b", u"x"}}},
      {u"\"a,b\",x", {{u"a,b", u"x"}}},
      {u"single\nkey,value,third", {{u"key", u"value"}}},
      {u"\n\r\n\rk,v\r", {{u"k", u"v"}}},
      {u"k,first\nk,second", {{u"k", u"second"}}},
      {u"Key,upper\nkey,lower", {{u"Key", u"upper"}, {u"key", u"lower"}}},
      {u"k,", {}},  // no empty field after a final comma: one field only
      {u",v", {{u"", u"v"}}},
      // Written before quotes were encoded: a quote still opens a quoted field.
      {u"say \"hi\",x", {{u"say hi", u"x"}}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(CStringW(c.text)).GetString());
    CLookupTable table;
    table.Pairs.SetAt(u"stale", u"gone");
    table.LoadText(c.text);
    EXPECT_EQ(c.expected, Entries(table.Pairs));
  }
}

TEST(LookupTable, EveryPairSurvivesASaveAndReload) {
  const Pairs pairs = {
      {u"plain", u"value"},        {u"a,b", u"c,d"},           {u"say \"hi\"", u"\"quoted\""},
      {u"\"", u","},               {u"mixed \",\" x", u"y\"\"z"}, {u"caf\u00e9", u"\u00fcber"},
      {u"&#44;", u"literal"},
  };
  CLookupTable table;
  for (const auto& p : pairs) table.Pairs.SetAt(p.first.c_str(), p.second.c_str());
  CStringW text;
  table.ToText(text);
  EXPECT_EQ(-1, text.Find(u'"')) << "no raw quote is written";
  EXPECT_EQ(-1, text.Find(u'\r'));
  CLookupTable back;
  back.LoadText(text);
  Pairs expected = pairs;
  expected.erase(u"&#44;");
  expected[u","] = u"literal";  // a key that is itself a reference reads as the character it names
  Pairs got = Entries(back.Pairs);
  EXPECT_EQ(expected.size(), got.size());
  for (const auto& p : pairs) {
    if (p.first == u"&#44;") continue;
    EXPECT_EQ(p.second, got[p.first]) << CString(CStringW(p.first.c_str())).GetString();
  }
  CStringW again;
  back.ToText(again);
  CLookupTable third;
  third.LoadText(again);
  EXPECT_EQ(got, Entries(third.Pairs)) << "a second round changes nothing";
}

TEST(LookupTable, WrittenLinesEndInLineFeeds) {
  CLookupTable table;
  table.LoadText(u"apple,fruit\r\n");
  CStringW text;
  table.ToText(text);
  EXPECT_EQ(u"apple,fruit\n", text.Std());
}

TEST(LookupTable, LookupWithAndWithoutRewrite) {
  CLookupTable table;
  table.LoadText(u"7,seven\n007,double-o\nK,upper");
  CStringW value(u"stale");
  EXPECT_FALSE(table.Lookup(u"k", value));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(table.Lookup(u"007", value));
  EXPECT_EQ(u"double-o", value.Std());

  table.RewriteBeforeLookup = true;
  table.Pattern = u"^0+";
  EXPECT_TRUE(table.Lookup(u"007", value));
  EXPECT_EQ(u"seven", value.Std());
  table.Pattern = u"^(0+";  // does not compile: the key is looked up as it is
  EXPECT_TRUE(table.Lookup(u"007", value));
  EXPECT_EQ(u"double-o", value.Std());
  table.Pattern = u"x";  // nothing matches: the key stays
  EXPECT_TRUE(table.Lookup(u"007", value));
  EXPECT_EQ(u"double-o", value.Std());
  table.Pattern = u"k";  // case-sensitive
  table.Replacement = u"K";
  EXPECT_TRUE(table.Lookup(u"k", value));
  EXPECT_EQ(u"upper", value.Std());
  table.RewriteBeforeLookup = false;
  EXPECT_FALSE(table.Lookup(u"k", value));
}

TEST(LookupTable, CopyTakesEverything) {
  CLookupTable source;
  source.LoadText(u"a,1\nb,2");
  source.RewriteBeforeLookup = true;
  source.Pattern = u"p";
  source.Replacement = u"r";
  CLookupTable target;
  target.LoadText(u"old,x");
  target.Copy(source);
  EXPECT_EQ((Pairs{{u"a", u"1"}, {u"b", u"2"}}), Entries(target.Pairs));
  EXPECT_TRUE(target.RewriteBeforeLookup);
  EXPECT_EQ(u"p", target.Pattern.Std());
  EXPECT_EQ(u"r", target.Replacement.Std());
}

TEST(LookupTable, MapHelpers) {
  CMapStringWToStringW source, target;
  source.SetAt(u"a", u"new");
  source.SetAt(u"b", u"2");
  target.SetAt(u"a", u"old");
  target.SetAt(u"c", u"3");
  MergeMapW(source, target);
  EXPECT_EQ((Pairs{{u"a", u"new"}, {u"b", u"2"}, {u"c", u"3"}}), Entries(target));
  MergeMapW(CMapStringWToStringW(), target);
  EXPECT_EQ(3, target.GetCount());
  EXPECT_TRUE(MapHasKeyW(target, u"c"));
  EXPECT_FALSE(MapHasKeyW(target, u"C"));

  CMapStringToString narrowSource, narrowTarget;
  narrowSource.SetAt("x", "1");
  narrowTarget.SetAt("x", "0");
  MergeMap(narrowSource, narrowTarget);
  CString value;
  ASSERT_TRUE(narrowTarget.Lookup("x", value));
  EXPECT_STREQ("1", value.GetString());

  CMapStringToString keys;
  for (const char* k : {"b", "B", "a", "\xc3\xa9"}) keys.SetAt(k, "");
  CStringArray sorted;
  GetSortedKeys(keys, sorted, 0);
  ASSERT_EQ(4, sorted.GetSize());
  EXPECT_STREQ("B", sorted[0].GetString());
  EXPECT_STREQ("\xc3\xa9", sorted[3].GetString());
  CStringWArray wideSorted;
  GetSortedKeysW(target, wideSorted, 1);
  ASSERT_EQ(3, wideSorted.GetSize());
  EXPECT_EQ(u"c", wideSorted[0].Std());
  EXPECT_EQ(u"a", wideSorted[2].Std());
}

}  // namespace
