/*
 * Checks how a text becomes a set of hashed word pairs and how two such sets are compared and
 * cached. AddText strips mail headers, normalises, drops stop words and then hashes neighbouring
 * words, and the tests probe Bits with the exact string a pair is hashed as. The switches sit in
 * one object shared by all fingerprints and are read at the next text or comparison, so tests
 * change them midway.
 */
#include "library/TextFingerprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempTree.h"
#include "library/StopWords.h"

namespace {

// Every switch back at its default after each test.
class TextFingerprintTest : public ::testing::Test {
 protected:
  // Settings() hands out shared state, so a switch left changed here would alter the results of
  // later tests.
  void TearDown() override { CTextFingerprint::Settings() = CTextFingerprintSettings(); }
};

TEST_F(TextFingerprintTest, HashesAdjacentWordPairsOfTheNormalisedText) {
  CTextFingerprint fp;
  // A pair is hashed with a space after each word, hence the trailing space in the probes.
  // TextLength counts normalised text: 12 characters go in, 11 remain.
  fp.AddText(u"Hello, World");
  EXPECT_EQ(fp.Bits.CountSetBits(), 1u);
  EXPECT_TRUE(fp.Bits.TestWord(u"hello world "));
  EXPECT_EQ(fp.TextLength, 11);

  CTextFingerprint one;
  one.AddText(u"Invoice");
  EXPECT_EQ(one.Bits.CountSetBits(), 1u);
  EXPECT_TRUE(one.Bits.TestWord(u"invoice"));

  CTextFingerprint stops;
  // Stop words set no bits but still count towards TextLength.
  stops.AddText(u"the and of it is");
  EXPECT_EQ(stops.Bits.CountSetBits(), 0u);
  EXPECT_GT(stops.TextLength, 0);

  // Stop words between two words do not break the pair.
  CTextFingerprint pair;
  // Quarterly, report, north and region remain, which makes three pairs, the last being north
  // region.
  pair.AddText(u"Quarterly report of the north region");
  EXPECT_TRUE(pair.Bits.TestWord(u"quarterly report "));
  EXPECT_TRUE(pair.Bits.TestWord(u"report north "));
  EXPECT_EQ(pair.Bits.CountSetBits(), 3u);
}

TEST_F(TextFingerprintTest, QuotedHeadersAndSeparatorsBecomeOneMarker) {
  CTextFingerprint forwarded;
  // The separator and header lines give way to the word xyzw, which then pairs with below and
  // numbers like an ordinary word.
  forwarded.AddText(u"Please see below.\n-----Original Message-----\nFrom: Ann\nSent: Monday\nSubject: Figures\n"
                    u"Numbers attached.");
  EXPECT_TRUE(forwarded.Bits.TestWord(u"below xyzw "));
  EXPECT_TRUE(forwarded.Bits.TestWord(u"xyzw numbers "));
  EXPECT_FALSE(forwarded.Bits.TestWord(u"from ann "));

  CTextFingerprint::Settings().MarkRemovedBlocks = false;
  CTextFingerprint unmarked;
  unmarked.AddText(u"Please see below.\nFrom: Ann\nNumbers attached.");
  EXPECT_TRUE(unmarked.Bits.TestWord(u"below numbers "));

  CTextFingerprint::Settings().StripHeaders = false;
  CTextFingerprint kept;
  kept.AddText(u"Please see below.\nFrom: Ann\nNumbers attached.");
  EXPECT_TRUE(kept.Bits.TestWord(u"ann numbers "));

  CTextFingerprint::Settings().SkipStopWords = false;
  CTextFingerprint all;
  all.AddText(u"the end");
  EXPECT_TRUE(all.Bits.TestWord(u"the end "));
  EXPECT_EQ(GetStopWordCount(), 0) << "the switch empties the process-wide table";
  CTextFingerprint::Settings().SkipStopWords = true;
  CTextFingerprint again;
  // Adding a text with the switch on fills the table again. Only end is left of this one, and a
  // lone word sets one bit.
  again.AddText(u"the end");
  EXPECT_EQ(again.Bits.CountSetBits(), 1u);
  EXPECT_EQ(GetStopWordCount(), 122);
}

TEST_F(TextFingerprintTest, ComparesTheSmallerAgainstTheLarger) {
  CTextFingerprint empty1;
  CTextFingerprint empty2;
  bool aSmaller = false;
  bool bSmaller = false;
  EXPECT_EQ(CTextFingerprint::Compare(empty1, empty2, aSmaller, bSmaller), 0.0);
  EXPECT_TRUE(aSmaller);
  EXPECT_FALSE(bSmaller);

  CTextFingerprint part;
  CTextFingerprint whole;
  // Four words make 3 pairs and eight make 7, with all 3 shared. Compare divides by the smaller
  // side, 3 / 3, although it is passed second; Overlap gives 3 / 7.
  part.AddText(u"alpha beta gamma delta");
  whole.AddText(u"alpha beta gamma delta epsilon zeta eta theta");
  EXPECT_DOUBLE_EQ(CTextFingerprint::Compare(whole, part, aSmaller, bSmaller), 1.0);
  EXPECT_FALSE(aSmaller);
  EXPECT_TRUE(bSmaller);
  EXPECT_DOUBLE_EQ(CTextFingerprint::Overlap(whole, part), 3.0 / 7.0);

  CTextFingerprint::Settings().RequireEqualLength = true;
  EXPECT_EQ(CTextFingerprint::Compare(whole, part, aSmaller, bSmaller), 0.0);
  // Off again, so that the next 0.0 comes from the page counts and not from the lengths, 22
  // against 45.
  CTextFingerprint::Settings().RequireEqualLength = false;
  CTextFingerprint::Settings().RequireEqualPageCount = true;
  part.PageCount = 2;
  EXPECT_EQ(CTextFingerprint::Compare(whole, part, aSmaller, bSmaller), 0.0);
}

TEST_F(TextFingerprintTest, PageWalksStopWhenAskedAndReportIt) {
  const std::vector<std::u16string> pages{u"first page text", u"", u"third page"};
  auto source = [&](int page, CStringW& text) {
    if (page == 1) return false;  // cannot be opened: no separator either
    text = pages[static_cast<size_t>(page)].c_str();
    return true;
  };
  CTextFingerprint fp;
  // The page that fails still counts in PageCount. The joined text reads: first page text sep
  // third page.
  ASSERT_TRUE(fp.AddPageTexts("Z:\\doc.pdf", 3, source, u" sep ", nullptr, nullptr));
  EXPECT_EQ(fp.PageCount, 3);
  EXPECT_TRUE(fp.Bits.TestWord(u"text sep "));
  EXPECT_TRUE(fp.Bits.TestWord(u"sep third "));

  struct Asked {
    std::vector<int> pages;
  } asked;
  auto stopAtSecond = [](const CString& path, int index, int count, void* data) {
    EXPECT_EQ(path, "Z:\\doc.pdf");
    EXPECT_EQ(count, 3);
    static_cast<Asked*>(data)->pages.push_back(index);
    return index < 1;
  };
  CTextFingerprint stopped;
  EXPECT_FALSE(stopped.AddPageTexts("Z:\\doc.pdf", 3, source, CStringW(), stopAtSecond, &asked));
  EXPECT_EQ(asked.pages, (std::vector<int>{0, 1}));
  // Text added before the stop stays, so after a false result the fingerprint is a partial one.
  EXPECT_TRUE(stopped.Bits.TestWord(u"first page "));
  EXPECT_FALSE(stopped.Bits.TestWord(u"third page "));
}

TEST_F(TextFingerprintTest, TheCacheFileLayout) {
  qvtest::TempTree tree;
  CTextFingerprint fp;
  fp.PageCount = 3;
  fp.AddText(u"alpha beta");
  ASSERT_TRUE(fp.SaveToFile(CTextFingerprint::GetCachePath(tree.Windows("Report.pdf").c_str())));
  const std::string bytes = tree.Read("Report.pdf.fgprint2");
  ASSERT_EQ(bytes.size(), 40u + 8192u);
  // Assembles the value lowest byte first, whatever the host's byte order. The unsigned char cast
  // keeps bytes from 0x80 up from being sign-extended.
  auto le32 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(le32(0), 2022u);
  EXPECT_EQ(le32(4), 3u);
  EXPECT_EQ(le32(8), 10u);
  EXPECT_EQ(le32(12), 0x8000002Eu) << "the options it was built with: stripped headers, marks, normalised, stop words";
  EXPECT_EQ(bytes.substr(20, 20), std::string(20, '\0'));
}

// Expressions set between texts apply to the next text, and the built-in ones come back after them.
TEST_F(TextFingerprintTest, ExpressionsChangedBetweenTextsApply) {
  // The expression needs the colon and the line break, so it has to run before normalising drops
  // them.
  CTextFingerprint::Settings().CustomHeaderPattern = u"(Confidential:[^\\n]*\\n)";
  CTextFingerprint custom;
  custom.AddText(u"Confidential: internal\nNumbers attached.");
  EXPECT_TRUE(custom.Bits.TestWord(u"xyzw numbers "));
  EXPECT_FALSE(custom.Bits.TestWord(u"confidential internal "));
  CTextFingerprint::Settings().CustomHeaderPattern.Empty();
  CTextFingerprint builtIn;
  builtIn.AddText(u"Confidential: internal\nNumbers attached.");
  EXPECT_TRUE(builtIn.Bits.TestWord(u"confidential internal "));
  EXPECT_FALSE(builtIn.Bits.TestWord(u"xyzw numbers "));
  // An expression that does not compile removes nothing.
  CTextFingerprint::Settings().CustomHeaderPattern = u"(unclosed";
  CTextFingerprint::Settings().CustomSeparatorPattern = u"[";
  CTextFingerprint broken;
  // The built-in expressions do not step in for broken ones: the From line, which they would
  // remove, stays.
  broken.AddText(u"From: Ann\nNumbers attached.");
  EXPECT_TRUE(broken.Bits.TestWord(u"ann numbers "));
}

}  // namespace
