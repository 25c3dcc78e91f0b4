// The Bates text of a page: from a form marked as a Bates number in the content, else from the first
// "BatesN" annotation with an appearance.
#include "PageHost.h"
#include "page/BatesText.h"

namespace {

using pagetest::Annot;
using pagetest::Form;
using pagetest::Line;
using pagetest::Page;


Form BatesForm(const std::string& content, const char* privateName = "BatesN") {
  Form f;
  f.name = "Fm1";
  f.content = content;
  f.extra = std::string("/PieceInfo << /ADBE_CompoundType << /Private /") + privateName + " >> >>";
  return f;
}

Annot BatesAnnot(const std::string& appearance) {
  return Annot("<< /Type /Annot /Subtype /BatesN /Rect [400 20 580 40] >>", appearance);
}

class BatesText : public PageHost {};

TEST_F(BatesText, FormsAndAnnotations) {
  std::vector<Page> pages(7);
  // 1: a Bates form with one text element.
  pages[0].content = Line(1, 10, 50, 700, "Body") + "q /Fm1 Do Q";
  pages[0].forms = {BatesForm(Line(1, 10, 500, 24, "ABC000123"))};
  // 2: prefix and number in two text elements: the later one.
  pages[1].content = "/Fm1 Do";
  pages[1].forms = {BatesForm(Line(1, 10, 450, 24, "CASE-") + Line(1, 10, 500, 24, "000456"))};
  // 3: a Bates form and a Bates annotation: the form.
  pages[2].content = "/Fm1 Do";
  pages[2].forms = {BatesForm(Line(1, 10, 500, 24, "FROMFORM"))};
  pages[2].annots = {BatesAnnot(Line(1, 10, 500, 24, "FROMANNOT"))};
  // 4: the same mark with another name: not a Bates form.
  pages[3].content = "/Fm1 Do";
  pages[3].forms = {BatesForm(Line(1, 10, 500, 24, "NOTBATES"), "Watermark")};
  // 5: two Bates annotations, the first without an appearance: the second one's text.
  pages[4].content = Line(1, 10, 50, 700, "Body");
  pages[4].annots = {BatesAnnot(""), BatesAnnot(Line(1, 10, 500, 24, "XYZ0042"))};
  // 6: a Bates annotation with an appearance dictionary but no normal appearance ends the search.
  pages[5].annots = {Annot("<< /Type /Annot /Subtype /BatesN /Rect [400 20 580 40] /AP << /D 1 >> >>"),
                     BatesAnnot(Line(1, 10, 500, 24, "NEVER"))};
  // 7: a Bates form inside another form is reached too.
  pages[6].content = "/Fm2 Do";
  Form outer;
  outer.name = "Fm2";
  outer.content = "/Fm1 Do";
  pages[6].forms = {BatesForm(Line(1, 10, 500, 24, "NESTED7")), outer};

  PageDocument& doc = OpenPages(pages);
  struct {
    bool found;
    const char* text;
  } expected[] = {{true, "ABC000123"}, {true, "000456"}, {true, "FROMFORM"}, {false, ""},
                  {true, "XYZ0042"},   {false, ""},      {true, "NESTED7"}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    CString text = "stale";
    EXPECT_EQ(page.GetBatesText(text), expected[i].found);
    EXPECT_STREQ(text.GetString(), expected[i].text);
  }
}

TEST_F(BatesText, PlainTextIsNoBatesNumberAndAFormTestsItsMark) {
  PageDocument& fixture = OpenFixture("rl_bates_single.pdf");
  CAcrobatPage plain;
  ASSERT_TRUE(fixture.GetPage(plain, 0));
  CString text;
  EXPECT_FALSE(plain.GetBatesText(text));
  EXPECT_TRUE(text.IsEmpty());

  Page p("/Fm1 Do /Fm2 Do");
  Form other;
  other.name = "Fm2";
  other.content = Line(1, 10, 500, 24, "X");
  p.forms = {BatesForm(Line(1, 10, 500, 24, "B1")), other};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  EXPECT_TRUE(IsBatesForm(PDEContentGetElem(page.GetContent(), 0)));
  EXPECT_FALSE(IsBatesForm(PDEContentGetElem(page.GetContent(), 1)));
  page.ReleaseContent();
}

}  // namespace
