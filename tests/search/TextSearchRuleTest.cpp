// Search rules: defaults, the cabinet form with its defaults for missing keys, the action code kept free
// of line breaks, the owned custom-fields cabinet, and copies that take the matches but never the
// compiled pattern.
#include "SearchHost.h"

#include "document/TextSearchRule.h"
#include "foundation/CabinetAccess.h"

namespace {

using searchtest::Utf8;

class TextSearchRule : public SearchHost {
 protected:
  void SetUp() override { m_cab = ASCabNew(); }
  void TearDown() override { ASCabDestroy(m_cab); }

  static CTextSearchRule Filled() {
    CTextSearchRule rule;
    rule.MatchCase = rule.WholeWords = rule.CountLineEnds = true;
    rule.UseRegExp = false;
    rule.RegExp = u"Invoice (?#format=\\0)";
    rule.Format = u"\\1";
    rule.UserData = -7;
    rule.Description = u"Invoices \u20AC";
    rule.FontFilter.MatchFontName = true;
    rule.FontFilter.FontName = "Helvetica";
    rule.FontFilter.MatchFontSize = true;
    rule.FontFilter.FontSize = 11.5;
    rule.Area = ASFixedRect{Int32ToFixed(10), Int32ToFixed(20), Int32ToFixed(300), Int32ToFixed(400)};
    rule.UseArea = true;
    rule.ActionCode = u"app.alert('a & b');\r\nvar x = \"<1>\";";
    rule.ExecuteCode = rule.StopSearchOnMatch = rule.CopyFile = true;
    rule.CopyFolder = u"Z:\\out\\";
    rule.Suffix = u"-found";
    rule.Prefix = u"copy of ";
    return rule;
  }
  static void ExpectSameFields(const CTextSearchRule& a, const CTextSearchRule& b) {
    EXPECT_EQ(a.MatchCase, b.MatchCase);
    EXPECT_EQ(a.WholeWords, b.WholeWords);
    EXPECT_EQ(a.CountLineEnds, b.CountLineEnds);
    EXPECT_EQ(a.UseRegExp, b.UseRegExp);
    EXPECT_EQ(a.RegExp, b.RegExp);
    EXPECT_EQ(a.Format, b.Format);
    EXPECT_EQ(a.UserData, b.UserData);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.FontFilter.MatchFontName, b.FontFilter.MatchFontName);
    EXPECT_EQ(a.FontFilter.FontName, b.FontFilter.FontName);
    EXPECT_EQ(a.FontFilter.MatchFontSize, b.FontFilter.MatchFontSize);
    EXPECT_DOUBLE_EQ(a.FontFilter.FontSize, b.FontFilter.FontSize);
    EXPECT_EQ(a.Area.left, b.Area.left);
    EXPECT_EQ(a.Area.top, b.Area.top);
    EXPECT_EQ(a.Area.right, b.Area.right);
    EXPECT_EQ(a.Area.bottom, b.Area.bottom);
    EXPECT_EQ(a.UseArea, b.UseArea);
    EXPECT_EQ(Utf8(a.ActionCode), Utf8(b.ActionCode));
    EXPECT_EQ(a.ExecuteCode, b.ExecuteCode);
    EXPECT_EQ(a.StopSearchOnMatch, b.StopSearchOnMatch);
    EXPECT_EQ(a.CopyFile, b.CopyFile);
    EXPECT_EQ(a.CopyFolder, b.CopyFolder);
    EXPECT_EQ(a.Suffix, b.Suffix);
    EXPECT_EQ(a.Prefix, b.Prefix);
  }

  ASCab m_cab = nullptr;
};

TEST_F(TextSearchRule, DefaultsAndAnEmptyCabinet) {
  CTextSearchRule rule = Filled();
  rule.Reset();
  CTextSearchRule fresh;
  ExpectSameFields(rule, fresh);
  EXPECT_TRUE(fresh.UseRegExp);
  EXPECT_FALSE(fresh.FontFilter.IsActive());
  EXPECT_DOUBLE_EQ(fresh.FontFilter.FontSize, 10.0);
  EXPECT_EQ(fresh.CustomFields, nullptr);
  // Every missing key gives its default: a pattern, all of the area cleared.
  CTextSearchRule loaded = Filled();
  ASSERT_TRUE(loaded.LoadFromCab(m_cab));
  ExpectSameFields(loaded, fresh);
  CTextSearchRule sub = Filled();
  EXPECT_FALSE(sub.LoadFromSubCab("Rule0", m_cab));
  ExpectSameFields(sub, fresh);
}

TEST_F(TextSearchRule, CabinetRoundTrip) {
  const CTextSearchRule rule = Filled();
  ASSERT_TRUE(rule.SaveToSubCab("Rule0", m_cab));
  const ASCab stored = ASCabGetCab(m_cab, "Rule0");
  ASSERT_NE(stored, nullptr);
  // The stored action code holds no line breaks.
  const CStringW code = GetCabStringW("ActionCode", stored, CStringW());
  EXPECT_EQ(code.Find(u'\r'), -1);
  EXPECT_EQ(code.Find(u'\n'), -1);
  EXPECT_EQ(Utf8(code), "app.alert(&apos;a &amp; b&apos;);&#13;&#10;var x = &quot;&lt;1&gt;&quot;;");
  ASSERT_NE(ASCabGetCab(stored, "FontFilter"), nullptr);
  ASSERT_NE(ASCabGetCab(stored, "Area"), nullptr);
  CTextSearchRule loaded;
  ASSERT_TRUE(loaded.LoadFromSubCab("Rule0", m_cab));
  ExpectSameFields(loaded, rule);
}

TEST_F(TextSearchRule, ThePageRangeTravelsInItsSubCabinetAndStaysWhenMissing) {
  CTextSearchRule rule;
  rule.PageRange.PageSelection = 2;
  rule.PageRange.FirstPageExpression = "2";
  rule.PageRange.LastPageExpression = "last";
  rule.PageRange.PageSubset = 1;
  ASSERT_TRUE(rule.SaveToCab(m_cab));
  ASSERT_NE(ASCabGetCab(m_cab, "PageRange"), nullptr);
  CTextSearchRule loaded;
  ASSERT_TRUE(loaded.LoadFromCab(m_cab));
  EXPECT_EQ(loaded.PageRange.PageSelection, 2);
  EXPECT_EQ(loaded.PageRange.LastPageExpression, "last");
  EXPECT_EQ(loaded.PageRange.PageSubset, 1);
  // A copy takes the range; a cabinet without the key leaves the range the rule held.
  CTextSearchRule copy(loaded);
  EXPECT_EQ(copy.PageRange.FirstPageExpression, "2");
  ASCabRemove(m_cab, "PageRange");
  ASSERT_TRUE(copy.LoadFromCab(m_cab));
  EXPECT_EQ(copy.PageRange.PageSelection, 2);
  copy.Reset();
  EXPECT_EQ(copy.PageRange.PageSelection, 0);
  EXPECT_TRUE(copy.PageRange.LastPageExpression.IsEmpty());
}

TEST_F(TextSearchRule, VerticalTabsInTheActionCodeBecomeBlanks) {
  CTextSearchRule rule;
  rule.ActionCode = u"a\vb";
  rule.SaveToCab(m_cab);
  EXPECT_EQ(Utf8(rule.ActionCode), "a\vb");  // the rule's own field is not changed
  CTextSearchRule loaded;
  loaded.LoadFromCab(m_cab);
  EXPECT_EQ(Utf8(loaded.ActionCode), "a b");
  PutCabStringW("ActionCode", m_cab, u"x&#11;y");
  loaded.LoadFromCab(m_cab);
  EXPECT_EQ(Utf8(loaded.ActionCode), "x y");
}

TEST_F(TextSearchRule, CustomFieldsAreOwnedAndDuplicated) {
  CTextSearchRule rule;
  rule.CustomFields = ASCabNew();
  ASCabPutInt(rule.CustomFields, "Client", 42);
  {
    CTextSearchRule scoped = rule;
    scoped.SaveToCab(m_cab);
  }  // the stored duplicate outlives the rule that wrote it
  const ASCab stored = ASCabGetCab(m_cab, "CustomFields");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(ASCabGetInt(stored, "Client", 0), 42);

  CTextSearchRule first, second;
  first.LoadFromCab(m_cab);
  second.LoadFromCab(m_cab);
  ASSERT_NE(first.CustomFields, nullptr);
  EXPECT_NE(first.CustomFields, second.CustomFields);
  EXPECT_NE(first.CustomFields, stored);
  ASCabPutInt(first.CustomFields, "Client", 1);
  EXPECT_EQ(ASCabGetInt(second.CustomFields, "Client", 0), 42);

  CTextSearchRule plain;
  plain.SaveToCab(m_cab);  // no custom fields: the key goes
  EXPECT_EQ(ASCabGetType(m_cab, "CustomFields"), kASValueUncertain);
  first.LoadFromCab(m_cab);
  EXPECT_EQ(first.CustomFields, nullptr);
}

TEST_F(TextSearchRule, CopiesTakeMatchesButNotTheCompiledPattern) {
  CTextSearchRule rule = Filled();
  ASSERT_TRUE(rule.Expression.CompileW(u"Invoice", 0));
  CFindTextEntryW found;
  found.Page = 2;
  found.FoundText = u"Invoice 7";
  rule.Matches.Add(found);
  CTextSearchRule copy(rule);
  ExpectSameFields(copy, rule);
  ASSERT_EQ(copy.Matches.GetSize(), 1);
  EXPECT_EQ(copy.Matches[0].Page, 2);
  EXPECT_EQ(copy.Matches[0].FoundText, CStringW(u"Invoice 7"));
  EXPECT_FALSE(copy.Expression.IsCompiled());
  CTextSearchRule assigned;
  ASSERT_TRUE(assigned.Expression.CompileW(u"other", 0));
  assigned = rule;
  EXPECT_FALSE(assigned.Expression.IsCompiled());
  EXPECT_TRUE(rule.Expression.IsCompiled());
  CTextSearchRuleArray rules;
  rules.Add(rule);
  rules.Add(copy);
  EXPECT_EQ(rules[1].Description, rule.Description);

  const CFindTextEntryW entry;
  EXPECT_EQ(entry.Page, -1);
  EXPECT_EQ(entry.TermIndex, -1);
  EXPECT_EQ(entry.RuleIndex, -1);
  EXPECT_EQ(entry.TermData, 0u);
}

}  // namespace
