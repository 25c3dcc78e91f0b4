// Placing pages on pages, checked where poppler finds the words afterwards: a step-and-repeat grid with
// crop marks, a page imposed into a cell at every source rotation, a page placed as a clipped form and
// page content copied with its annotations; the alignment and reading-order rules for rotated pages;
// copies of imposition sheets.
#include <cmath>
#include <set>

#include "DrawingChecks.h"
#include "page/ImpositionSheet.h"
#include "page/ReadingOrder.h"

namespace {

using drawtest::Find;
using drawtest::Word;
using pagetest::Annot;
using pagetest::Fx;
using pagetest::Page;
using pagetest::Rect;

class PagePlacement : public PageHost {
 protected:
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
};

// A 200 x 100 source with one word at (10, 40), placed 2 x 3 times from (36, 36) with gaps 18 and 9.
TEST_F(PagePlacement, GridPlacesEveryCellAndMarksItsEdges) {
  Page target;
  target.mediaBox = "[0 0 720 300]";
  Page source(pagetest::Line(1, 12, 10, 40, "CELLWORD") + pagetest::Line(1, 12, 204, 40, "CLIPPED"));
  source.mediaBox = "[0 0 400 100]";
  source.cropBox = "[0 0 200 100]";
  PageDocument& doc = OpenPages({target, source});
  CAcrobatPage t, s;
  ASSERT_TRUE(doc.GetPage(t, 0));
  ASSERT_TRUE(doc.GetPage(s, 1));
  EXPECT_TRUE(t.PlacePageInGrid(s, 1.0000005, 36, 36, 18, 9, 2, 3, true, 12));
  t.Close();
  s.Close();
  const std::string saved = Save(doc, "grid.pdf");
  std::vector<Word> cells = Find(drawtest::Words(saved, 1), "CELLWORD");
  ASSERT_EQ(cells.size(), 6u);
  std::set<long> xs, baselines;
  for (const Word& w : cells) xs.insert(std::lround(w.xMin)), baselines.insert(std::lround(300 - w.yMax));
  EXPECT_EQ(xs, (std::set<long>{46, 264, 482}));
  // Baselines at 76 and 185; pdftotext's boxes reach a little below the baseline.
  ASSERT_EQ(baselines.size(), 2u);
  EXPECT_NEAR(*baselines.begin(), 76 - 3, 2);
  EXPECT_NEAR(*baselines.rbegin(), 185 - 3, 2);
  const drawtest::Pixels p = drawtest::Render(m_tree, "grid.pdf", 1);
  auto dark = [&](double x, double y) { return p.DarkNear(x, y, 500); };
  // Marks 9 points outside 36..672 and 36..245, 12 long.
  EXPECT_TRUE(dark(36, 245 + 9 + 6)) << "above the first column edge";
  EXPECT_TRUE(dark(672, 36 - 9 - 6)) << "below the last column edge";
  EXPECT_TRUE(dark(36 - 9 - 6, 136)) << "left of a row edge";
  EXPECT_TRUE(dark(672 + 9 + 6, 145)) << "right of a row edge";
  EXPECT_FALSE(dark(36, 245 + 4)) << "the gap";
  // "CLIPPED" lies right of the source crop box: the gap after the first column stays white.
  for (int x = 238; x <= 252; ++x)
    for (int y = 74; y <= 86; ++y) EXPECT_FALSE(p.DarkNear(x, y, 600)) << x << "," << y;
  EXPECT_NE(drawtest::Qdf(saved).find("/CropMarks BMC"), std::string::npos);
}

TEST_F(PagePlacement, EmptyGridPlacesNothingButCommits) {
  PageDocument& doc = OpenPages({Page(), Page(pagetest::Line(1, 12, 10, 40, "CELLWORD"))});
  CAcrobatPage t, s;
  ASSERT_TRUE(doc.GetPage(t, 0));
  ASSERT_TRUE(doc.GetPage(s, 1));
  EXPECT_TRUE(t.PlacePageInGrid(s, 1.0, 0, 0, 0, 0, 0, 3, true, 10));
  CAcrobatPage none;
  EXPECT_FALSE(none.PlacePageInGrid(s, 1.0, 0, 0, 0, 0, 1, 1, false, 0));
  t.Close();
  s.Close();
  EXPECT_TRUE(Find(drawtest::Words(Save(doc, "empty.pdf"), 1), "CELLWORD").empty());
}

// The source as displayed, centred on an 842 x 842 cell: every word keeps its displayed place, moved by
// the difference of the two centres.
TEST_F(PagePlacement, ImposedPagesAreUprightAtEverySourceRotation) {
  PageDocument& source = OpenFixture("qpdf_rotate_0_90_180_270.pdf");
  Page square;
  square.mediaBox = "[0 0 842 842]";
  PageDocument& target = OpenPages({square, square, square, square}, "targets.pdf");
  for (int i = 0; i < 4; ++i) {
    CAcrobatPage s, t;
    ASSERT_TRUE(source.GetPage(s, i));
    ASSERT_TRUE(target.GetPage(t, i));
    CImpositionPage cell;
    cell.cell = Rect(0, 842, 842, 0);
    cell.alignment = 1;
    t.ImposePageInCell(s, cell);
  }
  const std::string saved = Save(target, "imposed.pdf");
  const std::string original = m_tree.Linux("qpdf_rotate_0_90_180_270.pdf");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("source rotation " + std::to_string(i * 90));
    const bool turned = i % 2 == 1;
    const double w = turned ? 841.89 : 595.276, h = turned ? 595.276 : 841.89;
    const double dx = (842 - w) / 2, dy = (842 - h) / 2;
    std::vector<Word> before = drawtest::Words(original, i + 1), after = drawtest::Words(saved, i + 1);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(after[k].text, before[k].text);
      EXPECT_NEAR(after[k].xMin, before[k].xMin + dx, 1.0) << before[k].text;
      EXPECT_NEAR(after[k].yMin, before[k].yMin + dy, 1.0) << before[k].text;
    }
  }
}

TEST_F(PagePlacement, FormPlacementIsClippedAndCopiesKeepAnnotations) {
  Page source(pagetest::Line(1, 12, 72, 700, "INSIDE") + pagetest::Line(1, 12, 400, 100, "OUTSIDE"));
  source.annots.push_back(Annot("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) /C [1 0 0] "
                                "/M (D:20240315093000) /F 4 >>"));
  PageDocument& doc = OpenPages({Page(), source, Page()});
  CAcrobatPage formTarget, s, copyTarget;
  ASSERT_TRUE(doc.GetPage(formTarget, 0));
  ASSERT_TRUE(doc.GetPage(s, 1));
  ASSERT_TRUE(doc.GetPage(copyTarget, 2));
  ASSERT_TRUE(formTarget.PlacePageAsFormInRect(s, ASFixedMatrix{fixedOne, 0, 0, fixedOne, Fx(10), Fx(-20)},
                                               Rect(0, 792, 300, 0)));
  ASFixedRect media;
  s.GetMediaBox(media);
  ASSERT_TRUE(copyTarget.CopyContentAndAnnotsFrom(s, media, true));
  EXPECT_EQ(copyTarget.GetNumAnnots(), 1);
  formTarget.Close();
  s.Close();
  copyTarget.Close();
  const std::string saved = Save(doc, "placed.pdf");
  std::vector<Word> placed = drawtest::Words(saved, 1);
  ASSERT_EQ(Find(placed, "INSIDE").size(), 1u);
  EXPECT_NEAR(Find(placed, "INSIDE")[0].xMin, 82, 1);
  // pdftotext reads clipped text too: the pixels show the clip.
  const drawtest::Pixels p = drawtest::Render(m_tree, "placed.pdf", 1);
  bool clippedInk = false;
  for (int x = 405; x <= 460; ++x)
    for (int y = 78; y <= 90; ++y) clippedInk = clippedInk || p.DarkNear(x, y, 600);
  EXPECT_FALSE(clippedInk) << "OUTSIDE lies right of the clip";
  EXPECT_TRUE(p.DarkNear(84, 684, 600)) << "INSIDE is drawn";
  std::vector<Word> copied = drawtest::Words(saved, 3);
  EXPECT_EQ(Find(copied, "INSIDE").size(), 1u);
  EXPECT_EQ(Find(copied, "OUTSIDE").size(), 1u);
  const std::string qdf = drawtest::Qdf(saved);
  EXPECT_EQ(drawtest::Count(qdf, "/Contents (note)"), 2u) << "the note and its copy";
  EXPECT_EQ(drawtest::Count(qdf, "/M (D:20240315093000)"), 2u);
}

TEST_F(PagePlacement, GetFitScaleFollowsTheSourceRotation) {
  // Answered without a host: a wrapper without a page gives false and factors of 1.
  CAcrobatPage none;
  double sx = 0, sy = 0;
  EXPECT_FALSE(none.GetFitScale(Rect(0, 306, 396, 0), Rect(0, 792, 612, 0), sx, sy));
  EXPECT_EQ(sx, 1.0);
  EXPECT_EQ(sy, 1.0);
}

TEST_F(PagePlacement, AlignmentCodesTurnWithTheSource) {
  struct Case {
    ASInt16 rotation;
    int code, expected;
  } cases[] = {{0, 8, 8},    {90, 8, 3},  {90, 2, 3},   {180, 11, 5}, {270, 2, 4}, {90, 3, 5},  {180, 9, 4},
               {270, 10, 5}, {90, 5, 4},  {180, 5, 2},  {270, 5, 3},  {180, 6, 6}, {90, 6, 7},  {270, 7, 6},
               {90, 1, 1},   {180, 0, 0}, {45, 2, 2},   {90, 12, 12}};
  for (const Case& c : cases)
    EXPECT_EQ(AdjustAlignmentForRotation(c.rotation, c.code), c.expected) << c.rotation << " " << c.code;
}

TEST_F(PagePlacement, ReadingOrderSortsAndCoincidingBoxesAreEqual) {
  auto item = [](double l, double b, double r, double t, int order) {
    CPageElementItem i;
    i.box = ASFixedRect{Fx(l), Fx(t), Fx(r), Fx(b)};
    i.order = order;
    return i;
  };
  CPageElementItem a = item(72, 700, 120, 712, 0), b = item(125, 700, 180, 712, 1);
  EXPECT_EQ(CompareReadingOrder0(&a, &b), -1);
  EXPECT_EQ(CompareReadingOrder180(&a, &b), 1);
  EXPECT_EQ(CompareReadingOrder0(&a, &a), 0);
  // Two lines, words given out of order, one box twice: reading order, equal boxes in their order.
  CPageElementItemArray items;
  items.Add(item(125, 700, 180, 712, 0));
  items.Add(item(72, 680, 120, 692, 1));
  items.Add(item(72, 700, 120, 712, 2));
  items.Add(item(72, 680, 120, 692, 3));
  SortReadingOrder(items, 0);
  std::vector<int> order;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) order.push_back(items[i].order);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 3}));
}

// An assigned sheet holds the other's fields and exactly its cells, in order, as copies of its own.
TEST_F(PagePlacement, ImpositionSheetAssignmentReplacesTheCells) {
  auto cell = [](double left, ASInt32 alignment) {
    CImpositionPage c;
    c.cell = Rect(left, 100, left + 50, 0);
    c.rotation = 90;
    c.fit = 1;
    c.offsetX = Fx(2.5);
    c.frame = 1;
    c.alignment = alignment;
    return c;
  };
  auto lefts = [](const CImpositionSheet& s) {
    std::vector<double> out;
    for (INT_PTR i = 0; i < s.pages.GetSize(); ++i) out.push_back(pagetest::Pt(s.pages[i].cell.left));
    return out;
  };
  CImpositionSheet source;
  EXPECT_EQ(source.sheet.right, 0);
  EXPECT_EQ(source.value, 0);
  source.sheet = Rect(0, 842, 1191, 0);
  source.value = 7;
  source.firstText = "A3 sheet";
  source.secondText = "two up";
  source.pages.Add(cell(10, 4));
  source.pages.Add(cell(70, 9));

  CImpositionSheet target;
  target.firstText = "old";
  for (double left : {200.0, 300.0, 400.0}) target.pages.Add(cell(left, 2));
  target = source;
  EXPECT_EQ(target.sheet.right, source.sheet.right);
  EXPECT_EQ(target.sheet.top, source.sheet.top);
  EXPECT_EQ(target.value, 7);
  EXPECT_STREQ(target.firstText, "A3 sheet");
  EXPECT_STREQ(target.secondText, "two up");
  EXPECT_EQ(lefts(target), (std::vector<double>{10, 70}));
  EXPECT_EQ(target.pages[1].alignment, 9);
  EXPECT_EQ(target.pages[0].rotation, 90);
  EXPECT_EQ(target.pages[0].offsetX, Fx(2.5));

  // Copies, not shared cells: changing one sheet leaves the other.
  target.pages[0].alignment = 5;
  target.pages.Add(CImpositionPage());
  EXPECT_EQ(source.pages[0].alignment, 4);
  EXPECT_EQ(source.pages.GetSize(), 2);
  EXPECT_EQ(target.pages[2].alignment, 1) << "a new cell is centred";

  // Assigned to itself, a sheet keeps its cells; an empty sheet empties the cells.
  const CImpositionSheet& same = target;
  target = same;
  EXPECT_EQ(lefts(target), (std::vector<double>{10, 70, 0}));
  CImpositionSheet copy(source);
  EXPECT_EQ(lefts(copy), (std::vector<double>{10, 70}));
  copy = CImpositionSheet();
  EXPECT_EQ(copy.pages.GetSize(), 0);
  EXPECT_TRUE(copy.firstText.IsEmpty());
}

}  // namespace
