// Writing content back: text without a font, names with delimiters and '#', text shown outside
// text objects, and the size of content written back untouched.
#include "testkit/RenderCompare.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <string>
#include <vector>

namespace {

using namespace host::content;

// A one-page document: Helvetica as F1, images under the given names, and a content stream.
struct Page {
  QPDF qpdf;
  QPDFObjectHandle page;
  explicit Page(const std::string& content, const std::vector<std::string>& imageNames = {}) {
    qpdf.emptyPDF();
    QPDFObjectHandle resources = QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>");
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    for (const std::string& name : imageNames) {
      QPDFObjectHandle image = qpdf.newStream(std::string(3, '\x40'));
      image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
      image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(1));
      image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(1));
      image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
      image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
      xobjects.replaceKey("/" + name, qpdf.makeIndirectObject(image));
    }
    resources.replaceKey("/XObject", xobjects);
    page = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, content)));
    QPDFPageDocumentHelper(qpdf).addPage(page, false);
  }
  // Writes the page's content back, saves the document and reads its page again.
  std::shared_ptr<Content> Rewrite(const std::string& path, std::string* written = nullptr) {
    ContentWriter::WritePage(page, *ContentParser::ParsePage(page));
    if (written) *written = PageContentBytes(page);
    QPDFWriter w(qpdf, path.c_str());
    w.write();
    reread = std::make_unique<QPDF>();
    reread->processFile(path.c_str());
    return ContentParser::ParsePage(QPDFPageDocumentHelper(*reread).getAllPages().at(0).getObjectHandle());
  }
  std::unique_ptr<QPDF> reread;
};

std::vector<const TextRun*> Runs(const Content& c) {
  std::vector<const TextRun*> runs;
  for (const auto& e : c.elements) {
    if (e->Kind() == kKindText) {
      for (const TextRun& r : static_cast<const TextElement&>(*e).runs) runs.push_back(&r);
    }
  }
  return runs;
}

// Text shown before any font is set, or after a Tf without a name, keeps no font: it is written
// back as it was read, with no font of its own, and the document saves.
TEST(ContentWriter, TextWithoutAFontIsWrittenAsRead) {
  qvtest::TempTree tmp;
  struct Case {
    const char* content;
    const char* font;  // the font operator the written content must hold, or none
  } cases[] = {{"BT 72 700 Td (Hi) Tj ET", nullptr},
               {"BT 12 Tf 72 700 Td (Hi) Tj ET", nullptr},
               {"BT /F9 12 Tf 72 700 Td (Hi) Tj ET", "/F9 12 Tf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Page p(c.content);
    std::string written;
    auto again = p.Rewrite(tmp.Linux("nofont.pdf"), &written);
    if (c.font) {
      EXPECT_NE(written.find(c.font), std::string::npos) << written;
    } else {
      EXPECT_EQ(written.find("Tf"), std::string::npos) << written;
    }
    auto runs = Runs(*again);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->bytes, "Hi");
    EXPECT_EQ(runs[0]->textMatrix, (Matrix{1, 0, 0, 1, 72, 700}));
  }
}

// Resource names holding delimiters or '#' keep naming their resources once written back and
// saved: QPDF writes a '#' in a name as it is (so that the name reads back as another), so such
// resources are written under names it writes faithfully.
TEST(ContentWriter, NamesWithDelimitersAndHashesKeepTheirResources) {
  qvtest::TempTree tmp;
  const std::vector<std::pair<std::string, std::string>> names = {
      {"A B", "/A#20B"},   {"A(B)", "/A#28B#29"}, {"A<B>", "/A#3CB#3E"}, {"A[B]", "/A#5BB#5D"},
      {"A{B}", "/A#7BB#7D"}, {"A/B", "/A#2FB"},  {"A%B", "/A%B"},    {"A#B", "/A#23B"},
      {"Im#001", "/Im#23001"}, {"Caf\xE9", "/Caf#E9"}};
  std::string content;
  std::vector<std::string> keys;
  for (const auto& n : names) {
    keys.push_back(n.first);
    // "%" starts a comment in content: that name is written escaped.
    content += "q 10 0 0 10 20 20 cm " + (n.first == "A%B" ? std::string("/A#25B") : n.second) + " Do Q\n";
  }
  content += "/T#23ag <</Name /A#23B /S (x)>> BDC EMC";
  Page p(content, keys);
  auto again = p.Rewrite(tmp.Linux("names.pdf"));
  int images = 0;
  for (const auto& e : again->elements) {
    if (e->Kind() != kKindImage) continue;
    ++images;
    EXPECT_TRUE(static_cast<const ImageElement&>(*e).xobject.object.isStream())
        << "image " << images << " is lost: " << static_cast<const ImageElement&>(*e).xobject.name;
  }
  EXPECT_EQ(images, static_cast<int>(names.size()));
  ASSERT_EQ(again->elements.back()->Kind(), kKindContainer);
  const auto& tagged = static_cast<const ContainerElement&>(*again->elements.back());
  EXPECT_EQ(tagged.tag, "T#ag");
  QPDFObjectHandle properties = tagged.properties;
  EXPECT_EQ(properties.getKey("/Name").getName(), "/A#B");
}

// Text shown outside BT/ET is drawn by readers: it is read where the text matrix is and written
// back.
TEST(ContentWriter, TextOutsideTextObjectsIsKept) {
  qvtest::TempTree tmp;
  Page p("/F1 12 Tf 1 0 0 1 72 700 Tm (Outside) Tj BT /F1 12 Tf 72 500 Td (Inside) Tj ET (After) Tj");
  auto read = ContentParser::ParsePage(p.page);
  auto first = Runs(*read);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]->textMatrix, (Matrix{1, 0, 0, 1, 72, 700}));
  EXPECT_EQ(first[2]->bytes, "After");
  EXPECT_EQ(first[2]->textMatrix, first[1]->EndMatrix());
  auto again = p.Rewrite(tmp.Linux("outside.pdf"));
  auto runs = Runs(*again);
  ASSERT_EQ(runs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i]->bytes, first[i]->bytes);
    EXPECT_NEAR(runs[i]->textMatrix.e, first[i]->textMatrix.e, 1e-6);
    EXPECT_NEAR(runs[i]->textMatrix.f, first[i]->textMatrix.f, 1e-6);
  }
}

// Content written back untouched keeps its show operators (TJ arrays with their numbers) and its
// size; of real files, no page grows by more than 5%.
TEST(ContentWriter, UntouchedContentKeepsItsShowOperatorsAndItsSize) {
  Page p("BT /F1 9.9626 Tf 91.925 759.927 Td [(W)83(orld)-333(wide)]TJ 0 -11.955 Td [(next)-250(line)]TJ ET");
  ContentWriter::WritePage(p.page, *ContentParser::ParsePage(p.page));
  const std::string written = PageContentBytes(p.page);
  EXPECT_NE(written.find("[(W)83(orld)-333(wide)]TJ"), std::string::npos) << written;
  EXPECT_NE(written.find("0 -11.955 Td"), std::string::npos) << written;

  qvtest::TempTree tmp;
  for (const std::string& name : contenttest::Fixtures()) {
    SCOPED_TRACE(name);
    std::vector<contenttest::ContentSize> sizes;
    ASSERT_EQ(contenttest::RewriteFile(qvtest::DataPath("content/" + name), tmp.Linux("size.pdf"), nullptr,
                                       std::string(), &sizes),
              0);
    for (size_t i = 0; i < sizes.size(); ++i) EXPECT_LE(sizes[i].rewritten, sizes[i].original * 105 / 100) << "page " << i + 1;
  }
}

}  // namespace
