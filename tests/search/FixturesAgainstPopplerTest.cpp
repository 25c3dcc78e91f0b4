// The searcher's page texts and hit boxes on real files against poppler's `pdftotext -bbox-layout`: the
// words of every page text against poppler's words, and every word that occurs once on a page in both,
// searched as a pattern, against poppler's box of it (edges within a point, after the page's rotation).
#include "SearchHost.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "foundation/RegularExpression.h"

namespace {

using searchtest::Pt;
using searchtest::Utf8;

const char* const kFixtures[] = {"rl_base14_positions.pdf", "rl_report_multiline.pdf", "cairo_truetype_links.pdf",
                                 "lo_writer_report.pdf", "qpdf_rotate_0_90_180_270.pdf"};

struct Token {
  CStringW text;
  int start;
};

std::vector<Token> Tokens(const CStringW& text) {
  std::vector<Token> out;
  int start = -1;
  for (int i = 0; i <= text.GetLength(); ++i) {
    const bool blank = i == text.GetLength() || text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n';
    if (!blank && start < 0) start = i;
    if (blank && start >= 0) {
      out.push_back(Token{text.Mid(start, i - start), start});
      start = -1;
    }
  }
  return out;
}

bool CollectBox(CAcrobatPage&, CSearchHit& hit, LPCWSTR, LPCWSTR, const CStringW&, void* data) {
  ASFixedRect box;
  hit.GetBoundingRect(box);
  static_cast<std::vector<std::pair<int, ASFixedRect>>*>(data)->emplace_back(hit.Start, box);
  return true;
}

// A page-space rectangle as poppler places it: rotation applied, origin at the crop box's top left.
wordstest::Box Displayed(const ASFixedRect& r, const ASFixedRect& crop, int rotate) {
  const double left = Pt(crop.left), right = Pt(crop.right);
  const double top = std::max(Pt(crop.top), Pt(crop.bottom)), bottom = std::min(Pt(crop.top), Pt(crop.bottom));
  wordstest::Box b{1e9, 1e9, -1e9, -1e9};
  for (double x : {Pt(r.left), Pt(r.right)}) {
    for (double y : {Pt(r.bottom), Pt(r.top)}) {
      double dx = x - left, dy = top - y;
      if (rotate == 90) dx = y - bottom, dy = x - left;
      if (rotate == 180) dx = right - x, dy = y - bottom;
      if (rotate == 270) dx = top - y, dy = right - x;
      b.xMin = std::min(b.xMin, dx);
      b.xMax = std::max(b.xMax, dx);
      b.yMin = std::min(b.yMin, dy);
      b.yMax = std::max(b.yMax, dy);
    }
  }
  return b;
}

class FixturesAgainstPoppler : public SearchHost {};

TEST_F(FixturesAgainstPoppler, PageTextsAndHitBoxesAgreeWithPdftotext) {
  if (system("pdftotext -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  int pages = 0, compared = 0, within = 0, slanted = 0;
  std::vector<double> agreements;
  for (const char* fixture : kFixtures) {
    PDDoc doc = OpenFixture(fixture);
    ASSERT_NE(doc, nullptr) << fixture;
    const std::vector<std::vector<wordstest::PageWord>> poppler = wordstest::PopplerWords(m_tree.Linux(fixture));
    CTextSearcher searcher;
    ASSERT_TRUE(searcher.BeginSearch(doc, 4));
    ASSERT_EQ(static_cast<int>(poppler.size()), PDDocGetNumPages(doc)) << fixture;
    for (int n = 0; n < static_cast<int>(poppler.size()); ++n) {
      searcher.SearchPage(n);
      ++pages;
      const std::vector<Token> tokens = Tokens(searcher.GetPageText());
      std::map<std::string, std::vector<const Token*>> ours;
      std::map<std::string, std::vector<const wordstest::PageWord*>> theirs;
      for (const Token& t : tokens) ours[wordstest::Nfkc(Utf8(t.text))].push_back(&t);
      for (const wordstest::PageWord& w : poppler[n]) theirs[w.text].push_back(&w);
      int common = 0;
      for (const auto& [text, list] : ours) {
        auto it = theirs.find(text);
        if (it != theirs.end()) common += static_cast<int>(std::min(list.size(), it->second.size()));
      }
      const double agreement = 2.0 * common / std::max<double>(1, tokens.size() + poppler[n].size());
      agreements.push_back(agreement);
      // The lowest is the cairo file's page with a line at 30 degrees, which poppler breaks into pieces.
      EXPECT_GE(agreement, 0.75) << fixture << " page " << n + 1;

      ASFixedRect crop;
      PDPageGetCropBox(searcher.GetPage().GetPage(), &crop);
      for (const auto& [text, list] : ours) {
        auto it = theirs.find(text);
        if (list.size() != 1 || it == theirs.end() || it->second.size() != 1) continue;
        CRegularExpression expression;
        ASSERT_TRUE(expression.CompileW(u"(?<!\\S)" + EscapeRegexTextW(list[0]->text) + u"(?!\\S)", 0)) << text;
        std::vector<std::pair<int, ASFixedRect>> hits;
        ASSERT_TRUE(searcher.FindQuadsOnPage(expression, n, &CollectBox, CLocationFilterArray(), &hits));
        ASSERT_EQ(hits.size(), 1u) << fixture << " page " << n + 1 << " " << text;
        EXPECT_EQ(hits[0].first, list[0]->start) << text;
        // poppler boxes the words of slanted lines otherwise than their character boxes do.
        const CWordCharIndex& first = searcher.GetCharIndex()[list[0]->start];
        ASFixedQuad quad;
        ASSERT_TRUE(PDWordGetCharQuad(first.Word, first.Position, &quad));
        if (std::abs(Pt(quad.tl.v) - Pt(quad.tr.v)) > 0.01 && std::abs(Pt(quad.tl.h) - Pt(quad.tr.h)) > 0.01) {
          ++slanted;
          continue;
        }
        const wordstest::Box ourBox = Displayed(hits[0].second, crop, searcher.GetPageRotation());
        const wordstest::Box& box = it->second[0]->box;
        const double worst = std::max({std::abs(ourBox.xMin - box.xMin), std::abs(ourBox.xMax - box.xMax),
                                       std::abs(ourBox.yMin - box.yMin), std::abs(ourBox.yMax - box.yMax)});
        ++compared;
        if (worst <= 1.0) {
          ++within;
        } else {
          ADD_FAILURE() << fixture << " page " << n + 1 << " " << text << " off by " << worst;
        }
      }
      searcher.ReleasePageWords(n);
    }
  }
  RecordProperty("pages", pages);
  RecordProperty("compared", compared);
  RecordProperty("slanted", slanted);
  EXPECT_EQ(pages, 13);
  EXPECT_GE(wordstest::Median(agreements), 0.97);
  EXPECT_GT(compared, 600);
  EXPECT_LT(slanted, 10);
  EXPECT_EQ(within, compared);
}

}  // namespace
