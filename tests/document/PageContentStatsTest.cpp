// Page statistics of a document: pages read, pages with text, pages without images.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "document/AcrobatDoc.h"
#include "DocumentHost.h"

namespace {

class PageContentStats : public DocumentHost {
 protected:
  // Pages: text; an image; a note and a path; nothing.
  void WriteMixedPages(const std::string& name) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle font = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, std::string(12, '\x80'));
    for (auto& e : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace "
                                           "/DeviceRGB /BitsPerComponent 8 >>").ditems())
      image.getDict().replaceKey(e.first, e.second);
    image = q.makeIndirectObject(image);
    const char* contents[] = {"BT /F1 12 Tf 72 700 Td (Words) Tj ET", "q 100 0 0 100 0 0 cm /Im1 Do Q",
                              "0 0 10 10 re f", ""};
    for (int i = 0; i < 4; ++i) {
      QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
      QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>");
      resources.getKey("/Font").replaceKey("/F1", font);
      resources.getKey("/XObject").replaceKey("/Im1", image);
      page.replaceKey("/Resources", resources);
      page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(&q, contents[i])));
      if (i == 2) {
        page.replaceKey("/Annots", QPDFObjectHandle::parse("[<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Contents "
                                                           "(Note) >>]"));
      }
      QPDFPageDocumentHelper(q).addPage(page, false);
    }
    const std::string path = L(name);
    QPDFWriter w(q, path.c_str());
    w.write();
  }
};

TEST_F(PageContentStats, CountsTextAndImagesOfTheFirstPages) {
  WriteMixedPages("mixed.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("mixed.pdf")));
  CPageContentStats stats;
  ASSERT_TRUE(doc.GetPageContentStats(100, stats));
  EXPECT_EQ(stats.pagesRead, 4u);
  EXPECT_EQ(stats.pagesWithText, 2u);       // the words, and the note's contents
  EXPECT_EQ(stats.pagesWithoutImages, 2u);  // the text page and the path page; an empty page does not count
  ASSERT_TRUE(doc.GetPageContentStats(2, stats));
  EXPECT_EQ(stats.pagesRead, 2u);
  EXPECT_EQ(stats.pagesWithText, 1u);
  EXPECT_EQ(stats.pagesWithoutImages, 1u);

  CAcrobatDoc empty;
  stats.pagesRead = 7;
  EXPECT_FALSE(empty.GetPageContentStats(10, stats));
  EXPECT_EQ(stats.pagesRead, 0u);
}

}  // namespace
