// Page text through the host's word finder: view-space areas on pages of every rotation checked against
// pdftotext, separators from the word attributes, the overlap threshold, several areas, quadrilaterals,
// markup annotations and the annotation text that page text appends.
#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

#include "PageHost.h"

namespace {

using pagetest::Annot;
using pagetest::Line;
using pagetest::Page;
using pagetest::Rect;
using pagetest::Utf8;

struct BoxedWord {
  std::string text;
  double xMin, yMin, xMax, yMax;  // view space: top-left origin, y down
};

// pdftotext's words of one page (1-based) with their boxes on the page as displayed.
std::vector<BoxedWord> PopplerWords(const std::string& path, int page) {
  qvtest::ProgramRun run = qvtest::RunProgram(
      {"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), path, "-"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<BoxedWord> words;
  std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(run.output.begin(), run.output.end(), word), end; it != end; ++it) {
    words.push_back(BoxedWord{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  return words;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  std::sort(out.begin(), out.end());
  return out;
}

class PageText : public PageHost {};

// The words of a view-space area are those pdftotext places there, on pages of every rotation.
TEST_F(PageText, AreaTextMatchesPdftotextAtEveryRotation) {
  PageDocument& doc = OpenFixture("qpdf_rotate_0_90_180_270.pdf");
  PDWordFinder wf = WordFinder(doc);
  const int rotations[] = {0, 90, 180, 270};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("rotation " + std::to_string(rotations[i]));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    EXPECT_EQ(page.GetRotate(), rotations[i]);
    std::vector<BoxedWord> words = PopplerWords(m_tree.Linux("qpdf_rotate_0_90_180_270.pdf"), i + 1);
    // The line that starts with "Page" ("Page index N, page label M"): every word of it and no other.
    auto first = std::find_if(words.begin(), words.end(), [](const BoxedWord& w) { return w.text == "Page"; });
    ASSERT_NE(first, words.end());
    const size_t start = static_cast<size_t>(first - words.begin());
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    std::vector<std::string> expected;
    for (size_t k = start; k < start + 6; ++k) {
      l = std::min(l, words[k].xMin), t = std::min(t, words[k].yMin);
      r = std::max(r, words[k].xMax), b = std::max(b, words[k].yMax);
      expected.push_back(words[k].text);
    }
    std::sort(expected.begin(), expected.end());
    CStringW text;
    EXPECT_TRUE(page.GetTextW(wf, Rect(l, t, r, b), true, text, false, 0.5));
    EXPECT_EQ(Split(Utf8(text)), expected) << Utf8(text);
    EXPECT_EQ(Utf8(text).back(), '\n');
    // One word's own box takes that word alone.
    CStringW single;
    EXPECT_TRUE(page.GetTextW(wf, Rect(first->xMin, first->yMin, first->xMax, first->yMax), true, single, false, 0.5));
    EXPECT_EQ(Utf8(single).substr(0, 4), "Page");
    EXPECT_EQ(Split(Utf8(single)), std::vector<std::string>{"Page"});
  }
}

TEST_F(PageText, WholePageAndInvoiceBoxAgreeWithPdftotext) {
  PageDocument& doc = OpenFixture("rl_invoice.pdf");
  PDWordFinder wf = WordFinder(doc);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  std::vector<BoxedWord> words = PopplerWords(m_tree.Linux("rl_invoice.pdf"), 1);
  std::vector<std::string> all;
  for (auto& w : words) all.push_back(w.text);
  std::sort(all.begin(), all.end());
  CString text;
  EXPECT_TRUE(page.GetText(wf, Rect(0, 0, 0, 0), false, text, false));
  EXPECT_EQ(Split(text.GetString()), all);
  // The box at the top right (x 340..540, y 730..810 on the A4 page) in view space.
  const double height = 841.89;
  std::vector<std::string> inBox;
  for (auto& w : words) {
    const double cx = (w.xMin + w.xMax) / 2, cy = (w.yMin + w.yMax) / 2;
    if (cx > 340 && cx < 540 && cy > height - 810 && cy < height - 730) inBox.push_back(w.text);
  }
  std::sort(inBox.begin(), inBox.end());
  ASSERT_FALSE(inBox.empty());
  EXPECT_TRUE(page.GetText(wf, Rect(340, height - 810, 540, height - 730), true, text, false));
  EXPECT_EQ(Split(text.GetString()), inBox) << text.GetString();
}

// Two words on a line and one on the next: a space after a word followed by one, a line feed after the
// last word of a line, never a carriage return.
TEST_F(PageText, SeparatorsComeFromTheWordAttributes) {
  PageDocument& doc = OpenPages({Page{Line(1, 12, 72, 700, "Hello World") + Line(1, 12, 72, 680, "Second")}});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CStringW text;
  EXPECT_TRUE(page.GetTextW(WordFinder(doc), Rect(0, 0, 0, 0), false, text, false, 0.5));
  EXPECT_EQ(Utf8(text), "Hello World\nSecond\n");
}

// A word half inside a small area is taken at 0.5; 40 % inside is not; an area inside a big word takes it.
TEST_F(PageText, OverlapThreshold) {
  // "MMMM" in Helvetica 50 at (100, 400): 4 x 0.833 x 50 = 166.6 points wide.
  PageDocument& doc = OpenPages({Page{Line(1, 50, 100, 400, "MMMM")}});
  PDWordFinder wf = WordFinder(doc);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASFixedRect wordBox;
  {
    CStringW t;
    ASSERT_TRUE(page.GetTextW(wf, Rect(0, 0, 0, 0), false, t, false, 0.5));
  }
  // The word's view box from the word finder itself.
  PDWord first = nullptr;
  ASInt32 n = 0;
  PDWordFinderAcquireWordList(wf, 0, &first, nullptr, nullptr, &n);
  ASSERT_EQ(n, 1);
  ASFixedQuad quad;
  PDWordGetNthQuad(PDWordFinderGetNthWord(wf, 0), 0, &quad);
  PDWordFinderReleaseWordList(wf, 0);
  ASFixedRect pageBox{std::min(quad.tl.h, quad.bl.h), std::max(quad.tl.v, quad.tr.v), std::max(quad.tr.h, quad.br.h),
                      std::min(quad.bl.v, quad.br.v)};
  ASSERT_TRUE(page.PageToViewRect(pageBox, wordBox));
  const double l = pagetest::Pt(wordBox.left), t = pagetest::Pt(wordBox.top);
  const double w = pagetest::Pt(wordBox.right) - l, h = pagetest::Pt(wordBox.bottom) - t;
  struct {
    const char* name;
    double left, right, top, bottom;
    bool taken;
  } cases[] = {
      // A large area holding the right half of the word: half of the word's box is inside.
      {"half inside", l + w * 0.5, l + w * 3, t - h, t + 2 * h, true},
      {"40 % inside", l + w * 0.6, l + w * 3, t - h, t + 2 * h, false},
      {"area inside the word", l + w * 0.4, l + w * 0.6, t + h * 0.4, t + h * 0.6, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringW text;
    EXPECT_TRUE(page.GetTextW(wf, Rect(c.left, c.top, c.right, c.bottom), true, text, false, 0.5));
    EXPECT_EQ(Utf8(text), c.taken ? "MMMM\n" : "");
  }
}

// Annotation text: "Subj" and "Contents" of notes and free-text annotations on lines of their own after
// CR LF, in every reader of page text; only an explicit skip leaves free text out.
TEST_F(PageText, AnnotationTextFollowsThePageText) {
  Page withText{Line(1, 12, 72, 700, "Body")};
  withText.annots = {
      Annot{"<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Subj (Review) /Contents (Check the total) >>"},
      Annot{"<< /Type /Annot /Subtype /FreeText /Rect [300 600 400 620] /Contents (Free words) /DA (/F1 12 Tf) >>"},
  };
  Page onlyNote{pagetest::Box(100, 100, 50, 50)};
  onlyNote.annots = {Annot{"<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Contents (Sticky) >>"}};
  Page onlyFreeText{pagetest::Box(100, 100, 50, 50)};
  onlyFreeText.annots = {
      Annot{"<< /Type /Annot /Subtype /FreeText /Rect [300 600 400 620] /Contents (Boxed) /DA (/F1 12 Tf) >>"}};
  PageDocument& doc = OpenPages({withText, onlyNote, Page{pagetest::Box(100, 100, 50, 50)}, onlyFreeText});
  PDWordFinder wf = WordFinder(doc);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CStringW text;
  EXPECT_TRUE(page.GetTextW(wf, Rect(0, 0, 0, 0), false, text, true, 0.5));
  EXPECT_EQ(Utf8(text), "Body\n\r\nReview\r\nCheck the total\r\nFree words");
  // An area around the note only: no page text, so the note's text starts the output.
  EXPECT_TRUE(page.GetTextW(wf, Rect(95, 792 - 625, 125, 792 - 595), true, text, true, 0.5));
  EXPECT_EQ(Utf8(text), "Review\r\nCheck the total");
  // The free-text box alone, through the narrow and the per-area readers.
  const ASFixedRect freeBox = Rect(290, 792 - 625, 410, 792 - 595);
  CString narrow;
  EXPECT_TRUE(page.GetText(wf, freeBox, true, narrow, true));
  EXPECT_STREQ(narrow.GetString(), "Free words");
  CFixedRectArray boxes;
  boxes.Add(freeBox);
  EXPECT_TRUE(page.GetTextInRect(wf, boxes, true, narrow, true));
  EXPECT_STREQ(narrow.GetString(), "Free words");
  CStringArray each;
  EXPECT_TRUE(page.GetTextInRects(wf, boxes, each, true));
  ASSERT_EQ(each.GetSize(), 1);
  EXPECT_STREQ(each[0].GetString(), "Free words");
  CString annots;
  EXPECT_FALSE(page.GetAnnotText(annots, Rect(290, 792 - 625, 410, 792 - 595), true, true));
  EXPECT_TRUE(page.GetAnnotText(annots, Rect(290, 792 - 625, 410, 792 - 595), true, false));
  EXPECT_STREQ(annots.GetString(), "Free words");

  CAcrobatPage note, empty, freeOnly;
  ASSERT_TRUE(doc.GetPage(note, 1));
  ASSERT_TRUE(doc.GetPage(empty, 2));
  ASSERT_TRUE(doc.GetPage(freeOnly, 3));
  EXPECT_TRUE(note.HasText(wf));
  EXPECT_FALSE(empty.HasText(wf));
  EXPECT_TRUE(page.HasText(wf));
  EXPECT_TRUE(freeOnly.HasText(wf));  // the words of a free-text box are text of the page
}

TEST_F(PageText, SeveralAreasQuadrilateralsAndMarkup) {
  Page p{Line(1, 12, 72, 700, "Left") + Line(1, 12, 400, 700, "Right") + Line(1, 12, 72, 500, "Below")};
  // A highlight over "Right" (x 400..430, baseline 700) and one over nothing.
  p.annots = {Annot{"<< /Type /Annot /Subtype /Highlight /Rect [398 695 432 712] /QuadPoints [398 712 432 712 398 695 "
                    "432 695] >>"},
              Annot{"<< /Type /Annot /Subtype /Highlight /Rect [398 95 432 112] >>"}};
  PageDocument& doc = OpenPages({p});
  PDWordFinder wf = WordFinder(doc);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CFixedRectArray areas;
  areas.Add(Rect(60, 792 - 715, 120, 792 - 690));   // Left
  areas.Add(Rect(60, 792 - 515, 120, 792 - 490));   // Below
  areas.Add(Rect(500, 10, 600, 20));                // nothing
  CStringW joined;
  EXPECT_TRUE(page.GetTextInRectW(wf, areas, true, joined, false, 0.5));
  EXPECT_EQ(Split(Utf8(joined)), (std::vector<std::string>{"Below", "Left"}));
  CStringArray each;
  EXPECT_TRUE(page.GetTextInRects(wf, areas, each, false));
  ASSERT_EQ(each.GetSize(), 3);
  EXPECT_EQ(Split(each[0].GetString()), std::vector<std::string>{"Left"});
  EXPECT_EQ(Split(each[1].GetString()), std::vector<std::string>{"Below"});
  EXPECT_TRUE(each[2].IsEmpty());

  CFixedArray quad;
  for (double v : {398.0, 712.0, 432.0, 712.0, 398.0, 695.0, 432.0, 695.0}) quad.Add(pagetest::Fx(v));
  CStringW text;
  EXPECT_TRUE(page.GetTextInQuads(wf, quad, text, 0.5));
  EXPECT_EQ(Split(Utf8(text)), std::vector<std::string>{"Right"});
  quad.SetSize(12);
  EXPECT_FALSE(page.GetTextInQuads(wf, quad, text, 0.5));

  EXPECT_TRUE(page.GetMarkupAnnotText(PDPageGetAnnot(page.GetPage(), 0), wf, text));
  EXPECT_EQ(Utf8(text), "Right");
  EXPECT_TRUE(page.GetMarkupAnnotText(PDPageGetAnnot(page.GetPage(), 1), wf, text));
  EXPECT_EQ(Utf8(text), "");
}

TEST_F(PageText, WithoutWordFinderOrPage) {
  CAcrobatPage none;
  CStringW text = u"stale";
  EXPECT_FALSE(none.GetTextW(nullptr, Rect(0, 0, 10, 10), true, text, true, 0.5));
  EXPECT_TRUE(text.IsEmpty());
  CString annots;
  EXPECT_FALSE(none.GetAnnotText(annots, Rect(0, 0, 10, 10), false, true));
  CFixedRectArray one;
  one.Add(Rect(0, 0, 10, 10));
  CStringArray each;
  EXPECT_FALSE(none.GetTextInRects(nullptr, one, each, false));
  EXPECT_EQ(each.GetSize(), 1);
}

}  // namespace
