// The keyword automaton on its own (every occurrence, overlapping ones included, by End; the order of
// SortMatches; the built state) and over page texts the searcher builds from written pages, with the
// whole-word and whole-line tests that term hits must pass.
#include "SearchHost.h"

#include <algorithm>
#include <set>

#include "foundation/StringEscaping.h"
#include "search/KeywordTree.h"
#include "search/TermBoundaries.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Utf8;

// (term, End) of every occurrence, sorted.
std::vector<std::pair<std::string, int>> Occurrences(const CSearchMatchArray& matches) {
  std::vector<std::pair<std::string, int>> out;
  for (INT_PTR i = 0; i < matches.GetSize(); ++i) out.emplace_back(Utf8(matches[i].Term), matches[i].End);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<std::string, int>> FindIn(const std::vector<const char16_t*>& terms, const char16_t* text) {
  CKeywordTree tree;
  intptr_t value = 0;
  for (const char16_t* t : terms) tree.SetTerm(t, reinterpret_cast<void*>(++value));
  tree.Build();
  CSearchMatchArray matches;
  EXPECT_TRUE(tree.FindAll(text, matches));
  for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
    EXPECT_EQ(matches[i].TermLength, matches[i].Term.GetLength());
    EXPECT_EQ(CStringW(text).Mid(matches[i].End - matches[i].TermLength + 1, matches[i].TermLength), matches[i].Term);
  }
  return Occurrences(matches);
}

typedef std::vector<std::pair<std::string, int>> Found;

TEST(KeywordTree, FindsEveryOccurrence) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> terms;
    const char16_t* text;
    Found expected;
  };
  const Case cases[] = {
      {"overlapping terms", {u"he", u"she", u"his", u"hers"}, u"ushers", {{"he", 3}, {"hers", 5}, {"she", 3}}},
      {"a suffix of a longer term", {u"Brown", u"own"}, u"a Brown dog", {{"Brown", 6}, {"own", 6}}},
      {"characters no term holds are passed over", {u"ab"}, u"xyzzyab", {{"ab", 6}}},
      {"no case folding", {u"Red", u"red"}, u"Red red RED", {{"Red", 2}, {"red", 6}}},
      {"repeats and overlaps of one term", {u"aa"}, u"aaaa", {{"aa", 1}, {"aa", 2}, {"aa", 3}}},
      {"failure links across branches", {u"abcd", u"bce", u"c"}, u"abce", {{"bce", 3}, {"c", 2}}},
      {"surrogate pairs are two units", {u"\xD835\xDC00"}, u"x\xD835\xDC00y", {{Utf8(u"\xD835\xDC00"), 2}}},
      {"nothing to find", {u"abc"}, u"xyz", {}},
      {"an empty text", {u"abc"}, u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindIn(c.terms, c.text), c.expected) << c.name;
}

TEST(KeywordTree, TermsValuesAndBuiltState) {
  CKeywordTree tree;
  CSearchMatchArray matches;
  CSearchMatch kept;
  kept.End = 42;
  matches.Add(kept);
  EXPECT_FALSE(tree.FindAll(u"abc", matches));  // never built: the array is untouched
  ASSERT_EQ(matches.GetSize(), 1);
  tree.SetTerm(u"abc", reinterpret_cast<void*>(1));
  tree.SetTerm(u"abc", reinterpret_cast<void*>(2));  // the later value wins
  EXPECT_EQ(tree.GetTermCount(), 1);
  EXPECT_FALSE(tree.FindAll(u"abc", matches));  // set, not yet built
  tree.Build();
  ASSERT_TRUE(tree.FindAll(u"xabc", matches));
  ASSERT_EQ(matches.GetSize(), 1);
  EXPECT_EQ(matches[0].Handle, reinterpret_cast<void*>(2));
  EXPECT_EQ(matches[0].End, 3);
  tree.SetTerm(u"x", nullptr);  // after Build: the automaton waits for the next one
  ASSERT_TRUE(tree.FindAll(u"xabc", matches));
  EXPECT_EQ(matches.GetSize(), 1);
  tree.Build();
  ASSERT_TRUE(tree.FindAll(u"xabc", matches));
  EXPECT_EQ(matches.GetSize(), 2);
  tree.Reset();
  EXPECT_FALSE(tree.IsBuilt());
  EXPECT_FALSE(tree.HasTerm(u"abc"));
  EXPECT_FALSE(tree.FindAll(u"xabc", matches));
  EXPECT_TRUE(tree.SelfTest());
  CStringW term;
  void* value = nullptr;
  EXPECT_FALSE(tree.GetTermAt(nullptr, term, value));
}

TEST(KeywordTree, SortMatches) {
  CSearchMatchArray matches;
  for (auto [length, end] : {std::pair<int, int>{3, 10}, {5, 8}, {5, 4}}) {
    CSearchMatch m;
    m.TermLength = length;
    m.End = end;
    matches.Add(m);
  }
  auto order = [&] {
    std::vector<std::pair<int, int>> out;
    for (INT_PTR i = 0; i < matches.GetSize(); ++i) out.emplace_back(matches[i].TermLength, matches[i].End);
    return out;
  };
  CKeywordTree::SortMatches(matches, false);
  EXPECT_EQ(order(), (std::vector<std::pair<int, int>>{{5, 4}, {5, 8}, {3, 10}}));
  CKeywordTree::SortMatches(matches, true);
  EXPECT_EQ(order(), (std::vector<std::pair<int, int>>{{3, 10}, {5, 4}, {5, 8}}));
}

TEST(KeywordTree, WildcardCharacters) {
  for (WCHAR c : std::u16string(u"?#._%*")) EXPECT_TRUE(IsWildcardChar(c)) << static_cast<int>(c);
  for (WCHAR c : std::u16string(u"-a Z0!")) EXPECT_FALSE(IsWildcardChar(c)) << static_cast<int>(c);
}

TEST(KeywordTree, AVeryLongTermNeitherOverflowsNorSlowsDown) {
  CKeywordTree tree;
  const std::u16string longTerm(60000, u'a');
  tree.SetTerm(CStringW(longTerm.data(), static_cast<int>(longTerm.size())), nullptr);
  tree.SetTerm(u"aab", nullptr);
  tree.Build();
  CSearchMatchArray matches;
  const std::u16string text = std::u16string(1000, u'a') + u"b";
  ASSERT_TRUE(tree.FindAll(text.c_str(), matches));
  ASSERT_EQ(matches.GetSize(), 1);
  EXPECT_EQ(matches[0].End, 1000);
}

class TermsOnPages : public SearchHost {};

// The automaton of a searcher over its page text: occurrences of the terms, longest first.
struct PageTerms {
  PageTerms(PDDoc doc, const std::vector<const char16_t*>& terms, bool newline = false) {
    searcher.NewlineAtLineEnd = newline;
    for (const char16_t* t : terms) searcher.AddTerm(t, CStringW(t) + u"-code");
    searcher.BeginSearch(doc, 4);
    searcher.SearchPage(0);
    CStringW lower = searcher.GetPageText();
    MakeLowerInvariant(lower);
    EXPECT_TRUE(searcher.GetKeywords().FindAll(lower, matches));
    CKeywordTree::SortMatches(matches, false);
  }
  // The page's own text of every occurrence that passes the test, in sorted order.
  template <typename Test>
  std::vector<std::string> Passing(Test test) const {
    std::vector<std::string> out;
    const CStringW& text = searcher.GetPageText();
    for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
      const int end = matches[i].End, start = end - matches[i].TermLength + 1;
      if (test(text, start, end))
        out.push_back(Utf8(text.Mid(start, matches[i].TermLength)) + "@" + std::to_string(start));
    }
    return out;
  }
  CTextSearcher searcher;
  CSearchMatchArray matches;
};

TEST_F(TermsOnPages, TermsAreFoundInThePageTextWithTheirCodes) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "New York City"))});
  PageTerms page(doc, {u"New York", u"York", u"NEW YORK"});
  // Without MatchCase the automaton holds lower-cased terms; "New York" and "NEW YORK" become one.
  EXPECT_EQ(page.searcher.GetKeywords().GetTermCount(), 2);
  ASSERT_EQ(page.matches.GetSize(), 2);
  EXPECT_EQ(Utf8(page.matches[0].Term), "new york");  // longest first
  EXPECT_EQ(page.matches[0].End, 7);
  EXPECT_EQ(Utf8(page.matches[1].Term), "york");
  EXPECT_EQ(page.matches[1].End, 7);
  CStringW code;
  ASSERT_TRUE(page.searcher.GetTermCode(page.matches[1].Handle, code));
  EXPECT_EQ(Utf8(code), "York-code");
  ASSERT_TRUE(page.searcher.GetTermCode(page.matches[0].Handle, code));
  EXPECT_TRUE(code == u"New York-code" || code == u"NEW YORK-code");
  EXPECT_FALSE(page.searcher.GetTermCode(nullptr, code));
}

TEST_F(TermsOnPages, WholeWords) {
  // F7 reads A as a soft hyphen; F1 writes \351 as e acute; F5 reads A as a letter outside the BMP.
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "12.5 3-5 a-5 (5) 12_a 12 caf\\351 caf") +
                                  "BT /F5 12 Tf 72 650 Td (Axy xy) Tj ET")});
  PageTerms page(doc, {u"5", u"12", u"caf", u"xy"});
  EXPECT_EQ(Utf8(page.searcher.GetPageText()), Utf8(u"12.5 3-5 a-5 (5) 12_a 12 caf\u00E9 caf \xD835\xDC00xy xy "));
  EXPECT_EQ(page.Passing(IsWholeWordOccurrence),
            (std::vector<std::string>{"caf@30", "12@22", "xy@39", "5@11", "5@14"}));
  // Without the whole-word test every occurrence counts.
  EXPECT_EQ(page.Passing([](const CStringW&, int, int) { return true; }).size(), 11u);
}

TEST_F(TermsOnPages, WholeLines) {
  PDDoc doc =
      OpenPages({PageSpec("BT /F1 12 Tf 72 700 Td (alone) Tj 0 -20 Td (alone ) Tj 0 -20 Td (not alone here) Tj "
                          "0 -20 Td (alone) Tj ET")});
  PageTerms lines(doc, {u"alone"}, true);
  EXPECT_EQ(Utf8(lines.searcher.GetPageText()), "alone\nalone \nnot alone here\nalone\n");
  EXPECT_EQ(lines.Passing(IsWholeLineOccurrence), (std::vector<std::string>{"alone@0", "alone@6", "alone@28"}));
  PageTerms blanks(doc, {u"alone"}, false);  // lines end in blanks: no line is whole
  EXPECT_TRUE(blanks.Passing(IsWholeLineOccurrence).empty());
}

TEST(TermBoundaries, EdgesOfTheText) {
  const CStringW text(u"abc d");
  EXPECT_TRUE(IsWholeWordOccurrence(text, 4, 4));
  EXPECT_TRUE(IsWholeWordOccurrence(text, 0, 2));
  EXPECT_FALSE(IsWholeWordOccurrence(text, 0, 1));
  EXPECT_TRUE(IsWholeLineOccurrence(text, 0, 4));
  EXPECT_FALSE(IsWholeLineOccurrence(CStringW(u"abc "), 0, 2));  // a blank as the very last character
  EXPECT_TRUE(IsWholeLineOccurrence(CStringW(u"x\rabc \r"), 2, 4));
  EXPECT_FALSE(IsWholeWordOccurrence(text, 3, 5));  // outside the text
  EXPECT_TRUE(IsDotOrHyphen(u'.'));
  EXPECT_TRUE(IsDotOrHyphen(u'-'));
  EXPECT_FALSE(IsDotOrHyphen(u'_'));
  EXPECT_TRUE(IsWordCharAt(CStringW(u"\u0416"), 0));  // Cyrillic letter
  EXPECT_TRUE(IsWordCharAt(CStringW(u"\u0663"), 0));  // Arabic-Indic digit
  EXPECT_FALSE(IsWordCharAt(CStringW(u"\u00A0"), 0));
  // Term hits in the lower-cased text are positions of the page text: lower-casing keeps every length.
  CStringW mixed(u"\u0130STANBUL \u1E9E \u03A3\xD801\xDC00");
  const int length = mixed.GetLength();
  MakeLowerInvariant(mixed);
  EXPECT_EQ(mixed.GetLength(), length);
  EXPECT_EQ(mixed[1], u's');
}

}  // namespace
