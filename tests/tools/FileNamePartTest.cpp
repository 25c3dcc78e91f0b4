// Naming components and renaming rules: their cabinet form (also files of older versions), copies, texts
// and the rules applied to names.
#include <gtest/gtest.h>

#include <string>

#include "PluginSession.h"
#include "document/FileNamePart.h"
#include "document/FileRenameRule.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

std::string U8(const CStringW& text) { return std::string(CString(text).GetString()); }

class FileNamePartTest : public qvtest::PluginSession {
 protected:
  void TearDown() override {
    for (ASCab cab : m_cabs) ASCabDestroy(cab);
  }
  ASCab NewCab() {
    m_cabs.push_back(ASCabNew());
    return m_cabs.back();
  }
  std::vector<ASCab> m_cabs;
};

CFileNamePart FullComponent() {
  CFileNamePart part;
  part.FileConstructionMode = kNamePartRule;
  part.PageRect = ASFixedRect{FloatToASFixed(10.5), FloatToASFixed(20), FloatToASFixed(300.25), FloatToASFixed(40)};
  part.StartingNumber = 7;
  part.IncrementBy = -2;
  part.NumPadWithZeroes = 4;
  part.AddSpaceInFront = true;
  part.SearchQuery.Pattern = u"INV-\\d+";
  part.SearchQuery.MatchCase = true;
  part.SearchQuery.UseAreaFilter = true;
  part.SearchQuery.Area = ASFixedRect{FloatToASFixed(1), FloatToASFixed(2), FloatToASFixed(3), FloatToASFixed(4)};
  part.CustomTextW = u"<title> \u00e9";
  part.PageNumber = 2;
  part.LookupTable.LoadText(u"a&#34;b,x\ny&#44;z,\"q,r\"\n");
  part.LookupTable.RewriteBeforeLookup = true;
  part.LookupTable.Pattern = u"^0+";
  part.ReplaceMissingValues = true;
  part.MissingValuesText = u"missing";
  CFileNamePart child;
  child.FileConstructionMode = kNamePartCustomText;
  child.CustomTextW = u"child";
  CFileNamePart grandchild;
  grandchild.FileConstructionMode = kNamePartLetter;
  child.Childs.Add(grandchild);
  part.Childs.Add(child);
  return part;
}

void ExpectSame(const CFileNamePart& a, const CFileNamePart& b) {
  EXPECT_EQ(a.FileConstructionMode, b.FileConstructionMode);
  EXPECT_EQ(a.PageRect.left, b.PageRect.left);
  EXPECT_EQ(a.PageRect.top, b.PageRect.top);
  EXPECT_EQ(a.PageRect.right, b.PageRect.right);
  EXPECT_EQ(a.PageRect.bottom, b.PageRect.bottom);
  EXPECT_EQ(a.StartingNumber, b.StartingNumber);
  EXPECT_EQ(a.IncrementBy, b.IncrementBy);
  EXPECT_EQ(a.NumPadWithZeroes, b.NumPadWithZeroes);
  EXPECT_EQ(a.AddSpaceInFront, b.AddSpaceInFront);
  EXPECT_EQ(U8(a.SearchQuery.Pattern), U8(b.SearchQuery.Pattern));
  EXPECT_EQ(a.SearchQuery.MatchCase, b.SearchQuery.MatchCase);
  EXPECT_EQ(a.SearchQuery.UseRegExp, b.SearchQuery.UseRegExp);
  EXPECT_EQ(a.SearchQuery.UseAreaFilter, b.SearchQuery.UseAreaFilter);
  EXPECT_EQ(a.SearchQuery.Area.right, b.SearchQuery.Area.right);
  EXPECT_EQ(U8(a.CustomTextW), U8(b.CustomTextW));
  EXPECT_EQ(a.PageNumber, b.PageNumber);
  CStringW ta, tb;
  a.LookupTable.ToText(ta);
  b.LookupTable.ToText(tb);
  EXPECT_EQ(a.LookupTable.Pairs.GetCount(), b.LookupTable.Pairs.GetCount());
  for (const char16_t* key : {u"a\"b", u"y,z"}) {
    CStringW va, vb;
    EXPECT_EQ(a.LookupTable.Pairs.Lookup(key, va), b.LookupTable.Pairs.Lookup(key, vb)) << U8(key);
    EXPECT_EQ(U8(va), U8(vb));
  }
  EXPECT_EQ(a.LookupTable.RewriteBeforeLookup, b.LookupTable.RewriteBeforeLookup);
  EXPECT_EQ(U8(a.LookupTable.Pattern), U8(b.LookupTable.Pattern));
  EXPECT_EQ(a.ReplaceMissingValues, b.ReplaceMissingValues);
  EXPECT_EQ(U8(a.MissingValuesText), U8(b.MissingValuesText));
  ASSERT_EQ(a.Childs.GetSize(), b.Childs.GetSize());
  for (INT_PTR i = 0; i < a.Childs.GetSize(); ++i) ExpectSame(a.Childs[i], b.Childs[i]);
}

TEST_F(FileNamePartTest, SavedComponentLoadsBackFieldByFieldWithChildrenAndTable) {
  const CFileNamePart part = FullComponent();
  ASCab cab = NewCab();
  ASSERT_TRUE(part.Save(cab));
  CFileNamePart back;
  ASSERT_TRUE(back.Load(cab));
  ExpectSame(part, back);
  CStringW value;
  EXPECT_TRUE(back.LookupTable.Pairs.Lookup(u"a\"b", value));  // quotes survive the text form
  EXPECT_EQ(U8(value), "x");
  // A component without children writes no "Childs".
  ASCab leaf = NewCab();
  part.Childs[0].Childs[0].Save(leaf);
  EXPECT_FALSE(ASCabKnown(leaf, "Childs"));
  EXPECT_TRUE(ASCabKnown(cab, "Childs"));
}

TEST_F(FileNamePartTest, CopiesAreDeepAndSelfAssignmentKeepsTheComponent) {
  CFileNamePart part = FullComponent();
  CFileNamePart copy(part);
  copy.Childs[0].CustomTextW = u"changed";
  copy.LookupTable.Pairs.SetAt(u"new", u"pair");
  EXPECT_EQ(U8(part.Childs[0].CustomTextW), "child");
  EXPECT_EQ(part.LookupTable.Pairs.GetCount(), 2);
  // A component assigned its own child.
  CFileNamePart nested = FullComponent();
  nested = nested.Childs[0];
  EXPECT_EQ(U8(nested.CustomTextW), "child");
  ASSERT_EQ(nested.Childs.GetSize(), 1);
  EXPECT_EQ(nested.Childs[0].FileConstructionMode, kNamePartLetter);
  const CFileNamePart& self = part;
  part = self;
  ExpectSame(part, FullComponent());
}

TEST_F(FileNamePartTest, LoadTakesDefaultsAndOlderKeys) {
  ASCab cab = NewCab();
  ASCabPutInt(cab, "FileConstructionMode", 12);
  PutCabString("CustomText", cab, "old text");
  CMapStringWToStringW pairs;
  pairs.SetAt(u"k", u"from pairs");
  PutCabStringMapW("LookupTable", cab, pairs);
  PutCabStringW("LookupTableText", cab, u"k,from text\nother,x\n");
  CFileNamePart part;
  part.SearchQuery.Pattern = u"left over";
  part.SearchQuery.UseRegExp = false;
  part.SearchQuery.MatchCase = true;
  part.Childs.Add(CFileNamePart());
  ASSERT_TRUE(part.Load(cab));
  EXPECT_EQ(part.FileConstructionMode, kNamePartNumber);
  EXPECT_EQ(part.StartingNumber, 1);
  EXPECT_EQ(part.IncrementBy, 1);
  EXPECT_EQ(U8(part.CustomTextW), "old text");
  CStringW value;
  EXPECT_TRUE(part.LookupTable.Lookup(u"k", value));
  EXPECT_EQ(U8(value), "from pairs");
  EXPECT_FALSE(part.LookupTable.Lookup(u"other", value));
  // Without "SearchQuery": empty pattern, regular expressions on, the rest as it was.
  EXPECT_TRUE(part.SearchQuery.Pattern.IsEmpty());
  EXPECT_TRUE(part.SearchQuery.UseRegExp);
  EXPECT_TRUE(part.SearchQuery.MatchCase);
  EXPECT_EQ(part.Childs.GetSize(), 0);
}

TEST_F(FileNamePartTest, MissingChildCabinetsAreSkippedInOrder) {
  ASCab cab = NewCab();
  ASCab childs = ASCabNew();
  ASCabPutInt(childs, "NumChilds", 3);
  for (const char* key : {"0", "2"}) {
    ASCab sub = ASCabNew();
    ASCabPutInt(sub, "FileConstructionMode", kNamePartCustomText);
    PutCabStringW("CustomTextW", sub, CStringW(key));
    ASCabPutCab(childs, key, sub);
  }
  ASCabPutCab(cab, "Childs", childs);
  CFileNamePart part;
  part.Load(cab);
  ASSERT_EQ(part.Childs.GetSize(), 2);
  EXPECT_EQ(U8(part.Childs[0].CustomTextW), "0");
  EXPECT_EQ(U8(part.Childs[1].CustomTextW), "2");
}

TEST_F(FileNamePartTest, DescriptionsNameEachKind) {
  struct Case {
    int kind;
    const char* longText;
    const char* shortText;
  };
  const Case cases[] = {
      {kNamePartNumber, "Add incrementing number from 5 (increment by 2)", "Add number from 5"},
      {kNamePartLetter, "Add auto-incrementing letter", "Add letter"},
      {kNamePartPageLabel, "Add page label", "Add page label"},
      {kNamePartSearchText, "Add text by search: \\d+ (from page 1)", "Add text by search"},
      {kNamePartCustomText, "Custom Text: abc", "Custom Text: abc"},
      {kNamePartOriginalName, "Add original filename", "Add original filename"},
      {kNamePartRule, "Rule: \\d+ (from page 1)", "Match a Rule"},
      {kNamePartLookup, "Replace \\d+ using lookup table (1 entries)", "Replace Text using Lookup Table"},
      {42, "Unknown", "Unknown"},
  };
  for (const Case& c : cases) {
    CFileNamePart part;
    part.FileConstructionMode = c.kind;
    part.StartingNumber = 5;
    part.IncrementBy = 2;
    part.SearchQuery.Pattern = u"\\d+";
    part.CustomTextW = u"abc";
    part.LookupTable.Pairs.SetAt(u"a", u"b");
    EXPECT_EQ(U8(part.DescribeLong()), c.longText);
    EXPECT_EQ(U8(part.Describe()), c.shortText);
  }
  CFileNamePart area;
  area.FileConstructionMode = kNamePartAreaText;
  area.PageRect = ASFixedRect{0, 0, FloatToASFixed(144), FloatToASFixed(36)};
  const std::string text = U8(area.DescribeLong());
  EXPECT_EQ(text.rfind("Add text from page 1 (0.0,", 0), 0u) << text;
}

TEST_F(FileNamePartTest, RulesApplyToNames) {
  struct Case {
    int preset;  // 0: custom
    const char16_t* search;
    const char16_t* replace;
    bool regex;
    const char16_t* name;
    const char* expected;
    bool result;
  };
  const Case cases[] = {
      {2, nullptr, nullptr, true, u"Invoice #12 (copy)", "Invoice12copy", true},
      {3, nullptr, nullptr, true, u"a b  c", "a_b__c", true},
      {5, nullptr, nullptr, true, u"a_b__c", "a_b_c", true},
      {7, nullptr, nullptr, true, u"__-2024 report", "2024 report", true},
      {1, nullptr, nullptr, true, u" a b ", "ab", true},
      {6, nullptr, nullptr, true, u"a   b", "a b", true},
      {0, u".", u"-", false, u"a.b.c", "a-b-c", true},
      {0, u".", u"-", true, u"a.b", "---", true},
      {0, u"", u"x", false, u"abc", "abc", true},
      {0, u"(", u"x", true, u"a(b", "", false},
      {0, u"(\\d+)-(\\w)", u"\\2\\1", true, u"12-a", "a12", true},
  };
  for (const Case& c : cases) {
    CFileRenameRule rule;
    if (c.preset != 0) {
      rule.SetCleanupRule(c.preset);
    } else {
      rule.SetCleanupRule(c.regex ? 9 : 8);
      rule.SearchW = c.search;
      rule.ReplaceW = c.replace;
    }
    CStringW result = u"not emptied";
    EXPECT_EQ(rule.Apply(c.name, result), c.result) << U8(c.name);
    EXPECT_EQ(U8(result), c.expected) << U8(c.name);
  }
  // Rules chain; a failing one empties the name.
  CFileRenameRuleArray rules;
  CFileRenameRule spaces, doubles, broken;
  spaces.SetCleanupRule(3);
  doubles.SetCleanupRule(5);
  rules.Add(spaces);
  rules.Add(doubles);
  CStringW name = u"a b  c";
  ApplyRenameRuleList(rules, name);
  EXPECT_EQ(U8(name), "a_b_c");
  broken.SetCleanupRule(9);
  broken.SearchW = u"[";
  rules.Add(broken);
  name = u"a b";
  ApplyRenameRuleList(rules, name);
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(FileNamePartTest, RuleCabinetsAndDescriptions) {
  CFileRenameRule rule;
  rule.SetCleanupRule(8);
  rule.SearchW = u"\u00e4,\"";
  rule.ReplaceW = u"ae";
  ASCab cab = NewCab();
  rule.Save(cab);
  CFileRenameRule back;
  back.Load(cab);
  EXPECT_EQ(U8(back.SearchW), U8(rule.SearchW));
  EXPECT_EQ(U8(back.ReplaceW), "ae");
  EXPECT_FALSE(back.UseRegex);
  EXPECT_EQ(back.RuleIndex, 8);
  EXPECT_EQ(U8(DescribeCleanupRule(back)), U8(CStringW(u"Replace \u00e4,\" with ae")));
  // The narrow keys of older files win.
  PutCabString("Search", cab, "old");
  PutCabString("Replace", cab, "new");
  back.Load(cab);
  EXPECT_EQ(U8(back.SearchW), "old");
  EXPECT_EQ(U8(back.ReplaceW), "new");
  const char* texts[] = {"No rule defined", "Remove spaces", "Remove non-alphanumeric characters",
                         "Replace spaces with underscores", "Replace non-alphanumerics with underscores",
                         "Remove duplicate underscores", "Remove duplicate spaces",
                         "Remove leading non-alphanumeric characters"};
  for (int n = 0; n <= 7; ++n) {
    CFileRenameRule preset;
    preset.SetCleanupRule(n);
    EXPECT_EQ(U8(DescribeCleanupRule(preset)), texts[n]);
  }
}

}  // namespace
