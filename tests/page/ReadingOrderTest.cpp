// Reading order of collected text runs on generated pages of every rotation, against the order in which
// pdftotext -bbox places the words on the page as displayed.
#include <algorithm>
#include <cmath>

#include "DrawingChecks.h"
#include "page/ReadingOrder.h"

namespace {

using drawtest::Find;
using drawtest::Word;
using pagetest::Line;
using pagetest::Page;

const ASFixedRect kNoArea{0, 0, 0, 0};

// Content laid out for an upright 612 x 792 page, turned against the rotation so that it reads upright
// as displayed (the media box swapped for 90 and 270).
Page Upright(int rotation, const std::string& content) {
  Page page("", rotation);
  std::string cm;
  switch (rotation) {
    case 90: cm = "0 1 -1 0 792 0"; break;
    case 180: cm = "-1 0 0 -1 612 792"; break;
    case 270: cm = "0 -1 1 0 0 612"; break;
    default: cm = "1 0 0 1 0 0"; break;
  }
  if (rotation == 90 || rotation == 270) page.mediaBox = "[0 0 792 612]";
  page.content = "q " + cm + " cm\n" + content + "Q\n";
  return page;
}

class ReadingOrder : public PageHost {
 protected:
  // The runs' texts in the order the page model sorts them, with their records.
  std::vector<std::string> Runs(CAcrobatPage& page, std::vector<CPageElementItem>* items = nullptr) {
    PageTextParts parts;
    CString text;
    page.GetLayoutTextParts(true, kNoArea, false, parts, text);
    std::vector<std::string> runs;
    for (POSITION pos = parts.GetHeadPosition(); pos;) {
      const CPageTextElement& part = parts.GetNext(pos);
      if (!part.hasElement) continue;
      runs.push_back(part.text.GetString());
      if (items) items->push_back(part.item);
    }
    return runs;
  }
};

// Runs given out of order (the second line first, the first line's runs shuffled) come out as read.
TEST_F(ReadingOrder, RunsSortAsDisplayedAtEveryRotation) {
  const std::string content = Line(1, 12, 72, 680, "Delta") + Line(1, 12, 150, 700, "Gamma") +
                              Line(1, 12, 72, 700, "Alpha") + Line(1, 12, 110, 700, "Beta");
  const int rotations[] = {0, 90, 180, 270};
  std::vector<Page> pages;
  for (int r : rotations) pages.push_back(Upright(r, content));
  PageDocument& doc = OpenPages(pages, "turned.pdf");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("rotation " + std::to_string(rotations[i]));
    // pdftotext's words as displayed, by line (top first) and then from the left.
    std::vector<Word> words = drawtest::Words(m_tree.Linux("turned.pdf"), i + 1);
    ASSERT_EQ(words.size(), 4u);
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
      if (std::fabs(a.yMin - b.yMin) > 3) return a.yMin < b.yMin;
      return a.xMin < b.xMin;
    });
    std::vector<std::string> displayed;
    for (const Word& w : words) displayed.push_back(w.text);
    EXPECT_EQ(displayed, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));

    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    ASSERT_EQ(page.GetRotate(), rotations[i]);
    EXPECT_EQ(Runs(page), displayed);
  }
}

// Two runs on one line, the second 5 points right of the first one's end ("One" in Helvetica 12 is
// 22.68 points wide): first-to-second upright, second-to-first on a page turned by 180 degrees.
TEST_F(ReadingOrder, TurningThePageReversesALine) {
  const std::string content = Line(1, 12, 72, 700, "One") + Line(1, 12, 99.68, 700, "Two");
  PageDocument& doc = OpenPages({Page(content, 0), Page(content, 180)}, "line.pdf");
  struct Case {
    int page;
    std::vector<std::string> expected;
    int comparison;
  } cases[] = {{0, {"One", "Two"}, -1}, {1, {"Two", "One"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    const std::vector<Word> words = drawtest::Words(m_tree.Linux("line.pdf"), c.page + 1);
    const std::vector<Word> one = Find(words, "One"), two = Find(words, "Two");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one[0].xMin < two[0].xMin, c.expected[0] == "One") << "as displayed";
    EXPECT_NEAR(std::fabs(one[0].xMin - two[0].xMin), 27.68, 0.5);

    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, c.page));
    std::vector<CPageElementItem> items;
    EXPECT_EQ(Runs(page, &items), c.expected);
    ASSERT_EQ(items.size(), 2u);
    // The records in content order: "One" then "Two".
    const CPageElementItem& first = items[0].order < items[1].order ? items[0] : items[1];
    const CPageElementItem& second = items[0].order < items[1].order ? items[1] : items[0];
    EXPECT_EQ(CompareReadingOrder(page.GetRotate(), &first, &second), c.comparison);
    EXPECT_EQ(CompareReadingOrder(page.GetRotate(), &second, &first), -c.comparison);
    EXPECT_EQ((page.GetRotate() == 0 ? CompareReadingOrder0 : CompareReadingOrder180)(&first, &second), c.comparison);
  }
}

}  // namespace
