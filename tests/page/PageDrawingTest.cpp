// Drawing on pages, checked on saved files: background, margins, cross, dashed polylines and curves with
// opacity, crop marks and tagged containers (pixels by pdftoppm, tags in qpdf --qdf content), JPEG images
// (pdfimages), Unicode lines (pdftotext) and the page's private data.
#include <cstdio>
#include <jpeglib.h>

#include "DrawingChecks.h"
#include "page/PagePrivateData.h"
#include "page/PathObjects.h"

namespace {

using drawtest::Count;
using drawtest::Pixels;
using pagetest::Fx;
using pagetest::Page;
using pagetest::Rect;

class PageDrawing : public PageHost {
 protected:
  // The document saved under a new name and checked by qpdf.
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
};

CFixedPointArray Points(std::initializer_list<std::pair<double, double>> xy) {
  CFixedPointArray points;
  for (const auto& p : xy) points.Add(ASFixedPoint{Fx(p.first), Fx(p.second)});
  return points;
}

CColorValue Rgb(double r, double g, double b) {
  CColorValue c;
  c.SetRGB(r, g, b);
  return c;
}

TEST_F(PageDrawing, BackgroundMarginsCrossLinesAndMarksLandWhereDrawn) {
  PageDocument& doc = OpenFixture("rl_base14_positions.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  page.FillBackground(Rgb(1, 0.8, 0.8));
  page.WhiteOutMargins(ASFixedRect{Fx(40), 0, 0, Fx(20)});
  page.DrawCropBoxCross();
  CDWordArray dashes;
  dashes.Add(20);
  dashes.Add(10);
  EXPECT_TRUE(page.DrawDashedPolyline("Lines", Rgb(1, 0, 0), 5.5, Points({{100, 300}, {100, 300}, {500, 300}}), 7,
                                      Fx(0.5), dashes, 0));
  EXPECT_TRUE(page.DrawPolyCurve("Curve", Rgb(0, 0, 1), 4, Points({{100, 600}, {200, 640}, {300, 600}, {400, 640}, {500, 600}}),
                                 8, Fx(0.3)));
  page.Close();
  const std::string saved = Save(doc, "drawn.pdf");

  const Pixels p = drawtest::Render(m_tree, "drawn.pdf", 1);
  EXPECT_TRUE(p.Is(590, 770, 255, 204, 204)) << "background";
  EXPECT_TRUE(p.DarkNear(74, 745)) << "the heading stays over the background";
  EXPECT_TRUE(p.Is(20, 400, 255, 255, 255, 5)) << "left margin";
  EXPECT_TRUE(p.Is(300, 10, 255, 255, 255, 5)) << "bottom margin";
  EXPECT_TRUE(p.DarkNear(306, 396)) << "cross centre";
  EXPECT_TRUE(p.DarkNear(500, 792 - 500 * 792.0 / 612)) << "cross diagonal";
  // Dashes of 20 on, 10 off from x = 100, red at half opacity over the pink background.
  EXPECT_TRUE(p.Is(110, 300, 255, 102, 102, 30)) << "dash";
  EXPECT_TRUE(p.Is(125, 300, 255, 204, 204, 30)) << "gap";
  bool blue = false;
  for (int y = 590; y <= 650 && !blue; ++y)
    for (int x = 100; x <= 500 && !blue; ++x) {
      const unsigned char* c = p.At(x, y);
      blue = c[2] > 200 && c[0] < 210 && c[0] > 120;  // lighter than full blue: opacity 0.3
    }
  EXPECT_TRUE(blue) << "curve";

  const std::string qdf = drawtest::Qdf(saved);
  ASSERT_NE(qdf.find("BDC"), std::string::npos);
  SCOPED_TRACE(qdf.substr(qdf.find("BDC") - 60, 300));
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(/Lines <<\s*/Tag 7\s*>>\s*BDC)"))) << "property dictionary";
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(/Curve <<\s*/Tag 8\s*>>\s*BDC)")));
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(\[\s*20\s+10\s*\]\s*0\s+d)"))) << "dash pattern";
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(/ca 0\.3)"))) << "curve opacity";
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(\b6 w\b)"))) << "5.5 points round to 6";
}

TEST_F(PageDrawing, CropMarksStandOffTheRectangle) {
  PageDocument& doc = OpenPages({Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  page.DrawCropMarks(Rect(100, 250, 500, 150), Fx(10), Fx(20), true, true, false, true, true, true, true, true);
  page.DrawCropMarks(Rect(0, 0, 0, 0), 0, 0, false, false, false, false, false, false, false, false);
  page.Close();
  const std::string saved = Save(doc, "marks.pdf");
  const Pixels p = drawtest::Render(m_tree, "marks.pdf", 1);
  struct Probe {
    double x, y;
    bool dark;
    const char* what;
  } probes[] = {
      {80, 150, true, "f0 lower-left horizontal"},  {100, 130, true, "f1 lower-left vertical"},
      {80, 250, false, "f2 is clear"},              {100, 265, true, "f3 upper-left vertical"},
      {520, 250, true, "f4 upper-right horizontal"}, {500, 270, true, "f5 upper-right vertical"},
      {520, 150, true, "f6 lower-right horizontal"}, {500, 130, true, "f7 lower-right vertical"},
      {95, 150, false, "the gap before a mark"},    {300, 200, false, "inside the rectangle"},
      {60, 150, false, "past the mark's end"},
  };
  for (const Probe& k : probes) EXPECT_EQ(p.DarkNear(k.x, k.y, 500), k.dark) << k.what;
  EXPECT_EQ(Count(drawtest::Qdf(saved), "/CropMarks BMC"), 2u) << "no properties; all flags clear still adds one";
}

TEST_F(PageDrawing, ContainersNestInChildOrderWithTheirProperties) {
  PageDocument& doc = OpenPages({Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CPathContainer outer;
  outer.m_tag = "Outer";
  outer.m_tagValue = 3;
  outer.m_cosDoc = page.GetCosDoc();
  auto* inner = new CPathContainer();
  inner->m_tag = "Inner";
  inner->Add(new CPathLine(10.0, 10.0, 20.0, 20.0));
  outer.Add(new CPathContainer());  // empty, tag "Container"
  outer.Add(inner);
  auto* box = new CPathRectangle();
  box->m_x = Fx(30), box->m_y = Fx(30), box->m_width = Fx(10), box->m_height = Fx(5);
  box->m_stroke = 1;
  outer.Add(box);
  EXPECT_TRUE(page.AddPathObject(outer));
  CPathObject base;
  EXPECT_FALSE(base.AddToContent(page.GetContent()));
  page.Close();
  CAcrobatPage none;
  EXPECT_FALSE(none.AddPathObject(outer));
  const std::string qdf = drawtest::Qdf(Save(doc, "nested.pdf"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(qdf, m, std::regex(R"(/Outer <<\s*/Tag 3\s*>>\s*BDC)"))) << qdf.substr(qdf.find("BDC") - 60, 300);
  const std::string body = qdf.substr(static_cast<size_t>(m.position(0)));
  const size_t empty = body.find("/Container BMC"), in = body.find("/Inner BMC"), rect = body.find(" re");
  ASSERT_NE(empty, std::string::npos);
  ASSERT_NE(in, std::string::npos);
  EXPECT_LT(empty, in);
  EXPECT_LT(in, rect);
  EXPECT_TRUE(std::regex_search(body, std::regex(R"(30 30 10 5 re\s+B)"))) << "stroked and filled rectangle";
}

// --- JPEG images ---

// A JPEG of the colour model written by libjpeg; returns the file's bytes.
std::string MakeJpeg(const std::string& path, int width, int height, int components) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width * components));
  while (c.next_scanline < c.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<JSAMPLE>((i * 7 + c.next_scanline * 3) & 0xFF);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
  return qvtest::ReadBytes(path);
}

TEST_F(PageDrawing, JpegImagesKeepTheirSizeColourModelAndBytes) {
  struct Case {
    const char* name;
    int width, height, components;
    const char* color;
    bool extractable;  // pdfimages -j writes gray and RGB JPEGs as they are
  } cases[] = {{"gray", 37, 23, 1, "gray", true}, {"rgb", 64, 48, 3, "rgb", true}, {"cmyk", 17, 9, 4, "cmyk", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string jpeg = MakeJpeg(m_tree.Linux(std::string(k.name) + ".jpg"), k.width, k.height, k.components);
    PageDocument& doc = OpenPages({Page()}, std::string(k.name) + ".pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    page.AddJpegImage(m_tree.Windows(std::string(k.name) + ".jpg").c_str());
    page.Close();
    const std::string saved = Save(doc, std::string(k.name) + "-out.pdf");
    qvtest::ProgramRun list = qvtest::RunProgram({"pdfimages", "-list", saved});
    ASSERT_EQ(list.exitCode, 0) << list.output;
    std::ostringstream want;
    want << "image\\s+" << k.width << "\\s+" << k.height << "\\s+" << k.color << "\\s+" << k.components << "\\s+8\\s+jpeg";
    EXPECT_TRUE(std::regex_search(list.output, std::regex(want.str()))) << list.output;
    if (k.extractable) {
      qvtest::ProgramRun j = qvtest::RunProgram({"pdfimages", "-j", saved, m_tree.Linux(std::string(k.name) + "-x")});
      ASSERT_EQ(j.exitCode, 0) << j.output;
      EXPECT_EQ(qvtest::ReadBytes(m_tree.Linux(std::string(k.name) + "-x-000.jpg")), jpeg);
    }
    // A 100-point square at (270, 72).
    const std::string qdf = drawtest::Qdf(saved);
    EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(100 0 0 100 270 72 cm)"))) << qdf.substr(0, 2000);
    if (k.components == 4) {
      EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(/Decode \[\s*1\s+0\s+1\s+0\s+1\s+0\s+1\s+0\s*\])")));
    }
  }
}

TEST_F(PageDrawing, AMissingOrForeignFileLeavesThePageAsItWas) {
  m_tree.Write("not.jpg", "this is no JPEG at all");
  m_tree.Write("truncated.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7));
  for (const char* file : {"missing.jpg", "not.jpg", "truncated.jpg"}) {
    SCOPED_TRACE(file);
    PageDocument& doc = OpenPages({Page(pagetest::Line(1, 12, 72, 700, "Kept"))}, std::string(file) + ".pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    page.AddJpegImage(m_tree.Windows(file).c_str());
    const int elements = page.GetNumElements();
    EXPECT_EQ(elements, 1);
    page.Close();
    const std::string saved = Save(doc, std::string(file) + "-out.pdf");
    qvtest::ProgramRun list = qvtest::RunProgram({"pdfimages", "-list", saved});
    EXPECT_EQ(Count(list.output, "image"), 0u) << list.output;
  }
}

TEST_F(PageDrawing, UnicodeLinesReadBackAsWritten) {
  PageDocument& doc = OpenPages({Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CStringWArray lines;
  lines.Add(u"Καλημέρα κόσμε");
  lines.Add(u"");
  lines.Add(u"Привет, мир");
  page.AddUnicodeTextLines(Fx(72), Fx(700), lines);
  page.Close();
  const std::string text = drawtest::PlainText(Save(doc, "unicode.pdf"));
  EXPECT_NE(text.find("Καλημέρα κόσμε"), std::string::npos) << text;
  EXPECT_NE(text.find("Привет, мир"), std::string::npos) << text;
  EXPECT_LT(text.find("Καλημέρα"), text.find("Привет")) << "first line above the other";
}

TEST_F(PageDrawing, PrivateStringsMarkThePage) {
  PageDocument& doc = OpenPages({Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  EXPECT_TRUE(page.SetPrivateString("Alpha"));
  EXPECT_TRUE(page.SetPrivateString("Alpha"));
  EXPECT_TRUE(SetPagePrivateString(page.GetPage(), "Beta", CStringW(u"Ab")));
  page.Close();
  const std::string qdf = drawtest::Qdf(Save(doc, "private.pdf"));
  EXPECT_EQ(Count(qdf, "/ZENDRIK"), 1u);
  EXPECT_EQ(Count(qdf, "/Alpha ()"), 1u);
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(/Beta (<41006200>|\(A\\000b\\000\)))")))
      << "UTF-16LE without a byte-order mark: " << qdf.substr(qdf.find("/Beta"), 40);
}

}  // namespace
