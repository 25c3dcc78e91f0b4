// The content editing tables over a real document: acquiring page content in balance, reading
// elements, runs and fonts, changing them and writing them back.
#include "tests/host/api/PdfSupport.h"

#include "host/api/content/PDEHandles.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "platform/hostapi/PDETypes.h"

#include <qpdf/QPDFWriter.hh>

#include <cstring>

namespace {

using pdftest::A;

std::string Copy(const qvtest::TempTree& tree, const std::string& name) {
  std::string bytes;
  FILE* in = std::fopen(qvtest::DataPath("content/" + name).c_str(), "rb");
  char buf[65536];
  size_t n;
  while (in && (n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
  if (in) std::fclose(in);
  tree.Write(name, bytes);
  return tree.Linux(name);
}

PDEText FirstText(PDEContent content) {
  for (ASInt32 i = 0; i < hostimpl::PDEContentGetNumElems(content); ++i) {
    PDEElement e = hostimpl::PDEContentGetElem(content, i);
    if (hostimpl::PDEObjectGetType(e) == kPDEText) return e;
  }
  return nullptr;
}

std::string Pdftotext(const std::string& path) {
  qvtest::ProgramRun r = qvtest::RunProgram({"pdftotext", "-layout", path, "-"});
  return r.output;
}

// Content written back without anything having been asked of it is the page's as it stands: the page
// keeps its content stream, byte for byte, however often it is committed; once an element was reached
// (and so may have been changed), writing back writes.
TEST(ContentTables, ContentNobodyAskedOfIsNotWrittenAgain) {
  qvtest::TempTree tree;
  Copy(tree, "rl_base14_positions.pdf");
  pdftest::Doc doc(tree, "rl_base14_positions.pdf");
  ASSERT_TRUE(doc.doc);
  auto contentsOf = [&](PDPage page) {
    QPDFObjectHandle contents = host::CheckPage(page)->dict.getKey("/Contents");
    return std::make_pair(contents.getObjGen(), contents.isStream() ? contents.getRawStreamData()->getSize() : 0u);
  };
  for (int round = 0; round < 3; ++round) {
    PDPage page = hostimpl::PDDocAcquirePage(doc.doc, 0);
    const auto before = contentsOf(page);
    PDEContent content = hostimpl::PDPageAcquirePDEContent(page, nullptr);
    ASSERT_TRUE(content);
    EXPECT_TRUE(hostimpl::PDPageSetPDEContent(page, nullptr));
    hostimpl::PDPageReleasePDEContent(page, nullptr);
    EXPECT_EQ(contentsOf(page), before) << round;
    EXPECT_EQ(hostimpl::PDDocGetFlags(doc.doc) & PDDocNeedsSave, 0) << round;
    hostimpl::PDPageRelease(page);
  }
  PDPage page = hostimpl::PDDocAcquirePage(doc.doc, 0);
  const auto before = contentsOf(page);
  PDEContent content = hostimpl::PDPageAcquirePDEContent(page, nullptr);
  hostimpl::PDEContentRemoveElem(content, 0);
  EXPECT_TRUE(hostimpl::PDPageSetPDEContent(page, nullptr));
  hostimpl::PDPageReleasePDEContent(page, nullptr);
  EXPECT_NE(contentsOf(page), before);
  EXPECT_NE(hostimpl::PDDocGetFlags(doc.doc) & PDDocNeedsSave, 0);
  hostimpl::PDPageRelease(page);
}

TEST(ContentTables, ReadEditAndWriteBackAPage) {
  qvtest::TempTree tree;
  Copy(tree, "rl_base14_positions.pdf");
  size_t handlesBefore = host::content::LiveHandles();
  {
    pdftest::Doc doc(tree, "rl_base14_positions.pdf");
    ASSERT_TRUE(doc.doc);
    PDPage page = hostimpl::PDDocAcquirePage(doc.doc, 0);
    PDEContent content = hostimpl::PDPageAcquirePDEContent(page, nullptr);
    // A second acquisition shares the content.
    EXPECT_EQ(hostimpl::PDPageAcquirePDEContent(page, nullptr), content);
    hostimpl::PDPageReleasePDEContent(page, nullptr);
    ASSERT_GT(hostimpl::PDEContentGetNumElems(content), 5);
    EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDEContentGetElem(content, 100000); }), peErrBadIndex);

    PDEText text = FirstText(content);
    ASSERT_TRUE(text);
    EXPECT_EQ(hostimpl::PDEContentGetElem(content, 0), hostimpl::PDEContentGetElem(content, 0));  // the same handle
    ASSERT_GE(hostimpl::PDETextGetNumRuns(text), 1);
    ASSERT_EQ(hostimpl::PDETextGetText(text, kPDETextRun, 0, nullptr), 22);
    char bytes[64] = {0};
    hostimpl::PDETextGetText(text, kPDETextRun, 0, reinterpret_cast<ASUns8*>(bytes));
    EXPECT_STREQ(bytes, "Base-14 font positions");

    // The font as stored, and its text through the document's font table with the caller's buffer sizes.
    PDEFont font = hostimpl::PDETextGetFont(text, kPDETextRun, 0);
    PDEFontAttrs attrs;
    hostimpl::PDEFontGetAttrs(font, &attrs, sizeof attrs);
    EXPECT_EQ(host::AtomText(attrs.type), "Type1");
    CosObj fontObj = hostimpl::PDEFontGetCosObj(font);
    PDFont pdFont = hostimpl::PDFontFromCosObj(fontObj);
    char name[8];
    ASInt32 nameLen = hostimpl::PDFontGetName(pdFont, name, sizeof name);
    EXPECT_GT(nameLen, 7);
    EXPECT_EQ(std::strlen(name), 7u);  // cut to the buffer, terminated
    EXPECT_EQ(hostimpl::PDFontGetCharSet(pdFont), A("Roman"));
    ASUns8 ucs[6] = {0, 0, 0, 0, 0, 0xEE};
    EXPECT_EQ(hostimpl::PDFontXlateToUCS(pdFont, reinterpret_cast<const ASUns8*>("Base"), 4, ucs, 5), 8);
    EXPECT_EQ(std::memcmp(ucs, "\0B\0a", 4), 0);
    EXPECT_EQ(ucs[5], 0xEE);  // nothing written past the buffer
    ASUns8 host[8];
    EXPECT_EQ(hostimpl::PDFontXlateToHost(pdFont, reinterpret_cast<const ASUns8*>("Base"), 4, host, 8), 4);

    // Run geometry: boxes by run and by character agree.
    ASFixedRect run, first, last;
    hostimpl::PDETextGetBBox(text, kPDETextRun, 0, &run);
    hostimpl::PDETextGetBBox(text, kPDETextChar, 0, &first);
    hostimpl::PDETextGetBBox(text, kPDETextChar, hostimpl::PDETextRunGetNumChars(text, 0) - 1, &last);
    EXPECT_EQ(run.left, first.left);
    EXPECT_EQ(run.right, last.right);

    // Split the first run after "Base-14 " and replace the rest; move the first part down.
    ASInt32 runs = hostimpl::PDETextGetNumRuns(text);
    hostimpl::PDETextSplitRunAt(text, 8);
    EXPECT_EQ(hostimpl::PDETextGetNumRuns(text), runs + 1);
    EXPECT_EQ(hostimpl::PDETextRunGetCharOffset(text, 1), 8);
    const char* replacement = "EDITED";
    hostimpl::PDETextReplaceChars(text, kPDETextRun, 1, reinterpret_cast<const ASUns8*>(replacement), 6);

    // New text in a standard font and in a system font through Identity-H.
    PDEFontAttrs fa;
    std::memset(&fa, 0, sizeof fa);
    fa.name = A("Times-Roman");
    fa.type = A("Type1");
    PDEFont times = hostimpl::PDEFontCreate(&fa, sizeof fa, 0, 255, nullptr, nullptr, A("WinAnsiEncoding"), nullptr, 0, 0, 0);
    std::memset(&fa, 0, sizeof fa);
    fa.name = A("Arial");
    fa.type = A("TrueType");
    PDSysFont sys = hostimpl::PDFindSysFont(&fa, sizeof fa, 2);
    ASSERT_TRUE(sys);
    PDSysEncoding identity = hostimpl::PDSysEncodingCreateFromCMapName(A("Identity-H"));
    PDEFont uni = hostimpl::PDEFontCreateFromSysFontAndEncoding(sys, identity, A("Arial"), 0x4C);
    PDEText added = hostimpl::PDETextCreate();
    PDETextState ts;
    std::memset(&ts, 0, sizeof ts);
    ts.wasSetFlags = 4;
    ts.fontSize = fixedOne;
    ts.hScale = Int32ToFixed(100);
    ASFixedMatrix m{Int32ToFixed(14), 0, 0, Int32ToFixed(14), Int32ToFixed(72), Int32ToFixed(120)};
    hostimpl::PDETextAdd(added, kPDETextRun, 0, reinterpret_cast<const ASUns8*>("Stamp one"), 9, times, nullptr, 0, &ts, sizeof ts, &m, nullptr);
    std::u16string wide = u"Grüße Ωμέγα";
    m.v = Int32ToFixed(90);
    hostimpl::PDETextAdd(added, kPDETextRun, 1, reinterpret_cast<const ASUns8*>(wide.data()), static_cast<ASInt32>(wide.size() * 2), uni,
                         nullptr, 0, &ts, sizeof ts, &m, nullptr);
    hostimpl::PDEContentAddElem(content, kPDEBeforeFirst, added);
    EXPECT_EQ(hostimpl::PDEContentGetElem(content, 0), added);
    hostimpl::PDERelease(added);
    hostimpl::PDERelease(times);
    hostimpl::PDERelease(uni);
    hostimpl::PDERelease(identity);

    EXPECT_TRUE(hostimpl::PDPageSetPDEContent(page, nullptr));
    hostimpl::PDPageReleasePDEContent(page, nullptr);
    hostimpl::PDPageRelease(page);

    std::string out = tree.Linux("out.pdf");
    QPDFWriter w(host::DocQpdf(doc.doc), out.c_str());
    w.write();
    std::string text2 = Pdftotext(out);
    EXPECT_NE(text2.find("Base-14 EDITED"), std::string::npos) << text2;
    EXPECT_NE(text2.find("Stamp one"), std::string::npos) << text2;
    EXPECT_NE(text2.find("Grüße Ωμέγα"), std::string::npos) << text2;
    EXPECT_NE(text2.find("Helvetica-Oblique 12 pt"), std::string::npos) << text2;  // untouched text stays
  }
  // Every handle acquired was released, and what contents lent went with them.
  EXPECT_EQ(host::content::LiveHandles(), handlesBefore);
}

TEST(ContentTables, BadContentFailsThePageWithAHostError) {
  qvtest::TempTree tree;
  Copy(tree, "rl_bates_single.pdf");
  pdftest::Doc doc(tree, "rl_bates_single.pdf");
  ASSERT_TRUE(doc.doc);
  QPDF& qpdf = host::DocQpdf(doc.doc);
  PDPage page = hostimpl::PDDocAcquirePage(doc.doc, 0);
  QPDFObjectHandle dict = host::PageQpdf(page);
  dict.replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, "BT (unterminated Tj ET")));
  EXPECT_EQ(pdftest::HostErrorOf([&] { hostimpl::PDPageAcquirePDEContent(page, nullptr); }), peErrBadContent);
  hostimpl::PDPageRelease(page);
}

}  // namespace
