// Pages that repeat earlier pages: a report followed by a copy of itself pairs each page with its copy by
// text and by image; blank pages, length buckets, and the settings' own description.
#include "document/AcrobatDoc.h"

#include <utility>
#include <vector>

#include "DocumentHost.h"
#include "document/PageComparison.h"
#include "document/TextSimilarity.h"

namespace {

class PageComparison : public DocumentHost {
 protected:
  static std::vector<std::pair<int, int>> Pages(const CArray<CSimilarPagePair>& pairs) {
    std::vector<std::pair<int, int>> pages;
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) pages.emplace_back(pairs[i].FirstPage, pairs[i].SecondPage);
    return pages;
  }
};

TEST_F(PageComparison, ADocumentFollowedByItselfPairsEachPageWithItsCopy) {
  Copy("rl_report_multiline.pdf");
  const std::string before = qvtest::ReadBytes(L("rl_report_multiline.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("rl_report_multiline.pdf")));
  {
    CAcrobatDoc again;
    ASSERT_TRUE(again.OpenW(W("rl_report_multiline.pdf")));
    ASSERT_TRUE(doc.InsertPages(again, 2, 0, 3));
  }
  ASSERT_EQ(doc.GetNumPages(), 6);
  const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 4}, {2, 5}};
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CPageCompareSettings settings;
    settings.Mode = mode;
    settings.MinimalSimilarity = 0.99;
    settings.AllowedLengthDifference = 5;
    settings.AllowedWordDifference = 3;
    settings.IgnoreCase = true;
    CArray<CSimilarPagePair> pairs;
    ASSERT_TRUE(doc.FindSimilarPages(settings, pairs));
    EXPECT_EQ(Pages(pairs), expected);
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) {
      EXPECT_EQ(pairs[i].FirstLabel, "Unknown");
      EXPECT_TRUE(pairs[i].Note.IsEmpty());
      EXPECT_DOUBLE_EQ(pairs[i].Similarity, 1.0);
      if (mode == 0) {
        EXPECT_GT(pairs[i].SharedWords, 10);
        EXPECT_EQ(pairs[i].SharedWords, pairs[i].AllWords);
        EXPECT_EQ(pairs[i].DifferentWords, 0);
      }
    }
  }
  std::unique_ptr<CTextSimilarity> fingerprint(doc.CreatePageFingerprint(1, CPageCompareSettings()));
  ASSERT_TRUE(fingerprint);
  EXPECT_NE(fingerprint->GetText().Find(u"Quarterly Report"), -1);
  EXPECT_EQ(doc.CreatePageFingerprint(6, CPageCompareSettings()), nullptr);
  EXPECT_EQ(qvtest::ReadBytes(L("rl_report_multiline.pdf")), before);
}

TEST_F(PageComparison, BlankPagesPairUnlessSkippedAndNeverWithTextPages) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  CStringArray lines;
  lines.Add("Some words on a page");
  ASSERT_TRUE(doc.AppendTextPage(lines, ASFixedRect{0, Int32ToFixed(792), Int32ToFixed(612), 0}, 0, Int32ToFixed(700)));
  ASSERT_TRUE(doc.InsertBlankPage(0));
  ASSERT_TRUE(doc.InsertBlankPage(1));
  ASSERT_EQ(doc.GetNumPages(), 3);
  CPageCompareSettings settings;
  CArray<CSimilarPagePair> pairs;
  ASSERT_TRUE(doc.FindSimilarPages(settings, pairs));
  ASSERT_EQ(pairs.GetSize(), 1);
  EXPECT_EQ(Pages(pairs), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(pairs[0].Note, " Blank Page");
  EXPECT_DOUBLE_EQ(pairs[0].Similarity, 1.0);
  settings.SkipBlankPages = true;
  ASSERT_TRUE(doc.FindSimilarPages(settings, pairs));
  EXPECT_EQ(pairs.GetSize(), 0);

  CAcrobatDoc single;
  ASSERT_TRUE(single.CreateNew());
  ASSERT_TRUE(single.InsertBlankPage(0));
  EXPECT_TRUE(single.FindSimilarPages(settings, pairs));
  EXPECT_EQ(pairs.GetSize(), 0);
  CAcrobatDoc none;
  EXPECT_FALSE(none.FindSimilarPages(settings, pairs));
}

TEST_F(PageComparison, SettingsNormaliseTextAndDescribeThemselves) {
  struct Case {
    bool ignoreCase, punctuation;
    int nonAlphanumeric;
    std::u16string in, out;
  };
  const std::vector<Case> cases = {
      {true, false, 0, u"Ab ÄÖ\tx", u"ab äö\tx"},
      {false, true, 0, u"a, b! (c)\td\r\n", u"a b c\td\r\n"},
      {false, false, 1, u"a-b c\td\r\ne_ü", u"ab cd\neü"},
  };
  for (const auto& c : cases) {
    CPageCompareSettings settings;
    settings.IgnoreCase = c.ignoreCase;
    settings.IgnorePunctuation = c.punctuation;
    settings.IgnoreNonAlphanumeric = c.nonAlphanumeric;
    CStringW text(c.in.c_str());
    settings.NormalizeText(text);
    EXPECT_EQ(std::u16string(text.GetString()), c.out);
  }

  CPageCompareSettings settings;
  settings.AllowedLengthDifference = 40;
  settings.AllowedWordDifference = 3;
  settings.MinimalSimilarity = 0.29;
  CString text;
  settings.Describe(text);
  EXPECT_EQ(text, "Allowed page length difference: 40 character(s)\nAllowed page text difference: 3 word(s)\n"
                  "Minimal similarity: 28%");
  settings.IgnorePunctuation = true;
  settings.Describe(text);
  EXPECT_EQ(text.Right(20), "\nIgnore: punctuation");
  settings.IgnoreCase = true;
  settings.IgnoreNonAlphanumeric = 1;
  CStringArray lines;
  settings.DescribeLines(lines);
  ASSERT_EQ(lines.GetSize(), 4);
  EXPECT_EQ(lines[3], "Ignore: text case, non-alphanumeric, punctuation");
}

}  // namespace
