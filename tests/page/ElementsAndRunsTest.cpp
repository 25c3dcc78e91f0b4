// Content elements (move, scale, place, transform, boxes), text runs read as text with their ligatures
// expanded (MacRoman and Standard encodings), run boxes and sizes, the rotation measures, and the
// fixed-point matrices.
#include <cmath>
#include <cstdlib>

#include "PageHost.h"
#include "host/api/content/PDEHandles.h"
#include "page/AcrobatElement.h"
#include "page/FixedMatrix.h"
#include "page/TextRuns.h"

namespace {

using pagetest::Fx;
using pagetest::Line;
using pagetest::Page;
using pagetest::Pt;
using pagetest::Rect;
using pagetest::Utf8;

class ElementsAndRuns : public PageHost {
 protected:
  // The element at an index of the first page's content, held by `page`.
  PDEElement ElementAt(CAcrobatPage& page, int index) {
    EXPECT_TRUE(page.AcquireContent());
    return PDEContentGetElem(page.GetContent(), index);
  }
};

TEST_F(ElementsAndRuns, MatrixOperationsOnFormsContainersAndText) {
  Page p("q 1 0 0 1 10 20 cm /Fm1 Do Q /Tag BMC 0 0 5 5 re f EMC "
         "BT /F1 12 Tf 10 10 Td (a) Tj /F2 12 Tf (b) Tj /F1 14 Tf (c) Tj ET");
  pagetest::Form f;
  f.name = "Fm1";
  f.content = "0 0 10 10 re f";
  p.forms = {f};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));

  CAcrobatElement form(ElementAt(page, 0));
  ASSERT_EQ(form.GetType(), kPDEForm);
  ASSERT_TRUE(form.Move(Fx(5), Fx(5)));
  ASFixedMatrix m;
  PDEElementGetMatrix(form.GetElement(), &m);
  EXPECT_EQ(m.h, Fx(15));
  EXPECT_EQ(m.v, Fx(25));
  EXPECT_EQ(m.a, fixedOne);
  ASSERT_TRUE(form.Scale(2, 0.5));
  PDEElementGetMatrix(form.GetElement(), &m);
  EXPECT_EQ(m.a, Fx(2));
  EXPECT_EQ(m.d, Fx(0.5));
  EXPECT_EQ(m.h, Fx(30));
  EXPECT_EQ(m.v, Fx(12.5));

  CAcrobatElement container(ElementAt(page, 1));
  ASFixedRect before, after;
  ASSERT_TRUE(container.GetBBox(&before));
  EXPECT_TRUE(container.Move(Fx(100), Fx(100)));
  EXPECT_TRUE(container.Scale(3, 3));
  ASSERT_TRUE(container.GetBBox(&after));
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);

  CAcrobatElement text(ElementAt(page, 2));
  ASSERT_EQ(PDETextGetNumRuns(text.GetElement()), 3);
  ASSERT_TRUE(text.SetPosition(Fx(100), Fx(200)));
  for (int r = 0; r < 3; ++r) {
    PDETextGetTextMatrix(text.GetElement(), kPDETextRun, r, &m);
    EXPECT_EQ(m.h, Fx(100));
    EXPECT_EQ(m.v, Fx(200));
  }
  page.ReleaseContent();
  CAcrobatElement empty;
  EXPECT_EQ(empty.GetType(), 18);
  EXPECT_FALSE(empty.Move(1, 1));
  EXPECT_FALSE(empty.GetBBox(&before));
}

TEST_F(ElementsAndRuns, BoxesThroughMatricesAndCopies) {
  PageDocument& doc = OpenPages({Page("0 0 10 20 re f BT /F1 12 Tf 10 10 Td () Tj ET q 0 0 5 5 re W n 1 1 2 2 re f Q")});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CAcrobatElement path(ElementAt(page, 0));
  const ASFixedMatrix quarter{0, fixedOne, -fixedOne, 0, 0, 0};
  ASFixedRect box;
  ASSERT_TRUE(path.GetBBox(&box, &quarter));
  EXPECT_EQ(box.left, Fx(-20));
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(box.bottom, 0);
  EXPECT_EQ(box.top, Fx(10));
  EXPECT_TRUE(path.IntersectsRect(Rect(10, 30, 40, 20), nullptr));  // shares the corner (10, 20)
  EXPECT_FALSE(path.IntersectsRect(Rect(11, 30, 40, 21), nullptr));
  CAcrobatElement emptyText(ElementAt(page, 1));
  EXPECT_FALSE(emptyText.GetBBox(&box));
  EXPECT_TRUE(path.IsAtPoint(ASFixedPoint{Fx(5), Fx(5)}));
  EXPECT_FALSE(path.IsAtPoint(ASFixedPoint{Fx(50), Fx(5)}));
  EXPECT_TRUE(path.IsAtRect(Rect(8, 30, 40, 18)));
  CAcrobatElement clipped(ElementAt(page, 2));
  ASSERT_EQ(PDEClipGetNumElems(PDEElementGetClip(clipped.GetElement())), 1);
  EXPECT_TRUE(clipped.RemoveClip());
  EXPECT_EQ(PDEClipGetNumElems(PDEElementGetClip(clipped.GetElement())), 0);
  EXPECT_FALSE(CAcrobatElement().RemoveClip());

  const size_t handles = host::content::LiveHandles();
  {
    CAcrobatElement copy;
    copy.AttachCopy(path.GetElement());
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(host::content::LiveHandles(), handles + 1);
    copy.Release();
    copy.Release();
    EXPECT_EQ(host::content::LiveHandles(), handles);
    copy.AttachCopy(path.GetElement());
  }
  EXPECT_EQ(host::content::LiveHandles(), handles);
  page.ReleaseContent();
}

// Runs with ligature codes: MacRoman 222 and 140 are "fi", Standard 175 is "fl"; WinAnsi 147 is a quote.
TEST_F(ElementsAndRuns, LigaturesExpandBeforeTranslation) {
  const std::string content = Line(3, 12, 72, 700, "\\336le") + Line(3, 12, 72, 680, "\\214") +
                              Line(4, 12, 72, 660, "\\257ow") + Line(1, 12, 72, 640, "\\223") +
                              Line(3, 12, 72, 620, "a\\336\\336\\336\\336\\336\\336z") + Line(3, 12, 72, 600, " \\336x");
  PageDocument& doc = OpenPages({Page(content)});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  struct {
    const char* host;
    const char16_t* wide;
  } expected[] = {{"file", u"file"}, {"fi", u"fi"}, {"flow", u"flow"}, {u8"\u201C", u"\u201C"},
                  // every ligature of a long run is there, up to its last letter
                  {"afifififififiz", u"afifififififiz"}, {" fix", u" fix"}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const PDEText text = PDEContentGetElem(page.GetContent(), i);
    ASInt32 length = 0;
    char* host = GetTextRunHostText(text, 0, length);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(std::string(host, static_cast<size_t>(length)), expected[i].host);
    std::free(host);
    CTextRunInfo run;
    ASSERT_TRUE(run.ReadRun(text, 0, false));
    EXPECT_TRUE(run.m_valid);
    EXPECT_EQ(Utf8(run.m_text), Utf8(CStringW(expected[i].wide)));
  }
  // The box of "fi" "l" "e" in Helvetica 12 at (72, 700): 0.5 + 0.222 + 0.556 of the size wide.
  CTextRunInfo file;
  ASSERT_TRUE(file.ReadRun(PDEContentGetElem(page.GetContent(), 0), 0, false));
  EXPECT_NEAR(Pt(file.m_box.left), 72, 0.01);
  EXPECT_NEAR(Pt(file.m_box.right), 72 + 1.278 * 12, 0.01);
  EXPECT_LT(Pt(file.m_box.bottom), 700);
  EXPECT_GT(Pt(file.m_box.top), 700 + 6);
  EXPECT_DOUBLE_EQ(file.m_size, 1.0);  // the size lives in the run's font size, its matrix is plain
  // Trimming leading white space moves the box to the first letter.
  CTextRunInfo trimmed;
  ASSERT_TRUE(trimmed.ReadRun(PDEContentGetElem(page.GetContent(), 5), 0, true));
  EXPECT_EQ(Utf8(trimmed.m_text), "fix");
  EXPECT_NEAR(Pt(trimmed.m_box.left), 72 + 0.278 * 12, 0.01);
  page.ReleaseContent();
}

TEST_F(ElementsAndRuns, EmptyRunsSizesAndMeasures) {
  PageDocument& doc = OpenPages(
      {Page("BT /F1 12 Tf () Tj ET BT /F1 1 Tf 0 -12 12 0 100 100 Tm (x) Tj ET BT /F1 12 Tf 24 Tc 72 500 Td (ab) Tj ET")});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  ASInt32 length = 7;
  EXPECT_EQ(GetTextRunHostText(PDEContentGetElem(page.GetContent(), 0), 0, length), nullptr);
  EXPECT_EQ(length, 0);
  CTextRunInfo run;
  EXPECT_FALSE(run.ReadRun(PDEContentGetElem(page.GetContent(), 0), 0, false));
  EXPECT_FALSE(run.OverlapsRect(Rect(-1000, 1000, 1000, -1000)));
  ASSERT_TRUE(run.ReadRun(PDEContentGetElem(page.GetContent(), 1), 0, false));
  EXPECT_DOUBLE_EQ(run.m_size, -12.0);
  // "a", 24 points of character spacing, "b": the widest gap between neighbouring characters.
  ASSERT_TRUE(run.ReadRun(PDEContentGetElem(page.GetContent(), 2), 0, false));
  EXPECT_NEAR(run.m_largestGap, 24.0, 0.5);
  page.ReleaseContent();

  const ASFixedRect box = Rect(10, 50, 30, 20), previous = Rect(0, 80, 5, 60);
  struct {
    ASInt16 rotation;
    double height, length, gap, lineGap;
  } cases[] = {{0, 30, 20, 5, -60}, {90, 20, 30, -60, 5}, {180, 30, 20, -30, 10}, {270, 20, 30, 10, -30}, {45, 0, 0, 0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_DOUBLE_EQ(GetLineHeightForRotation(c.rotation, box), c.height);
    EXPECT_DOUBLE_EQ(GetLineLengthForRotation(c.rotation, box), c.length);
    EXPECT_DOUBLE_EQ(GetGapForRotation(c.rotation, box, previous), c.gap);
    EXPECT_DOUBLE_EQ(GetLineGapForRotation(c.rotation, box, previous), c.lineGap);
  }
  EXPECT_TRUE(IsAllSpaces(CStringW()));
  EXPECT_TRUE(IsAllSpaces(CStringW(u"   ")));
  EXPECT_FALSE(IsAllSpaces(CStringW(u" \t")));
  CTextRunInfo touching;
  touching.m_valid = true;
  touching.m_box = Rect(0, 10, 10, 0);
  EXPECT_FALSE(touching.OverlapsRect(Rect(10, 10, 20, 0)));
  EXPECT_TRUE(touching.OverlapsRect(Rect(9, 10, 20, 0)));
}

class FixedMatrices : public PageHost {};

TEST_F(FixedMatrices, PlacementRotationScalingAndPointPairs) {
  ASFixedMatrix m;
  ASSERT_TRUE(ComputePlacementMatrix(Rect(0, 0, 300, 400), Rect(0, 792, 612, 0), 0, m));
  EXPECT_NEAR(Pt(m.a), 300.0 / 612, 1e-4);
  EXPECT_NEAR(Pt(m.d), -300.0 / 612, 1e-4);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.c, 0);
  EXPECT_NEAR(Pt(m.h), 0, 1e-4);
  EXPECT_NEAR(Pt(m.v), 792 * 300.0 / 612, 1e-3);
  ASFixedPoint corner;
  TransformPoint(ASFixedPoint{0, Fx(792)}, corner, m);
  EXPECT_NEAR(Pt(corner.h), 0, 0.01);  // 16.16 fixed point: a few thousandths
  EXPECT_NEAR(Pt(corner.v), 0, 0.01);
  // A quarter turn puts the page's bottom-left corner at the target's top-left.
  ASSERT_TRUE(ComputePlacementMatrix(Rect(0, 0, 400, 300), Rect(0, 792, 612, 0), 90, m));
  TransformPoint(ASFixedPoint{0, 0}, corner, m);
  EXPECT_NEAR(Pt(corner.h), 0, 0.01);  // 16.16 fixed point: a few thousandths
  EXPECT_NEAR(Pt(corner.v), 0, 0.01);
  EXPECT_FALSE(ComputePlacementMatrix(Rect(0, 0, 300, 400), Rect(0, 792, 612, 0), 45, m));
  EXPECT_EQ(m.a, fixedOne);
  EXPECT_EQ(m.h, 0);

  ASFixedMatrix r{fixedOne, 0, 0, fixedOne, Fx(3), Fx(4)};
  EXPECT_FALSE(RotateMatrix(r, 0));
  EXPECT_FALSE(RotateMatrix(r, -720));
  EXPECT_EQ(r.a, fixedOne);
  EXPECT_TRUE(RotateMatrix(r, 360));
  EXPECT_TRUE(RotateMatrix(r, 90));
  EXPECT_NEAR(Pt(r.a), 0, 1e-4);
  EXPECT_NEAR(Pt(r.c), -1, 1e-4);
  EXPECT_EQ(r.h, Fx(3));

  InitIdentityMatrix(m);
  ScaleMatrixAbout(m, 2, 2, Fx(100), Fx(100));
  EXPECT_EQ(m.h, Fx(-100));
  EXPECT_EQ(m.v, Fx(-100));

  double same[8] = {5, 5, 9, 9, 5, 5, 9, 9};
  EXPECT_FALSE(MatrixFromPointPairs(same, m, true, false));
  EXPECT_EQ(m.a, fixedOne);
  const double equalSources[12] = {1, 1, 0, 0, 1, 1, 5, 5, 1, 1, 9, 9};
  EXPECT_FALSE(MatrixFromThreePointPairs(equalSources, m, false));
  const double shifted[12] = {0, 0, 10, 10, 1, 0, 11, 10, 0, 1, 10, 11};
  EXPECT_TRUE(MatrixFromThreePointPairs(shifted, m, false));
  EXPECT_NEAR(Pt(m.a), 1, 1e-4);
  EXPECT_NEAR(Pt(m.h), 10, 1e-4);
  EXPECT_NEAR(Pt(m.v), 10, 1e-4);
}

}  // namespace
