// The searcher's hit callbacks that put tooltip buttons and markup over a hit's quadrilaterals (hits made
// here from rectangles on a real invoice page), the half diagonal that centres a turned text, and the
// page utilities beside them; saved files read back through QPDF, pdftotext and qpdf --check.
#include <cmath>

#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "SearchHost.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatPage.h"
#include "page/TextStamp.h"
#include "search/SearchHitCallbacks.h"

namespace {

using searchtest::Pt;

// A quadrilateral over the rectangle (points, y up).
ASFixedQuad Quad(double left, double bottom, double right, double top) {
  // ASFixed has 16 fraction bits, so a point is 65536 units and 100 points become 6553600.
  // Rounding to the nearest unit keeps fractions from being cut off.
  auto fixed = [](double points) { return static_cast<ASFixed>(std::lround(points * 65536)); };
  const ASFixed l = fixed(left), b = fixed(bottom), r = fixed(right), t = fixed(top);
  // Top left, top right, bottom left, bottom right.
  return ASFixedQuad{{l, t}, {r, t}, {l, b}, {r, b}};
}

CSearchHit Hit(std::initializer_list<ASFixedQuad> quads) {
  // Only the quadrilaterals are filled in; everything else in the hit keeps its default.
  CSearchHit hit;
  for (const ASFixedQuad& q : quads) hit.Quads.Add(q);
  return hit;
}

// The left edges of the page's annotations of the subtype, in page order.
std::vector<double> AnnotLefts(const std::string& path, int pageIndex, const std::string& subtype) {
  QPDF q;
  q.processFile(path.c_str());
  std::vector<double> lefts;
  // The index counts from zero, and at() throws for a page that does not exist.
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().at(pageIndex);
  for (QPDFAnnotationObjectHelper& a : page.getAnnotations(subtype)) lefts.push_back(a.getRect().llx);
  return lefts;
}

class MatchCallbacks : public SearchHost {};

TEST_F(MatchCallbacks, ButtonsSplitWhereMarkupMergesAndBothFollowLines) {
  struct Case {
    const char* what;
    CSearchHit hit;
    std::vector<double> buttonLefts, markupLefts;  // expected left edges of the merged boxes
  };
  // Buttons join boxes 3 points apart (140 to 143) but not 30 points apart (140 to 170), while
  // markup joins both. Boxes on different lines stay apart for either, and the left edges come in
  // the order of the hit, 300 before 72.
  const Case cases[] = {
      {"two words 3 points apart", Hit({Quad(100, 600, 140, 612), Quad(143, 600, 180, 612)}), {100}, {100}},
      {"two words 30 points apart on one line", Hit({Quad(100, 500, 140, 512), Quad(170, 500, 210, 512)}),
       {100, 170}, {100}},
      {"a hit wrapping onto the next line", Hit({Quad(300, 400, 360, 412), Quad(72, 386, 110, 398)}), {300, 72},
       {300, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Annotations are counted over the whole page, so each case needs the invoice without the
    // marks of the case before.
    CAcrobatDoc& doc = Fixture("rl_invoice.pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    // A copy, because the table is const. Both callbacks get the same one, so the markup run sees
    // the hit as the button run left it.
    CSearchHit hit = c.hit;
    UINT buttons = 0;
    // The last argument is a pointer to the caller's own state: a plain counter for the buttons, a
    // context with a Count member for the markup.
    EXPECT_TRUE(AddTermButtonsProc(page, hit, u"found", u"Caf&#233; tip", CStringW(), &buttons));
    CMarkupHitContext markup;
    AddTermMarkupProc(page, hit, u"found", u"255", CStringW(), &markup);
    EXPECT_EQ(buttons, c.buttonLefts.size());
    EXPECT_EQ(markup.Count, c.markupLefts.size());
    page.Close();
    const std::string saved = Save(doc, "marked.pdf");
    const std::vector<double> widgets = AnnotLefts(saved, 0, "/Widget");
    ASSERT_EQ(widgets.size(), c.buttonLefts.size());
    for (size_t i = 0; i < widgets.size(); ++i) EXPECT_NEAR(widgets[i], c.buttonLefts[i] - 2, 0.01);  // grown by border and a point
    const std::vector<double> highlights = AnnotLefts(saved, 0, "/Highlight");
    ASSERT_EQ(highlights.size(), c.markupLefts.size());
    // Unlike the buttons, the markup rectangle is not grown: its left edge is that of the
    // quadrilateral.
    for (size_t i = 0; i < highlights.size(); ++i) EXPECT_NEAR(highlights[i], c.markupLefts[i], 0.01);
  }
}

TEST_F(MatchCallbacks, ButtonsCarryTheTermsCodeAsTooltipAndNeedACounter) {
  CAcrobatDoc& doc = Fixture("rl_invoice.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CSearchHit hit = Hit({Quad(100, 600, 140, 612)});
  // Without a counter the callback refuses before adding anything. A button left by this call
  // would show up below as a second widget.
  EXPECT_FALSE(AddTermButtonsProc(page, hit, u"found", u"x", CStringW(), nullptr));
  UINT buttons = 0;
  ASSERT_TRUE(AddTermButtonsProc(page, hit, u"found", u"Caf&#233; tip", CStringW(), &buttons));
  EXPECT_EQ(buttons, 1u);
  // The same place again is covered by the first button: not made, not counted.
  EXPECT_TRUE(AddTermButtonsProc(page, hit, u"found", u"again", CStringW(), &buttons));
  EXPECT_EQ(buttons, 1u);
  page.Close();
  const std::string saved = Save(doc, "buttons.pdf");
  QPDF q;
  q.processFile(saved.c_str());
  std::vector<QPDFAnnotationObjectHelper> widgets =
      QPDFPageDocumentHelper(q).getAllPages().at(0).getAnnotations("/Widget");
  ASSERT_EQ(widgets.size(), 1u);
  QPDFObjectHandle dict = widgets[0].getObjectHandle();
  EXPECT_EQ(dict.getKey("/FT").getName(), "/Btn");
  // The character reference is decoded before it is stored: 233 is U+00E9, the bytes C3 A9 in
  // UTF-8. The text is that of the first successful call, not "again".
  EXPECT_EQ(dict.getKey("/MK").getKey("/CA").getUTF8Value(), "Caf\xC3\xA9 tip");
}

TEST_F(MatchCallbacks, HalfDiagonalTurnsWithTheAngle) {
  CAcrobatDoc& doc = Fixture("rl_invoice.pdf");
  PDEFontAttrs attrs{};
  attrs.name = ASAtomFromString("Times-Roman");
  attrs.type = ASAtomFromString("Type1");
  PDEFont font = PDEFontCreate(&attrs, sizeof attrs, 0, 255, nullptr, nullptr, ASAtomFromString("WinAnsiEncoding"),
                               nullptr, 0, 0, 0);
  ASSERT_NE(font, nullptr);
  PDEGraphicState gs{};
  gs.fillColorSpec.space = PDEColorSpaceCreateFromName(ASAtomFromString("DeviceGray"));
  // Fill and stroke share one colour space object, which is why it is released only once at the
  // end.
  gs.strokeColorSpec.space = gs.fillColorSpec.space;
  ASFixedRect box;
  GetStampTextBBox("CONFIDENTIAL", font, 48, gs, box);
  const double w = Pt(box.right - box.left), h = Pt(box.top - box.bottom);
  // Makes sure the box has a real size; with an empty one the offsets below would all be about
  // zero and prove nothing.
  ASSERT_GT(w, 200);
  ASSERT_GT(h, 20);
  int dx = 0, dy = 0;
  ASText confidential = StringToASText("CONFIDENTIAL");
  GetStampCentreOffset(confidential, font, 48, 0.0, gs, dx, dy);
  // Without a turn the offset is half the width and half the height, cut to whole points.
  EXPECT_EQ(dx, static_cast<int>(w / 2));
  EXPECT_EQ(dy, static_cast<int>(h / 2));
  // A quarter turn counter-clockwise takes (w/2, h/2) to (-h/2, w/2): a box of 300 by 40 would
  // give (150, 20) and then (-20, 150). The offsets are whole numbers, hence the tolerance of one
  // point.
  GetStampCentreOffset(confidential, font, 48, 3.14159265358979 / 2, gs, dx, dy);
  EXPECT_NEAR(dx, -h / 2, 1.0);
  EXPECT_NEAR(dy, w / 2, 1.0);
  // The text object belongs to this test and is needed by both calls above, so it is destroyed
  // only here.
  ASTextDestroy(confidential);
  PDERelease(gs.fillColorSpec.space);
  PDERelease(font);
  (void)doc;
}

TEST_F(MatchCallbacks, CopiedElementsGoInFrontOfThePagesOwnContent) {
  CAcrobatDoc& target = Fixture("rl_report_multiline.pdf");
  CAcrobatDoc& source = Fixture("rl_invoice.pdf");
  // The second argument is the target's page and the third the source's, both from zero. This call
  // asks for a source page that does not exist, the next for such a target page.
  EXPECT_FALSE(target.CopyPageElements(source, 0, 5));
  EXPECT_FALSE(target.CopyPageElements(source, 9, 0));
  ASSERT_TRUE(target.CopyPageElements(source, 1, 0));
  const std::string saved = Save(target, "combined.pdf");
  // Page 2 for pdftotext is index 1, the target of the copy. The -raw option keeps the order of
  // the content stream, so positions in the output tell which content comes first.
  const std::string second =
      qvtest::RunProgram({"pdftotext", "-raw", "-f", "2", "-l", "2", saved, "-"}).output;
  const std::string original =
      qvtest::RunProgram({"pdftotext", "-raw", "-f", "2", "-l", "2", m_tree.Linux("rl_report_multiline.pdf"), "-"})
          .output;
  // In content order: the invoice's lines in their own order, then the page's own text whole.
  const size_t from = second.find("Brightwater Test Supplies Ltd.");
  ASSERT_NE(from, std::string::npos);
  EXPECT_LT(from, second.find("Testville TS1 2AB"));
  // A text that is not found gives npos, the largest value, so if the address line were missing
  // the check above would pass but this one would fail.
  EXPECT_LT(second.find("Testville TS1 2AB"), second.find("Invoice No: INV-2024-0042"));
  const std::string ownFirstLine = original.substr(0, original.find('\n'));
  // An empty string is found at position 0 of any text and would say nothing about the order.
  ASSERT_FALSE(ownFirstLine.empty());
  EXPECT_GT(second.find(ownFirstLine), second.find("Invoice No: INV-2024-0042"));
  const std::string first = qvtest::RunProgram({"pdftotext", "-raw", "-f", "1", "-l", "1", saved, "-"}).output;
  EXPECT_EQ(first.find("Brightwater"), std::string::npos);  // only the page asked for
}

TEST_F(MatchCallbacks, PageLabelTestFollowsTheLabelRanges) {
  // OpenFile works on names inside the test's own directory, so the sample is copied there first.
  m_tree.Write("labels.pdf", qvtest::ReadBytes(qvtest::DataPath("document/rl_outlines_labels.pdf")));
  OpenFile("labels.pdf");
  CAcrobatDoc& labelled = *m_docs.back();
  // Several pages are tried, since a label applies to every page of its range and not just to the
  // one that starts it. The page number is printed when a check fails.
  for (int page : {0, 2, 6}) EXPECT_TRUE(labelled.HasPageLabel(page)) << page;
  CAcrobatDoc& plain = Fixture("rl_invoice.pdf");
  EXPECT_FALSE(plain.HasPageLabel(0));
  // A document that was never opened answers false as well.
  CAcrobatDoc none;
  EXPECT_FALSE(none.HasPageLabel(0));
}

}  // namespace
