// The searches of one page that load it themselves: terms through the automaton (each text once, longest
// first, codes, case and boundaries), pattern hits with tags and search offsets, hits inside the matches of
// a second pattern, the words under a match, and what they leave behind.
#include "SearchHost.h"

#include "foundation/RegularExpression.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Utf8;

struct Found {
  std::string text, code;
  int start, offset;
  bool operator==(const Found& o) const {
    return text == o.text && code == o.code && start == o.start && offset == o.offset;
  }
};
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << f.text << "|" << f.code << "@" << f.start << "/" << f.offset;
}

bool Collect(CAcrobatPage& page, CSearchHit& hit, LPCWSTR text, LPCWSTR code, const CStringW& pageText, void* data) {
  EXPECT_NE(page.GetPage(), nullptr);
  EXPECT_EQ(Utf8(pageText.Mid(hit.Start, hit.Length)), Utf8(text));
  static_cast<std::vector<Found>*>(data)->push_back({Utf8(text), Utf8(code), hit.Start, hit.SearchOffset});
  return true;
}

struct WordsFound {
  std::vector<std::string> matches;
  std::vector<int> wordCounts;
  std::vector<std::string> firstChars;
};

bool CollectWords(CAcrobatPage&, CWordCharIndexArray& words, LPCWSTR text, LPCWSTR tag, const CStringW&, void* data) {
  auto* found = static_cast<WordsFound*>(data);
  EXPECT_EQ(Utf8(tag), "t");
  found->matches.push_back(Utf8(text));
  found->wordCounts.push_back(static_cast<int>(words.GetSize()));
  std::string firsts;
  for (INT_PTR i = 0; i < words.GetSize(); ++i) firsts += static_cast<char>(words[i].Character);
  found->firstChars.push_back(firsts);
  return true;
}

void Compile(CRegularExpression& e, const char16_t* pattern) {
  EXPECT_TRUE(e.CompileW(pattern, 0)) << Utf8(pattern);
}

class PageSearches : public SearchHost {
 protected:
  // Term hits of page 0 with the given options.
  std::vector<Found> Terms(PDDoc doc, const std::vector<const char16_t*>& terms, bool wholeWords, bool wholeLines,
                           bool matchCase = false, bool newline = false) {
    CTextSearcher searcher;
    searcher.WholeWords = wholeWords;
    searcher.WholeLines = wholeLines;
    searcher.MatchCase = matchCase;
    searcher.NewlineAtLineEnd = newline;
    for (const char16_t* t : terms) searcher.AddTerm(t, CStringW(u"#") + t);
    EXPECT_TRUE(searcher.BeginSearch(doc, 4));
    std::vector<Found> found;
    EXPECT_TRUE(searcher.SearchDocument(0, &Collect, &found));
    // The page is given back.
    EXPECT_EQ(searcher.GetPageNumber(), -1);
    EXPECT_TRUE(searcher.GetPageText().IsEmpty());
    return found;
  }
};

TEST_F(PageSearches, TermsAreReportedOnceLongestFirst) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "New York City") + Line(1, 12, 72, 680, "old york"))});
  // "York" inside "New York" starts in a reported hit: dropped.
  EXPECT_EQ(Terms(doc, {u"New York", u"York"}, false, false),
            (std::vector<Found>{{"New York", "#New York", 0, 0}, {"york", "#York", 18, 18}}));
  // Only the first character counts: "New York" starts before the longer "York City" and runs into it.
  EXPECT_EQ(Terms(doc, {u"New York", u"York City", u"City"}, false, false),
            (std::vector<Found>{{"York City", "#York City", 4, 4}, {"New York", "#New York", 0, 0}}));
  // Caseless: a term in capitals finds the text in the page's own case; with MatchCase it does not.
  EXPECT_EQ(Terms(doc, {u"CITY"}, false, false), (std::vector<Found>{{"City", "#CITY", 9, 9}}));
  EXPECT_TRUE(Terms(doc, {u"CITY"}, false, false, true).empty());
}

TEST_F(PageSearches, TermsAsWholeWordsAndWholeLines) {
  PDDoc numbers = OpenPages({PageSpec(Line(1, 12, 72, 700, "12.5 3-5 a-5 (5) 12_a 12"))}, "numbers.pdf");
  struct Case {
    const char16_t* term;
    std::vector<int> starts;  // with WholeWords
  } cases[] = {
      {u"5", {11, 14}},  // not in 12.5 nor in 3-5; in a-5 and (5)
      {u"12", {22}},     // not in 12.5 nor in 12_a
  };
  for (const Case& c : cases) {
    std::vector<int> starts;
    for (const Found& f : Terms(numbers, {c.term}, true, false)) starts.push_back(f.start);
    EXPECT_EQ(starts, c.starts) << Utf8(c.term);
    EXPECT_GT(Terms(numbers, {c.term}, false, false).size(), c.starts.size()) << Utf8(c.term);
  }

  PDDoc lines = OpenPages({PageSpec("BT /F1 12 Tf 72 700 Td (total) Tj 0 -20 Td (total ) Tj 0 -20 Td (the total is) Tj "
                                    "0 -20 Td (total) Tj ET")},
                          "lines.pdf");
  std::vector<int> starts;
  for (const Found& f : Terms(lines, {u"total"}, false, true, false, true)) starts.push_back(f.start);
  EXPECT_EQ(starts, (std::vector<int>{0, 6, 26}));
  // Line ends written as blanks: no term is a whole line unless it is the whole text.
  EXPECT_TRUE(Terms(lines, {u"total"}, false, true).empty());
  PDDoc single = OpenPages({PageSpec("BT /F1 12 Tf 72 700 Td (total) Tj ET")}, "single.pdf");
  EXPECT_TRUE(Terms(single, {u"total"}, false, true).empty()) << "the blank after the last word ends the text";
  EXPECT_EQ(Terms(single, {u"total"}, false, true, false, true).size(), 1u);
}

TEST_F(PageSearches, PatternHitsWithTagsOffsetsAndAreas) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "ab12 cd345 ef6") + Line(1, 12, 300, 700, "gh78"))});
  CTextSearcher searcher;
  searcher.BeginSearch(doc, 4);
  CRegularExpression digits;
  Compile(digits, u"[0-9]+");
  std::vector<Found> found;
  ASSERT_TRUE(searcher.FindOnPage(digits, u"num", 0, &Collect, &found));
  EXPECT_EQ(found, (std::vector<Found>{{"12", "num", 2, 0}, {"345", "num", 7, 4}, {"6", "num", 13, 10}, {"78", "num", 17, 14}}));
  EXPECT_EQ(searcher.GetPageNumber(), -1);

  // An area around the right-hand word keeps only its hit.
  CLocationFilterArray areas;
  CLocationFilter right;
  right.Rect = ASFixedRect{FloatToASFixed(290), FloatToASFixed(720), FloatToASFixed(400), FloatToASFixed(690)};
  areas.Add(right);
  found.clear();
  ASSERT_TRUE(searcher.FindOnPageInAreas(digits, u"num", 0, &Collect, areas, &found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "78");

  // Inside the matches of a second pattern: the digits of the words that start with c or g.
  CRegularExpression words;
  Compile(words, u"[cg][a-z]+[0-9]+");
  found.clear();
  ASSERT_TRUE(searcher.FindWithinMatches(false, digits, words, u"in", 0, &Collect, CLocationFilterArray(), &found));
  EXPECT_EQ(found, (std::vector<Found>{{"345", "in", 7, 5}, {"78", "in", 17, 15}}));
  // An outer pattern that is not compiled: exactly the plain pattern search.
  CRegularExpression broken;
  EXPECT_FALSE(broken.CompileW(u"(", 0));
  std::vector<Found> plain, within;
  ASSERT_TRUE(searcher.SearchPages(false, digits, u"x", 0, &Collect, CLocationFilterArray(), &plain));
  ASSERT_TRUE(searcher.FindWithinMatches(false, digits, broken, u"x", 0, &Collect, CLocationFilterArray(), &within));
  EXPECT_EQ(plain, within);
  EXPECT_EQ(plain.size(), 4u);

  // A page loaded by SearchPage stays loaded.
  searcher.SearchPage(0);
  found.clear();
  ASSERT_TRUE(searcher.SearchPages(true, digits, u"num", 0, &Collect, CLocationFilterArray(), &found));
  EXPECT_EQ(found.size(), 4u);
  EXPECT_EQ(searcher.GetPageNumber(), 0);
  EXPECT_FALSE(searcher.GetPageText().IsEmpty());
}

TEST_F(PageSearches, WordsUnderAMatch) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "alpha beta gamma delta"))});
  CTextSearcher searcher;
  searcher.BeginSearch(doc, 4);
  CRegularExpression across;
  Compile(across, u"pha beta gam|delta");
  WordsFound found;
  ASSERT_TRUE(searcher.FindWordsOnPage(across, u"t", 0, &CollectWords, &found));
  EXPECT_EQ(found.matches, (std::vector<std::string>{"pha beta gam", "delta"}));
  EXPECT_EQ(found.wordCounts, (std::vector<int>{3, 1}));
  EXPECT_EQ(found.firstChars, (std::vector<std::string>{"pbg", "d"}));
  EXPECT_EQ(searcher.GetPageNumber(), -1);
}

TEST_F(PageSearches, WithoutASearchOrACallbackNothingRuns) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "text"))});
  CRegularExpression e;
  Compile(e, u"text");
  std::vector<Found> found;
  CTextSearcher idle;
  idle.AddTerm(u"text", u"c");
  EXPECT_FALSE(idle.SearchDocument(0, &Collect, &found));
  EXPECT_FALSE(idle.FindOnPage(e, u"", 0, &Collect, &found));
  EXPECT_FALSE(idle.FindWordsOnPage(e, u"", 0, &CollectWords, &found));
  CTextSearcher searcher;
  searcher.AddTerm(u"text", u"c");
  searcher.BeginSearch(doc, 4);
  EXPECT_FALSE(searcher.SearchDocument(0, nullptr, &found));
  EXPECT_FALSE(searcher.FindWithinMatches(false, e, e, u"", 0, nullptr, CLocationFilterArray(), &found));
  EXPECT_FALSE(searcher.FindWordsOnPage(e, u"", 0, nullptr, &found));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(searcher.GetPageNumber(), -1);
  // A page that does not exist raises inside the search: false, and nothing stays loaded.
  EXPECT_FALSE(searcher.SearchDocument(7, &Collect, &found));
  EXPECT_FALSE(searcher.FindOnPage(e, u"", 7, &Collect, &found));
  EXPECT_EQ(searcher.GetPageNumber(), -1);
  EXPECT_TRUE(found.empty());
}

}  // namespace
