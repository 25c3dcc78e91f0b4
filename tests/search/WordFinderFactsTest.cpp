// What the text searcher relies on of the host's word finder, asked through the plug-in's own wrappers:
// content order from PDWordFinderGetNthWord and a position table beside it, word texts without
// separators, the white-space and end-of-line attributes, positions that count UTF-16 big-endian bytes
// (two per unit; a character's length from PDWordGetCharAtOffset), quads in unrotated page space, and
// word-finder flags 2 and 4 giving the same word lists.
#include "SearchHost.h"

#include "foundation/TextEncoding.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Pt;
using searchtest::Utf8;

struct WordList {
  WordList(PDDoc doc, int page, ASUns16 flags)
      : finder(PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, flags, nullptr)), page(page) {
    PDWord first = nullptr;
    PDWordFinderAcquireWordList(finder, page, &first, &positionTable, nullptr, &count);
  }
  ~WordList() {
    PDWordFinderReleaseWordList(finder, page);
    PDWordFinderDestroy(finder);
  }
  std::vector<std::string> Texts(bool positionOrder) const {
    std::vector<std::string> out;
    for (ASInt32 i = 0; i < count; ++i) out.push_back(Utf8(TextOf(Word(i, positionOrder))));
    return out;
  }
  PDWord Word(int i, bool positionOrder = false) const {
    return positionOrder ? positionTable[i] : PDWordFinderGetNthWord(finder, i);
  }
  static CStringW TextOf(PDWord word) {
    CStringW text;
    GetWordText(word, 0, text);
    return text;
  }
  PDWordFinder finder;
  int page;
  PDWord* positionTable = nullptr;
  ASInt32 count = 0;
};

class WordFinderFacts : public SearchHost {};

TEST_F(WordFinderFacts, ContentOrderAndPositionTable) {
  PDDoc doc = OpenPages(
      {PageSpec(Line(1, 12, 72, 600, "lower") + Line(1, 12, 72, 700, "upper") + Line(1, 12, 300, 700, "right"))});
  WordList words(doc, 0, 4);
  ASSERT_NE(words.positionTable, nullptr);
  EXPECT_EQ(words.Texts(false), (std::vector<std::string>{"lower", "upper", "right"}));
  EXPECT_EQ(words.Texts(true), (std::vector<std::string>{"upper", "right", "lower"}));
}

TEST_F(WordFinderFacts, FlagsTwoAndFourGiveTheSameLists) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 600, "lower") + Line(1, 12, 72, 700, "upper"))});
  WordList two(doc, 0, 2), four(doc, 0, 4);
  EXPECT_EQ(two.Texts(false), four.Texts(false));
  EXPECT_EQ(two.Texts(true), four.Texts(true));
}

TEST_F(WordFinderFacts, WordTextsHoldNoSeparatorsAndAttributesMarkSpaceAndLineEnd) {
  PDDoc doc = OpenPages({PageSpec("BT /F1 12 Tf 72 700 Td (Hello, World) Tj 0 -20 Td (Next line ) Tj ET")});
  WordList words(doc, 0, 4);
  ASSERT_EQ(words.Texts(false), (std::vector<std::string>{"Hello,", "World", "Next", "line"}));
  const ASUns16 bits = WXE_ADJACENT_TO_SPACE | WXE_LAST_WORD_ON_LINE;
  EXPECT_EQ(bits, 0x0800 | 0x8000);
  EXPECT_EQ(PDWordGetAttr(words.Word(0)) & bits, WXE_ADJACENT_TO_SPACE);
  EXPECT_EQ(PDWordGetAttr(words.Word(1)) & bits, WXE_LAST_WORD_ON_LINE);  // no blank after it in the content
  EXPECT_EQ(PDWordGetAttr(words.Word(2)) & bits, WXE_ADJACENT_TO_SPACE);
  EXPECT_EQ(PDWordGetAttr(words.Word(3)) & bits, bits);
}

TEST_F(WordFinderFacts, PositionsCountUtf16BytesAndMultiUnitCharactersAreMarked) {
  // F5 reads A as U+1D400 (a surrogate pair).
  PDDoc doc = OpenPages({PageSpec("BT /F5 12 Tf 72 700 Td (xAy) Tj ET")});
  WordList words(doc, 0, 4);
  ASSERT_EQ(words.count, 1);
  PDWord word = words.Word(0);
  EXPECT_EQ(WordList::TextOf(word), CStringW(u"x\xD835\xDC00y"));
  EXPECT_EQ(PDWordGetLength(word), 8);
  ASUns16 types[8] = {0};
  ASSERT_EQ(PDWordGetCharacterTypes(word, types, 8), 8);
  struct Expected {
    int position;
    bool starts;
    int length;
    bool multi;
  };
  for (const Expected& e : {Expected{0, true, 2, false}, Expected{1, false, 1, false}, Expected{2, true, 4, true},
                            Expected{4, false, 2, true}, Expected{6, true, 2, false}}) {
    ASInt32 index = -1, length = -1;
    EXPECT_EQ(PDWordGetCharAtOffset(word, e.position, &index, &length) != 0, e.starts) << e.position;
    EXPECT_EQ(length, e.length) << e.position;
    EXPECT_EQ((types[e.position] & WXE_CHAR_MULTI) != 0, e.multi) << e.position;
  }
  ASInt32 index = 0, length = 0;
  EXPECT_FALSE(PDWordGetCharAtOffset(word, 8, &index, &length));
}

TEST_F(WordFinderFacts, QuadsAreInUnrotatedPageSpace) {
  const std::string content = Line(1, 12, 100, 500, "Turned");
  PDDoc doc = OpenPages({PageSpec(content, 0), PageSpec(content, 90)});
  for (int page = 0; page < 2; ++page) {
    WordList words(doc, page, 4);
    ASSERT_EQ(words.count, 1);
    ASFixedQuad quad;
    ASSERT_TRUE(PDWordGetNthQuad(words.Word(0), 0, &quad));
    EXPECT_NEAR(Pt(quad.bl.h), 100, 0.01) << page;
    EXPECT_NEAR(Pt(quad.tl.h), 100, 0.01) << page;
    EXPECT_LT(Pt(quad.bl.v), 500) << page;  // the descent side, below the baseline
    EXPECT_GT(Pt(quad.tl.v), 508) << page;
    EXPECT_GT(Pt(quad.br.h), 130) << page;
    ASFixedQuad first;
    ASSERT_TRUE(PDWordGetCharQuad(words.Word(0), 0, &first));
    EXPECT_EQ(first.bl.h, quad.bl.h) << page;
  }
}

}  // namespace
