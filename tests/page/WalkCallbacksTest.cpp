// The callbacks of content walks: collecting text runs under a clip rectangle, the text of a form's text
// elements, splitting runs per character, recolouring a run, pattern matrices; the line-position test of
// reading order and the parts of a page text.
#include "PageHost.h"
#include "page/BatesText.h"
#include "page/ContentWalkCallbacks.h"
#include "page/ContentWalks.h"

namespace {

using pagetest::Form;
using pagetest::Fx;
using pagetest::Line;
using pagetest::Page;
using pagetest::Rect;

class WalkCallbacks : public PageHost {};

TEST_F(WalkCallbacks, TextRunsUnderAClipRectangle) {
  // One text element of three runs (each font change starts one), at x 72, about 100 and about 130.
  PageDocument& doc = OpenPages({Page("BT /F1 12 Tf 72 700 Td (aaaaaa) Tj /F2 12 Tf (bbbbbb) Tj /F1 12 Tf (cccccc) Tj ET")});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ResetTextRunOrder();
  page.ForEachElement(CollectTextRunsProc, &page);
  ASSERT_EQ(page.m_elements.GetSize(), 3);
  EXPECT_EQ(page.m_elements[2].run, 2);
  EXPECT_EQ(page.m_elements[2].order, 0);
  EXPECT_EQ(page.m_elements[2].kind, kPDEText);
  EXPECT_LT(page.m_elements[0].box.bottom, page.m_elements[0].box.top);
  // A clip rectangle inside the second run only.
  const ASFixedRect second = page.m_elements[1].box;
  page.ClearElements();
  page.m_clipRect = ASFixedRect{second.left + Fx(1), second.top - Fx(1), second.right - Fx(1), second.bottom + Fx(1)};
  page.m_bClipSet = true;
  page.ForEachElement(CollectTextRunsProc, &page);
  ASSERT_EQ(page.m_elements.GetSize(), 1);
  EXPECT_EQ(page.m_elements[0].run, 1);
  EXPECT_EQ(page.m_elements[0].order, 1);  // the second collection went on counting
}

TEST_F(WalkCallbacks, FormTextIsItsLastTextElement) {
  Page p("/Fm1 Do");
  Form f;
  f.name = "Fm1";
  f.content = Line(1, 10, 10, 10, "first") + Line(1, 10, 10, 30, "second");
  p.forms = {f};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  CString text = "unchanged";
  GetFormText(PDEContentGetElem(page.GetContent(), 0), text);
  EXPECT_STREQ(text.GetString(), "second");
  page.ReleaseContent();
}

TEST_F(WalkCallbacks, SplitRunsRecolourAndPatterns) {
  PageDocument& doc = OpenPages({Page(Line(1, 12, 72, 700, "abc"))});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  int any = 1;
  ASSERT_TRUE(page.ModifyElements(SplitRunsPerCharProc, &any));
  const PDEText text = PDEContentGetElem(page.GetContent(), 0);
  EXPECT_EQ(PDETextGetNumRuns(text), 3);

  CColorValue red;
  red.SetRGB(1, 0, 0);
  const PDEColorSpace rgb = PDEColorSpaceCreateFromName(ASAtomFromString("DeviceRGB"));
  SetRunColor(rgb, text, 1, red);
  PDERelease(rgb);
  PDEGraphicState state;
  PDETextGetGState(text, kPDETextRun, 1, &state, sizeof state);
  EXPECT_EQ(state.fillColorSpec.value.color[0], fixedOne);
  EXPECT_EQ(state.strokeColorSpec.value.color[1], 0);
  EXPECT_EQ(PDEColorSpaceGetNumComps(state.fillColorSpec.space), 3);
  page.ReleaseContent();

  // Pattern matrices: a dictionary's "Matrix" (or the identity) comes first, then the given one; a
  // "Matrix" of five numbers is left alone; streams are not dictionaries here.
  CosDoc cos = doc.GetCosDoc();
  const CosObj patterns = CosNewDict(cos, false, 3);
  const ASFixedMatrix shift{fixedOne, 0, 0, fixedOne, Fx(10), Fx(20)};
  CosObj withMatrix = CosNewDict(cos, false, 1), noMatrix = CosNewDict(cos, false, 1), five = CosNewDict(cos, false, 1);
  CosObj m6 = CosNewArray(cos, false, 6), m5 = CosNewArray(cos, false, 5);
  for (int i = 0; i < 6; ++i) CosArrayPut(m6, i, CosNewInteger(cos, false, i == 0 || i == 3 ? 2 : 0));
  for (int i = 0; i < 5; ++i) CosArrayPut(m5, i, CosNewInteger(cos, false, 1));
  CosDictPut(withMatrix, ASAtomFromString("Matrix"), m6);
  CosDictPut(five, ASAtomFromString("Matrix"), m5);
  CosDictPut(patterns, ASAtomFromString("P1"), withMatrix);
  CosDictPut(patterns, ASAtomFromString("P2"), noMatrix);
  CosDictPut(patterns, ASAtomFromString("P3"), five);
  CosObjEnum(patterns, TransformPatternProc, const_cast<ASFixedMatrix*>(&shift));
  auto item = [](CosObj dict, int i) {
    return CosFixedValue(CosArrayGet(CosDictGet(dict, ASAtomFromString("Matrix")), i));
  };
  EXPECT_EQ(item(CosDictGet(patterns, ASAtomFromString("P1")), 0), Fx(2));
  EXPECT_EQ(item(CosDictGet(patterns, ASAtomFromString("P1")), 4), Fx(10));
  EXPECT_EQ(item(CosDictGet(patterns, ASAtomFromString("P2")), 5), Fx(20));
  EXPECT_EQ(CosArrayLength(CosDictGet(CosDictGet(patterns, ASAtomFromString("P3")), ASAtomFromString("Matrix"))), 5);
}

TEST_F(WalkCallbacks, LinePositionsAndTextParts) {
  const ASFixedRect upper = Rect(72, 712, 200, 700), sameLine = Rect(210, 712, 300, 700);
  const ASFixedRect lower = Rect(72, 690, 200, 678), slightlyLower = Rect(210, 710, 300, 698);
  EXPECT_EQ(CompareLinePosition(0, upper, sameLine), 0);
  EXPECT_EQ(CompareLinePosition(0, upper, slightlyLower), 0);
  EXPECT_EQ(CompareLinePosition(0, upper, lower), -1);
  EXPECT_EQ(CompareLinePosition(0, lower, upper), 1);
  EXPECT_EQ(CompareLinePosition(180, upper, lower), 1);  // upside down, the lower run reads first
  EXPECT_EQ(CompareLinePosition(90, Rect(100, 300, 112, 100), Rect(120, 300, 132, 100)), -1);
  EXPECT_EQ(CompareLinePosition(270, Rect(100, 300, 112, 100), Rect(120, 300, 132, 100)), 1);
  EXPECT_EQ(CompareLinePosition(45, upper, lower), 0);

  PageTextParts parts;
  CPageElementItem item;
  item.run = 4;
  EXPECT_TRUE(AppendTextPart(parts, " "));
  EXPECT_TRUE(AppendTextPartWithItem(parts, "word", item));
  ASSERT_EQ(parts.GetCount(), 2);
  EXPECT_EQ(parts.GetHead().hasElement, 0);
  EXPECT_EQ(parts.GetHead().item.run, -1);
  EXPECT_EQ(parts.GetTail().length, 4);
  EXPECT_EQ(parts.GetTail().item.run, 4);
}

}  // namespace
