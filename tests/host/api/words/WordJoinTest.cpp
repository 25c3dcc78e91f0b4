// Words that readers keep whole where the content does not show them whole: glyphs raised or
// lowered inside a word, letters set apart by character spacing, spacing accents drawn over
// letters, and glyphs known by numbered names only. The pages are compared with pdftotext too.
#include "tests/host/api/words/WordSupport.h"

namespace {

using wordstest::PageSpec;
using wordstest::TestDoc;
using wordstest::Texts;
using wordstest::WordsOf;

struct Case {
  const char* what;
  const char* content;
  std::vector<std::string> words;
};

// Widths (Times-Roman, Helvetica at 10 pt) place the glyphs as producers place them.
const Case kCases[] = {
    // The TeX logo: E lowered by 2.15 pt between T and X, kerned into both.
    {"lowered letter", "BT /F2 10 Tf 72 700 Td (T) Tj 4.443 -2.15 Td (E) Tj 4.86 2.15 Td (X) Tj ET", {"TEX"}},
    // A star lowered by 1.8 pt, 0.02 pt after the name.
    {"lowered star", "BT /F1 10 Tf 72 650 Td (operator) Tj 37.26 -1.8 Td (*) Tj 3.89 1.8 Td (\\(\\)) Tj ET", {"operator*()"}},
    // groff's man pages set words apart by character spacing: R and J are 187.845 pt apart.
    {"wide character spacing", "BT /F1 10 Tf 72 600 Td (TA) Tj 187.845 Tc (RJ) Tj 0 Tc ET BT /F1 10 Tf 284.845 600 Td (uly) Tj ET",
     {"TAR", "July"}},
    {"even letter spacing", "BT /F1 10 Tf 72 575 Td 2 Tc (spaced) Tj 0 Tc ET", {"spaced"}},
    // Ghostscript puts the space between two words into the spacing of the letters around it.
    {"character spacing as a word gap",
     "BT /F1 10 Tf 72 560 Td (TA) Tj 2.5 Tc (RM) Tj 0 Tc ET BT /F1 10 Tf 102.83 560 Td (anual) Tj ET", {"TAR", "Manual"}},
    // An acute accent (WinAnsi 0xB4) drawn over the a that follows it, and over the e before it.
    {"accent over the next letter",
     "BT /F2 10 Tf 72 550 Td (Yucat) Tj ET BT /F2 10 Tf 96.435 550 Td (\\264) Tj ET BT /F2 10 Tf 95.88 550 Td (an) Tj ET",
     {"Yucat\xC3\xA1n"}},
    {"accent over the letter before", "BT /F2 10 Tf 72 500 Td (cafe) Tj ET BT /F2 10 Tf 84.765 500 Td (\\264) Tj ET",
     {"caf\xC3\xA9"}},
    // Numbered names: numbers in a font that numbers all its glyphs, codes in one that does not.
    {"numbered names", "BT /F7 10 Tf 72 450 Td (\\001\\002\\003) Tj ET", {"Hi!"}},
    {"numbered and named glyphs", "BT /F8 10 Tf 72 400 Td (ABCDE) Tj ET", {"ABC\xC3\xA9\xF0\x9F\x98\x80"}},
};

TEST(WordJoin, WordsAreWholeAsReadersReadThem) {
  std::string content;
  for (const Case& c : kCases) content += std::string(c.content) + "\n";
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{content}});
  auto words = WordsOf(d.doc, 0);
  std::vector<std::string> expect;
  for (const Case& c : kCases) expect.insert(expect.end(), c.words.begin(), c.words.end());
  EXPECT_EQ(Texts(words), expect);
  for (const auto& w : words) EXPECT_FALSE(w.attr & WXE_HAS_UNMAPPED) << w.text;
  // The accented letters keep the letters' boxes: Yucatán spans Y to n, 23.88 + 9.44 pt.
  auto yucatan = wordstest::Points(words[7].quad);
  EXPECT_NEAR(yucatan.blh, 72, 0.001);
  EXPECT_NEAR(yucatan.brh, 72 + 23.88 + 9.44, 0.001);
  auto results = wordstest::CompareFile(tree.Linux("words.pdf"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].agreement, 1.0);
  for (const auto& s : results[0].onlyOurs) ADD_FAILURE() << "only ours: " << s;
  for (const auto& s : results[0].onlyTheirs) ADD_FAILURE() << "only poppler's: " << s;
}

// Fake bold by overstriking (each glyph drawn twice, 0.001 em apart, as gropdf draws bold): one
// character each. (poppler makes a word of each glyph here.)
TEST(WordJoin, OverstruckGlyphsAreOneCharacter) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F3 10 Tf 72 700 Td [(N)721.9(NA)721.9(AM)832.9(ME)666.9(E)] TJ ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"NAME"}));
  EXPECT_EQ(hostimpl::PDWordGetLength(words[0].handle), 8);
}

// Text shown outside BT/ET is drawn by readers, where the text matrix is: it is read too.
TEST(WordJoin, TextOutsideTextObjectsIsRead) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"/F1 12 Tf 1 0 0 1 72 700 Tm (Outside) Tj BT /F1 12 Tf 72 500 Td (Inside) Tj ET (After) Tj"}});
  EXPECT_EQ(Texts(WordsOf(d.doc, 0)), (std::vector<std::string>{"Outside", "InsideAfter"}));
}

// What nothing maps to Unicode reads as U+FFFD, never as a control code.
TEST(WordJoin, GlyphsWithoutKnownTextAreReplacementCharacters) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F8 10 Tf 72 400 Td (F) Tj ET BT /F7 10 Tf 72 300 Td (\\002\\004\\002) Tj ET"}});
  auto words = WordsOf(d.doc, 0);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"\xEF\xBF\xBD", "i\xEF\xBF\xBDi"}));
  for (const auto& w : words) EXPECT_TRUE(w.attr & WXE_HAS_UNMAPPED) << w.text;
}

}  // namespace
