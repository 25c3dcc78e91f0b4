// Host functions of the page model: transparency, transitions, actions, the content's box, image sample
// lengths, clip elements, and drawing into a device context (its clip and the update rectangle hold).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/api/content/PDEHandles.h"
#include "platform/win/WinGdi.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

// One page per entry: content, more page entries (resources included) as PDF text.
void WritePages(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pages) {
  QPDF q;
  q.emptyPDF();
  for (const auto& entry : pages) {
    QPDFObjectHandle page =
        q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] " + entry.second + " >>"));
    page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(&q, entry.first)));
    q.addPage(page, false);
  }
  QPDFWriter w(q, path.c_str());
  w.write();
}

TEST(PageFacts, TransparencyTransitionsActionsAndBoxes) {
  qvtest::TempTree tree;
  WritePages(tree.Linux("facts.pdf"),
             {{"10 20 30 40 re f", "/Resources << /ExtGState << /G << /ca 0.5 >> >> >>"},
              {"", "/Resources << /ExtGState << /G << /BM /Multiply >> >> >> /Trans << /S /Box >>"},
              {"", "/Resources << /ExtGState << /G << /BM /Normal /CA 1 >> >> >> /Group << /S /Transparency >>"},
              {"", "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /CA 0.3 /A << /S /URI /URI (x) >> >> "
                   "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /URI (x) >> >>]"}});
  Doc d(tree, "facts.pdf");
  ASSERT_TRUE(d.doc);
  const bool transparent[4][2] = {{true, true}, {true, true}, {false, false}, {false, true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    PDPage page = PDDocAcquirePage(d.doc, i);
    EXPECT_EQ(PDPageHasTransparency(page, false) != 0, transparent[i][0]);
    EXPECT_EQ(PDPageHasTransparency(page, true) != 0, transparent[i][1]);
    EXPECT_EQ(PDTransEqual(PDPageGetTransition(page), PDTransNull()) != 0, i != 1);
    EXPECT_EQ(PDPageGetDuration(page), -fixedOne);
    PDPageRelease(page);
  }
  PDPage first = PDDocAcquirePage(d.doc, 0);
  ASFixedRect box{};
  PDPageGetBBox(first, &box);
  EXPECT_EQ(box.left, Int32ToFixed(10));
  EXPECT_EQ(box.top, Int32ToFixed(60));
  PDPageRelease(first);

  PDPage links = PDDocAcquirePage(d.doc, 3);
  PDAction uri = PDLinkAnnotGetAction(PDPageGetAnnot(links, 0));
  EXPECT_TRUE(PDActionIsValid(uri));
  EXPECT_EQ(PDActionGetSubtype(uri), A("URI"));
  PDAction noSubtype = PDLinkAnnotGetAction(PDPageGetAnnot(links, 1));
  EXPECT_FALSE(PDActionIsValid(noSubtype));
  EXPECT_EQ(PDActionGetSubtype(noSubtype), ASAtomNull);
  EXPECT_FALSE(PDActionIsValid(PDAction{0, 0}));
  PDPageRelease(links);
}

TEST(PageFacts, ImageLengthsAndClipElements) {
  qvtest::TempTree tree;
  {
    QPDF q;
    q.emptyPDF();
    auto image = [&](const char* dict) {
      QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, "x");
      for (auto& e : QPDFObjectHandle::parse(dict).ditems()) stream.getDict().replaceKey(e.first, e.second);
      return q.makeIndirectObject(stream);
    };
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im1", image("<< /Type /XObject /Subtype /Image /Width 100 /Height 50 /ColorSpace /DeviceRGB "
                                      "/BitsPerComponent 8 >>"));
    xobjects.replaceKey("/Im2", image("<< /Type /XObject /Subtype /Image /Width 10 /Height 10 /ImageMask true >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(
                                     &q, "q /Im1 Do Q q /Im2 Do Q BI /W 3 /H 2 /CS /G /BPC 8 ID \x01\x02\x03\x04\x05\x06 EI "
                                         "q 0 0 50 50 re W n /Tag BMC 0 0 5 5 re f EMC Q")));
    q.addPage(page, false);
    const std::string path = tree.Linux("images.pdf");
    QPDFWriter w(q, path.c_str());
    w.write();
  }
  Doc d(tree, "images.pdf");
  ASSERT_TRUE(d.doc);
  PDPage page = PDDocAcquirePage(d.doc, 0);
  PDEContent content = PDPageAcquirePDEContent(page, nullptr);
  EXPECT_EQ(PDEImageGetDataLen(PDEContentGetElem(content, 0)), 15000);
  EXPECT_EQ(PDEImageGetDataLen(PDEContentGetElem(content, 1)), 20);  // 10 rows of 2 bytes
  EXPECT_EQ(PDEImageGetDataLen(PDEContentGetElem(content, 2)), 6);
  PDEElement marked = PDEContentGetElem(content, 3);
  ASSERT_EQ(PDEObjectGetType(marked), kPDEContainer);
  PDEElement path = PDEContentGetElem(PDEContainerGetContent(marked), 0);
  PDEClip clip = PDEElementGetClip(path);
  int seen = 0;
  auto count = [](PDEElement element, void* data) -> ASBool {
    ++*static_cast<int*>(data);
    return PDEObjectGetType(element) == kPDEPath ? 0 : 1;
  };
  EXPECT_FALSE(PDEClipFlattenedEnumElems(clip, count, &seen));  // stopped at the clip's path
  EXPECT_EQ(seen, 1);
  PDPageReleasePDEContent(page, nullptr);
  PDPageRelease(page);
}

TEST(PageFacts, DrawingKeepsToTheClipAndTheUpdateRectangle) {
  qvtest::TempTree tree;
  WritePages(tree.Linux("black.pdf"), {{"0 g 0 0 200 200 re f", ""}});
  Doc d(tree, "black.pdf");
  ASSERT_TRUE(d.doc);
  PDPage page = PDDocAcquirePage(d.doc, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  RECT all{0, 0, 100, 100};
  HBRUSH red = CreateSolidBrush(0x0000FF);
  FillRect(dc, &all, red);
  IntersectClipRect(dc, 0, 0, 50, 100);
  // Half the size; only the page's lower half (y 0..100) is to be drawn: device rows 50..100.
  ASFixedMatrix half{fixedOne / 2, 0, 0, -fixedOne / 2, 0, Int32ToFixed(100)};
  ASFixedRect update{0, Int32ToFixed(100), Int32ToFixed(200), 0};
  PDPageDrawContentsToWindow(page, nullptr, dc, false, &half, &update, nullptr, nullptr);
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 10, 90), 0u);          // drawn
  EXPECT_EQ(GetPixel(dc, 10, 10), 0x0000FFu);   // above the update rectangle
  EXPECT_EQ(GetPixel(dc, 90, 90), 0x0000FFu);   // outside the clip
  ASFixedMatrix skew{fixedOne, fixedOne / 2, 0, fixedOne, 0, 0};
  EXPECT_EQ(HostErrorOf([&] { PDPageDrawContentsToWindow(page, nullptr, dc, false, &skew, nullptr, nullptr, nullptr); }),
            pdErrBadDrawMatrix);
  EXPECT_EQ(HostErrorOf([&] { PDPageDrawContentsToWindow(page, nullptr, nullptr, false, &half, nullptr, nullptr, nullptr); }),
            pdErrBadArgument);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteObject(red);
  DeleteDC(dc);
  PDPageRelease(page);
}

}  // namespace
