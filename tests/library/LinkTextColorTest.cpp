// Link appearances that recolour the text under the link, on a real file (embedded TrueType subsets):
// links made from their one-line text form, saved, rendered by pdftoppm and read by pdftotext.
#include "ActionHost.h"
#include "document/AcrobatAnnot.h"
#include "tests/page/DrawingChecks.h"

namespace {

const double kPageHeight = 841.89;  // A4

class LinkTextColor : public ActionHost {};

// Red and black pixels inside a word's box (pdftotext's, y down).
std::pair<int, int> Inks(const drawtest::Pixels& p, const drawtest::Word& w) {
  int red = 0, black = 0;
  for (double x = w.xMin + 0.5; x < w.xMax - 0.5; x += 0.5)
    for (double y = w.yMin + 0.5; y < w.yMax - 0.5; y += 0.5) {
      const unsigned char* c = p.At(x, kPageHeight - y);
      if (!c) continue;
      if (c[0] > 180 && c[1] < 90 && c[2] < 90) ++red;
      if (c[0] < 90 && c[1] < 90 && c[2] < 90) ++black;
    }
  return {red, black};
}

TEST_F(LinkTextColor, TheWordUnderALinkTakesTheTextColour) {
  m_tree.Write("report.pdf", qvtest::ReadBytes(qvtest::DataPath("library/lo_writer_report.pdf")));
  CAcrobatDoc doc;
  Open(doc, "report.pdf");
  const std::vector<drawtest::Word> words = drawtest::Words(m_tree.Linux("report.pdf"), 1);
  const drawtest::Word report = drawtest::Find(words, "report").at(0);
  const drawtest::Word was = drawtest::Find(words, "was").at(0);
  const drawtest::Word processing = drawtest::Find(words, "processing.").at(0);

  // Over "report" with the change asked for (text colour 255: red as a COLORREF); over "processing."
  // without it.
  auto line = [&](const drawtest::Word& w, int change) {
    CStringW text;
    text.Format(u"1,I,S,1,4,0,%f,%f,%f,%f,255,%d,uri:https://example.com/", w.xMin - 0.5, w.xMax + 0.5,
                kPageHeight - w.yMin + 0.5, kPageHeight - w.yMax - 0.5, change);
    return text;
  };
  CAcrobatAnnot link;
  int page = -1;
  ASSERT_TRUE(CreateLinkFromText(doc.m_pdDoc, 0, line(report, 1), link, &page));
  ASSERT_TRUE(CreateLinkFromText(doc.m_pdDoc, 0, line(processing, 0), link, &page));
  QPDF reader;
  SaveAndRead(doc, "linked.pdf", reader);

  const drawtest::Pixels pixels = drawtest::Render(m_tree, "linked.pdf", 1);
  const auto under = Inks(pixels, report), next = Inks(pixels, was), plain = Inks(pixels, processing);
  EXPECT_GT(under.first, 30) << "red under the link";
  EXPECT_EQ(under.second, 0) << "no black left under the link";
  EXPECT_EQ(next.first, 0);
  EXPECT_GT(next.second, 20) << "the next word keeps its colour";
  EXPECT_EQ(plain.first, 0);
  EXPECT_GT(plain.second, 20) << "a link without the change leaves its text alone";
  EXPECT_EQ(drawtest::PlainText(m_tree.Linux("linked.pdf")), drawtest::PlainText(m_tree.Linux("report.pdf")));
}

}  // namespace
