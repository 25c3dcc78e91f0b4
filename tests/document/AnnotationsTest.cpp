// Annotations made, copied, moved and removed on real pages, saved and read back with QPDF: the keys
// of every kind, quadrilaterals by page rotation, ink lists, highlight bands, tooltip buttons as form
// fields, and removal by subtype, intent, object number, colour, covered text and area with pop-ups.
#include <set>

#include "../page/DrawingChecks.h"
#include "PdfObjects.h"
#include "ScopedTimeZone.h"
#include "document/LinkAppearance.h"
#include "foundation/ColorValue.h"
#include "foundation/HostText.h"
#include "foundation/RegularExpression.h"
#include "page/AnnotHelpers.h"
#include "platform/win/WinTime.h"

namespace {

using pagetest::Annot;
using pagetest::Fx;
using pagetest::Page;
using pagetest::Rect;

CColorValue Rgb(double r, double g, double b) {
  CColorValue c;
  c.SetRGB(r, g, b);
  return c;
}

std::vector<double> Numbers(QPDFObjectHandle array) {
  std::vector<double> out;
  if (!array.isArray()) return out;
  for (auto& item : array.aitems()) out.push_back(item.isNumber() ? item.getNumericValue() : -99999);
  return out;
}

void ExpectNumbers(QPDFObjectHandle array, const std::vector<double>& expected, const std::string& what) {
  const std::vector<double> got = Numbers(array);
  ASSERT_EQ(got.size(), expected.size()) << what << ": " << array.unparse();
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << what << " item " << i;
}

CFixedPointArray Points(const std::vector<std::pair<double, double>>& xy) {
  CFixedPointArray points;
  for (auto& p : xy) points.Add(ASFixedPoint{Fx(p.first), Fx(p.second)});
  return points;
}

class Annotations : public PageHost {
 protected:
  // Local time is UTC and the clock is fixed, so "M" is known.
  void SetUp() override { QvSetClock([] { return QvTicksFromUtc(2026, 1, 2, 3, 4, 5); }); }
  void TearDown() override { QvSetClock(nullptr); }
  // Saves, checks with qpdf and opens the saved file with QPDF; the page's annotations in order.
  std::vector<QPDFObjectHandle> Saved(PageDocument& doc, const std::string& name, int page = 0) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    m_saved.push_back(std::make_unique<QPDF>());
    m_saved.back()->processFile(m_tree.Linux(name).c_str());
    QPDFObjectHandle p = QPDFPageDocumentHelper(*m_saved.back()).getAllPages().at(page).getObjectHandle();
    std::vector<QPDFObjectHandle> annots;
    if (p.getKey("/Annots").isArray())
      for (auto& a : p.getKey("/Annots").aitems()) annots.push_back(a);
    return annots;
  }
  QPDFObjectHandle Catalog() { return m_saved.back()->getRoot(); }

  qvtest::ScopedTimeZone m_utc{"UTC"};
  std::vector<std::unique_ptr<QPDF>> m_saved;
};

TEST_F(Annotations, EveryKindIsSavedWithItsKeys) {
  PageDocument& doc = OpenPages({Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  const CColorValue yellow = Rgb(1, 1, 0), red = Rgb(1, 0, 0), blue = Rgb(0, 0, 1);
  ASSERT_TRUE(page.AddHighlightAnnot(yellow, Rect(100, 700, 200, 680), u"Ann", u"Review", u"Naïve note"));
  // Top below bottom: made over the normalised rectangle, then set back as given.
  ASSERT_TRUE(page.AddMarkupAnnot(ASAtomFromString("Underline"), CStringW(), CStringW(), CStringW(), blue, 0,
                                  Rect(100, 600, 200, 620), false));
  CFixedArray quad;
  MakeQuadPoints(quad, 300, 420, 360, 430, 290, 400, 350, 410);
  ASSERT_TRUE(page.AddQuadMarkupAnnot("StrikeOut", red, quad));
  quad.RemoveAt(7);
  EXPECT_FALSE(page.AddQuadMarkupAnnot("StrikeOut", red, quad)) << "seven numbers";
  ASSERT_TRUE(page.AddBandMarkupAnnot("Squiggly", red, 100, 500, 200, 500, 5));
  EXPECT_FALSE(page.AddBandMarkupAnnot("Squiggly", red, 100, 500, 100.5, 500.5, 5)) << "shorter than a point";
  ASSERT_TRUE(page.AddFreeTextAnnot(u"Ann", CStringW(), u"Free", blue, Rect(50, 300, 150, 250)));
  ASSERT_TRUE(page.AddTypewriterAnnot(CStringW(), CStringW(), u"Typed", blue, Rect(50, 200, 150, 180)));
  ASSERT_TRUE(page.AddTextNoteAnnot(u"Ann", u"Sticky", u"Note", yellow, Rect(20, 40, 40, 20)));
  ASSERT_TRUE(page.AddDotAnnot(red, 0.3, ASFixedPoint{Fx(400), Fx(400)}, 7, Fx(0.5)));
  ASSERT_TRUE(page.AddInkAnnot(blue, 2.6, Points({{10, 10}, {10, 10}, {20, 30}, {40, 20}, {40, 20}}), 9, Fx(0.5)));
  ASSERT_TRUE(page.CreateAnnot(ASAtomFromString("Line"), CStringW(), CStringW(), CStringW(), red, 1.4,
                               Rect(300, 100, 500, 50), CFixedArray()));
  page.Close();

  std::vector<QPDFObjectHandle> a = Saved(doc, "kinds.pdf");
  ASSERT_EQ(a.size(), 10u);
  for (auto& annot : a) {
    EXPECT_EQ(annot.getKey("/M").getUTF8Value(), "D:20260102030405") << annot.unparse();
    EXPECT_EQ(annot.getKey("/F").getIntValue(), 4);
  }
  // Highlight: texts as UTF-16, the quadrilateral of the upright page, its colour.
  EXPECT_EQ(a[0].getKey("/Subtype").getName(), "/Highlight");
  EXPECT_EQ(a[0].getKey("/T").getUTF8Value(), "Ann");
  EXPECT_EQ(a[0].getKey("/Subj").getUTF8Value(), "Review");
  EXPECT_EQ(a[0].getKey("/Contents").getUTF8Value(), "Naïve note");
  EXPECT_EQ(a[0].getKey("/Contents").getStringValue().substr(0, 2), "\xFE\xFF");
  ExpectNumbers(a[0].getKey("/QuadPoints"), {100, 700, 200, 700, 100, 680, 200, 680}, "highlight quad");
  ExpectNumbers(a[0].getKey("/C"), {1, 1, 0}, "highlight colour");
  EXPECT_FALSE(a[0].hasKey("/Name"));
  EXPECT_FALSE(a[0].hasKey("/BS"));
  // Underline: no empty texts written; the rectangle as the caller gave it.
  EXPECT_FALSE(a[1].hasKey("/T") || a[1].hasKey("/Subj") || a[1].hasKey("/Contents"));
  ExpectNumbers(a[1].getKey("/Rect"), {100, 620, 200, 600}, "rectangle as given");
  ExpectNumbers(a[2].getKey("/Rect"), {290, 400, 360, 430}, "strike-out bounding box");
  ExpectNumbers(a[2].getKey("/QuadPoints"), {300, 420, 360, 430, 290, 400, 350, 410}, "strike-out quad");
  // The band: 2.5 points longer at both ends, 5 either side.
  ExpectNumbers(a[3].getKey("/QuadPoints"), {97.5, 505, 202.5, 505, 97.5, 495, 202.5, 495}, "band");
  ExpectNumbers(a[3].getKey("/Rect"), {97.5, 495, 202.5, 505}, "band box");
  EXPECT_EQ(a[4].getKey("/Subtype").getName(), "/FreeText");
  EXPECT_EQ(a[4].getKey("/Name").getName(), "/Comment");
  EXPECT_EQ(a[4].getKey("/Rotate").getIntValue(), 0);
  EXPECT_FALSE(a[4].hasKey("/QuadPoints"));
  EXPECT_EQ(a[5].getKey("/IT").getName(), "/FreeTextTypeWriter");
  EXPECT_EQ(a[6].getKey("/Subtype").getName(), "/Text");
  EXPECT_EQ(a[6].getKey("/Name").getName(), "/Comment");
  // A dot of at least one point radius, opacity kept, width rounded up.
  EXPECT_EQ(a[7].getKey("/Subtype").getName(), "/Circle");
  ExpectNumbers(a[7].getKey("/Rect"), {399, 399, 401, 401}, "dot");
  EXPECT_NEAR(a[7].getKey("/CA").getNumericValue(), 0.5, 0.001);
  EXPECT_EQ(a[7].getKey("/BS").getKey("/W").getIntValue(), 1);
  EXPECT_EQ(a[7].getKey("/BS").getKey("/S").getName(), "/S");
  // Ink: repeated points once, the list indirect, the bounding rectangle.
  EXPECT_EQ(a[8].getKey("/T").getUTF8Value(), "Ink");
  ASSERT_TRUE(a[8].getKey("/InkList").isIndirect());
  ASSERT_EQ(a[8].getKey("/InkList").getArrayNItems(), 1);
  EXPECT_TRUE(a[8].getKey("/InkList").getArrayItem(0).isIndirect());
  ExpectNumbers(a[8].getKey("/InkList").getArrayItem(0), {10, 10, 20, 30, 40, 20}, "ink list");
  ExpectNumbers(a[8].getKey("/Rect"), {10, 10, 40, 30}, "ink box");
  EXPECT_EQ(a[8].getKey("/UndoTag").getIntValue(), 9);
  EXPECT_EQ(a[8].getKey("/BS").getKey("/W").getIntValue(), 3);
  ExpectNumbers(a[9].getKey("/L"), {300, 50, 500, 100}, "line ends");
  EXPECT_EQ(a[9].getKey("/BS").getKey("/W").getIntValue(), 1);

  // Seen from outside too: qpdf's JSON holds the fixed-clock date once per annotation.
  qvtest::ProgramRun json = qvtest::RunProgram({"qpdf", "--json", "--json-key=qpdf", m_tree.Linux("kinds.pdf")});
  ASSERT_EQ(json.exitCode, 0) << json.output;
  EXPECT_EQ(drawtest::Count(json.output, "D:20260102030405"), 10u);
}

TEST_F(Annotations, RotationTurnsTheQuadrilateralAndNotesCarryIt) {
  PageDocument& doc = OpenPages({Page(std::string(), 90), Page(std::string(), 270)});
  for (int p = 0; p < 2; ++p) {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, p));
    ASSERT_TRUE(page.AddMarkupAnnot(ASAtomFromString("Highlight"), CStringW(), CStringW(), CStringW(), Rgb(1, 1, 0),
                                    0, Rect(100, 700, 200, 680), true));
    ASSERT_TRUE(page.AddTextNoteAnnot(CStringW(), CStringW(), u"n", Rgb(1, 1, 0), Rect(20, 40, 40, 20)));
  }
  for (int p = 0; p < 2; ++p) {
    std::vector<QPDFObjectHandle> a = Saved(doc, "rotated.pdf", p);
    ASSERT_EQ(a.size(), 2u);
    ExpectNumbers(a[0].getKey("/QuadPoints"), {200, 700, 200, 680, 100, 700, 100, 680}, "(r,t) (r,b) (l,t) (l,b)");
    EXPECT_EQ(a[1].getKey("/Rotate").getIntValue(), p == 0 ? 90 : 270);
  }
}

TEST_F(Annotations, SkipIfCoveredHoldsOnlyForTheSameSubtype) {
  Page layout;
  layout.annots.push_back(Annot("<< /Type /Annot /Subtype /Highlight /Rect [90 670 210 710] >>"));
  PageDocument& doc = OpenPages({layout});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  EXPECT_FALSE(page.AddHighlightAnnot(Rgb(1, 1, 0), Rect(100, 700, 200, 680), CStringW(), CStringW(), CStringW()));
  // Touching edges count as contained.
  EXPECT_FALSE(page.AddHighlightAnnot(Rgb(1, 1, 0), Rect(90, 710, 210, 670), CStringW(), CStringW(), CStringW()));
  EXPECT_EQ(page.GetNumAnnots(), 1);
  EXPECT_TRUE(page.AddMarkupAnnot(ASAtomFromString("Underline"), CStringW(), CStringW(), CStringW(), Rgb(0, 0, 1), 0,
                                  Rect(100, 700, 200, 680), true));
  EXPECT_TRUE(page.AddHighlightAnnot(Rgb(1, 1, 0), Rect(100, 720, 200, 680), CStringW(), CStringW(), CStringW()))
      << "sticks out of the existing one";
  EXPECT_EQ(page.GetNumAnnots(), 3);
}

TEST_F(Annotations, InkDotsAndHighlightBands) {
  PageDocument& doc = OpenPages({Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  EXPECT_FALSE(page.AddInkAnnot(Rgb(0, 0, 1), 2, CFixedPointArray(), 0, fixedOne));
  ASSERT_TRUE(page.AddInkAnnot(Rgb(0, 0, 1), 4, Points({{50, 50}}), 0, Fx(0.5)));
  ASSERT_TRUE(page.AddInkAnnot(Rgb(0, 0, 1), 4, Points({{80, 80}}), 0, fixedOne));
  EXPECT_FALSE(page.HighlightPolyline(Rgb(1, 1, 0), 6, Points({{100, 100}})));
  ASSERT_TRUE(page.HighlightPolyline(Rgb(1, 1, 0), 6, Points({{100, 200}, {300, 200}})));
  ASSERT_TRUE(page.HighlightPolyline(Rgb(1, 1, 0), 6, Points({{100, 300}, {150, 300}, {200, 301}, {300, 300}})));
  // An L: one band along the bottom, one up the side.
  ASSERT_TRUE(page.HighlightPolyline(Rgb(1, 1, 0), 6, Points({{100, 400}, {200, 400}, {200, 500}})));
  page.Close();
  std::vector<QPDFObjectHandle> a = Saved(doc, "ink.pdf");
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].getKey("/Subtype").getName(), "/Ink") << "partial opacity keeps the single point as ink";
  ExpectNumbers(a[0].getKey("/InkList").getArrayItem(0), {50, 50}, "one point");
  EXPECT_EQ(a[1].getKey("/Subtype").getName(), "/Circle") << "full opacity makes a dot";
  ExpectNumbers(a[1].getKey("/Rect"), {78, 78, 82, 82}, "radius of half the width");
  ExpectNumbers(a[2].getKey("/Rect"), {98.5, 197, 301.5, 203}, "two points, one band");
  ExpectNumbers(a[3].getKey("/Rect"), {98.5, 297, 301.5, 303}, "nearly straight, one band end to end");
  ExpectNumbers(a[4].getKey("/Rect"), {98.5, 397, 201.5, 403}, "bottom of the L");
  ExpectNumbers(a[5].getKey("/Rect"), {197, 398.5, 203, 501.5}, "side of the L");
  for (size_t i = 2; i < a.size(); ++i) EXPECT_EQ(a[i].getKey("/Subtype").getName(), "/Highlight");
}

TEST_F(Annotations, TooltipButtonsBecomeNumberedPushButtonFields) {
  PageDocument& doc = OpenPages({Page(), Page()});
  CAcrobatPage first, second;
  ASSERT_TRUE(doc.GetPage(first, 0));
  ASSERT_TRUE(doc.GetPage(second, 1));
  ASSERT_TRUE(first.AddTooltipButton(Rect(100, 700, 200, 680), u"Caf&#233; term"));
  EXPECT_FALSE(first.AddTooltipButton(Rect(100, 700, 200, 680), u"again")) << "covered by the first button";
  CLinkAppearance plain;
  plain.BorderWidth = 0;
  plain.BorderStyle = 'S';
  ASSERT_TRUE(first.AddTooltipButtonEx(Rect(100, 700, 200, 680), u"forced", plain, false));
  ASSERT_TRUE(second.AddTooltipButton(Rect(10, 50, 60, 20), u"second page"));
  first.Close();
  second.Close();
  std::vector<QPDFObjectHandle> a = Saved(doc, "tooltips.pdf");
  QPDFObjectHandle fields = Catalog().getKey("/AcroForm").getKey("/Fields");
  ASSERT_TRUE(fields.isArray());
  ASSERT_EQ(fields.getArrayNItems(), 3);
  EXPECT_EQ(fields.getArrayItem(0).getKey("/T").getUTF8Value(), "Tooltip1");
  EXPECT_EQ(fields.getArrayItem(1).getKey("/T").getUTF8Value(), "Tooltip2");
  EXPECT_EQ(fields.getArrayItem(2).getKey("/T").getUTF8Value(), "Tooltip3");
  ASSERT_EQ(a.size(), 2u);
  QPDFObjectHandle b = a[0];
  EXPECT_TRUE(b.isSameObjectAs(fields.getArrayItem(0)));
  EXPECT_EQ(b.getKey("/Subtype").getName(), "/Widget");
  EXPECT_EQ(b.getKey("/FT").getName(), "/Btn");
  EXPECT_EQ(b.getKey("/Ff").getIntValue(), 65536);
  EXPECT_EQ(b.getKey("/F").getIntValue(), 4);
  EXPECT_EQ(b.getKey("/DA").getStringValue(), "/HeBo 12 Tf 0 g");
  EXPECT_EQ(b.getKey("/H").getName(), "/N");
  EXPECT_EQ(b.getKey("/ZNDK").getIntValue(), 1);
  EXPECT_EQ(b.getKey("/MK").getKey("/CA").getUTF8Value(), "Café term");
  EXPECT_EQ(b.getKey("/MK").getKey("/TP").getIntValue(), 1);
  ExpectNumbers(b.getKey("/MK").getKey("/BC"), {0, 0, 0}, "border colour");
  // Grown by the border width and one point on every side; an underline border with its appearance.
  ExpectNumbers(b.getKey("/Rect"), {98, 678, 202, 702}, "grown rectangle");
  EXPECT_EQ(b.getKey("/BS").getKey("/S").getName(), "/U");
  ExpectNumbers(b.getKey("/Border"), {1, 1, 1}, "border");
  QPDFObjectHandle ap = b.getKey("/AP").getKey("/N");
  ASSERT_TRUE(ap.isStream());
  ExpectNumbers(ap.getDict().getKey("/BBox"), {0, 0, 104, 24}, "appearance box");
  EXPECT_NE(ap.getStreamData()->getBuffer(), nullptr);
  EXPECT_FALSE(a[1].hasKey("/AP")) << "no border, no appearance";
  ExpectNumbers(a[1].getKey("/Rect"), {99, 679, 201, 701}, "grown by one point");
}

TEST_F(Annotations, CopiedAndMovedAnnotationsKeepTheirKeys) {
  Page source;
  source.annots.push_back(Annot("<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /Border [0 0 2] /F 4 /C [0 1 0] "
                                "/M (D:20240315093000) /A << /S /URI /URI (https://example.org/a) >> >>"));
  source.annots.push_back(Annot("<< /Type /Annot /Subtype /Highlight /Rect [100 680 200 700] "
                                "/QuadPoints [100 700 200 700 100 680 200 680] /C [1 1 0] >>"));
  PageDocument& doc = OpenPages({source, Page()});
  CAcrobatPage from, to;
  ASSERT_TRUE(doc.GetPage(from, 0));
  ASSERT_TRUE(doc.GetPage(to, 1));
  PDAnnot link;
  from.GetAnnot(link, 0);
  ASSERT_TRUE(to.CopyAnnot(link, Fx(100), Fx(50)));
  EXPECT_FALSE(to.CopyAnnot(PDAnnot(), 0, 0));
  from.MoveAnnot(1, 10, -20);
  from.ScaleAnnot(1, 2, 0.5);
  from.Close();
  to.Close();
  std::vector<QPDFObjectHandle> moved = Saved(doc, "copies.pdf", 0);
  ExpectNumbers(moved[1].getKey("/QuadPoints"), {220, 340, 420, 340, 220, 330, 420, 330}, "moved, then scaled");
  ExpectNumbers(moved[1].getKey("/Rect"), {220, 330, 420, 340}, "moved, then scaled");
  std::vector<QPDFObjectHandle> copied = Saved(doc, "copies.pdf", 1);
  ASSERT_EQ(copied.size(), 1u);
  ExpectNumbers(copied[0].getKey("/Rect"), {110, 60, 160, 80}, "copy moved");
  EXPECT_EQ(copied[0].getKey("/A").getKey("/URI").getUTF8Value(), "https://example.org/a");
  EXPECT_EQ(copied[0].getKey("/M").getUTF8Value(), "D:20240315093000");
  ExpectNumbers(copied[0].getKey("/Border"), {0, 0, 2}, "border");
  ExpectNumbers(copied[0].getKey("/C"), {0, 1, 0}, "colour");
}

// One page with the words "Confidential notes" at (100, 700) and "Public" at (100, 600), and annotations
// 0 red highlight over the first words, pop-up 1       2 red highlight over "Public", pop-up 3
// 4 blue highlight over blank paper                    5 red text note with its own pop-up 6
// 7 typewriter text (intent FreeTextTypeWriter)        8 square      9 link
std::vector<std::string> RemovalObjects() {
  const std::string content =
      "BT /F1 12 Tf 100 700 Td (Confidential notes) Tj ET\nBT /F1 12 Tf 100 600 Td (Public) Tj ET\n";
  std::vector<std::string> o = qvtest::OnePageObjects(
      std::string(), "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R "
                     "11 0 R 12 0 R 13 0 R 14 0 R 15 0 R]");
  auto highlight = [](const std::string& rect, const std::string& quad, const std::string& color,
                      const std::string& popup) {
    return "<< /Type /Annot /Subtype /Highlight /Rect [" + rect + "] /QuadPoints [" + quad + "] /C [" + color + "] " +
           popup + " >>";
  };
  o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  o.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  o.push_back(highlight("98 696 210 712", "98 712 210 712 98 696 210 696", "1 0 0", "/Popup 7 0 R"));
  o.push_back("<< /Type /Annot /Subtype /Popup /Rect [300 700 400 760] /Parent 6 0 R >>");
  o.push_back(highlight("98 596 136 612", "98 612 136 612 98 596 136 596", "1 0 0", "/Popup 9 0 R"));
  o.push_back("<< /Type /Annot /Subtype /Popup /Rect [300 600 400 660] /Parent 8 0 R >>");
  o.push_back(highlight("98 500 200 520", "98 520 200 520 98 500 200 500", "0 0 1", ""));
  o.push_back("<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] /C [1 0 0] /Popup 12 0 R >>");
  o.push_back("<< /Type /Annot /Subtype /Popup /Rect [50 20 150 80] /Parent 11 0 R >>");
  o.push_back("<< /Type /Annot /Subtype /FreeText /IT /FreeTextTypeWriter /Rect [300 300 400 320] /DA (/Helv 12 Tf) >>");
  o.push_back("<< /Type /Annot /Subtype /Square /Rect [400 100 500 200] >>");
  o.push_back("<< /Type /Annot /Subtype /Link /Rect [100 100 200 150] >>");
  return o;
}

// The indexes the remaining annotations had on the page as written (object numbers may change on writing).
std::set<int> OriginalIndexes(CAcrobatPage& page, const std::vector<int>& idAt) {
  std::set<int> indexes;
  for (int i = 0; i < page.GetNumAnnots(); ++i) {
    PDAnnot annot;
    page.GetAnnot(annot, i);
    const int id = static_cast<int>(CosObjGetID(PDAnnotGetCosObj(annot)));
    for (size_t k = 0; k < idAt.size(); ++k)
      if (idAt[k] == id) indexes.insert(static_cast<int>(k));
  }
  return indexes;
}

CAnnotNameSet Names(std::initializer_list<const char16_t*> names) {
  CAnnotNameSet set;
  for (const char16_t* n : names) set[CStringW(n)] = 1;
  return set;
}

TEST_F(Annotations, RemovalBySelectionTakesThePopUpsAlong) {
  qvtest::WritePdfObjects(m_tree.Linux("marked.pdf"), RemovalObjects());
  PDColorValueRec red = Rgb(1, 0, 0).ToPDColorValue();
  CAnnotColorArray redOnly;
  redOnly.Add(red);
  struct Case {
    const char* what;
    CAnnotNameSet subtypes, intents;
    std::set<int> removeIndexes;
    int popups;
    CAnnotColorArray colors;
    const char16_t* pattern;
    std::set<int> left;
  };
  const Case cases[] = {
      {"highlights with their pop-ups", Names({u"Highlight"}), CAnnotNameSet(), {}, 1, {}, nullptr, {5, 6, 7, 8, 9}},
      {"pop-ups kept without the flag", Names({u"Highlight"}), CAnnotNameSet(), {}, 0, {}, nullptr, {1, 3, 5, 6, 7, 8, 9}},
      {"flag other than 1 keeps them", Names({u"Highlight"}), CAnnotNameSet(), {}, 2, {}, nullptr, {1, 3, 5, 6, 7, 8, 9}},
      {"red ones only", Names({u"Highlight"}), CAnnotNameSet(), {}, 1, redOnly, nullptr, {4, 5, 6, 7, 8, 9}},
      {"red text notes and highlights", Names({u"Highlight", u"Text"}), CAnnotNameSet(), {}, 1, redOnly, nullptr, {4, 7, 8, 9}},
      {"over text that matches", Names({u"Highlight"}), CAnnotNameSet(), {}, 1, {}, u"^Confidential", {2, 3, 4, 5, 6, 7, 8, 9}},
      {"object number, any subtype", CAnnotNameSet(), CAnnotNameSet(), {8}, 1, {}, nullptr, {0, 1, 2, 3, 4, 5, 6, 7, 9}},
      {"intent", CAnnotNameSet(), Names({u"FreeTextTypeWriter"}), {}, 1, {}, nullptr, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(n++) + ".pdf";
    m_tree.Write(name, qvtest::ReadBytes(m_tree.Linux("marked.pdf")));
    PageDocument& doc = OpenFile(name);
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    std::vector<int> idAt;
    CAnnotIdSet ids;
    for (int i = 0; i < page.GetNumAnnots(); ++i) {
      PDAnnot annot;
      page.GetAnnot(annot, i);
      idAt.push_back(static_cast<int>(CosObjGetID(PDAnnotGetCosObj(annot))));
      if (c.removeIndexes.count(i)) ids[idAt.back()] = 1;
    }
    ASSERT_EQ(idAt.size(), 10u);
    CRegularExpression expression;
    if (c.pattern) {
      ASSERT_TRUE(expression.CompileW(c.pattern));
    }
    EXPECT_TRUE(page.RemoveMatchingAnnots(c.subtypes, c.intents, ids, c.popups, c.colors, c.pattern != nullptr,
                                          c.pattern ? &expression : nullptr));
    EXPECT_EQ(OriginalIndexes(page, idAt), c.left) << c.what;
  }
  // One of them saved: the file stays sound.
  PageDocument& last = *m_docs.front();
  EXPECT_EQ(Saved(last, "removed.pdf").size(), 5u);
}

// Notes that share one pop-up whose own /Popup leads back to a note: the notes and the pop-up go once
// each, the square stays, and the saved file is sound.
TEST_F(Annotations, SharedAndLoopingPopUpsAreRemovedOnce) {
  const std::string rect = " /Rect [10 10 50 50]";
  std::vector<std::string> objects = qvtest::OnePageObjects("", "/Annots [4 0 R 5 0 R 6 0 R 7 0 R]");
  objects.push_back("<< /Type /Annot /Subtype /Text" + rect + " /Popup 6 0 R >>");
  objects.push_back("<< /Type /Annot /Subtype /Text" + rect + " /Popup 6 0 R >>");
  objects.push_back("<< /Type /Annot /Subtype /Popup" + rect + " /Parent 4 0 R /Popup 4 0 R >>");
  objects.push_back("<< /Type /Annot /Subtype /Square" + rect + " >>");
  qvtest::WritePdfObjects(m_tree.Linux("popups.pdf"), objects);
  PageDocument& doc = OpenFile("popups.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  std::vector<int> idAt;
  for (int i = 0; i < page.GetNumAnnots(); ++i) {
    PDAnnot annot;
    page.GetAnnot(annot, i);
    idAt.push_back(static_cast<int>(CosObjGetID(PDAnnotGetCosObj(annot))));
  }
  EXPECT_TRUE(page.RemoveAnnotsByKeys(Names({u"Text"}), CAnnotNameSet(), CAnnotIdSet(), 1));
  EXPECT_EQ(OriginalIndexes(page, idAt), (std::set<int>{3}));
  EXPECT_EQ(Saved(doc, "without.pdf").size(), 1u);
}

TEST_F(Annotations, AreaTestsRemovalAndFlags) {
  qvtest::WritePdfObjects(m_tree.Linux("marked.pdf"), RemovalObjects());
  PageDocument& doc = OpenFile("marked.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  int popup = 0;
  EXPECT_TRUE(page.GetPopupIndex(5, popup));
  EXPECT_EQ(popup, 6);
  EXPECT_FALSE(page.GetPopupIndex(4, popup));
  EXPECT_EQ(popup, -1);
  CFixedArray numbers;
  PDAnnot annot;
  page.GetAnnot(annot, 0);
  ASSERT_TRUE(page.GetAnnotQuadPoints(annot, numbers));
  EXPECT_EQ(numbers.GetSize(), 8);
  EXPECT_EQ(numbers[2], Fx(210));
  page.GetAnnot(annot, 8);
  EXPECT_FALSE(page.GetAnnotQuadPoints(annot, numbers));

  EXPECT_FALSE(page.HasNoLinkOverRect(Rect(100, 150, 200, 100)));
  EXPECT_TRUE(page.HasNoLinkOverRect(Rect(150, 150, 250, 100))) << "half covered";
  EXPECT_TRUE(page.HasAnnotOverRect(Rect(400, 200, 500, 100))) << "the square";
  EXPECT_FALSE(page.HasAnnotOverRect(Rect(500, 500, 560, 460)));

  // Red highlights shown and unlocked, the others (mode 2) turned the other way.
  ASSERT_TRUE(page.SetAnnotVisibilityAndLock(ASAtomFromString("Highlight"), Rgb(1, 0, 0), 2, true, false, true, true));
  PDAnnot blue;
  page.GetAnnot(blue, 4);
  page.GetAnnot(annot, 0);
  EXPECT_EQ(PDAnnotGetFlags(annot) & (pdAnnotHidden | pdAnnotLock), 0u);
  EXPECT_EQ(PDAnnotGetFlags(blue) & (pdAnnotHidden | pdAnnotLock), static_cast<ASUns32>(pdAnnotHidden | pdAnnotLock));
  // Mode 1 leaves the other colour alone.
  ASSERT_TRUE(page.SetAnnotVisibilityAndLock(ASAtomFromString("Highlight"), Rgb(1, 0, 0), 1, false, false, true, false));
  EXPECT_EQ(PDAnnotGetFlags(annot) & pdAnnotHidden, static_cast<ASUns32>(pdAnnotHidden));
  EXPECT_EQ(PDAnnotGetFlags(blue) & (pdAnnotHidden | pdAnnotLock), static_cast<ASUns32>(pdAnnotHidden | pdAnnotLock));

  int count = -1;
  page.RemoveAnnotsInRect(Rect(450, 200, 550, 100), 0.5, "Circle", false, count);
  EXPECT_EQ(count, 0) << "no circle there";
  page.RemoveAnnotsInRect(Rect(450, 200, 550, 100), 0.5, "Square", false, count);
  EXPECT_EQ(count, 1) << "the square lies half inside";
  page.RemoveAnnotsInRect(Rect(0, 792, 612, 0), 0.01, nullptr, true, count);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(page.GetNumAnnots(), 0);
  page.Close();
  EXPECT_FALSE(page.RemoveAnnot(0)) << "no page";
  EXPECT_TRUE(Saved(doc, "emptied.pdf").empty());
}

TEST_F(Annotations, HelpersReadTheFileAttachmentOfAnotherProducer) {
  PageDocument& doc = OpenFixture("rl_attachment.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_EQ(page.GetNumAnnots(), 1);
  PDAnnot clip;
  page.GetAnnot(clip, 0);
  CStringW path;
  ASSERT_TRUE(GetAnnotFilePath(clip, path));
  EXPECT_EQ(pagetest::Utf8(path), "notes.txt");
  EXPECT_EQ(std::string(GetAnnotContentsText(clip, true).GetString()), "notes.txt attached to page 1");
  ASText contents = GetAnnotContentsASText(clip);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(pagetest::Utf8(CStringW(CASText(contents).GetUnicode())), "notes.txt attached to page 1");
  ASTextDestroy(contents);
  EXPECT_EQ(std::string(ASAtomGetString(CosNameValue(GetAnnotDictEntry(clip, "Name")))), "Paperclip");
  EXPECT_EQ(CosObjGetType(GetAnnotDictEntry(clip, nullptr)), CosNull);
  CFixedRectArray rects;
  ASSERT_TRUE(GetAnnotRects(clip, rects));
  ASSERT_EQ(rects.GetSize(), 1);
  EXPECT_EQ(rects[0].left, Fx(72));
  EXPECT_EQ(rects[0].top, Fx(664));
}

TEST_F(Annotations, HelpersOnEntriesOfEveryShape) {
  Page layout;
  const char* annots[] = {
      "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /FS << /Type /Filespec /UF (only-uf.txt) >> >>",
      "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /FS << /F (f.txt) /UF (uf.txt) >> >>",
      "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /FS << /Unix (/tmp/u.txt) /UF (uf.txt) >> >>",
      "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /FS (plain.txt) >>",
      "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /FS 12 >>",
      "<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Contents (a\tb\r\n) >>",
      "<< /Type /Annot /Subtype /Highlight /Rect [0 0 9 9] /QuadPoints [0 20 10 20 0 10 10 10 30 60 50 60 30 40 50 40] >>",
      "<< /Type /Annot /Subtype /Underline /Rect [0 0 9 9] /QuadPoints [0 20 10 20 0 10 10 10 1 2 3 4] >>",
      "<< /Type /Annot /Subtype /StrikeOut /Rect [0 0 9 9] >>",
  };
  for (const char* a : annots) layout.annots.push_back(Annot(a));
  PageDocument& doc = OpenPages({layout});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  auto at = [&](int i) {
    PDAnnot annot;
    page.GetAnnot(annot, i);
    return annot;
  };
  const struct {
    int index;
    bool found;
    const char* path;
  } paths[] = {{0, true, "only-uf.txt"}, {1, true, "f.txt"}, {2, true, "/tmp/u.txt"}, {3, true, "plain.txt"},
               {4, false, ""}, {5, false, ""}};
  for (const auto& c : paths) {
    CStringW path(u"stale");
    EXPECT_EQ(GetAnnotFilePath(at(c.index), path), c.found) << c.index;
    EXPECT_EQ(pagetest::Utf8(path), c.path) << c.index;
  }
  EXPECT_EQ(std::string(GetAnnotContentsText(at(5), true).GetString()), "a b");
  EXPECT_EQ(std::string(GetAnnotContentsText(at(5), false).GetString()), "a\tb");
  EXPECT_EQ(GetAnnotContentsASText(at(0)), nullptr) << "no contents";
  CFixedRectArray rects;
  GetAnnotRects(at(6), rects);
  ASSERT_EQ(rects.GetSize(), 2);
  EXPECT_EQ(rects[1].left, Fx(30));
  EXPECT_EQ(rects[1].top, Fx(60));
  GetAnnotRects(at(7), rects);
  EXPECT_EQ(rects.GetSize(), 1) << "the last four numbers make no quadrilateral";
  GetAnnotRects(at(8), rects);
  EXPECT_EQ(rects.GetSize(), 0) << "markup without quadrilaterals";

  PDAnnot note;
  ASSERT_TRUE(CreateTextAnnot(page.GetPage(), "unused", note));
  ASSERT_TRUE(PDAnnotIsValid(note));
  EXPECT_EQ(PDAnnotGetSubtype(note), ASAtomFromString("Text"));
  EXPECT_EQ(page.GetNumAnnots(), 9) << "made, not added";
}

}  // namespace
