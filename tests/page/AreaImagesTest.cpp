// Page areas rendered into new image elements (one-bit gray over the area, RGB fitted into a rectangle)
// and images given new data with their soft masks kept: placed on pages, saved, checked by qpdf, listed by
// pdfimages and rendered by pdftoppm.
#include <qpdf/QPDFPageObjectHelper.hh>

#include "DrawingChecks.h"

namespace {

using pagetest::Box;
using pagetest::Page;
using pagetest::Rect;

std::string Bytes(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_all);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

class AreaImages : public PageHost {
 protected:
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
  static PDEImageAttrs Attrs(PDEImage image) {
    PDEImageAttrs attrs;
    std::memset(&attrs, 0, sizeof attrs);
    PDEImageGetAttrs(image, &attrs, sizeof attrs);
    return attrs;
  }
};

// A black square at (100, 600) and a red one at (300, 600), 50 points each; page 2 receives the images.
TEST_F(AreaImages, AreasBecomeImagesWhereTheySayTheyAre) {
  PageDocument& doc = OpenPages({Page(Box(100, 600, 50, 50) + Box(300, 600, 50, 50, 1, 0, 0)), Page()});
  CAcrobatPage source, target;
  ASSERT_TRUE(doc.GetPage(source, 0));
  ASSERT_TRUE(doc.GetPage(target, 1));

  // 100 x 70 points at 72 dpi: rows of 14 bytes, so 112 pixels wide, placed over the same area.
  PDEImage gray = source.RenderAreaToGrayImage(Rect(90, 660, 190, 590), 72);
  ASSERT_NE(gray, nullptr);
  PDEImageAttrs a = Attrs(gray);
  EXPECT_EQ(a.width, 112);
  EXPECT_EQ(a.height, 70);
  EXPECT_EQ(a.bitsPerComponent, 1);
  EXPECT_TRUE(target.AppendElementAndCommit(gray));
  PDERelease(gray);

  // 100 x 70 points into a 200-point square, centred: scale 2, 128 pixels (padded) wide.
  PDEImage rgb = source.RenderAreaToImage(Rect(290, 660, 390, 590), Rect(300, 400, 500, 200), 72, true);
  ASSERT_NE(rgb, nullptr);
  a = Attrs(rgb);
  EXPECT_EQ(a.width, 128);
  EXPECT_EQ(a.height, 70);
  EXPECT_EQ(a.bitsPerComponent, 8);
  EXPECT_TRUE(target.AppendElementAndCommit(rgb));
  PDERelease(rgb);

  // Too small an area, or no page: no image.
  EXPECT_EQ(source.RenderAreaToImage(Rect(10, 10.5, 10.5, 10), Rect(0, 100, 100, 0), 72, false), nullptr);
  EXPECT_EQ(source.RenderAreaToGrayImage(Rect(10, 10, 10, 10), 72), nullptr);
  CAcrobatPage none;
  EXPECT_EQ(none.RenderAreaToGrayImage(Rect(0, 100, 100, 0), 72), nullptr);
  source.Close();
  target.Close();

  const std::string saved = Save(doc, "areas.pdf");
  qvtest::ProgramRun list = qvtest::RunProgram({"pdfimages", "-list", "-f", "2", "-l", "2", saved});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_TRUE(std::regex_search(list.output, std::regex(R"(image\s+112\s+70\s+gray\s+1\s+1\s)"))) << list.output;
  EXPECT_TRUE(std::regex_search(list.output, std::regex(R"(image\s+128\s+70\s+rgb\s+3\s+8\s+image)"))) << list.output;

  drawtest::Pixels p = drawtest::Render(m_tree, "areas.pdf", 2);
  // Gray: the black square where it was, white around it and over the row padding.
  EXPECT_TRUE(p.Is(125, 625, 0, 0, 0));
  EXPECT_TRUE(p.Is(170, 625, 255, 255, 255));
  EXPECT_TRUE(p.Is(196, 625, 255, 255, 255));
  // RGB: area x 10..60, y 10..60 at scale 2 from (300, 230).
  EXPECT_TRUE(p.Is(370, 300, 255, 0, 0));
  EXPECT_TRUE(p.Is(450, 300, 255, 255, 255));
  EXPECT_TRUE(p.Is(370, 240, 255, 255, 255));
  EXPECT_TRUE(p.Is(370, 215, 255, 255, 255));  // below the image: the page
}

// The rotated page's area is drawn as displayed: turned a quarter clockwise, a tall area becomes wide.
TEST_F(AreaImages, RotatedPageAreaAsDisplayed) {
  Page rotated(Box(100, 600, 50, 100), 90);
  PageDocument& doc = OpenPages({rotated});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  PDEImage image = page.RenderAreaToImage(Rect(100, 700, 150, 600), Rect(0, 100, 200, 0), 72, false);
  ASSERT_NE(image, nullptr);
  const PDEImageAttrs a = Attrs(image);
  EXPECT_EQ(a.width, 128);  // 100 points wide as displayed, padded
  EXPECT_EQ(a.height, 50);
  PDERelease(image);
}

// An image with a soft mask given new samples: the copy keeps mask, matrix and colour space.
TEST_F(AreaImages, NewDataKeepsTheSoftMask) {
  {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle mask = QPDFObjectHandle::newStream(&q, std::string("\x40\xC0", 2));
    mask.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                             "/ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, std::string("\x00\x00\xFF\xFF\x00\x00", 6));
    image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                              "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    image.getDict().replaceKey("/SMask", q.makeIndirectObject(mask));
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 200 200] /Resources << /XObject << >> >> >>"));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", q.makeIndirectObject(image));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "q 100 0 0 50 20 30 cm /Im1 Do Q\n"));
    QPDFPageDocumentHelper(q).addPage(page, false);
    const std::string path = m_tree.Linux("masked.pdf");
    QPDFWriter w(q, path.c_str());
    w.write();
  }
  PageDocument& doc = OpenFile("masked.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  PDEImage old = PDEContentGetElem(page.GetContent(), 0);
  ASSERT_EQ(PDEObjectGetType(old), kPDEImage);
  const ASUns8 samples[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  page.AppendImageWithNewData(old, samples, 6);
  EXPECT_EQ(PDEContentGetNumElems(page.GetContent()), 2);
  EXPECT_TRUE(page.CommitContent());
  page.Close();
  const std::string saved = Save(doc, "masked-out.pdf");

  QPDF q;
  q.processFile(saved.c_str());
  QPDFPageObjectHelper out = QPDFPageDocumentHelper(q).getAllPages().at(0);
  std::map<std::string, QPDFObjectHandle> images = out.getImages();
  ASSERT_EQ(images.size(), 2u);
  int fresh = 0;
  for (auto& entry : images) {
    QPDFObjectHandle dict = entry.second.getDict();
    ASSERT_TRUE(dict.getKey("/SMask").isStream()) << entry.first;
    EXPECT_EQ(Bytes(dict.getKey("/SMask")), std::string("\x40\xC0", 2));
    EXPECT_EQ(dict.getKey("/ColorSpace").getName(), "/DeviceRGB");
    if (Bytes(entry.second) == std::string(reinterpret_cast<const char*>(samples), 6)) ++fresh;
  }
  EXPECT_EQ(fresh, 1);
  // Both drawn under the old image's matrix.
  const std::string qdf = drawtest::Qdf(saved);
  EXPECT_TRUE(std::regex_search(qdf, std::regex("100 0 0 50 20 30 cm\n/Im1? Do\n/Im1? Do\n"))) << qdf;
}

}  // namespace
