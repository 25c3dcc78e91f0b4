// Layout text read from the text runs: lines and words against pdftotext on pages of every rotation,
// the spaces and line breaks decided from run geometry, content order without sorting, the parts that map
// text positions back to runs, and the annotation text appended.
#include <algorithm>
#include <sstream>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "DrawingChecks.h"
#include "PageHost.h"
#include "page/LayoutText.h"
#include "page/TextRuns.h"

namespace {

using pagetest::Annot;
using pagetest::Line;
using pagetest::Page;
using pagetest::Rect;

const ASFixedRect kNoArea{0, 0, 0, 0};

// Non-empty lines, trimmed, sorted: the order of blocks is each reader's own affair.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t b = line.find_first_not_of(" \r\f");
    const size_t e = line.find_last_not_of(" \r\f");
    if (b != std::string::npos) lines.push_back(line.substr(b, e - b + 1));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The rotation fixture with each page's content turned against its /Rotate (media box swapped for 90
// and 270), so that every page reads upright as displayed, like a scan rotated into place.
void WriteUprightCopy(const std::string& from, const std::string& to) {
  QPDF q;
  q.processFile(from.c_str());
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    QPDFObjectHandle dict = page.getObjectHandle();
    const int rotate = dict.hasKey("/Rotate") ? dict.getKey("/Rotate").getIntValueAsInt() : 0;
    QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    const double w = box.urx - box.llx, h = box.ury - box.lly;
    std::string cm;
    switch (rotate) {
      case 90: cm = "0 1 -1 0 " + std::to_string(h) + " 0"; break;
      case 180: cm = "-1 0 0 -1 " + std::to_string(w) + " " + std::to_string(h); break;
      case 270: cm = "0 -1 1 0 0 " + std::to_string(w); break;
      default: continue;
    }
    if (rotate != 180) dict.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, h, w)));
    page.addPageContents(QPDFObjectHandle::newStream(&q, "q " + cm + " cm\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&q, "\nQ\n"), false);
  }
  QPDFWriter writer(q, to.c_str());
  writer.write();
}

class LayoutText : public PageHost {
 protected:
  std::string Text(CAcrobatPage& page, bool sort = true) {
    CString text;
    EXPECT_TRUE(page.GetLayoutText(sort, kNoArea, false, text, false));
    return text.GetString();
  }
};

TEST_F(LayoutText, LinesMatchPdftotextAtEveryRotation) {
  WriteUprightCopy(qvtest::DataPath("page/qpdf_rotate_0_90_180_270.pdf"), m_tree.Linux("upright.pdf"));
  PageDocument& doc = OpenFile("upright.pdf");
  const int rotations[] = {0, 90, 180, 270};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("rotation " + std::to_string(rotations[i]));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    ASSERT_EQ(page.GetRotate(), rotations[i]);
    qvtest::ProgramRun poppler = qvtest::RunProgram(
        {"pdftotext", "-f", std::to_string(i + 1), "-l", std::to_string(i + 1), m_tree.Linux("upright.pdf"), "-"});
    ASSERT_EQ(poppler.exitCode, 0) << poppler.output;
    const std::string text = Text(page);
    EXPECT_EQ(SortedLines(text), SortedLines(poppler.output)) << text;
    // Reading order: the heading comes first, the page number (at the foot) last.
    EXPECT_EQ(text.find("Page index "), text.find("\r\n") + 2) << text;
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), std::to_string(i + 1)) << text;
  }
}

// Runs of separate text elements: spaces from the gap against a tenth of the line height, CR LF between
// lines. Helvetica 12 "Hello" is 27.336 points wide.
TEST_F(LayoutText, SpacesAndLineBreaksFromRunGeometry) {
  struct Case {
    const char* name;
    std::string content;
    const char* expected;
  } cases[] = {
      {"gap", Line(1, 12, 72, 700, "Hello") + Line(2, 12, 110, 700, "World"), "Hello World"},
      {"touching", Line(1, 12, 72, 700, "Hello") + Line(2, 12, 99.336, 700, "World"), "HelloWorld"},
      {"gap under a tenth", Line(1, 12, 72, 700, "Hello") + Line(2, 12, 100.3, 700, "World"), "HelloWorld"},
      {"run ends in a space", Line(1, 12, 72, 700, "Hello ") + Line(2, 12, 110, 700, "World"), "Hello World"},
      {"two lines", Line(1, 12, 72, 700, "Hello") + Line(2, 12, 72, 680, "World"), "Hello\r\nWorld"},
      {"second line starts further right", Line(1, 12, 72, 700, "Hello") + Line(2, 12, 200, 680, "World"),
       "Hello \r\nWorld"},
      {"sorted into reading order", Line(1, 12, 72, 680, "Second") + Line(2, 12, 72, 700, "First"),
       "First\r\nSecond"},
  };
  std::vector<Page> pages;
  for (const Case& c : cases) pages.push_back(Page(c.content));
  PageDocument& doc = OpenPages(pages);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].name);
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, static_cast<int>(i)));
    EXPECT_EQ(Text(page), cases[i].expected);
  }
  // Unsorted, the text follows the content stream.
  CAcrobatPage last;
  ASSERT_TRUE(doc.GetPage(last, static_cast<int>(pages.size()) - 1));
  EXPECT_EQ(Text(last, false), "Second\r\nFirst");
}

TEST_F(LayoutText, AreaLimitsRunsAndAnnotationTextFollows) {
  Page p(Line(1, 12, 72, 700, "Inside") + Line(1, 12, 72, 400, "Outside"));
  p.annots = {Annot("<< /Type /Annot /Subtype /FreeText /Rect [70 690 200 720] /Contents (Note) >>")};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  // View space: y down from the top of the 792-point page.
  const ASFixedRect area = Rect(60, 80, 300, 100);
  CString text;
  ASSERT_TRUE(page.GetLayoutText(true, area, true, text, true));
  EXPECT_STREQ(text, "Inside\r\nNote");
  ASSERT_TRUE(page.GetLayoutText(true, area, false, text, false));
  EXPECT_STREQ(text, "Inside\r\nOutside");
}

// Runs drawn by a form are read, and placed through the form's own /Matrix, which scales and moves its
// content: the area where poppler shows the word takes it, the place it would have without that matrix
// does not.
TEST_F(LayoutText, FormContentIsPlacedThroughTheFormsOwnMatrix) {
  Page p("q 1 0 0 1 50 60 cm /Fm1 Do Q\n");
  pagetest::Form form;
  form.name = "Fm1";
  form.matrix = "[2 0 0 2 100 50]";
  form.content = Line(1, 12, 10, 10, "Scaled");
  p.forms = {form};
  PageDocument& doc = OpenPages({p}, "form.pdf");
  const std::vector<drawtest::Word> words = drawtest::Find(drawtest::Words(m_tree.Linux("form.pdf"), 1), "Scaled");
  ASSERT_EQ(words.size(), 1u);
  const drawtest::Word& w = words[0];
  EXPECT_NEAR(w.xMin, 170, 0.5);  // (10, 10) through the form's matrix, then the placement
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CString text;
  ASSERT_TRUE(page.GetLayoutText(true, kNoArea, false, text, false));
  EXPECT_STREQ(text, "Scaled");
  ASSERT_TRUE(page.GetLayoutText(true, Rect(w.xMin, w.yMin, w.xMax, w.yMax), true, text, false));
  EXPECT_STREQ(text, "Scaled");
  const ASFixedRect withoutOwnMatrix = Rect(60, 792 - 80, 120, 792 - 68);
  ASSERT_TRUE(page.GetLayoutText(true, withoutOwnMatrix, true, text, false));
  EXPECT_STREQ(text, "");
}

TEST_F(LayoutText, PartsMapPositionsBackToRuns) {
  PageDocument& doc = OpenPages({Page(Line(1, 12, 72, 700, "Hello") + Line(2, 12, 110, 700, "World") +
                                     Line(1, 12, 72, 680, "Next"))});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  PageTextParts parts;
  CString text;
  page.GetLayoutTextParts(true, kNoArea, false, parts, text);
  EXPECT_STREQ(text, "Hello World\r\nNext");
  std::vector<std::string> pieces;
  std::string joined;
  for (POSITION pos = parts.GetHeadPosition(); pos;) {
    const CPageTextElement& part = parts.GetNext(pos);
    pieces.push_back(std::string(part.text.GetString()) + (part.hasElement ? "|run" : "|sep"));
    joined += part.text.GetString();
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"Hello|run", " |sep", "World|run", "\r\n|sep", "Next|run"}));
  EXPECT_EQ(joined, text.GetString());

  int first = -1;
  POSITION at = nullptr;
  ASSERT_TRUE(FindTextPart(parts, 5, first, at));  // the separator after "Hello"
  EXPECT_EQ(first, 5);
  EXPECT_STREQ(parts.GetAt(at).text, " ");
  ASSERT_TRUE(FindTextPart(parts, 8, first, at));
  EXPECT_EQ(first, 6);
  const CPageTextElement& world = parts.GetAt(at);
  EXPECT_STREQ(world.text, "World");
  // The run's record still reads from the held content.
  CTextRunInfo run;
  EXPECT_TRUE(run.ReadRun(static_cast<PDEText>(world.item.element), world.item.run, false));
  EXPECT_FALSE(FindTextPart(parts, text.GetLength(), first, at));
  EXPECT_FALSE(FindTextPart(PageTextParts(), 0, first, at));
}

}  // namespace
