// Page edits checked from outside after a save: marked content removed by tag (pdftotext), boxes,
// duration and transition set (pdfinfo -box, qpdf --json), and page-wide scaling and rotation moving known
// words (pdftotext -bbox) and annotation rectangles alike; on fixtures, a stamp removed by its tag and a
// move of text and annotations.
#include <cmath>
#include <regex>

#include "DrawingChecks.h"
#include "page/TextStamp.h"

namespace {

using drawtest::Find;
using drawtest::Word;
using pagetest::Annot;
using pagetest::Page;
using pagetest::Rect;

class PageEdits : public PageHost {
 protected:
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name)))
        << name << qvtest::RunProgram({"qpdf", "--check", m_tree.Linux(name)}).output;
    return m_tree.Linux(name);
  }
  // The first annotation's /Rect of page 1 as qpdf reads it.
  std::vector<double> AnnotRect(const std::string& path) {
    const qvtest::ProgramRun run = qvtest::RunProgram(
        {"python3", "-c",
         "import json,subprocess,sys\n"
         "d=json.loads(subprocess.run(['qpdf','--json=2','--json-key=pages','--json-key=qpdf',sys.argv[1]],"
         "capture_output=True).stdout)\n"
         "o=d['qpdf'][1]\n"
         "a=o['obj:'+d['pages'][0]['object']]['value']['/Annots'][0]\n"
         "print(' '.join(str(v) for v in o['obj:'+a]['value']['/Rect']))",
         path});
    std::istringstream in(run.output);
    std::vector<double> rect{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    EXPECT_EQ(rect.size(), 4u) << run.output;
    rect.resize(4);
    return rect;
  }
};

TEST_F(PageEdits, MarkedContentIsRemovedByItsExactTag) {
  Page page("/Watermark BMC " + pagetest::Line(1, 30, 100, 500, "STAMPED") + "EMC\n" +
            pagetest::Line(1, 12, 72, 700, "BODYTEXT") + "/Outer BMC /Watermark BMC " +
            pagetest::Line(1, 12, 72, 300, "NESTED") + "EMC EMC\n");
  PageDocument& doc = OpenPages({page}, "lower.pdf");
  CAcrobatPage p;
  ASSERT_TRUE(doc.GetPage(p, 0));
  EXPECT_FALSE(p.RemoveMarkedContent(""));
  EXPECT_TRUE(p.RemoveMarkedContent("watermark"));
  std::string text = drawtest::PlainText(Save(doc, "same.pdf"));
  EXPECT_NE(text.find("STAMPED"), std::string::npos);
  PageDocument& exact = OpenPages({page}, "exact.pdf");
  CAcrobatPage q;
  ASSERT_TRUE(exact.GetPage(q, 0));
  EXPECT_TRUE(q.RemoveMarkedContent("Watermark"));
  text = drawtest::PlainText(Save(exact, "removed.pdf"));
  EXPECT_EQ(text.find("STAMPED"), std::string::npos);
  EXPECT_NE(text.find("BODYTEXT"), std::string::npos);
  EXPECT_NE(text.find("NESTED"), std::string::npos) << "a nested container stays";
}

TEST_F(PageEdits, MarkedContentWithTheFirstPaths) {
  // path, text, path, path, tagged container: the first two paths (0 and 2) and the container go.
  Page page(pagetest::Box(10, 10, 5, 5, 1, 0, 0) + pagetest::Line(1, 12, 72, 700, "KEPT") +
            pagetest::Box(20, 10, 5, 5, 0, 1, 0) + pagetest::Box(30, 10, 5, 5, 0, 0, 1) + "/Artifact BMC " +
            pagetest::Line(1, 12, 72, 600, "ARTIFACT") + "EMC\n");
  PageDocument& doc = OpenPages({page});
  CAcrobatPage p;
  ASSERT_TRUE(doc.GetPage(p, 0));
  EXPECT_TRUE(p.RemoveMarkedContentAndPaths("Artifact", 2));
  const std::string path = Save(doc, "paths.pdf");
  const drawtest::Pixels pixels = drawtest::Render(m_tree, "paths.pdf", 1);
  EXPECT_FALSE(pixels.Is(12, 12, 255, 0, 0));
  EXPECT_FALSE(pixels.Is(22, 12, 0, 255, 0));
  EXPECT_TRUE(pixels.Is(32, 12, 0, 0, 255));
  const std::string text = drawtest::PlainText(path);
  EXPECT_NE(text.find("KEPT"), std::string::npos);
  EXPECT_EQ(text.find("ARTIFACT"), std::string::npos);
  // Everything, and an empty page still commits.
  PageDocument& all = OpenPages({page}, "all.pdf");
  CAcrobatPage q;
  ASSERT_TRUE(all.GetPage(q, 0));
  EXPECT_TRUE(q.RemoveAllElements());
  EXPECT_TRUE(q.RemoveAllElements());
  EXPECT_EQ(drawtest::PlainText(Save(all, "empty.pdf")).find("KEPT"), std::string::npos);
}

TEST_F(PageEdits, BoxesDurationAndTransition) {
  PageDocument& doc = OpenPages({Page(), Page()});
  CAcrobatPage none;
  EXPECT_FALSE(none.SetAllBoxes(Rect(0, 10, 10, 0)));
  CAcrobatPage first, second;
  ASSERT_TRUE(doc.GetPage(first, 0));
  ASSERT_TRUE(doc.GetPage(second, 1));
  EXPECT_TRUE(first.SetAllBoxes(Rect(10, 400, 300, 20)));
  EXPECT_TRUE(second.SetMediaBox(Rect(0, 500, 400, 0)));
  EXPECT_TRUE(second.SetTrimBox(Rect(5, 495, 395, 5)));
  first.SetDuration(pagetest::Fx(2.5));
  first.SetRotate(90);
  CosObj trans = CosNewDict(doc.GetCosDoc(), false, 2);
  CosDictPut(trans, ASAtomFromString("S"), CosNewName(doc.GetCosDoc(), false, ASAtomFromString("Dissolve")));
  first.SetTransition(PDTrans{trans.a, trans.b});
  second.SetTransition(PDTransNull());
  const std::string path = Save(doc, "boxes.pdf");
  const std::string info = qvtest::RunProgram({"pdfinfo", "-box", "-f", "1", "-l", "2", path}).output;
  for (const char* box : {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"}) {
    EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page +1 ") + box + ": +10\\.00 +20\\.00 +300\\.00 +400\\.00")))
        << box << "\n" << info;
  }
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 MediaBox: +0\\.00 +0\\.00 +400\\.00 +500\\.00"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 TrimBox: +5\\.00 +5\\.00 +395\\.00 +495\\.00"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +1 rot: +90"))) << info;
  PageDocument& reopened = OpenFile("boxes.pdf");
  CAcrobatPage again;
  ASSERT_TRUE(reopened.GetPage(again, 0));
  EXPECT_EQ(again.GetDuration(), pagetest::Fx(2.5));
  ASSERT_TRUE(again.HasTransition());
  const PDTrans read = again.GetTransition();
  EXPECT_EQ(ASAtomGetString(CosNameValue(CosDictGet(CosObj{read.a, read.b}, ASAtomFromString("S")))),
            std::string("Dissolve"));
}

// A crop box away from the origin: anchor 0 turns about its centre, so a half turn keeps a word inside
// the box, mirrored through the centre; annotations go the same way.
TEST_F(PageEdits, RotationAboutTheCropBoxCentre) {
  Page page(pagetest::Line(1, 20, 150, 700, "MARK"));
  page.mediaBox = "[0 0 812 992]";
  page.cropBox = "[100 100 712 892]";
  page.annots.push_back(Annot("<< /Type /Annot /Subtype /Square /Rect [150 650 250 700] >>"));
  PageDocument& doc = OpenPages({page}, "half.pdf");
  const Word before = Find(drawtest::Words(m_tree.Linux("half.pdf"), 1), "MARK").at(0);
  CAcrobatPage p;
  ASSERT_TRUE(doc.GetPage(p, 0));
  p.RotateContentAroundAnchor(180, 0);
  const std::string path = Save(doc, "turned.pdf");
  const auto after = Find(drawtest::Words(path, 1), "MARK");
  ASSERT_EQ(after.size(), 1u);
  // Media-box coordinates, y down from 992: mirrored through (406, 496), (u, v) goes to (812 - u, 992 - v).
  EXPECT_NEAR((after[0].xMin + after[0].xMax) / 2, 812 - (before.xMin + before.xMax) / 2, 0.5);
  EXPECT_NEAR((after[0].yMin + after[0].yMax) / 2, 992 - (before.yMin + before.yMax) / 2, 0.5);
  const std::vector<double> rect = AnnotRect(path);
  const double expected[] = {562, 292, 662, 342};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rect[static_cast<size_t>(i)], expected[i], 0.01) << i;

  // A quarter turn about the bottom-left corner (100, 100): (x, y) goes to (200 - y, x).
  PageDocument& quarterDoc = OpenPages({page}, "quarter.pdf");
  CAcrobatPage q;
  ASSERT_TRUE(quarterDoc.GetPage(q, 0));
  q.RotateContentAroundAnchor(90, 3);
  const std::vector<double> quarter = AnnotRect(Save(quarterDoc, "quartered.pdf"));
  const double turned[] = {-500, 150, -450, 250};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(quarter[static_cast<size_t>(i)], turned[i], 0.01) << i;
  // A whole turn changes nothing.
  PageDocument& wholeDoc = OpenPages({page}, "whole.pdf");
  CAcrobatPage w;
  ASSERT_TRUE(wholeDoc.GetPage(w, 0));
  w.RotateContentAroundAnchor(-720, 0);
  const Word whole = Find(drawtest::Words(Save(wholeDoc, "unturned.pdf"), 1), "MARK").at(0);
  EXPECT_NEAR(whole.xMin, before.xMin, 0.5);
  EXPECT_NEAR(whole.yMin, before.yMin, 0.5);
}

TEST_F(PageEdits, ScalingMovesWordsAndAnnotations) {
  Page page(pagetest::Line(1, 12, 100, 400, "SCALED"));
  page.annots.push_back(Annot("<< /Type /Annot /Subtype /Square /Rect [100 400 200 450] >>"));
  PageDocument& doc = OpenPages({page});
  const Word before = Find(drawtest::Words(m_tree.Linux("pages.pdf"), 1), "SCALED").at(0);
  CAcrobatPage p;
  ASSERT_TRUE(doc.GetPage(p, 0));
  p.ScaleContent(2, 0.5);
  ASSERT_TRUE(p.CommitContent());
  const std::string path = Save(doc, "scaled.pdf");
  const auto after = Find(drawtest::Words(path, 1), "SCALED");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NEAR(after[0].xMin, 2 * before.xMin, 0.5);
  EXPECT_NEAR(after[0].xMax, 2 * before.xMax, 1.0);
  // y down from 792: the baseline at 400 moves to 200.
  EXPECT_NEAR(792 - after[0].yMax, (792 - before.yMax) / 2, 1.0);
  const std::vector<double> rect = AnnotRect(path);
  const double expected[] = {200, 200, 400, 225};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rect[static_cast<size_t>(i)], expected[i], 0.01) << i;
}

// On fixtures of other producers: a text stamp tagged "Watermark" goes by its exact tag only, the page's
// own text staying; a move shifts known words and the annotation's rectangle by the same amount.
TEST_F(PageEdits, FixturesLoseTheirStampAndMoveWithTheirAnnotations) {
  PageDocument& invoice = OpenFixture("rl_invoice.pdf");
  CTextStamp stamp(40);
  stamp.SetText("DRAFTCOPY");
  stamp.Angle = 0;
  EXPECT_STREQ(stamp.MCTag.GetString(), "Watermark");
  ASSERT_TRUE(stamp.DrawOnPage(invoice.m_pdDoc, 0, false));
  const std::string stamped = Save(invoice, "stamped.pdf");
  EXPECT_NE(drawtest::PlainText(stamped).find("DRAFTCOPY"), std::string::npos);
  for (const char* tag : {"watermark", "Watermark"}) {
    SCOPED_TRACE(tag);
    PageDocument& doc = OpenFile("stamped.pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    EXPECT_TRUE(page.RemoveMarkedContent(tag));
    page.Close();
    const std::string text = drawtest::PlainText(Save(doc, std::string("cleaned-") + tag + ".pdf"));
    EXPECT_EQ(text.find("DRAFTCOPY") != std::string::npos, std::string(tag) == "watermark") << text;
    EXPECT_NE(text.find("Brightwater Test Supplies Ltd."), std::string::npos);
  }

  PageDocument& attachment = OpenFixture("rl_attachment.pdf");
  const std::vector<double> rectBefore = AnnotRect(m_tree.Linux("rl_attachment.pdf"));
  const std::vector<Word> before = drawtest::Words(m_tree.Linux("rl_attachment.pdf"), 1);
  CAcrobatPage page;
  EXPECT_FALSE(page.MoveContent(pagetest::Fx(1), 0, Rect(0, 0, 0, 0), false)) << "no page";
  ASSERT_TRUE(attachment.GetPage(page, 0));
  EXPECT_TRUE(page.MoveContent(pagetest::Fx(30), pagetest::Fx(-20), Rect(0, 0, 0, 0), true));
  ASSERT_TRUE(page.CommitContent());
  page.Close();
  const std::string moved = Save(attachment, "moved.pdf");
  const std::vector<Word> after = drawtest::Words(moved, 1);
  for (const char* known : {"Document", "with", "attachments"}) {
    SCOPED_TRACE(known);
    ASSERT_EQ(Find(before, known).size(), 1u);
    ASSERT_EQ(Find(after, known).size(), 1u);
    const Word a = Find(before, known)[0], b = Find(after, known)[0];
    EXPECT_NEAR(b.xMin - a.xMin, 30, 0.1);
    EXPECT_NEAR(b.yMin - a.yMin, 20, 0.1) << "y down as displayed";
  }
  const std::vector<double> rectAfter = AnnotRect(moved);
  const double shift[] = {30, -20, 30, -20};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(rectAfter[static_cast<size_t>(i)] - rectBefore[static_cast<size_t>(i)], shift[i], 0.01) << i;
}

}  // namespace
