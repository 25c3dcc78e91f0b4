// Search and mark on real and written PDFs, saved and read back: annotation dictionaries through QPDF
// (subtype, colour, title, subject, contents, quadrilaterals against pdftotext's word boxes), qpdf --check,
// the colour under the words in pdftoppm's pixels, repeated runs, and the view's text selection.
#include <algorithm>
#include <cmath>

#include "SearchHost.h"
#include "document/FeatureSettings.h"
#include "document/PageSelection.h"
#include "foundation/MachineFacts.h"
#include "host/ui/PageViews.h"
#include "tests/page/DrawingChecks.h"
#include "tools/TextSelections.h"

namespace {

using searchtest::Line;

// Plain copies of the values, so the checks can go on after the QPDF object that owned the handles
// is gone. A key missing from the file leaves its string or vector empty.
struct Annot {
  std::string subtype, title, subject, contents;
  std::vector<double> color, quads;
  // Counts from zero in the order of the page tree, the same numbering as the page argument of
  // Item.
  int page = 0;
};

// Every annotation of the saved file, page by page.
std::vector<Annot> ReadAnnots(const std::string& path) {
  QPDF q;
  q.processFile(path.c_str());
  std::vector<Annot> out;
  int index = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    for (QPDFAnnotationObjectHelper& a : page.getAnnotations()) {
      QPDFObjectHandle d = a.getObjectHandle();
      Annot annot;
      annot.page = index;
      annot.subtype = d.getKey("/Subtype").getName();
      // Pointers to members let one loop fill three strings. A key that is absent or not a string
      // leaves its field empty, so a missing /T and an empty one look the same to the tests.
      for (auto [key, field] : {std::pair<const char*, std::string*>{"/T", &annot.title}, {"/Subj", &annot.subject},
                                {"/Contents", &annot.contents}}) {
        if (d.getKey(key).isString()) *field = d.getKey(key).getUTF8Value();
      }
      for (const char* key : {"/C", "/QuadPoints"}) {
        // Wrapping the key in std::string compares the characters; two const char pointers would
        // compare addresses.
        std::vector<double>& numbers = std::string(key) == "/C" ? annot.color : annot.quads;
        if (d.getKey(key).isArray())
          for (QPDFObjectHandle& n : d.getKey(key).aitems()) numbers.push_back(n.getNumericValue());
      }
      out.push_back(annot);
    }
    ++index;
  }
  return out;
}

class Marking : public SearchHost {
 protected:
  // The defaults give a red mark (255 is the low byte of a COLORREF), no limit to a page and no
  // note.
  static CHighlightText Item(const char16_t* text, int color = 255, int page = -1, const char16_t* note = u"") {
    CHighlightText item;
    item.Text = text;
    item.Color = color;
    item.PageNum = page;
    item.Note = note;
    return item;
  }
};

// The quadrilateral's box (top-left origin, as pdftotext gives it) lies within a point of the words'.
void ExpectQuadOver(const Annot& annot, const std::vector<drawtest::Word>& words, double pageHeight) {
  // Eight numbers are one quadrilateral, four x, y pairs. The assertion leaves this helper before
  // the loop can read past a shorter list.
  ASSERT_EQ(annot.quads.size(), 8u);
  // The bounds start inside out, so the first corner sets all four of them.
  double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
  // Even indexes are x and odd ones y. PDF counts y from the bottom, so a corner at 711 on a page
  // 841.89 high becomes 130.89 from the top. Taking minimum and maximum makes the order of the
  // corners irrelevant here.
  for (size_t i = 0; i < 8; i += 2) {
    xMin = std::min(xMin, annot.quads[i]), xMax = std::max(xMax, annot.quads[i]);
    yMin = std::min(yMin, pageHeight - annot.quads[i + 1]), yMax = std::max(yMax, pageHeight - annot.quads[i + 1]);
  }
  // The words must be at least one, on one line, from left to right: the first gives the left edge
  // and the vertical extent, the last only the right edge.
  EXPECT_NEAR(xMin, words.front().xMin, 1.0);
  EXPECT_NEAR(xMax, words.back().xMax, 1.0);
  EXPECT_NEAR(yMin, words.front().yMin, 1.0);
  EXPECT_NEAR(yMax, words.front().yMax, 1.0);
}

TEST_F(Marking, ItemsWithInlineOptionsOnARealReport) {
  CAcrobatDoc& doc = Fixture("rl_report_multiline.pdf");
  CHighlightTextArray items;
  // Options in braces inside the text take the place of the item's fields: the default red gives
  // way to green. The comma in the note must not end the option, which is why one is there.
  items.Add(Item(u"Site North,{color:00FF00}, {note:plan, not actual},{author:QA Team},{subject:Check}"));
  // The same settings through the fields instead of the text, again with a comma in the note.
  items.Add(Item(u"Staff numbers", 0xFF0000, 0, u"people, in total"));
  items.Add(Item(u"Training hours,{color:F0F}", 255, 0));  // a three-digit colour reads as black
  items.Add(Item(u"Quarterly Report", 255, 2));  // on every page but asked for page 2 only
  CPageSelection all;
  UINT count = 0;
  // The call returns success and hands back the number of markups made, here one for each item.
  // The last argument picks the kind: 0 gives highlights, 1 underlines in the next test.
  ASSERT_TRUE(doc.SearchAndComment(items, all, false, false, true, count, false, 0));
  EXPECT_EQ(count, 4u);
  const std::string path = Save(doc, "marked.pdf");
  const std::vector<Annot> annots = ReadAnnots(path);
  ASSERT_EQ(annots.size(), 4u);
  // Finds a mark by its contents, so the test does not depend on the order in which marks were
  // added. When nothing matches it returns an empty Annot, and the checks that follow fail instead
  // of reading past the end.
  auto withContents = [&annots](const std::string& contents) {
    const auto it = std::find_if(annots.begin(), annots.end(), [&](const Annot& a) { return a.contents == contents; });
    return it == annots.end() ? Annot() : *it;
  };
  EXPECT_EQ(withContents("Quarterly Report").page, 2);
  EXPECT_EQ(withContents("Training hours").color, (std::vector<double>{0, 0, 0}));
  const Annot site = withContents("plan, not actual"), staff = withContents("people, in total");
  EXPECT_EQ(site.subtype, "/Highlight");
  EXPECT_EQ(site.color, (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(site.title, "QA Team");
  EXPECT_EQ(site.subject, "Check");
  EXPECT_EQ(staff.contents, "people, in total");
  EXPECT_EQ(staff.color, (std::vector<double>{0, 0, 1}));  // 0xFF0000 is blue in a COLORREF
  EXPECT_EQ(staff.title, "");
  const double height = 841.8898;  // A4
  // pdftotext counts pages from 1, so this is page index 0.
  const std::vector<drawtest::Word> words = drawtest::Words(path, 1);
  auto first = [&words](const char* text) {
    const std::vector<drawtest::Word> found = drawtest::Find(words, text);
    return found.empty() ? drawtest::Word{} : found.front();
  };
  ExpectQuadOver(site, {first("Site"), first("North")}, height);
  ExpectQuadOver(staff, {first("Staff"), first("numbers")}, height);
  // The colour shows under the words: green in "Site North", still dark where the glyphs are.
  const drawtest::Pixels pixels = drawtest::Render(m_tree, "marked.pdf", 1);
  const drawtest::Word north = first("North");
  // Walks along the middle of the word in steps of one point, with y turned back to count from the
  // bottom. Only a few hits are asked for, because samples that land on a glyph are dark.
  int green = 0;
  for (double x = north.xMin; x < north.xMax; x += 1)
    if (pixels.Is(x, height - (north.yMin + north.yMax) / 2, 0, 255, 0, 60)) ++green;
  EXPECT_GT(green, 3);

  // A second run over the saved file adds nothing: the places are covered already.
  CAcrobatDoc again;
  // A new document object read from the saved file, so what is already covered can only be learned
  // from the annotations in it.
  ASSERT_TRUE(again.OpenW(W("marked.pdf")));
  ASSERT_TRUE(again.SearchAndComment(items, all, false, false, true, count, false, 0));
  // The run still succeeds, and count drops from 4 to 0, so it is set anew by each run and not
  // added to.
  EXPECT_EQ(count, 0u);
}

TEST_F(Marking, PagesKindsAndLinesOfWrittenPages) {
  std::vector<searchtest::PageSpec> pages;
  // Six identical pages: only the page numbers in the items can decide where marks appear.
  for (int p = 0; p < 6; ++p)
    pages.emplace_back(Line(1, 12, 72, 700, "apple pie") + Line(1, 12, 400, 600, "Hello") + Line(1, 12, 72, 580, "World"));
  OpenPages(pages, "six.pdf");
  // The reference is to the document itself, not to the entry in m_docs, and is used again at the
  // end after another document has been opened.
  CAcrobatDoc& doc = *m_docs.back();
  CHighlightTextArray items;
  items.Add(Item(u"apple", 255, 2));
  items.Add(Item(u"apple", 255, 5));
  // Across two lines of different extent: two markups.
  items.Add(Item(u"Hello World", 0x00FF00, 4));
  UINT count = 0;
  // An end of -1 reaches the last page, as the mark expected on page 5 shows. The count is of
  // markups and not of hits: 1 + 1 for "apple" and 2 for the hit across two lines.
  ASSERT_TRUE(doc.SearchAndCommentRange(items, 0, -1, false, true, false, count, true));
  EXPECT_EQ(count, 4u);
  std::vector<Annot> annots = ReadAnnots(Save(doc, "kinds.pdf"));
  ASSERT_EQ(annots.size(), 4u);
  std::vector<int> onPages;
  for (const Annot& a : annots) {
    onPages.push_back(a.page);
    // With these arguments a mark without an author carries the user's name and no contents,
    // unlike the marks of the test above.
    EXPECT_EQ(a.title, std::string(GetUserNameString().GetString()));
    EXPECT_EQ(a.contents, "");
  }
  // ReadAnnots goes page by page, so the pages ascend although the items name 2, 5 and 4.
  EXPECT_EQ(onPages, (std::vector<int>{2, 4, 4, 5}));

  // Underlines on every page; -1 among the pages allows every page.
  OpenPages(pages, "six-again.pdf");
  CAcrobatDoc& fresh = *m_docs.back();
  items.RemoveAll();
  items.Add(Item(u"pie", 255, -1));
  items.Add(Item(u"pie", 255, 3));
  CPageSelection all;
  ASSERT_TRUE(fresh.SearchAndComment(items, all, false, false, false, count, false, 1));
  // One on each of the six pages: the item for page 3 neither narrows the search nor marks that
  // page twice.
  EXPECT_EQ(count, 6u);
  annots = ReadAnnots(Save(fresh, "underlined.pdf"));
  EXPECT_EQ(std::count_if(annots.begin(), annots.end(), [](const Annot& a) { return a.subtype == "/Underline"; }), 6);

  CHighlightTextArray none;
  EXPECT_FALSE(doc.SearchAndComment(none, all, false, false, false, count, false, 0));
  CAcrobatDoc closed;
  EXPECT_FALSE(closed.SearchAndComment(items, all, false, false, false, count, false, 0));
  // count held 6 after the underlines, so a refused call has to reset it.
  EXPECT_EQ(count, 0u);
}

TEST_F(Marking, ExpressionsInsideAnAreaOfARealInvoice) {
  CAcrobatDoc& doc = Fixture("rl_invoice.pdf");
  CHighlightSettings settings;
  // One expression to a line, split by CR LF. The second does not match inside the invoice number:
  // in "2024-0042" the two digits "00" are followed by "4" and not by a hyphen.
  settings.Regex = u"INV-\\d+-\\d+\r\n\\d{4}-\\d{2}-\\d{2}";
  settings.Color = 0x00FFFF;  // yellow
  settings.AddComments = true;
  settings.UseProcessingArea = true;
  settings.Area = ASFixedRect{FloatToASFixed(410), FloatToASFixed(40), FloatToASFixed(520), FloatToASFixed(60)};
  UINT count = 0;
  ASSERT_TRUE(doc.HighlightRegexList(settings, count, false));
  // The area takes in the invoice number and leaves out both dates.
  EXPECT_EQ(count, 1u);
  // The second run covers the whole page with another kind of mark. The highlight from the first
  // run does not count as cover for a strike-out, so the number is marked again.
  settings.UseProcessingArea = false;
  settings.Type = 2;
  ASSERT_TRUE(doc.HighlightRegexList(settings, count, false));
  EXPECT_EQ(count, 3u);  // the number again as a strike-out, and both dates
  const std::string path = Save(doc, "invoice.pdf");
  const std::vector<Annot> annots = ReadAnnots(path);
  ASSERT_EQ(annots.size(), 4u);
  EXPECT_EQ(annots[0].subtype, "/Highlight");
  // With AddComments the matched text becomes the contents.
  EXPECT_EQ(annots[0].contents, "INV-2024-0042");
  EXPECT_EQ(annots[0].color, (std::vector<double>{1, 1, 0}));
  ExpectQuadOver(annots[0], drawtest::Find(drawtest::Words(path, 1), "INV-2024-0042"), 841.8898);
  EXPECT_EQ(annots[3].subtype, "/StrikeOut");

  settings.Regex.Empty();
  EXPECT_FALSE(doc.HighlightRegexList(settings, count, false));
  EXPECT_EQ(count, 0u);
}

TEST_F(Marking, TheViewsTextSelection) {
  OpenPages({{Line(1, 12, 72, 700, "one two three") + Line(1, 12, 72, 600, "other")}}, "selection.pdf");
  CAcrobatDoc& doc = *m_docs.back();
  AVDoc view = AVDocOpenFromPDDoc(doc.m_pdDoc, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(doc.HighlightViewSelection(view, 0x00FFFF));  // no selection
  // Three words on one line, as a user would select them.
  auto quad = [](double l, double r) {
    return ASFixedQuad{{FloatToASFixed(l), FloatToASFixed(711)}, {FloatToASFixed(r), FloatToASFixed(711)},
                       {FloatToASFixed(l), FloatToASFixed(697)}, {FloatToASFixed(r), FloatToASFixed(697)}};
  };
  host::ui::SetTextSelection(view, 0, {quad(72, 93), quad(96, 113), quad(116, 144)}, true);
  CPageTextSelectionArray quads;
  ASSERT_TRUE(GetViewSelectionQuads(view, quads));
  EXPECT_EQ(quads.GetSize(), 3);
  // Works in place: the gaps of 3 points, 93 to 96 and 113 to 116, are closed and one quad from 72
  // to 144 is left.
  MergeSelectionQuads(quads);
  ASSERT_EQ(quads.GetSize(), 1);
  EXPECT_EQ(quads[0].TopRight.h, FloatToASFixed(144));
  int page = -1;
  ASFixedRect bounds{};
  ASSERT_TRUE(GetTextSelectionBounds(view, page, bounds));
  EXPECT_EQ(page, 0);
  EXPECT_EQ(bounds.right, FloatToASFixed(144));

  ASSERT_TRUE(doc.HighlightViewSelection(view, 0x00FFFF));
  EXPECT_EQ(AVDocGetSelectionType(view), ASAtomNull);  // cleared
  EXPECT_FALSE(GetViewSelectionQuads(view, quads));
  const std::vector<Annot> annots = ReadAnnots(Save(doc, "selected.pdf"));
  ASSERT_EQ(annots.size(), 1u);
  EXPECT_EQ(annots[0].subtype, "/Highlight");
  // Compared exactly, since whole points survive the conversion to fixed point and back. The one
  // entry also shows that the earlier call without a selection added nothing.
  EXPECT_EQ(annots[0].quads, (std::vector<double>{72, 711, 144, 711, 72, 697, 144, 697}));
  EXPECT_EQ(annots[0].color, (std::vector<double>{1, 1, 0}));
  // True closes the view without saving.
  AVDocClose(view, true);
}

}  // namespace
