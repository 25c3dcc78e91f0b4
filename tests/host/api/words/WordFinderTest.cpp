// The word finder's per-position queries as the page-text readers walk them, word strings in both
// encodings, word lists held and released, handle and page errors, and the page cache per document
// revision.
#include "tests/host/api/words/WordSupport.h"

#include "host/api/pdf/CosTable.h"
#include "host/api/words/WordCache.h"

namespace {

using wordstest::PageSpec;
using wordstest::TestDoc;

// x, U+1D400, y and then "ffi" from one glyph: 2 + 4 + 2 + 6 positions.
const char* kMixed = "BT /F5 12 Tf 72 700 Td (xAyB) Tj ET";

struct Finder {
  Finder(PDDoc doc, bool unicode = true) {
    wf = unicode ? hostimpl::PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, 0, nullptr)
                 : hostimpl::PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, WF_LATEST_VERSION, 0, nullptr);
  }
  ~Finder() { hostimpl::PDWordFinderDestroy(wf); }
  PDWord First(int page = 0) {
    ASInt32 n = 0;
    PDWord first = nullptr;
    hostimpl::PDWordFinderAcquireWordList(wf, page, &first, nullptr, nullptr, &n);
    return first;
  }
  PDWordFinder wf;
};

TEST(WordPositions, PerPositionWalkRebuildsTheWordText) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{kMixed}});
  Finder f(d.doc);
  PDWord w = f.First();
  ASSERT_NE(w, nullptr);
  std::u16string text;
  {
    ASText t = hostimpl::ASTextNew();
    hostimpl::PDWordGetASText(w, 0, t);
    text = host::TextValue(t);
    hostimpl::ASTextDestroy(t);
  }
  EXPECT_EQ(text, u"x\U0001D400yffi");
  const ASInt32 length = hostimpl::PDWordGetLength(w);
  ASSERT_EQ(length, 14);
  std::vector<ASUns16> types(static_cast<size_t>(length));
  ASSERT_EQ(hostimpl::PDWordGetCharacterTypes(w, types.data(), length), length);
  EXPECT_TRUE(types[2] & WXE_CHAR_MULTI);
  EXPECT_TRUE(types[8] & WXE_CHAR_LIGATURE);
  // The page-text reader's walk: w positions per character, w / 2 units for a multi-unit one.
  std::u16string rebuilt;
  size_t t = 0;
  for (ASInt32 p = 0; p < length;) {
    ASInt32 index = 0, width = 0;
    ASSERT_TRUE(hostimpl::PDWordGetCharAtOffset(w, p, &index, &width)) << p;
    if (types[static_cast<size_t>(p)] & WXE_CHAR_MULTI) {
      for (ASInt32 u = 0; u < width / 2; ++u) rebuilt += text.at(t++);
    } else {
      rebuilt += text.at(t++);
    }
    p += width;
  }
  EXPECT_EQ(rebuilt, text);
  struct Case {
    ASInt32 offset;
    bool starts;
    ASInt32 index, length;
  } cases[] = {{0, true, 0, 2}, {2, true, 1, 4}, {3, false, 1, 3}, {6, true, 2, 2}, {12, true, 5, 2}, {14, false, 6, 0}, {-1, false, 6, 0}};
  for (const Case& c : cases) {
    ASInt32 index = -7, len = -7;
    EXPECT_EQ(hostimpl::PDWordGetCharAtOffset(w, c.offset, &index, &len) != 0, c.starts) << c.offset;
    EXPECT_EQ(index, c.index) << c.offset;
    EXPECT_EQ(len, c.length) << c.offset;
  }
  EXPECT_EQ(hostimpl::PDWordGetNumChars(w), 6);
}

// The character-quad lookup of the page model: walk byte offsets until the character index matches.
bool CharQuadByIndex(PDWord w, ASInt32 wanted, ASFixedQuad& quad) {
  ASInt32 length = hostimpl::PDWordGetLength(w);
  for (ASInt32 offset = 0; offset < length;) {
    ASInt32 index = 0, bytes = 0;
    hostimpl::PDWordGetCharAtOffset(w, offset, &index, &bytes);
    if (index >= wanted) return hostimpl::PDWordGetCharQuad(w, offset, &quad);
    offset += bytes > 0 ? bytes : 1;
  }
  return false;
}

TEST(WordPositions, CharacterQuadsByIndexFollowTheGlyphs) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{kMixed}});
  Finder f(d.doc);
  PDWord w = f.First();
  ASFixedQuad q;
  // x (500) then A (667): y starts at 72 + 14.004.
  ASSERT_TRUE(CharQuadByIndex(w, 2, q));
  EXPECT_NEAR(wordstest::Pt(q.bl.h), 86.004, 0.001);
  EXPECT_NEAR(wordstest::Pt(q.tl.v), 708.616, 0.001);
  // B (667) carries three letters: each a third of its width.
  ASSERT_TRUE(CharQuadByIndex(w, 4, q));
  EXPECT_NEAR(wordstest::Pt(q.br.h) - wordstest::Pt(q.bl.h), 12 * 0.667 / 3, 0.001);
  EXPECT_FALSE(CharQuadByIndex(w, 6, q));
  EXPECT_FALSE(hostimpl::PDWordGetCharQuad(w, 3, &q));  // inside a character
}

TEST(WordPositions, StringsComeInTheFindersEncodingCutAtCharacters) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{kMixed}});
  struct Case {
    bool unicode;
    ASInt32 bufSize;
    std::string expect;  // the buffer up to its terminator
    ASInt32 length;
  } cases[] = {
      {true, 64, std::string("\0x\xD8\x35\xDC\x00\0y\0f\0f\0i", 14), 14},
      {true, 5, std::string("\0x", 2), 14},
      {false, 64, "x\xF0\x9D\x90\x80yffi", 9},
      {false, 5, "x", 9},
  };
  for (const Case& c : cases) {
    Finder f(d.doc, c.unicode);
    PDWord w = f.First();
    std::string buffer(static_cast<size_t>(c.bufSize), '\x7F');
    EXPECT_EQ(hostimpl::PDWordGetString(w, &buffer[0], c.bufSize), c.length);
    EXPECT_EQ(buffer.substr(0, c.expect.size()), c.expect) << c.unicode << " " << c.bufSize;
    EXPECT_EQ(buffer[c.expect.size()], '\0');
    EXPECT_EQ(hostimpl::PDWordGetLength(w), c.length);
  }
}

TEST(WordLists, AcquiredListsAreCountedAndNthWordNeedsOne) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 72 700 Td (one two) Tj ET"}, PageSpec{"BT /F1 12 Tf 72 700 Td (three) Tj ET"}});
  Finder f(d.doc);
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDWordFinderGetNthWord(f.wf, 0); }), pdErrNoWordList);
  PDWord first = f.First(0);
  f.First(0);
  EXPECT_EQ(hostimpl::PDWordFinderGetNumWords(f.wf), 2);
  EXPECT_EQ(first + 1, hostimpl::PDWordFinderGetNthWord(f.wf, 1));  // one array in content order
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDWordFinderGetNthWord(f.wf, 2); }), pdErrBadWordIndex);
  f.First(1);
  EXPECT_EQ(wordstest::TextOf(hostimpl::PDWordFinderGetNthWord(f.wf, 0)), "three");
  EXPECT_EQ(hostimpl::PDWordFinderReleaseWordList(f.wf, 1), 0);
  // Page 0 is still held twice: it becomes the current page again.
  EXPECT_EQ(wordstest::TextOf(hostimpl::PDWordFinderGetNthWord(f.wf, 1)), "two");
  EXPECT_EQ(hostimpl::PDWordFinderReleaseWordList(f.wf, 0), 1);
  EXPECT_EQ(hostimpl::PDWordFinderReleaseWordList(f.wf, 0), 0);
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDWordFinderGetNthWord(f.wf, 0); }), pdErrNoWordList);
  EXPECT_EQ(pdftest::HostErrorOf([&] { f.First(2); }), pdErrBadPageIndex);
  EXPECT_EQ(pdftest::HostErrorOf([&] { f.First(-1); }), pdErrBadPageIndex);
}

TEST(WordLists, BadHandlesAndRecordsAreRefused) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 72 700 Td (one) Tj ET"}});
  PDWordFinder wf = hostimpl::PDDocCreateWordFinderUCS(d.doc, WF_LATEST_VERSION, 0, nullptr);
  hostimpl::PDWordFinderDestroy(wf);
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDWordFinderGetNumWords(wf); }), genErrBadParm);
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDWordGetAttr(nullptr); }), genErrBadParm);
  PDWordFinderConfigRec config{};
  config.recSize = 4;
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDDocCreateWordFinderEx(d.doc, 0, true, &config); }), genErrBadParm);
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDWordFinderEnumWords(nullptr, 0, nullptr, nullptr); }), genErrBadParm);
}

TEST(WordCache, NewFindersReuseWordsUntilTheDocumentChanges) {
  qvtest::TempTree tree;
  TestDoc d(tree, {PageSpec{"BT /F1 12 Tf 72 700 Td (cached) Tj ET"}});
  host::words::WordCache::Clear();
  long long before = host::words::WordCache::Reads();
  for (int i = 0; i < 3; ++i) {
    Finder f(d.doc);
    EXPECT_EQ(wordstest::TextOf(f.First()), "cached");
    hostimpl::PDWordFinderReleaseWordList(f.wf, 0);
  }
  EXPECT_EQ(host::words::WordCache::Reads(), before + 1);
  // A change of the document reads the page again, with the change.
  PDPage page = hostimpl::PDDocAcquirePage(d.doc, 0);
  CosObj pageObj = hostimpl::PDPageGetCosObj(page);
  hostimpl::PDPageRelease(page);
  std::string fresh = "BT /F1 12 Tf 72 700 Td (renewed) Tj ET";
  ASStm stm = hostimpl::ASMemStmRdOpen(fresh.data(), static_cast<ASUns32>(fresh.size()));
  CosObj stream = hostimpl::CosNewStream(hostimpl::PDDocGetCosDoc(d.doc), true, stm, 0, false, host::NullCosObj(),
                                         host::NullCosObj(), static_cast<CosByteMax>(fresh.size()));
  hostimpl::ASStmClose(stm);
  hostimpl::CosDictPut(pageObj, hostimpl::ASAtomFromString("Contents"), stream);
  {
    Finder f(d.doc);
    EXPECT_EQ(wordstest::TextOf(f.First()), "renewed");
    EXPECT_EQ(host::words::WordCache::Reads(), before + 2);
  }
  // So does content written back through the page content calls.
  page = hostimpl::PDDocAcquirePage(d.doc, 0);
  PDEContent content = hostimpl::PDPageAcquirePDEContent(page, nullptr);
  ASSERT_EQ(hostimpl::PDEContentGetNumElems(content), 1);
  hostimpl::PDEContentRemoveElem(content, 0);
  EXPECT_TRUE(hostimpl::PDPageSetPDEContent(page, nullptr));
  hostimpl::PDPageReleasePDEContent(page, nullptr);
  hostimpl::PDPageRelease(page);
  Finder f(d.doc);
  EXPECT_EQ(f.First(), nullptr);
}

}  // namespace
