// Pattern hits on a loaded page: positions in UTF-16 units, the character quads of each hit, area
// filters that cut a match into runs, and what the search does without a page, a callback or a search.
#include "SearchHost.h"

#include <pcre.h>

#include "foundation/FixedGeometry.h"
#include "foundation/RegularExpression.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Pt;
using searchtest::Utf8;

struct Hit {
  int start, length, offset;
  std::string text;
  int chars, quads;
  ASFixedRect box;
  std::string group;
  std::string placed;  // the characters of the whole match that have a place (CSearchHit::GetText)
};

struct Collector {
  std::vector<Hit> hits;
  PDWordFinder finder = nullptr;
  const CStringW* pageText = nullptr;
};

Hit Record(const CSearchHit& hit, LPCWSTR text) {
  Hit h{};
  h.start = hit.Start;
  h.length = hit.Length;
  h.offset = hit.SearchOffset;
  h.text = Utf8(text);
  h.chars = static_cast<int>(hit.Chars.GetSize());
  h.quads = static_cast<int>(hit.Quads.GetSize());
  hit.GetBoundingRect(h.box);
  CStringW placed;
  hit.GetText(-5, 1000, placed);
  h.placed = Utf8(placed);
  return h;
}

// Returns false: the search goes on all the same.
bool Collect(CAcrobatPage&, CSearchHit& hit, LPCWSTR text, LPCWSTR code, const CStringW& pageText, void* data) {
  auto* c = static_cast<Collector*>(data);
  EXPECT_STREQ(Utf8(code).c_str(), "");
  EXPECT_EQ(&pageText, c->pageText);
  EXPECT_EQ(hit.WordFinder, c->finder);
  c->hits.push_back(Record(hit, text));
  return false;
}

bool CollectGroups(CAcrobatPage&, CSearchHit& hit, LPCWSTR text, LPCWSTR, const CStringW&, CMapStringWToStringW& groups,
                   void* data) {
  Hit h = Record(hit, text);
  CStringW initial;
  groups.Lookup(u"initial", initial);
  h.group = Utf8(initial);
  static_cast<Collector*>(data)->hits.push_back(h);
  return true;
}

ASFixedRect Rect(double left, double bottom, double right, double top) {
  return ASFixedRect{FloatToASFixed(left), FloatToASFixed(top), FloatToASFixed(right), FloatToASFixed(bottom)};
}

CLocationFilter Filter(bool include, const ASFixedRect& rect) {
  CLocationFilter f;
  f.Include = include;
  f.Rect = rect;
  return f;
}

class FindQuadsOnPage : public SearchHost {
 protected:
  // "Name" at x 72 (N 72-80.7, a -87.3, m -97.3, e -104), "Value" at x 272 (to 302.7), 12 points.
  const std::string kNameValue = Line(1, 12, 72, 700, "Name") + Line(1, 12, 272, 700, "Value");

  std::vector<Hit> Find(CTextSearcher& searcher, const char16_t* pattern, const CLocationFilterArray& areas = {}) {
    CRegularExpression expression;
    EXPECT_TRUE(expression.CompileW(pattern, 0)) << Utf8(pattern);
    Collector c;
    c.finder = searcher.GetWordFinder();
    c.pageText = &searcher.GetPageText();
    EXPECT_TRUE(searcher.FindQuadsOnPage(expression, 0, &Collect, areas, &c));
    return c.hits;
  }
  std::vector<Hit> FindOnPage(const std::string& content, const char16_t* pattern,
                              const CLocationFilterArray& areas = {}, double tolerance = 1.0) {
    PDDoc doc = OpenPages({PageSpec(content)}, "find" + std::to_string(++m_files) + ".pdf");
    CTextSearcher searcher;
    searcher.AreaTolerance = tolerance;
    searcher.BeginSearch(doc, 4);
    searcher.SearchPage(0);
    return Find(searcher, pattern, areas);
  }
  int m_files = 0;
};

TEST_F(FindQuadsOnPage, PositionsCountUtf16UnitsAndQuadsAreTheCharacters) {
  PDDoc doc = OpenPages({PageSpec("BT /F5 12 Tf 72 700 Td (xAy) Tj ET\n" + Line(1, 12, 150, 700, "hit"))});
  CTextSearcher searcher;
  searcher.BeginSearch(doc, 4);
  searcher.SearchPage(0);
  ASSERT_EQ(Utf8(searcher.GetPageText()), Utf8(u"x\xD835\xDC00y hit "));

  std::vector<Hit> hits = Find(searcher, u"hit");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].start, 5);
  EXPECT_EQ(hits[0].length, 3);
  EXPECT_EQ(hits[0].text, "hit");
  EXPECT_EQ(hits[0].chars, 3);
  EXPECT_EQ(hits[0].quads, 3);
  // The box of the hit is the word's box.
  PDWord word = searcher.GetCharIndex()[5].Word;
  ASFixedQuad wordQuad;
  ASSERT_TRUE(PDWordGetNthQuad(word, 0, &wordQuad));
  ASFixedRect wordBox;
  GetQuadBoundingFixedRect(wordQuad, wordBox);
  EXPECT_NEAR(Pt(hits[0].box.left), 150, 0.01);
  EXPECT_NEAR(Pt(hits[0].box.left), Pt(wordBox.left), 0.01);
  EXPECT_NEAR(Pt(hits[0].box.right), Pt(wordBox.right), 0.01);
  EXPECT_NEAR(Pt(hits[0].box.top), Pt(wordBox.top), 0.01);
  EXPECT_NEAR(Pt(hits[0].box.bottom), Pt(wordBox.bottom), 0.01);

  // The supplementary character: two units, one character box.
  hits = Find(searcher, u"\\x{1D400}");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].start, 1);
  EXPECT_EQ(hits[0].length, 2);
  EXPECT_EQ(hits[0].chars, 2);
  EXPECT_GT(Pt(hits[0].box.right) - Pt(hits[0].box.left), 5);
}

TEST_F(FindQuadsOnPage, EveryMatchIsReportedWhateverTheCallbackAnswers) {
  std::vector<Hit> hits = FindOnPage(Line(1, 12, 72, 700, "banana"), u"a");
  ASSERT_EQ(hits.size(), 3u);
  const int starts[] = {1, 3, 5}, offsets[] = {0, 2, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hits[i].start, starts[i]);
    EXPECT_EQ(hits[i].offset, offsets[i]);
  }
}

TEST_F(FindQuadsOnPage, AreasCutMatchesIntoRuns) {
  struct Case {
    const char* name;
    const char16_t* pattern;
    std::vector<CLocationFilter> filters;
    double tolerance;
    std::vector<std::string> texts;  // one per hit
    std::vector<int> starts;
    int chars, quads;    // of every hit: the whole match
    std::string placed;  // of every hit
  };
  const ASFixedRect aroundName = Rect(60, 690, 110, 720), aroundValue = Rect(265, 690, 310, 720);
  const ASFixedRect fromA = Rect(83, 690, 200, 720);   // "a" of Name two-thirds inside
  const ASFixedRect overM = Rect(87, 690, 97.5, 720);  // holds the box of "m" only
  const Case cases[] = {
      {"one include area keeps what lies inside it", u"Name Value", {Filter(true, aroundValue)}, 1.0,
       {"Value"}, {5}, 5, 5, "Value"},
      {"tolerance 1.0: whole boxes only", u"Name", {Filter(true, fromA)}, 1.0, {"me"}, {2}, 2, 2, "me"},
      {"tolerance 0.5: boxes overlapping by half", u"Name", {Filter(true, fromA)}, 0.5, {"ame"}, {1}, 3, 3, "ame"},
      {"two include areas: one hit each", u"Name Value", {Filter(true, aroundName), Filter(true, aroundValue)}, 1.0,
       {"Name ", "Value"}, {0, 5}, 9, 10, "NameValue"},
      {"a rejected character in the middle: two hits", u"Name Value",
       {Filter(false, overM), Filter(true, Rect(0, 0, 612, 792))}, 1.0, {"Na", "e Value"}, {0, 3}, 8, 9, "NaeValue"},
      {"only exclude areas", u"Name", {Filter(false, overM)}, 1.0, {"Na", "e"}, {0, 3}, 3, 3, "Nae"},
      {"nothing inside", u"Name", {Filter(true, aroundValue)}, 1.0, {}, {}, 0, 0, ""},
  };

  for (const Case& c : cases) {
    CLocationFilterArray areas;
    for (const CLocationFilter& f : c.filters) areas.Add(f);
    std::vector<Hit> hits = FindOnPage(kNameValue, c.pattern, areas, c.tolerance);
    EXPECT_EQ(hits.size(), c.texts.size()) << c.name;
    if (hits.size() != c.texts.size()) continue;
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].text, c.texts[i]) << c.name;
      EXPECT_EQ(hits[i].start, c.starts[i]) << c.name;
      EXPECT_EQ(hits[i].chars, c.chars) << c.name;
      EXPECT_EQ(hits[i].quads, c.quads) << c.name;
      EXPECT_EQ(hits[i].placed, c.placed) << c.name;
    }
  }
}

TEST_F(FindQuadsOnPage, NamedGroupsReachTheCallback) {
  PDDoc doc = OpenPages({PageSpec(kNameValue)});
  CTextSearcher searcher;
  searcher.BeginSearch(doc, 4);
  searcher.SearchPage(0);
  CRegularExpression expression;
  ASSERT_TRUE(expression.CompileW(u"(?<initial>[A-Z])[a-z]+", 0));
  CStringWArray names;
  names.Add(u"initial");
  Collector c;
  EXPECT_TRUE(searcher.FindQuadsOnPageWithGroups(expression, 0, &CollectGroups, CLocationFilterArray(), names, &c));
  ASSERT_EQ(c.hits.size(), 2u);
  EXPECT_EQ(c.hits[0].group, "N");
  EXPECT_EQ(c.hits[1].group, "V");
  EXPECT_EQ(c.hits[1].text, "Value");
}

TEST_F(FindQuadsOnPage, NoPageNoCallbackNoSearch) {
  PDDoc doc = OpenPages({PageSpec(""), PageSpec(kNameValue)});
  CRegularExpression expression;
  ASSERT_TRUE(expression.CompileW(u"e", 0));
  Collector c;
  CTextSearcher searcher;
  EXPECT_FALSE(searcher.FindQuadsOnPage(expression, 0, &Collect, CLocationFilterArray(), &c));  // no search begun
  searcher.BeginSearch(doc, 4);
  EXPECT_FALSE(searcher.FindQuadsOnPage(expression, 0, nullptr, CLocationFilterArray(), &c));
  EXPECT_TRUE(searcher.FindQuadsOnPage(expression, 1, &Collect, CLocationFilterArray(), &c));  // no page loaded
  searcher.SearchPage(0);                                                                      // a page without text
  EXPECT_TRUE(searcher.GetPageText().IsEmpty());
  EXPECT_TRUE(searcher.FindQuadsOnPage(expression, 0, &Collect, CLocationFilterArray(), &c));
  EXPECT_TRUE(c.hits.empty());
}

}  // namespace
