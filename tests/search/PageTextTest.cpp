// The page text and character index a searcher builds from the words of pages the tests write: line
// ends, tabs at wide gaps and raised words (none on rotated pages), content and position order, the font
// filter, characters of several units, ignorable characters; and the page's life cycle.
#include "SearchHost.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Utf8;

// What a case sets on the searcher; the builders chain.
struct Options {
  Options& Newline() { return newline = true, *this; }
  Options& Tabs() { return tabs = true, *this; }
  Options& InPositionOrder() { return positionOrder = true, *this; }
  Options& WithFont(const char* name) { return fontName = name, *this; }
  Options& WithSize(double size) { return fontSize = size, *this; }
  bool newline = false;
  bool tabs = false;
  bool positionOrder = false;
  const char* fontName = nullptr;  // font filter by name
  double fontSize = 0;             // font filter by size
};

struct PageTextCase {
  const char* name;
  std::string content;
  int rotate;
  Options options;
  const char16_t* expected;
};

void Configure(CTextSearcher& searcher, const Options& o) {
  searcher.NewlineAtLineEnd = o.newline;
  searcher.TabsAtGaps = o.tabs;
  searcher.PositionOrder = o.positionOrder;
  if (o.fontName) {
    searcher.FontCriteria.MatchFontName = true;
    searcher.FontCriteria.FontName = o.fontName;
  }
  if (o.fontSize > 0) {
    searcher.FontCriteria.MatchFontSize = true;
    searcher.FontCriteria.FontSize = o.fontSize;
  }
}

const std::string kTwoLines = "BT /F1 12 Tf 72 700 Td (Hello World) Tj 0 -20 Td (Second line) Tj ET";
const std::string kTwoLinesSpaced = "BT /F1 12 Tf 72 700 Td (Hello World ) Tj 0 -20 Td (Second line) Tj ET";
const std::string kWideGap = Line(1, 12, 72, 700, "Name") + Line(1, 12, 272, 700, "Value");
// "base" ends near x 98; "up" starts 2 points later, raised by a fifth of the word's height or by 0.5.
const std::string kRaised = Line(1, 12, 72, 700, "base") + Line(1, 12, 100, 702.4, "up");
const std::string kSlightlyRaised = Line(1, 12, 72, 700, "base") + Line(1, 12, 100, 700.5, "up");
const std::string kTwoFonts = "BT /F1 12 Tf 72 700 Td (Plain ) Tj /F3 12 Tf (Bold) Tj ET";
const std::string kMixedWord = "BT /F1 12 Tf 72 700 Td (ab) Tj /F3 12 Tf (cd) Tj /F1 12 Tf (ef) Tj ET";
const std::string kTwoSizes = Line(1, 12, 72, 700, "small") + Line(1, 20, 200, 700, "large");
const std::string kOutOfOrder = Line(1, 12, 72, 600, "lower") + Line(1, 12, 72, 700, "upper");

class PageText : public SearchHost {};

TEST_F(PageText, TextsOfWrittenPages) {
  const PageTextCase cases[] = {
      {"lines end in single spaces", kTwoLines, 0, Options(), u"Hello World Second line "},
      {"lines end in line feeds", kTwoLines, 0, Options().Newline(), u"Hello World\nSecond line\n"},
      {"a blank before a line feed when white space follows", kTwoLinesSpaced, 0, Options().Newline(),
       u"Hello World \nSecond line\n"},
      {"no tabs unless asked", kWideGap, 0, Options(), u"Name Value "},
      {"a tab after the space before a wide gap", kWideGap, 0, Options().Tabs(), u"Name \tValue "},
      {"a tab before a raised word", kRaised, 0, Options().Tabs(), u"base \tup "},
      {"no tab for half a point", kSlightlyRaised, 0, Options().Tabs(), u"base up "},
      {"no tab on a rotated page", kWideGap, 90, Options().Tabs(), u"Name Value "},
      {"a tab where the next line starts after a space", kTwoLines, 0, Options().Tabs(), u"Hello World \tSecond line "},
      {"no tab after a line feed", kTwoLines, 0, Options().Tabs().Newline(), u"Hello World\nSecond line\n"},
      {"content order", kOutOfOrder, 0, Options(), u"lower upper "},
      {"position order", kOutOfOrder, 0, Options().InPositionOrder(), u"upper lower "},
      {"a word of another font adds nothing", kTwoFonts, 0, Options().WithFont("bold"), u"Bold "},
      {"the font name is matched without regard to case", kTwoFonts, 0, Options().WithFont("HELVETICA-B"), u"Bold "},
      {"the passing characters of a word in several fonts", kMixedWord, 0, Options().WithFont("bold"), u"cd "},
      {"a font size", kTwoSizes, 0, Options().WithSize(20), u"large "},
      {"a surrogate pair and a ligature letter by letter", "BT /F5 12 Tf 72 700 Td (xAyB) Tj ET", 0, Options(),
       u"x\xD835\xDC00y"
       u"ffi "},
  };
  for (const PageTextCase& c : cases) {
    PDDoc doc = OpenPages({PageSpec(c.content, c.rotate)}, std::string(c.name) + ".pdf");
    EXPECT_EQ(Utf8(PageTextOf(doc, 0, [&](CTextSearcher& s) { Configure(s, c.options); })), Utf8(c.expected)) << c.name;
  }
}

TEST_F(PageText, IgnorableCharactersAreLeftOutAndTheIndexStillMatchesTheWord) {
  // F7 reads code A as a soft hyphen: in the word's text, not in the page text.
  wordstest::WritePdf(m_tree.Linux("shy.pdf"), {PageSpec("BT /F7 12 Tf 72 700 Td (coAop) Tj ET")});
  AddSoftHyphenFont("shy.pdf");
  PDDoc doc = OpenFile("shy.pdf");
  CTextSearcher searcher;
  ASSERT_TRUE(searcher.BeginSearch(doc, 4));
  searcher.SearchPage(0);
  ASSERT_EQ(Utf8(searcher.GetPageText()), "coop ");
  const CWordCharIndexArray& index = searcher.GetCharIndex();
  const int positions[] = {0, 2, 6, 8};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(index[i].Position, positions[i]) << i;
    EXPECT_EQ(index[i].Character, searcher.GetPageText()[i]) << i;
  }
}

TEST_F(PageText, EveryUnitHasItsIndexEntry) {
  PDDoc doc = OpenPages({PageSpec(kTwoLinesSpaced + Line(5, 12, 72, 600, "xAyB"))});
  CTextSearcher searcher;
  searcher.NewlineAtLineEnd = true;
  searcher.TabsAtGaps = true;
  ASSERT_TRUE(searcher.BeginSearch(doc, 4));
  searcher.SearchPage(0);
  const CStringW& text = searcher.GetPageText();
  const CWordCharIndexArray& index = searcher.GetCharIndex();
  ASSERT_EQ(index.GetSize(), text.GetLength());
  int separators = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!index[i].Word) {
      ++separators;
      EXPECT_TRUE(text[i] == u' ' || text[i] == u'\n' || text[i] == u'\t') << i;
      EXPECT_EQ(index[i].Position, 0);
      EXPECT_EQ(index[i].Character, 0);
      continue;
    }
    EXPECT_EQ(index[i].Character, text[i]) << i;
    ASFixedQuad quad;
    EXPECT_TRUE(PDWordGetCharQuad(index[i].Word, index[i].Position, &quad)) << i;
  }
  EXPECT_EQ(separators, 6);
  // The two units of the surrogate pair share the position of their character.
  const int pair = text.Find(u'\xD835');
  ASSERT_GT(pair, 0);
  EXPECT_EQ(index[pair].Position, index[pair + 1].Position);
  EXPECT_EQ(index[pair].Word, index[pair + 1].Word);
}

TEST_F(PageText, PageLifeCycle) {
  PDDoc doc = OpenPages({PageSpec(kTwoLines, 90), PageSpec(kWideGap)});
  CTextSearcher searcher;
  searcher.SearchPage(0);  // no search begun: nothing
  EXPECT_EQ(searcher.GetPageNumber(), -1);
  EXPECT_FALSE(searcher.BeginSearch(nullptr, 4));
  ASSERT_TRUE(searcher.BeginSearch(doc, 4));
  ASSERT_NE(searcher.GetWordFinder(), nullptr);
  searcher.SearchPage(0);
  EXPECT_EQ(searcher.GetPageNumber(), 0);
  EXPECT_EQ(searcher.GetPageRotation(), 90);
  EXPECT_EQ(searcher.GetPage().GetPageNumber(), 0);
  EXPECT_FALSE(searcher.GetPageText().IsEmpty());
  EXPECT_TRUE(searcher.ReleasePageWords(0));
  EXPECT_EQ(searcher.GetPageNumber(), -1);
  EXPECT_EQ(searcher.GetPageRotation(), 0);
  EXPECT_TRUE(searcher.GetPageText().IsEmpty());
  EXPECT_EQ(searcher.GetCharIndex().GetSize(), 0);
  EXPECT_EQ(searcher.GetPage().GetPage(), nullptr);
  // A page past the end: the host raises inside the frame, nothing is built.
  searcher.SearchPage(5);
  EXPECT_TRUE(searcher.GetPageText().IsEmpty());
  searcher.SearchPage(1);
  EXPECT_EQ(Utf8(searcher.GetPageText()), "Name Value ");
  // Renewing the word finder keeps the terms and options; a loaded page is given back.
  searcher.AddTerm(u"Value", u"v");
  EXPECT_TRUE(searcher.BeginSearch(doc, 4));
  EXPECT_EQ(searcher.GetPageNumber(), -1);
  EXPECT_TRUE(searcher.GetKeywords().HasTerm(u"value"));
  EXPECT_TRUE(searcher.EndSearch());
  EXPECT_EQ(searcher.GetWordFinder(), nullptr);
  EXPECT_EQ(searcher.GetDocument(), nullptr);
  EXPECT_FALSE(searcher.GetKeywords().IsBuilt());
  EXPECT_TRUE(searcher.HasTerm(u"Value"));
}


TEST_F(PageText, TextOfOneWordWithItsBreaks) {
  PDDoc doc = OpenPages({PageSpec("BT /F1 12 Tf 72 700 Td (\\(Hi\\), there) Tj 0 -20 Td (end ) Tj ET")});
  // A narrow word finder, whose raw strings are in the host encoding.
  PDWordFinder finder = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, WF_LATEST_VERSION, 4, nullptr);
  PDWord first = nullptr;
  ASInt32 count = 0;
  PDWordFinderAcquireWordList(finder, 0, &first, nullptr, nullptr, &count);
  ASSERT_EQ(count, 3);
  struct Case {
    int word;
    bool newline, raw;
    const char* expected;
  };
  for (const Case& c : {Case{0, false, false, "(Hi), "}, Case{0, false, true, "(Hi), "}, Case{1, false, false, "there "},
                        Case{1, true, false, "there\n"}, Case{2, true, false, "end \n"}, Case{2, false, true, "end "}}) {
    CStringW text;
    GetWordTextWithBreaks(PDWordFinderGetNthWord(finder, c.word), text, c.newline, c.raw);
    EXPECT_EQ(Utf8(text), c.expected) << c.word << c.newline << c.raw;
  }
  PDWordFinderReleaseWordList(finder, 0);
  PDWordFinderDestroy(finder);
}

}  // namespace
