// The readable text form of a search rule: the block written, and rules filled back from its key/value
// pairs, keys in any letter case.
#include "document/SearchRuleText.h"

#include "PluginSession.h"
#include "document/TextSearchRule.h"

namespace {

class SearchRuleText : public qvtest::PluginSession {};

// Each line split at its first colon, as a reader of the block would.
CMapStringWToStringW Pairs(const CStringW& block) {
  CMapStringWToStringW pairs;
  int start = 0;
  while (start < block.GetLength()) {
    int end = block.Find(u'\n', start);
    if (end < 0) end = block.GetLength();
    const CStringW line = block.Mid(start, end - start);
    const int colon = line.Find(u':');
    if (colon > 0 && line.Left(2) != u"//") pairs.SetAt(line.Left(colon), line.Mid(colon + 1));
    start = end + 1;
  }
  return pairs;
}

TEST_F(SearchRuleText, WritesTheBlock) {
  CTextSearchRule rule;
  rule.Description = u"Totals";
  rule.UseRegExp = false;
  rule.CopyFile = true;
  rule.RegExp = u"Total: \\d+";
  rule.ActionCode = u"if (a < b && c) {\r\n  say('x');\n}";
  rule.CopyFolder = u"Z:\\found";
  rule.Area = ASFixedRect{FloatToASFixed(1.5), FloatToASFixed(800), FloatToASFixed(200.25), FloatToASFixed(700)};
  CStringW text;
  WriteRuleAsText(rule, text);
  EXPECT_EQ(
      CString(text),
      CString("// Rule definition ---------------------------------------------------\n"
              "Rule:Totals\nExecuteCode:no\nUseRegExp:no\nMatchCase:no\nWholeWords:no\nCopyFile:yes\nCountLineEnds:no\n"
              "StopSearchOnMatch:no\nUseArea:no\nRegExp:Total: \\d+\nFormat:\n"
              "ActionCode:if (a &lt; b &amp;&amp; c) {&#13;&#10;  say(&apos;x&apos;);&#10;}\n"
              "CopyFolder:Z:\\found\nSuffix:\nPrefix:\nArea:1.500000,200.250000,700.000000,800.000000\n"));
}

TEST_F(SearchRuleText, ReadsItsOwnBlockBack) {
  CTextSearchRule rule;
  rule.Description = u"Two lines";
  rule.MatchCase = rule.WholeWords = rule.StopSearchOnMatch = rule.UseArea = rule.ExecuteCode = true;
  rule.Format = u"\\1";
  rule.ActionCode = u"var t = 'A&B';\r\nthis.print();";
  rule.Suffix = u"-s";
  rule.Prefix = u"p-";
  rule.Area = ASFixedRect{Int32ToFixed(10), Int32ToFixed(90), Int32ToFixed(50), Int32ToFixed(20)};
  CStringW text;
  WriteRuleAsText(rule, text);
  CTextSearchRule read;
  read.UserData = 9;
  ASSERT_TRUE(ReadRuleFromPairs(read, Pairs(text)));
  CStringW again;
  WriteRuleAsText(read, again);
  EXPECT_EQ(CString(again), CString(text));
  EXPECT_EQ(read.ActionCode, rule.ActionCode);
  EXPECT_EQ(read.Area.top, rule.Area.top);
  EXPECT_EQ(read.Area.bottom, rule.Area.bottom);
  EXPECT_EQ(read.UserData, 9);  // not in the text form
}

TEST_F(SearchRuleText, KeysInAnyCaseAndIncompleteAreas) {
  CTextSearchRule rule;
  rule.Area = ASFixedRect{Int32ToFixed(1), Int32ToFixed(2), Int32ToFixed(3), Int32ToFixed(4)};
  CMapStringWToStringW pairs;
  pairs.SetAt(u"RULE", u"Upper");
  pairs.SetAt(u"usearea", u"TRUE");
  pairs.SetAt(u"Area", u"5,6,7");
  pairs.SetAt(u"Unknown", u"x");
  ASSERT_TRUE(ReadRuleFromPairs(rule, pairs));
  EXPECT_EQ(rule.Description, CStringW(u"Upper"));
  EXPECT_TRUE(rule.UseArea);
  EXPECT_EQ(rule.Area.left, Int32ToFixed(1));  // three numbers: unchanged
  pairs.SetAt(u"Area", u" 5 ,6,7,8");
  ReadRuleFromPairs(rule, pairs);
  EXPECT_EQ(rule.Area.left, Int32ToFixed(1));  // a blank before a comma: only one number read
  pairs.SetAt(u"Area", u" 5,6, 7,8");
  ReadRuleFromPairs(rule, pairs);
  EXPECT_EQ(rule.Area.left, Int32ToFixed(5));
  EXPECT_EQ(rule.Area.right, Int32ToFixed(6));
  EXPECT_EQ(rule.Area.bottom, Int32ToFixed(7));
  EXPECT_EQ(rule.Area.top, Int32ToFixed(8));
}

TEST(SearchRuleTextYesNo, Values) {
  struct Case {
    const char16_t* text;
    bool fallback, expected;
  };
  for (const Case& c : {Case{u"yes", false, true}, Case{u"YES", false, true}, Case{u"True", false, true},
                        Case{u"no", true, false}, Case{u"FALSE", true, false}, Case{u"1", true, true},
                        Case{u"1", false, false}, Case{u"", true, true}, Case{u" yes", false, false}}) {
    EXPECT_EQ(ParseYesNo(c.text, c.fallback), c.expected) << CString(CStringW(c.text)).GetString();
  }
}

}  // namespace
