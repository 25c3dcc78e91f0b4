// Pages and matches found by lists of terms and by rule lists: one rule per non-empty line of the terms,
// every match gathered rule by rule with its rule's index, the pages of the matches with and without
// repeats, over a document written by the test.
#include <algorithm>

#include "SearchHost.h"
#include "document/PageAnchors.h"
#include "document/TextSearchRule.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Utf8;

std::vector<DWORD> Values(const CDWordArray& array) {
  std::vector<DWORD> values;
  for (INT_PTR i = 0; i < array.GetSize(); ++i) values.push_back(array[i]);
  return values;
}

struct Found {
  int page;
  std::string text;
  int rule;
  bool operator==(const Found& other) const {
    return page == other.page && text == other.text && rule == other.rule;
  }
};

std::vector<Found> Entries(const CFindTextEntryWArray& matches) {
  std::vector<Found> found;
  for (INT_PTR i = 0; i < matches.GetSize(); ++i)
    found.push_back({matches[i].Page, Utf8(matches[i].FoundText), matches[i].RuleIndex});
  return found;
}

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{" << f.page << ", " << f.text << ", " << f.rule << "}";
}

class TermPages : public SearchHost {
 protected:
  // beta on page 1, alpha twice on page 3 (0-based); nothing to find on pages 0 and 2.
  CAcrobatDoc& Document() {
    OpenPages({PageSpec(Line(1, 12, 72, 700, "gamma")), PageSpec(Line(1, 12, 72, 700, "beta here")),
               PageSpec(Line(1, 12, 72, 700, "nothing")),
               PageSpec(Line(1, 12, 72, 700, "alpha first") + Line(1, 12, 72, 600, "Alpha again"))});
    return *m_docs.back();
  }
  // Arrays holding something beforehand: every form empties its outputs first.
  static void Stale(CDWordArray& a, CDWordArray& b, CFindTextEntryWArray& matches) {
    a.Add(99);
    b.Add(98);
    matches.Add(CFindTextEntryW());
  }
};

TEST_F(TermPages, EachLineIsATermAndEveryFormGathersWhatTheTermsFind) {
  CAcrobatDoc& doc = Document();
  const CStringW terms = u"alpha\r\n\r\nbeta\r\n";
  CDWordArray matchPages, pages;
  CFindTextEntryWArray matches;

  Stale(matchPages, pages, matches);
  ASSERT_TRUE(doc.FindTermMatchPages(terms, false, false, false, true, matchPages, pages));
  EXPECT_EQ(Values(matchPages), (std::vector<DWORD>{3, 3, 1}));  // rule by rule, repeats kept
  EXPECT_EQ(Values(pages), (std::vector<DWORD>{1, 3}));

  Stale(matchPages, pages, matches);
  ASSERT_TRUE(doc.FindTermMatches(terms, false, false, false, true, matches));
  EXPECT_EQ(Entries(matches), (std::vector<Found>{{3, "alpha", 0}, {3, "Alpha", 0}, {1, "beta", 1}}));

  Stale(matchPages, pages, matches);
  ASSERT_TRUE(doc.FindTermPages(terms, false, false, false, true, pages));
  EXPECT_EQ(Values(pages), (std::vector<DWORD>{1, 3}));

  // Case, whole words and patterns come from the arguments.
  ASSERT_TRUE(doc.FindTermMatches(u"alpha", false, true, false, true, matches));
  EXPECT_EQ(Entries(matches), (std::vector<Found>{{3, "alpha", 0}}));
  ASSERT_TRUE(doc.FindTermMatches(u"alph\nb.ta", false, false, true, true, matches));
  EXPECT_TRUE(matches.IsEmpty());  // "alph" is no whole word, "b.ta" is plain text
  ASSERT_TRUE(doc.FindTermMatches(u"b.ta", true, false, true, true, matches));
  EXPECT_EQ(Entries(matches), (std::vector<Found>{{1, "beta", 0}}));

  // No term at all: false.
  EXPECT_FALSE(doc.FindTermMatches(u"\r\n\n", false, false, false, true, matches));
  EXPECT_FALSE(doc.FindTermPages(u"", false, false, false, true, pages));
}

TEST_F(TermPages, QueriesSearchWithTheirOwnOptions) {
  CAcrobatDoc& doc = Document();
  CPageTextQuery query;
  query.Terms = u"ALPHA\nnothing";
  query.MatchCase = true;
  CFindTextEntryWArray matches;
  CDWordArray pages;
  ASSERT_TRUE(doc.FindQueryMatches(query, matches));
  EXPECT_EQ(Entries(matches), (std::vector<Found>{{2, "nothing", 1}}));
  ASSERT_TRUE(doc.FindQueryPages(query, pages));
  EXPECT_EQ(Values(pages), (std::vector<DWORD>{2}));
  query.MatchCase = false;
  query.UseRegExp = true;
  query.Terms = u"^(alpha|gamma)";
  ASSERT_TRUE(doc.FindQueryMatches(query, matches));
  EXPECT_EQ(Entries(matches), (std::vector<Found>{{0, "gamma", 0}, {3, "alpha", 0}, {3, "Alpha", 0}}));
  ASSERT_TRUE(doc.FindQueryPages(query, pages));
  EXPECT_EQ(Values(pages), (std::vector<DWORD>{0, 3}));
}

TEST_F(TermPages, CollectorsRunTheCallersRules) {
  CAcrobatDoc& doc = Document();
  CTextSearchRuleArray rules;
  CDWordArray matchPages, pages;
  CFindTextEntryWArray matches;
  EXPECT_FALSE(doc.CollectRuleMatches(rules, matches));
  EXPECT_FALSE(doc.CollectRuleMatchPages(rules, matchPages, pages));
  EXPECT_FALSE(doc.CollectRulePages(rules, pages));

  // The second rule looks only at the last page.
  CTextSearchRule any, last;
  any.RegExp = u"a\\w*";
  last.RegExp = u"again";
  last.PageRange.PageSelection = 2;
  last.PageRange.FirstPageExpression = "last";
  last.PageRange.LastPageExpression = "last";
  rules.Add(any);
  rules.Add(last);
  Stale(matchPages, pages, matches);
  ASSERT_TRUE(doc.CollectRuleMatches(rules, matches));
  EXPECT_EQ(Entries(matches), (std::vector<Found>{{0, "amma", 0},
                                                  {1, "a", 0},
                                                  {3, "alpha", 0},
                                                  {3, "Alpha", 0},
                                                  {3, "again", 0},
                                                  {3, "again", 1}}));
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) rules[r].Matches.RemoveAll();
  ASSERT_TRUE(doc.CollectRuleMatchPages(rules, matchPages, pages));
  EXPECT_EQ(Values(matchPages), (std::vector<DWORD>{0, 1, 3, 3, 3, 3}));
  EXPECT_EQ(Values(pages), (std::vector<DWORD>{0, 1, 3}));

  // Without a document nothing is searched.
  CAcrobatDoc empty;
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) rules[r].Matches.RemoveAll();
  EXPECT_FALSE(empty.CollectRulePages(rules, pages));
  EXPECT_FALSE(empty.FindTermMatches(u"alpha", false, false, false, true, matches));
}

}  // namespace
