// Editing content: adding and removing elements, splitting runs, replacing characters, moving
// runs, and new text in created fonts, checked through pdftotext and a fresh parse.
#include "testkit/RenderCompare.h"

#include "host/engine/content/FontFactory.h"
#include "host/engine/content/SystemFonts.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

// fontconfig leaks a block while it parses its configuration files (inside libexpat callbacks),
// outside anything this program holds.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using namespace host::content;

struct Doc {
  QPDF qpdf;
  QPDFObjectHandle page;
  explicit Doc(const std::string& content) {
    qpdf.emptyPDF();
    page = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"));
    page.replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, content)));
    QPDFPageDocumentHelper(qpdf).addPage(page, false);
  }
  std::string Text(const qvtest::TempTree& tmp, const std::string& name, const char* options = "") {
    std::string file = tmp.Linux(name + ".pdf");  // the writer keeps the name until it writes
    QPDFWriter w(qpdf, file.c_str());
    w.write();
    std::string cmd = std::string("pdftotext ") + options + " '" + tmp.Linux(name + ".pdf") + "' '" + tmp.Linux(name + ".txt") + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string text = tmp.Read(name + ".txt");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f')) text.pop_back();
    return text;
  }
};

TextRun MakeRun(std::shared_ptr<Font> font, const std::string& bytes, double size, double x, double y) {
  TextRun run;
  run.bytes = bytes;
  run.text.font = font;
  run.text.fontRes = ResourceRef{"F", font->Dict()};
  run.text.fontSize = size;
  run.textMatrix = Matrix{1, 0, 0, 1, x, y};
  return run;
}

TEST(ContentEdit, NewTextInStandardAndSystemFontsExtracts) {
  qvtest::TempTree tmp;
  Doc doc("");
  auto content = ContentParser::ParsePage(doc.page);
  auto helv = FontFactory::CreateStandard14(doc.qpdf, "Helvetica", "WinAnsiEncoding");
  ASSERT_TRUE(helv);
  SystemFontInfo info;
  ASSERT_TRUE(FindSystemFont("Arial", info));
  auto sys = FontFactory::CreateFromSystemFont(doc.qpdf, info);
  ASSERT_TRUE(sys);
  auto text = std::make_shared<TextElement>();
  text->AddRun(0, MakeRun(helv, "Caf\xe9 au lait", 12, 72, 700));
  text->AddRun(1, MakeRun(sys, FontFactory::EncodeUtf16(U"Grüße Ελληνικά Русский"), 14, 72, 650));
  content->Add(Content::kAppend, text);
  ContentWriter::WritePage(doc.page, *content);
  EXPECT_EQ(doc.Text(tmp, "new"), "Café au lait\n\nGrüße Ελληνικά Русский");

  // The system font is embedded as a subset: far smaller than the font file, glyphs kept.
  QPDFObjectHandle file = sys->Dict().getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor").getKey("/FontFile2");
  ASSERT_TRUE(file.isStream());
  EXPECT_LT(file.getStreamData(qpdf_dl_all)->getSize(), 100000u);
  std::string fonts;
  FILE* p = popen(("pdffonts '" + tmp.Linux("new.pdf") + "'").c_str(), "r");
  char line[512];
  while (p && fgets(line, sizeof(line), p)) fonts += line;
  if (p) pclose(p);
  EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Identity-H"), std::string::npos) << fonts;

  // The box of the new run uses the font's own advances.
  auto again = ContentParser::ParsePage(doc.page);
  auto t = std::static_pointer_cast<TextElement>(again->Get(0));
  ASSERT_EQ(t->runs.size(), 2u);
  Rect box = t->runs[1].BBox(t->matrix);
  EXPECT_NEAR(box.left, 72, 0.01);
  EXPECT_GT(box.right, 72 + 14 * 10);
}

TEST(ContentEdit, SplitReplaceMoveAndRemove) {
  qvtest::TempTree tmp;
  Doc doc("");
  auto helv = FontFactory::CreateStandard14(doc.qpdf, "Helvetica", "WinAnsiEncoding");
  auto content = ContentParser::ParsePage(doc.page);
  auto text = std::make_shared<TextElement>();
  text->matrix = Matrix{1, 0, 0, 1, 0, 100};  // runs keep their page position whatever the element matrix
  text->AddRun(0, MakeRun(helv, "ABCDE", 20, 72, 700));
  content->Add(Content::kAppend, text);
  auto path = std::make_shared<PathElement>();
  path->segments.push_back(PathSegment{kSegRect, {10, 10, 50, 50, 0, 0}});
  path->paintOp = kPaintFill;
  content->Add(Content::kInsertFirst, path);
  ASSERT_EQ(content->Count(), 2);
  EXPECT_EQ(content->Get(1), text);

  // Split before B and before E: A | BCD | E, each where it was.
  Rect before = text->runs[0].BBox(text->matrix);
  ASSERT_TRUE(text->SplitRunAt(1));
  ASSERT_TRUE(text->SplitRunAt(4));
  EXPECT_TRUE(text->SplitRunAt(4));  // already a run start
  EXPECT_FALSE(text->SplitRunAt(5));
  ASSERT_EQ(text->runs.size(), 3u);
  EXPECT_EQ(text->runs[1].bytes, "BCD");
  EXPECT_EQ(text->RunFirstChar(2), 4);
  EXPECT_NEAR(text->runs[2].BBox(text->matrix).right, before.right, 1e-9);
  EXPECT_NEAR(text->RunMatrix(0).f, 700, 1e-9);

  // Replace the middle run's characters and move the last run down a line.
  text->runs[1].bytes = "xyz";
  Matrix m = text->RunMatrix(2);
  m.e = 72;
  m.f = 650;
  text->SetRunMatrix(2, m);
  ContentWriter::WritePage(doc.page, *content);
  EXPECT_EQ(doc.Text(tmp, "edited"), "Axyz\nE");

  // Remove the text; the path stays.
  auto c2 = ContentParser::ParsePage(doc.page);
  ASSERT_EQ(c2->Count(), 2);
  c2->Remove(1);
  EXPECT_THROW(c2->Remove(5), std::out_of_range);
  ContentWriter::WritePage(doc.page, *c2);
  EXPECT_EQ(doc.Text(tmp, "removed"), "");
  auto c3 = ContentParser::ParsePage(doc.page);
  ASSERT_EQ(c3->Count(), 1);
  EXPECT_EQ(c3->Get(0)->Kind(), kKindPath);
}

// Elements moved from one page to another carry their resources; a name already used for another
// object on the target gets a new name.
TEST(ContentEdit, ResourcesFollowElementsBetweenPages) {
  qvtest::TempTree tmp;
  QPDF qpdf;
  qpdf.emptyPDF();
  QPDFObjectHandle pages[2];
  const char* fontNames[2] = {"/Helvetica", "/Courier"};
  const char* texts[2] = {"(Alpha) Tj", "(Beta) Tj"};
  for (int i = 0; i < 2; ++i) {
    pages[i] = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    QPDFObjectHandle font = qpdf.makeIndirectObject(QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont ") +
                                                                             fontNames[i] + " >>"));
    QPDFObjectHandle res = QPDFObjectHandle::parse("<< /Font << >> >>");
    res.getKey("/Font").replaceKey("/F1", font);
    pages[i].replaceKey("/Resources", res);
    pages[i].replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(
                                         &qpdf, std::string("BT /F1 12 Tf 72 ") + (i ? "600" : "700") + " Td " + texts[i] + " ET")));
    QPDFPageDocumentHelper(qpdf).addPage(pages[i], false);
  }
  auto c0 = ContentParser::ParsePage(pages[0]);
  auto c1 = ContentParser::ParsePage(pages[1]);
  c0->Add(Content::kAppend, c1->Get(0)->Clone());
  ContentWriter::WritePage(pages[0], *c0);
  QPDFObjectHandle fonts = pages[0].getKey("/Resources").getKey("/Font");
  EXPECT_EQ(fonts.getKey("/F1").getKey("/BaseFont").getName(), "/Helvetica");
  EXPECT_EQ(fonts.getKey("/F1_1").getKey("/BaseFont").getName(), "/Courier");
  auto again = ContentParser::ParsePage(pages[0]);
  ASSERT_EQ(again->Count(), 2);
  auto moved = std::static_pointer_cast<TextElement>(again->Get(1));
  EXPECT_EQ(moved->runs[0].text.font->BaseFont(), "Courier");
  // The second page's resources are untouched.
  EXPECT_FALSE(pages[1].getKey("/Resources").getKey("/Font").hasKey("/F1_1"));
}

}  // namespace
