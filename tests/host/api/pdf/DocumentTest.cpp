// Documents from different producers: open, pages, boxes, rotation, Info and XMP, change, save, check;
// damaged and cyclic files fail cleanly; counting and delete-on-close.
#include <sys/stat.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/api/core/HostText.h"
#include "platform/win/Utf.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

struct ProducerCase {
  const char* file;
  int pages;
  int width;   // media box of the first page, whole points
  int height;
  const char* producerStart;  // first bytes of /Producer, or "" when there is none
  bool hasXmp;
};

const ProducerCase kProducers[] = {
    {"rl_report_multiline.pdf", 3, 595, 841, "ReportLab", true},
    {"cairo_truetype_links.pdf", 2, 595, 842, "cairo", false},
    {"gs_type1_custom_encoding.pdf", 2, 612, 792, "GPL Ghostscript", true},
    {"groff_ms_gropdf.pdf", 1, 595, 842, "gropdf", false},
    {"lo_form_pdfa2b.pdf", 1, 595, 841, "LibreOffice", true},
    {"pdftex_hyperref_labels.pdf", 6, 595, 841, "pdfTeX", false},
};

std::string Info(PDDoc doc, const char* key) {
  char buffer[1024];
  ASInt32 n = PDDocGetInfo(doc, key, buffer, sizeof buffer);
  return std::string(buffer, static_cast<size_t>(n));
}

// The ASCII letters of an Info value stored as PDFDocEncoding or UTF-16BE.
std::string Ascii(const std::string& bytes) {
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFE\xFF") != 0) return bytes;
  std::string out;
  for (size_t i = 3; i < bytes.size(); i += 2) out += bytes[i];
  return out;
}

}  // namespace

TEST(PdfDocument, ProducersOpenReadChangeAndSave) {
  for (const auto& c : kProducers) {
    SCOPED_TRACE(c.file);
    qvtest::TempTree tree;
    CopyFixture(tree, c.file);
    {
      Doc d(tree, c.file);
      ASSERT_NE(d.doc, nullptr);
      EXPECT_EQ(PDDocGetNumPages(d.doc), c.pages);
      PDPage page = PDDocAcquirePage(d.doc, 0);
      ASFixedRect media{};
      PDPageGetMediaBox(page, &media);
      EXPECT_EQ(media.right >> 16, c.width);
      EXPECT_EQ(media.top >> 16, c.height);
      ASFixedRect crop{};
      ASSERT_TRUE(PDPageGetBox(page, A("CropBox"), &crop));
      EXPECT_EQ(crop.right, media.right);
      EXPECT_EQ(PDPageGetRotate(page), 0);
      EXPECT_EQ(PDPageGetNumber(page), 0);
      PDPageRelease(page);
      std::string producer = Ascii(Info(d.doc, "Producer"));
      EXPECT_EQ(producer.compare(0, strlen(c.producerStart), c.producerStart), 0) << producer;
      ASText xmp = PDDocGetXAPMetadata(d.doc);
      EXPECT_EQ(xmp != nullptr, c.hasXmp);
      if (xmp) ASTextDestroy(xmp);
      ASInt16 major = 0, minor = 0;
      PDDocGetVersion(d.doc, &major, &minor);
      EXPECT_EQ(major, 1);
      EXPECT_GE(minor, 3);

      PDDocSetInfo(d.doc, "Title", "Changed", 7);
      EXPECT_TRUE(PDDocGetFlags(d.doc) & PDDocNeedsSave);
      Path out(tree.WindowsW("out.pdf"));
      PDDocSave(d.doc, PDSaveFull | PDSaveCollectGarbage, out.name, nullptr, nullptr, nullptr);
      EXPECT_FALSE(PDDocGetFlags(d.doc) & PDDocNeedsSave);
    }
    ASSERT_TRUE(QpdfCheck(tree.Linux("out.pdf")));
    Doc again(tree, "out.pdf");
    EXPECT_EQ(Info(again.doc, "Title"), "Changed");
    EXPECT_EQ(PDDocGetNumPages(again.doc), c.pages);
  }
}

TEST(PdfDocument, RotationAndBoxesAreInherited) {
  qvtest::TempTree tree;
  CopyFixture(tree, "qpdf_rotate_inherited.pdf");
  CopyFixture(tree, "qpdf_rotate_0_90_180_270.pdf");
  Doc inherited(tree, "qpdf_rotate_inherited.pdf");
  const ASInt32 expected[] = {90, 90, 180};
  for (ASInt32 i = 0; i < 3; ++i) {
    PDPage page = PDDocAcquirePage(inherited.doc, i);
    EXPECT_EQ(PDPageGetRotate(page), expected[i]);
    ASFixedRect media{};
    PDPageGetMediaBox(page, &media);  // only the root /Pages node has one
    EXPECT_EQ(media.right >> 16, 595);
    PDPageRelease(page);
  }
  Doc each(tree, "qpdf_rotate_0_90_180_270.pdf");
  for (ASInt32 i = 0; i < 4; ++i) {
    PDPage page = PDDocAcquirePage(each.doc, i);
    EXPECT_EQ(PDPageGetRotate(page), i * 90);
    PDPageRelease(page);
  }
  EXPECT_EQ(HostErrorOf([&] { PDDocAcquirePage(each.doc, 4); }), pdErrBadPageIndex);
}

TEST(PdfDocument, DamagedFilesFailOrAreRepaired) {
  qvtest::TempTree tree;
  CopyFixture(tree, "damaged_truncated.pdf");
  CopyFixture(tree, "damaged_broken_xref.pdf");
  tree.Write("not.pdf", "hello");
  EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "damaged_truncated.pdf"); }), pdErrBadFile);
  EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "not.pdf"); }), pdErrBadFile);
  EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "missing.pdf"); }), pdErrFileNotFound);
  Doc repaired(tree, "damaged_broken_xref.pdf");
  EXPECT_EQ(PDDocGetNumPages(repaired.doc), 1);
  EXPECT_TRUE(PDDocGetFlags(repaired.doc) & PDDocWasRepaired);
  EXPECT_EQ(Info(repaired.doc, "Producer").substr(0, 9), "ReportLab");
}

TEST(PdfDocument, CyclicPageTreesFailCleanly) {
  qvtest::TempTree tree;
  {
    // A /Pages node whose /Kids holds the root again.
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle pages = q.getRoot().getKey("/Pages");
    QPDFObjectHandle middle = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 1 >>"));
    middle.replaceKey("/Kids", QPDFObjectHandle::newArray({pages}));
    middle.replaceKey("/Parent", pages);
    pages.replaceKey("/Kids", QPDFObjectHandle::newArray({middle}));
    pages.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
    std::string out = tree.Linux("cyclic.pdf");
    QPDFWriter w(q, out.c_str());
    w.write();
  }
  EXPECT_EQ(HostErrorOf([&] { Doc d(tree, "cyclic.pdf"); }), pdErrCyclicPageTree);
}

TEST(PdfDocument, ParentCyclesDoNotHangInheritance) {
  qvtest::TempTree tree;
  {
    // A page whose /Parent chain loops between two nodes that are not in the tree.
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
    q.addPage(page, true);
    QPDFObjectHandle a = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
    QPDFObjectHandle b = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
    a.replaceKey("/Parent", b);
    b.replaceKey("/Parent", a);
    page.replaceKey("/Parent", a);
    std::string out = tree.Linux("loop.pdf");
    QPDFWriter w(q, out.c_str());
    w.write();
  }
  Doc d(tree, "loop.pdf");
  PDPage page = PDDocAcquirePage(d.doc, 0);
  EXPECT_EQ(PDPageGetRotate(page), 0);
  ASFixedRect media{};
  PDPageGetMediaBox(page, &media);
  EXPECT_EQ(media.right >> 16, 612);  // the default when nothing gives one
  PDPageRelease(page);
}

TEST(PdfDocument, AcquireCountsAndDeleteOnClose) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  PDDoc doc;
  {
    Path p(tree.WindowsW("rl_report_multiline.pdf"));
    doc = PDDocOpen(p.name, nullptr, nullptr, 1);
  }
  PDDocAcquire(doc);
  PDDocClose(doc);  // the opener's reference; the acquired one keeps it alive
  EXPECT_EQ(PDDocGetNumPages(doc), 3);
  PDDocSetFlags(doc, PDDocDeleteOnClose);
  PDDocRelease(doc);
  EXPECT_FALSE(tree.Exists("rl_report_multiline.pdf"));
  EXPECT_EQ(HostErrorOf([&] { PDDocGetNumPages(doc); }), pdErrDocClosed);
}

TEST(PdfDocument, InfoIsRawBytesAndXmpPropertiesReadAndWrite) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  {
    Doc d(tree, "rl_report_multiline.pdf");
    // The title is UTF-16BE: the raw bytes start with the byte-order mark.
    std::string title = Info(d.doc, "Title");
    ASSERT_GE(title.size(), 2u);
    EXPECT_EQ(title.substr(0, 2), "\xFE\xFF");
    EXPECT_EQ(Info(d.doc, "DocumentNumber"), "FIX-RPT-0007");
    EXPECT_EQ(PDDocGetInfo(d.doc, "Missing", nullptr, 0), 0);
    // A value longer than the buffer is cut and terminated.
    char small[4];
    EXPECT_EQ(PDDocGetInfo(d.doc, "DocumentNumber", small, sizeof small), 3);
    EXPECT_STREQ(small, "FIX");

    ASText ns = host::NewText(u"dc");
    ASText path = host::NewText(u"title");
    ASText value = PDDocGetXAPMetadataProperty(d.doc, ns, path);
    ASSERT_NE(value, nullptr);
    EXPECT_NE(host::TextValue(value).find(u"Q1 2024"), std::u16string::npos);
    ASTextDestroy(value);

    ASText uri = host::NewText(u"Zendrik");
    ASText prefix = host::NewText(u"zndk");
    ASText prop = host::NewText(u"Project");
    ASText text = host::NewText(u"Über <5> & more");
    PDDocSetXAPMetadataProperty(d.doc, uri, prefix, prop, text);
    ASText back = PDDocGetXAPMetadataProperty(d.doc, uri, prop);
    EXPECT_EQ(host::TextValue(back), u"Über <5> & more");
    ASText missing = PDDocGetXAPMetadataProperty(d.doc, ns, prop);
    EXPECT_TRUE(host::TextValue(missing).empty());
    for (ASText t : {ns, path, uri, prefix, prop, text, back, missing}) ASTextDestroy(t);
    Path out(tree.WindowsW("xmp.pdf"));
    PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  ASSERT_TRUE(QpdfCheck(tree.Linux("xmp.pdf")));
  Doc again(tree, "xmp.pdf");
  ASText packet = PDDocGetXAPMetadata(again.doc);
  ASSERT_NE(packet, nullptr);
  EXPECT_NE(host::TextValue(packet).find(u"<zndk:Project>Über &lt;5&gt; &amp; more</zndk:Project>"), std::u16string::npos);
  ASTextDestroy(packet);
}

std::string Packet(PDDoc doc) {
  ASText packet = PDDocGetXAPMetadata(doc);
  if (!packet) return std::string();
  std::string text = QvUtf16ToUtf8(host::TextValue(packet));
  ASTextDestroy(packet);
  return text;
}

std::string Utf16Info(const std::u16string& text) {
  std::string bytes = "\xFE\xFF";
  for (char16_t c : text) bytes += static_cast<char>(c >> 8), bytes += static_cast<char>(c & 0xFF);
  return bytes;
}

// Readers that prefer XMP (exiftool among them) must see what was set in Info.
TEST(PdfDocument, InfoChangesReachAnExistingXmpPacket) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  {
    Doc d(tree, "rl_report_multiline.pdf");
    const std::string title = Utf16Info(u"Bericht \u03a9 <2024>");
    PDDocSetInfo(d.doc, "Title", title.data(), static_cast<ASInt32>(title.size()));
    PDDocSetInfo(d.doc, "Keywords", "alpha; beta, gamma", 18);
    PDDocSetInfo(d.doc, "ModDate", "D:20240102030405+01'00'", 23);
    PDDocSetInfo(d.doc, "Budget Code", "B-12", 4);
    const std::string packet = Packet(d.doc);
    EXPECT_NE(packet.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Bericht \xCE\xA9 &lt;2024&gt;</rdf:li>"),
              std::string::npos);
    EXPECT_NE(packet.find("<pdf:Keywords>alpha; beta, gamma</pdf:Keywords>"), std::string::npos);
    EXPECT_NE(packet.find("<dc:subject><rdf:Bag><rdf:li>alpha</rdf:li><rdf:li>beta</rdf:li><rdf:li>gamma</rdf:li>"),
              std::string::npos);
    EXPECT_NE(packet.find("<xmp:ModifyDate>2024-01-02T03:04:05+01:00</xmp:ModifyDate>"), std::string::npos);
    // A custom entry is a pdfx attribute; the blank that cannot stand in a name is escaped.
    EXPECT_NE(packet.find("pdfx:Budget\xE2\x86\x82" "0020Code=\"B-12\""), std::string::npos) << packet;
    // What the change did not touch stays as it was.
    EXPECT_NE(packet.find("<fx:DocumentNumber>FIX-RPT-0007</fx:DocumentNumber>"), std::string::npos);
    EXPECT_NE(packet.find("<dc:creator><rdf:Seq><rdf:li>Fixture Generator</rdf:li></rdf:Seq></dc:creator>"),
              std::string::npos);
    Path out(tree.WindowsW("out.pdf"));
    PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  const std::string out = tree.Linux("out.pdf");
  ASSERT_TRUE(QpdfCheck(out));
  std::string tags = qvtest::RunProgram({"exiftool", "-a", "-G1", "-s", out}).output;
  for (size_t at = tags.find("  "); at != std::string::npos; at = tags.find("  ")) tags.erase(at, 1);
  for (const char* line : {"[PDF] Title : Bericht \xCE\xA9 <2024>\n", "[XMP-dc] Title : Bericht \xCE\xA9 <2024>\n",
                           "[PDF] Budget_Code : B-12\n", "[XMP-pdfx] Budget0020Code : B-12\n",
                           "[XMP-dc] Subject : alpha, beta, gamma\n"}) {
    EXPECT_NE(tags.find(line), std::string::npos) << line << tags;
  }
}

TEST(PdfDocument, OnlyCustomEntriesMakeAPacketWhereThereIsNone) {
  qvtest::TempTree tree;
  CopyFixture(tree, "cairo_truetype_links.pdf");
  Doc d(tree, "cairo_truetype_links.pdf");
  ASSERT_EQ(Packet(d.doc), "");
  PDDocSetInfo(d.doc, "Title", "Plain", 5);
  EXPECT_EQ(Packet(d.doc), "") << "a standard entry is found in Info";
  PDDocSetInfo(d.doc, "Project", "Q7", 2);
  const std::string packet = Packet(d.doc);
  EXPECT_NE(packet.find("xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\" pdfx:Project=\"Q7\"/>"), std::string::npos)
      << packet;
  EXPECT_EQ(packet.find("Plain"), std::string::npos);
  // Names of any characters are keys: the writer escapes them.
  PDDocSetInfo(d.doc, "A/B (c)", "x", 1);
  EXPECT_EQ(Info(d.doc, "A/B (c)"), "x");
  EXPECT_EQ(HostErrorOf([&] { PDDocSetInfo(d.doc, "", "x", 1); }), pdErrBadArgument);
}

TEST(PdfDocument, NewDocumentGetsPagesPageModeAndIdOnSave) {
  qvtest::TempTree tree;
  PDDoc doc = PDDocCreate();
  EXPECT_EQ(PDDocGetNumPages(doc), 0);
  ASFixedRect box{0, Int32ToFixed(842), Int32ToFixed(595), 0};
  PDPage page = PDDocCreatePage(doc, PDBeforeFirstPage, box);
  EXPECT_EQ(PDPageGetNumber(page), 0);
  PDPageRelease(page);
  PDDocSetPageMode(doc, PDUseBookmarks);
  EXPECT_EQ(PDDocGetPageMode(doc), PDUseBookmarks);
  Path out(tree.WindowsW("new.pdf"));
  PDDocSave(doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  PDDocClose(doc);
  ASSERT_TRUE(QpdfCheck(tree.Linux("new.pdf")));
  Doc again(tree, "new.pdf");
  EXPECT_EQ(PDDocGetNumPages(again.doc), 1);
  EXPECT_EQ(PDDocGetPageMode(again.doc), PDUseBookmarks);
  ASUns8 id[64];
  EXPECT_EQ(PDDocGetID(again.doc, 0, id, sizeof id), 16);
}

TEST(PdfDocument, BoxesDefaultAndClipAsThePdfRulesSay) {
  qvtest::TempTree tree;
  {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 600 800] /CropBox [500 700 10 20] /ArtBox [-50 -50 100 100] >>"));
    q.addPage(page, true);
    // A number tree whose /Kids holds itself: page labels must not hang on it.
    QPDFObjectHandle labels = q.makeIndirectObject(QPDFObjectHandle::parse("<< >>"));
    labels.replaceKey("/Kids", QPDFObjectHandle::newArray({labels}));
    q.getRoot().replaceKey("/PageLabels", labels);
    std::string out = tree.Linux("boxes.pdf");
    QPDFWriter w(q, out.c_str());
    w.write();
  }
  Doc d(tree, "boxes.pdf");
  PDPage page = PDDocAcquirePage(d.doc, 0);
  struct {
    const char* box;
    int l, b, r, t;
  } cases[] = {
      {"MediaBox", 0, 0, 600, 800}, {"CropBox", 10, 20, 500, 700}, {"TrimBox", 10, 20, 500, 700},
      {"BleedBox", 10, 20, 500, 700}, {"ArtBox", 0, 0, 100, 100},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.box);
    ASFixedRect r{};
    ASSERT_TRUE(PDPageGetBox(page, A(c.box), &r));
    EXPECT_EQ(r.left, Int32ToFixed(c.l));
    EXPECT_EQ(r.bottom, Int32ToFixed(c.b));
    EXPECT_EQ(r.right, Int32ToFixed(c.r));
    EXPECT_EQ(r.top, Int32ToFixed(c.t));
  }
  ASFixedRect r{};
  EXPECT_FALSE(PDPageGetBox(page, A("NoBox"), &r));
  PDPageRelease(page);
  ASText label = ASTextNew();
  ASErrorCode code = HostErrorOf([&] { PDDocGetLabelForPageNum(d.doc, 0, label); });
  EXPECT_TRUE(code == 0 || code == pdErrBadPageLabel);
  ASTextDestroy(label);
}
