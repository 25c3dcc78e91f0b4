// Words, quads and line ends of pages written by the tests: two lines, gaps, a raised word, two
// fonts and sizes, rotated pages and rotated text, ligatures, hyphens, invisible text, long words,
// forms, and the two word orders. Expected boxes come from the standard metrics (Helvetica ascent
// 718, descent -207, widths H 722, e 556, l 222, o 556, W 944, r 333, d 556, space 278).
#include "tests/host/api/words/WordSupport.h"

#include "host/api/words/WordCache.h"

#include <cstring>
#include <random>

namespace {

using wordstest::PageSpec;
using wordstest::Points;
using wordstest::TestDoc;
using wordstest::Texts;
using wordstest::WordsOf;

constexpr double kTol = 0.001;

void ExpectQuad(const ASFixedQuad& q, double tlh, double tlv, double trh, double trv, double blh, double blv, double brh,
                double brv) {
  auto p = Points(q);
  EXPECT_NEAR(p.tlh, tlh, kTol);
  EXPECT_NEAR(p.tlv, tlv, kTol);
  EXPECT_NEAR(p.trh, trh, kTol);
  EXPECT_NEAR(p.trv, trv, kTol);
  EXPECT_NEAR(p.blh, blh, kTol);
  EXPECT_NEAR(p.blv, blv, kTol);
  EXPECT_NEAR(p.brh, brh, kTol);
  EXPECT_NEAR(p.brv, brv, kTol);
}

constexpr ASUns16 kSpace = WXE_ADJACENT_TO_SPACE;
constexpr ASUns16 kLast = WXE_LAST_WORD_ON_LINE;
constexpr ASUns16 kLineBits = kSpace | kLast;

TEST(WordLayout, TwoLinesGiveWordsWithSpaceAndLineEndMarks) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 72 700 Td (Hello World) Tj 0 -20 Td (Second line) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"Hello", "World", "Second", "line"}));
  EXPECT_EQ(words[0].attr & kLineBits, kSpace);
  EXPECT_EQ(words[1].attr & kLineBits, kLast);
  EXPECT_EQ(words[2].attr & kLineBits, kSpace);
  EXPECT_EQ(words[3].attr & kLineBits, kLast);
  // Hello: 2278 units wide; World starts after the space (278).
  ExpectQuad(words[0].quad, 72, 708.616, 99.336, 708.616, 72, 697.516, 99.336, 697.516);
  ExpectQuad(words[1].quad, 102.672, 708.616, 134.004, 708.616, 102.672, 697.516, 134.004, 697.516);
  EXPECT_EQ(hostimpl::PDWordGetNumQuads(words[0].handle), 1);
}

TEST(WordLayout, GapsWiderThanATenthOfTheFontSizeSplitWords) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 10 Tf 72 600 Td [(Kern) -50 (ed)] TJ 0 -20 Td [(Wide) -300 (Gap)] TJ "
                            "0 -20 Td 3 Tc (Spaced) Tj 0 Tc 0 -20 Td (Left) Tj 300 0 Td (Right) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"Kerned", "Wide", "Gap", "Spaced", "Left", "Right"}));
  EXPECT_EQ(words[1].attr & kLineBits, kSpace);  // a gap with no space character still counts as white space
  EXPECT_EQ(words[3].attr & kLineBits, kLast);
  EXPECT_EQ(words[4].attr & kLineBits, kSpace);
  EXPECT_EQ(words[5].attr & kLineBits, kLast);
  EXPECT_NEAR(wordstest::Pt(words[5].quad.bl.h), 372, kTol);
}

TEST(WordLayout, RaisedGlyphsJoinTheWordAtTheSameSizeAndStandApartAtAnother) {
  qvtest::TempTree tree;
  // The raised 2 follows at the same size without a gap; the note mark is raised at a smaller size.
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 72 500 Td (E=mc) Tj 5 Ts (2) Tj 0 Ts ( is famous) Tj /F1 8 Tf 5 Ts (1) Tj ET"}});
  auto words = WordsOf(d.doc, 0, true);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"E=mc2", "is", "famous", "1"}));
  EXPECT_EQ(words[0].attr & kLineBits, kSpace);
  EXPECT_EQ(words[2].attr & kLineBits, 0);  // the mark follows without a gap
  EXPECT_EQ(words[3].attr & kLineBits, kLast);
  // The word spans the raised 2: from the descent of E=mc to the ascent of the 2.
  auto e = Points(words[0].quad);
  EXPECT_NEAR(e.blv, 500 - 2.484, kTol);
  EXPECT_NEAR(e.tlv, 505 + 8.616, kTol);
  auto one = Points(words[3].quad);
  EXPECT_NEAR(one.blv, 505 - 1.656, kTol);
}

TEST(WordLayout, FontAndSizeChangesInsideAWordAreStyleTransitions) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F3 24 Tf 72 400 Td (Big) Tj /F2 10 Tf (small) Tj ET "
                            "BT /F1 6 Tf 2 0 0 2 72 300 Tm (Scaled) Tj ET"}});
  PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(d.doc, WF_LATEST_VERSION, 0, nullptr);
  ASInt32 n = 0;
  hostimpl::PDWordFinderAcquireWordList(wf, 0, nullptr, nullptr, nullptr, &n);
  ASSERT_EQ(n, 2);
  PDWord word = hostimpl::PDWordFinderGetNthWord(wf, 0);
  EXPECT_EQ(wordstest::TextOf(word), "Bigsmall");
  ASUns8 transitions[255];
  ASSERT_EQ(hostimpl::PDWordGetStyleTransition(word, transitions, 255), 2);
  EXPECT_EQ(transitions[0], 0);
  EXPECT_EQ(transitions[1], 6);  // three UTF-16 characters
  struct Expect {
    int position;
    const char* font;
    double size;
  } expects[] = {{0, "Helvetica-Bold", 24}, {4, "Helvetica-Bold", 24}, {6, "Times-Roman", 10}, {14, "Times-Roman", 10}};
  for (const Expect& e : expects) {
    PDStyle style = hostimpl::PDWordGetNthCharStyle(wf, word, e.position);
    ASSERT_NE(style, nullptr) << e.position;
    char name[64] = {0};
    hostimpl::PDFontGetName(hostimpl::PDStyleGetFont(style), name, sizeof name);
    EXPECT_STREQ(name, e.font) << e.position;
    EXPECT_NEAR(wordstest::Pt(hostimpl::PDStyleGetFontSize(style)), e.size, kTol) << e.position;
  }
  EXPECT_EQ(hostimpl::PDWordGetNthCharStyle(wf, word, 16), nullptr);
  // Big (B 722, i 278, g 611 in Helvetica-Bold) then small (s 389, m 778, a 444, l 278, l 278 in Times).
  ExpectQuad(wordstest::Describe(word).quad, 72, 417.232,
             132.334, 417.232, 72, 395.032, 132.334, 395.032);
  // The size of a style is the size on the page: 6 pt under a text matrix that doubles it.
  PDWord scaled = hostimpl::PDWordFinderGetNthWord(wf, 1);
  EXPECT_NEAR(wordstest::Pt(hostimpl::PDStyleGetFontSize(hostimpl::PDWordGetNthCharStyle(wf, scaled, 0))), 12, kTol);
  hostimpl::PDWordFinderReleaseWordList(wf, 0);
  hostimpl::PDWordFinderDestroy(wf);
}

TEST(WordLayout, QuadsAreInUnrotatedPageSpaceWhateverThePageRotation) {
  qvtest::TempTree tree;
  std::string content = "BT /F1 12 Tf 72 700 Td (Hello World) Tj ET";
  TestDoc d(tree, {PageSpec{content, 0}, PageSpec{content, 90}, PageSpec{content, 180}, PageSpec{content, 270}});
  auto upright = WordsOf(d.doc, 0);
  for (int page = 1; page < 4; ++page) {
    auto words = WordsOf(d.doc, page);
    ASSERT_EQ(Texts(words), Texts(upright)) << page;
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(0, std::memcmp(&words[i].quad, &upright[i].quad, sizeof(ASFixedQuad))) << page;
      EXPECT_EQ(words[i].attr, upright[i].attr) << page;
    }
  }
}

TEST(WordLayout, RotatedTextKeepsCornersAlongItsDirection) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 0 1 -1 0 300 100 Tm (Up) Tj ET BT /F1 12 Tf -1 0 0 -1 500 200 Tm (Down) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"Up", "Down"}));
  // Up reads upwards: its top (ascent side) lies to the left of the baseline. U 722 + p 556.
  ExpectQuad(words[0].quad, 291.384, 100, 291.384, 115.336, 302.484, 100, 302.484, 115.336);
  // Down reads leftwards, upside down: D 722 o 556 w 722 n 556.
  ExpectQuad(words[1].quad, 500, 191.384, 469.328, 191.384, 500, 202.484, 469.328, 202.484);
  EXPECT_TRUE(words[0].attr & WXE_ROTATED);
  EXPECT_TRUE(words[1].attr & WXE_ROTATED);
  EXPECT_TRUE(words[0].attr & kLast);
  EXPECT_TRUE(words[1].attr & kLast);
}

TEST(WordLayout, VerticalTextReadsDownwardsWithItsTopToTheRight) {
  qvtest::TempTree tree;
  // Glyphs 1000 units wide hang from their position vector (500, 880) and advance 1000 downwards.
  TestDoc d(tree, {PageSpec{"BT /F6 20 Tf 300 700 Td <000100020003> Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}));
  EXPECT_TRUE(words[0].attr & WXE_ROTATED);
  ExpectQuad(words[0].quad, 310, 682.4, 310, 622.4, 290, 682.4, 290, 622.4);
}

TEST(WordLayout, LinesOfRotatedTextAreOrderedAcrossTheirDirection) {
  qvtest::TempTree tree;
  // Two lines reading upwards; the one further left is the first (its top faces left).
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 0 1 -1 0 320 100 Tm (Two) Tj 0 1 -1 0 300 100 Tm (One) Tj "
                            "0 1 -1 0 300 140 Tm (more) Tj ET"}});
  EXPECT_EQ(Texts(WordsOf(d.doc, 0, true)), (std::vector<std::string>{"One", "more", "Two"}));
  EXPECT_EQ(Texts(WordsOf(d.doc, 0, false)), (std::vector<std::string>{"Two", "One", "more"}));
}

TEST(WordLayout, LigatureGlyphsBecomeLettersWithTheBoxSplitEvenly) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F4 12 Tf 72 200 Td (\\001ne) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"fine"}));
  PDWord w = words[0].handle;
  EXPECT_TRUE(words[0].attr & WXE_HAS_LIGATURE);
  ASUns16 types[8];
  ASSERT_EQ(hostimpl::PDWordGetCharacterTypes(w, types, 8), 8);
  EXPECT_TRUE(types[0] & WXE_CHAR_LIGATURE);
  EXPECT_TRUE(types[2] & WXE_CHAR_LIGATURE);
  EXPECT_FALSE(types[4] & WXE_CHAR_LIGATURE);
  // The fi glyph is 500 units wide: f and i get 3 points each.
  ASFixedQuad f, i, n;
  ASSERT_TRUE(hostimpl::PDWordGetCharQuad(w, 0, &f));
  ASSERT_TRUE(hostimpl::PDWordGetCharQuad(w, 2, &i));
  ASSERT_TRUE(hostimpl::PDWordGetCharQuad(w, 4, &n));
  EXPECT_NEAR(Points(f).blh, 72, kTol);
  EXPECT_NEAR(Points(f).brh, 75, kTol);
  EXPECT_NEAR(Points(i).blh, 75, kTol);
  EXPECT_NEAR(Points(i).brh, 78, kTol);
  EXPECT_NEAR(Points(n).blh, 78, kTol);

  PDWordFinderConfigRec config{};
  config.recSize = sizeof config;
  config.noLigatureExp = true;
  PDWordFinder wf = hostimpl::PDDocCreateWordFinderEx(d.doc, WF_LATEST_VERSION, true, &config);
  ASInt32 count = 0;
  hostimpl::PDWordFinderAcquireWordList(wf, 0, nullptr, nullptr, nullptr, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(wordstest::TextOf(hostimpl::PDWordFinderGetNthWord(wf, 0)), "\xEF\xAC\x81ne");
  hostimpl::PDWordFinderDestroy(wf);
}

TEST(WordLayout, HyphenatedWordsStaySeparateAndInvisibleTextIsRead) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 72 150 Td (inter-) Tj 0 -14 Td (national) Tj ET "
                            "BT 3 Tr /F1 12 Tf 72 100 Td (Hidden text) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"inter-", "national", "Hidden", "text"}));
  EXPECT_EQ(words[0].attr & (kLineBits | WXE_HAS_HYPHEN | WXE_HAS_TRAILING_PUNC), kLast | WXE_HAS_HYPHEN | WXE_HAS_TRAILING_PUNC);
  EXPECT_FALSE(words[1].attr & WXE_HAS_HYPHEN);
  EXPECT_TRUE(words[2].attr & WXE_INVISIBLE);
  EXPECT_FALSE(words[0].attr & WXE_INVISIBLE);
}

TEST(WordLayout, WordsLongerThan255PositionsGoOnWithoutASpace) {
  qvtest::TempTree tree;
  std::string longWord(200, 'A');
  TestDoc d(tree, {PageSpec{"BT /F1 6 Tf 10 700 Td (" + longWord + " end) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].text, std::string(127, 'A'));  // 254 bytes of UTF-16
  EXPECT_EQ(words[1].text, std::string(73, 'A'));
  EXPECT_EQ(words[0].attr & (kLineBits | WXE_CONTINUED), WXE_CONTINUED);
  EXPECT_EQ(words[1].attr & kLineBits, kSpace);
  EXPECT_EQ(hostimpl::PDWordGetLength(words[0].handle), 254);
  // The narrow finder counts UTF-8 bytes: 200 letters fit in one word.
  PDWordFinder narrow = hostimpl::PDDocCreateWordFinder(d.doc, nullptr, nullptr, nullptr, WF_LATEST_VERSION, 0, nullptr);
  ASInt32 n = 0;
  hostimpl::PDWordFinderAcquireWordList(narrow, 0, nullptr, nullptr, nullptr, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(hostimpl::PDWordGetLength(hostimpl::PDWordFinderGetNthWord(narrow, 0)), 200);
  hostimpl::PDWordFinderDestroy(narrow);
}

TEST(WordLayout, FormsAreReadWhereTheyAreDrawn) {
  qvtest::TempTree tree;
  PageSpec page{"BT /F1 12 Tf 72 700 Td (Before) Tj ET /Fm1 Do BT /F1 12 Tf 72 600 Td (After) Tj ET"};
  page.form = "BT /F1 12 Tf 0 0 Td (Inside) Tj ET";
  page.formMatrix = "[1 0 0 1 72 650]";
  TestDoc d(tree, {page});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"Before", "Inside", "After"}));
  EXPECT_NEAR(Points(words[1].quad).blh, 72, kTol);
  EXPECT_NEAR(Points(words[1].quad).blv, 650 - 2.484, kTol);
}

ASBool Collect(PDWordFinder, PDWord word, ASInt32, void* clientData) {
  static_cast<std::vector<std::string>*>(clientData)->push_back(wordstest::TextOf(word));
  return true;
}

ASBool StopAtFirst(PDWordFinder, PDWord word, ASInt32, void* clientData) {
  static_cast<std::vector<std::string>*>(clientData)->push_back(wordstest::TextOf(word));
  return false;
}

TEST(WordLayout, ContentOrderAndPositionOrderBothAvailable) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 150 600 Td (two) Tj -78 0 Td (Line) Tj ET BT /F1 12 Tf 72 700 Td (First) Tj ET"}});
  EXPECT_EQ(Texts(WordsOf(d.doc, 0)), (std::vector<std::string>{"two", "Line", "First"}));
  EXPECT_EQ(Texts(WordsOf(d.doc, 0, true)), (std::vector<std::string>{"First", "Line", "two"}));
  struct Case {
    ASUns16 flags;
    PDWordProc proc;
    std::vector<std::string> expect;
  } cases[] = {{0, Collect, {"two", "Line", "First"}}, {WXE_XY_SORT, Collect, {"First", "Line", "two"}}, {0, StopAtFirst, {"two"}}};
  for (const Case& c : cases) {
    PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(d.doc, WF_LATEST_VERSION, c.flags, nullptr);
    std::vector<std::string> seen;
    EXPECT_TRUE(hostimpl::PDWordFinderEnumWords(wf, 0, c.proc, &seen));
    EXPECT_EQ(seen, c.expect) << c.flags;
    hostimpl::PDWordFinderDestroy(wf);
  }
}

}  // namespace

namespace {

TEST(WordLayout, MalformedContentAndSelfDrawingFormsAreReadSafely) {
  qvtest::TempTree tree;
  PageSpec cycle{"BT /F1 12 Tf 72 700 Td (Start) Tj ET /Fm1 Do"};
  cycle.form = "BT /F1 12 Tf 0 0 Td (Loop) Tj ET /Fm1 Do";
  const std::vector<PageSpec> pages = {
      PageSpec{"BT /F1 12 Tf 72 700 Td (Good) Tj [(nested [1 2] (x)) -20 [(deeper)]] TJ /Nope 9 Tf (Unknown) Tj ET"},
      PageSpec{"BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02 EI x\x03 EI BT /F1 12 Tf 72 700 Td (After) Tj ET"},
      PageSpec{"/P << /MCID 0 /Nested << /A [1 2 >> >> BDC BT /F1 12 Tf 72 700 Td (Marked) Tj ET EMC"},
      PageSpec{"BT /F1 1e400 Tf 72 700 Td (Huge) Tj ET BT /F1 12 Tf 72 600 Td (Open"},
      PageSpec{"] >> ) } { Tj TJ Td Tm cm Q Q Q BT ET ET"},
      cycle,
      // Operators of bytes above 0x7F are no operators.
      PageSpec{"BT /F1 12 Tf 72 700 Td (Mid) Tj \xe9\xe9 (x) \x80T (y) T\xff ET"},
  };
  TestDoc d(tree, pages);
  // A font the resources lack reads with the content model's fallback metrics, as its runs do.
  std::vector<std::vector<std::string>> expect = {
      {"Goodnested", "[1", "2]", "(x)Unknown"}, {"After"}, {"Marked"}, {}, {}, {"Start"}, {"Mid"}};
  for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
    std::vector<std::string> texts = Texts(WordsOf(d.doc, page));
    if (page == 3) {
      EXPECT_LE(texts.size(), 2u);  // whatever a reader makes of them, nothing breaks
    } else if (page == 5) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.front(), "Start");  // the form draws itself: read to a depth limit
    } else {
      EXPECT_EQ(texts, expect[static_cast<size_t>(page)]) << page;
    }
  }
}

}  // namespace

namespace {

TEST(WordLayout, RandomContentNeverBreaksTheReader) {
  // Operators and operands shuffled at random (fixed seed), with stray bytes among them.
  static const char* const kTokens[] = {"BT", "ET", "q", "Q", "/F1", "/F4", "/F5", "/F6", "12", "-3.5", "0", "1e3", "99999999999999999999999999999999999999", ".000000001", "Tf", "Td",
                                        "TD", "Tm", "T*", "Tj", "TJ", "'", "\"", "Tc", "Tw", "Tz", "Ts", "Tr", "cm", "/Fm1",
                                        "Do", "(ab c)", "<00410042>", "[(x) -200 (y)]", "[", "]", "<<", ">>", "BI", "ID",
                                        "EI", "(", ")", "\\", "%", "\n"};
  std::mt19937 random(12);
  std::vector<PageSpec> pages;
  for (int p = 0; p < 40; ++p) {
    std::string content;
    for (int t = 0; t < 300; ++t) {
      if (random() % 25 == 0) {
        content += static_cast<char>(random() % 256);
      } else {
        content += kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
      }
      content += ' ';
    }
    PageSpec page(content);
    page.form = "BT /F1 10 Tf (f) Tj ET /Fm1 Do";
    pages.push_back(page);
  }
  qvtest::TempTree tree;
  TestDoc d(tree, pages);
  size_t total = 0;
  for (int p = 0; p < 40; ++p) {
    for (const auto& w : WordsOf(d.doc, p, p % 2 == 1)) {
      EXPECT_FALSE(w.text.empty());
      EXPECT_GE(hostimpl::PDWordGetNumQuads(w.handle), 1);
      ++total;
    }
  }
  EXPECT_GT(total, 0u);
}

}  // namespace
