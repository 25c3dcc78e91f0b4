// Text decoding and text geometry of the content model: runs and character boxes at page
// rotations and rotated text matrices, fonts of every kind, and agreement with pdftotext.
#include "testkit/RenderCompare.h"

#include "host/engine/content/CMap.h"
#include "host/engine/content/Font.h"
#include "host/engine/content/GlyphList.h"
#include "host/engine/content/Standard14.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace host::content;

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    uint32_t u = static_cast<uint32_t>(c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

void CollectRuns(const Content& c, std::vector<std::pair<const TextElement*, const TextRun*>>& runs) {
  for (const auto& e : c.elements) {
    if (e->Kind() == kKindText) {
      auto* t = static_cast<const TextElement*>(e.get());
      for (const auto& r : t->runs) runs.emplace_back(t, &r);
    } else if (e->Kind() == kKindContainer) {
      CollectRuns(*static_cast<const ContainerElement&>(*e).content, runs);
    } else if (e->Kind() == kKindForm) {
      CollectRuns(*static_cast<FormElement&>(*e).GetContent(), runs);
    }
  }
}

// A one-page document written by the test: a font dictionary, a rotation and a content stream.
struct Fixture {
  QPDF qpdf;
  QPDFObjectHandle page;
  Fixture(QPDFObjectHandle (*font)(QPDF&), int rotate, const std::string& content) {
    qpdf.emptyPDF();
    QPDFObjectHandle f = font(qpdf);
    page = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", f);
    resources.replaceKey("/Font", fonts);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    page.replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, content)));
    QPDFPageDocumentHelper(qpdf).addPage(page, false);
  }
  void Save(const std::string& path) {
    QPDFWriter w(qpdf, path.c_str());
    w.write();
  }
};

QPDFObjectHandle Helvetica(QPDF& q) {
  return q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
}

std::string ReadBinary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// DejaVu Sans embedded as a simple TrueType font with widths and extents chosen by the test.
QPDFObjectHandle EmbeddedTrueType(QPDF& q) {
  QPDFObjectHandle file =
      q.makeIndirectObject(QPDFObjectHandle::newStream(&q, ReadBinary("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
  QPDFObjectHandle desc = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
      "/Ascent 760 /Descent -240 /CapHeight 729 /StemV 80 >>"));
  desc.replaceKey("/FontFile2", file);
  QPDFObjectHandle font = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /FirstChar 72 /LastChar 111 /Encoding /WinAnsiEncoding "
      "/Widths [752 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 615 0 0 0 0 0 0 278 0 0 612] /MissingWidth 500 >>");
  font.replaceKey("/FontDescriptor", desc);
  return q.makeIndirectObject(font);
}

// A composite font through Identity-H with a ToUnicode map: CIDs 1, 2, 3, 3, 5 spell "Hello".
QPDFObjectHandle IdentityFont(QPDF& q) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
      "1 begincodespacerange <0000> <FFFF> endcodespacerange "
      "2 beginbfchar <0001> <0048> <0002> <0065> endbfchar "
      "1 beginbfrange <0003> <0004> <006C> endbfrange "
      "1 beginbfchar <0005> <006F> endbfchar endcmap end end";
  QPDFObjectHandle tu = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, cmap));
  QPDFObjectHandle cid = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /XYZABC+Test /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
      "/Supplement 0 >> /DW 1000 /W [1 [752 615] 3 4 278 5 [612]] "
      "/FontDescriptor << /Type /FontDescriptor /FontName /XYZABC+Test /Flags 32 /Ascent 760 /Descent -240 "
      "/FontBBox [0 -240 1000 760] >> >>");
  QPDFObjectHandle font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /XYZABC+Test /Encoding /Identity-H >>");
  font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid}));
  font.replaceKey("/ToUnicode", tu);
  return q.makeIndirectObject(font);
}

struct BoxCase {
  const char* name;
  QPDFObjectHandle (*font)(QPDF&);
  const char* show;       // the text-showing operand
  double advance;         // width of "Hello" in 1/1000 em
  double ascent, descent; // in 1/1000 em
};

// Corners of the box of text at (x, y) of `size` points along angle `deg`, spanning advance and extents.
Rect ExpectedBox(double x, double y, double size, double deg, double advance, double ascent, double descent) {
  double r = deg * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
  double w = advance / 1000.0 * size, up = ascent / 1000.0 * size, down = descent / 1000.0 * size;
  double px[4] = {0, w, w, 0}, py[4] = {down, down, up, up};
  Rect box{1e9, 1e9, -1e9, -1e9};
  for (int i = 0; i < 4; ++i) {
    double X = x + px[i] * c - py[i] * s, Y = y + px[i] * s + py[i] * c;
    box.left = std::fmin(box.left, X);
    box.right = std::fmax(box.right, X);
    box.bottom = std::fmin(box.bottom, Y);
    box.top = std::fmax(box.top, Y);
  }
  return box;
}

TEST(ContentText, RunAndCharacterBoxesAtRotations) {
  const BoxCase fonts[] = {
      {"Helvetica", Helvetica, "(Hello)", 722 + 556 + 222 + 222 + 556, 718, -207},
      {"embedded TrueType", EmbeddedTrueType, "(Hello)", 752 + 615 + 278 + 278 + 612, 760, -240},
      {"Identity-H", IdentityFont, "<0001000200030003 0005>", 752 + 615 + 278 + 278 + 612, 760, -240},
  };
  const double angles[] = {0, 30, 90, 180, 270};
  for (const BoxCase& f : fonts) {
    for (int rotate : {0, 90, 180, 270}) {
      for (double deg : angles) {
        SCOPED_TRACE(std::string(f.name) + " /Rotate " + std::to_string(rotate) + " text at " + std::to_string(deg));
        double r = deg * M_PI / 180.0;
        std::ostringstream content;
        content.imbue(std::locale::classic());
        content << std::fixed;
        content.precision(12);
        // The size comes from Tf and a scaled CTM together: 2 x 7 = 14 pt.
        content << "q 2 0 0 2 0 0 cm BT /F1 7 Tf " << std::cos(r) << " " << std::sin(r) << " " << -std::sin(r) << " "
                << std::cos(r) << " 50 300 Tm " << f.show << " Tj ET Q";
        Fixture fx(f.font, rotate, content.str());
        auto c = ContentParser::ParsePage(fx.page);
        std::vector<std::pair<const TextElement*, const TextRun*>> runs;
        CollectRuns(*c, runs);
        ASSERT_EQ(runs.size(), 1u);
        const TextElement& t = *runs[0].first;
        const TextRun& run = *runs[0].second;
        EXPECT_EQ(Utf8(run.text.font->UnicodeOf(run.bytes)), "Hello");
        Rect box = run.BBox(t.matrix);
        Rect want = ExpectedBox(100, 600, 14, deg, f.advance, f.ascent, f.descent);
        EXPECT_NEAR(box.left, want.left, 0.01);
        EXPECT_NEAR(box.bottom, want.bottom, 0.01);
        EXPECT_NEAR(box.right, want.right, 0.01);
        EXPECT_NEAR(box.top, want.top, 0.01);
        // The third character "l" starts after "He".
        auto chars = run.Layout(t.matrix);
        ASSERT_EQ(chars.size(), 5u);
        double before = (f.advance == 2278 ? 722 + 556 : 752 + 615) / 1000.0 * 14;
        EXPECT_NEAR(chars[2].origin.x, 100 + before * std::cos(r), 0.01);
        EXPECT_NEAR(chars[2].origin.y, 600 + before * std::sin(r), 0.01);
        Rect cw = ExpectedBox(100 + before * std::cos(r), 600 + before * std::sin(r), 14, deg, 278, f.ascent, f.descent);
        if (f.advance == 2278) cw = ExpectedBox(100 + before * std::cos(r), 600 + before * std::sin(r), 14, deg, 222, f.ascent, f.descent);
        EXPECT_NEAR(chars[2].box.left, cw.left, 0.01);
        EXPECT_NEAR(chars[2].box.top, cw.top, 0.01);
      }
    }
  }
}

// pdftotext measures the same boxes for standard-14 text on an unrotated page.
TEST(ContentText, BoxesAgreeWithPdftotext) {
  qvtest::TempTree tmp;
  Fixture fx(Helvetica, 0, "BT /F1 12 Tf 72 700 Td 2 Tc 10 Tw 150 Tz (Hello World) Tj ET");
  fx.Save(tmp.Linux("h.pdf"));
  std::string cmd = "pdftotext -bbox '" + tmp.Linux("h.pdf") + "' '" + tmp.Linux("h.html") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string html = tmp.Read("h.html");
  auto c = ContentParser::ParsePage(fx.page);
  std::vector<std::pair<const TextElement*, const TextRun*>> runs;
  CollectRuns(*c, runs);
  ASSERT_EQ(runs.size(), 1u);
  auto chars = runs[0].second->Layout(runs[0].first->matrix);
  ASSERT_EQ(chars.size(), 11u);
  // Word "World" spans characters 6..10; pdftotext's yMin/yMax count from the top.
  size_t at = html.find(">World<");
  ASSERT_NE(at, std::string::npos);
  size_t tag = html.rfind("<word", at);
  double xMin, yMin, xMax, yMax;
  ASSERT_EQ(std::sscanf(html.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin, &xMax, &yMax), 4);
  EXPECT_NEAR(chars[6].box.left, xMin, 0.01);
  EXPECT_NEAR(792 - chars[6].box.top, yMin, 0.01);
  EXPECT_NEAR(792 - chars[10].box.bottom, yMax, 0.01);
  // pdftotext's word ends at the last glyph's advance, without the character spacing after it.
  EXPECT_NEAR(chars[10].box.right, xMax, 0.01);
}

std::string Squeeze(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

// The text of every page of real files decodes as poppler reads it: simple fonts with named and
// custom encodings, built-in encodings of embedded fonts, TrueType subsets, Identity-H with
// ToUnicode, predefined CJK CMaps.
TEST(ContentText, RealFilesDecodeAsPdftotextReads) {
  qvtest::TempTree tmp;
  const char* files[] = {"rl_base14_positions.pdf", "cairo_truetype_links.pdf", "lo_writer_report.pdf",
                         "gs_type1_custom_encoding.pdf", "groff_ms_gropdf.pdf", "pdftex_hyperref_labels.pdf",
                         "rl_cjk_cid_unembedded.pdf", "cairo_cjk_wqy.pdf"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    std::string path = qvtest::DataPath(std::string("content/") + name);
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    int pageNo = 0;
    for (auto& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
      ++pageNo;
      auto c = ContentParser::ParsePage(page.getObjectHandle());
      std::vector<std::pair<const TextElement*, const TextRun*>> runs;
      CollectRuns(*c, runs);
      std::string ours;
      for (auto& r : runs) ours += Utf8(r.second->text.font->UnicodeOf(r.second->bytes));
      ours = Squeeze(ours);
      std::string out = tmp.Linux("p.txt");
      std::string cmd = "pdftotext -f " + std::to_string(pageNo) + " -l " + std::to_string(pageNo) + " '" + path + "' '" + out + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      std::istringstream words(tmp.Read("p.txt"));
      std::string w;
      int total = 0, found = 0;
      std::string missing;
      while (words >> w) {
        ++total;
        if (ours.find(w) != std::string::npos) ++found;
        else missing += w + " ";
      }
      EXPECT_GE(found, total * 98 / 100) << "page " << pageNo << " missing: " << missing;
    }
  }
}

TEST(ContentText, FontTablesAndMaps) {
  // Standard-14 names with aliases and subset prefixes.
  ASSERT_NE(FindStandard14("ABCDEF+Arial,Bold"), nullptr);
  EXPECT_STREQ(FindStandard14("ABCDEF+Arial,Bold")->name, "Helvetica-Bold");
  EXPECT_STREQ(FindStandard14("TimesNewRomanPS-ItalicMT")->name, "Times-Italic");
  EXPECT_EQ(FindStandard14("DejaVuSans"), nullptr);
  EXPECT_EQ(FindStandard14("Courier")->Width("a"), 600);
  // Glyph names by the list and by convention.
  EXPECT_EQ(GlyphNameToUnicode("adieresis"), U"\u00e4");
  EXPECT_EQ(GlyphNameToUnicode("uni20AC"), U"\u20ac");
  EXPECT_EQ(GlyphNameToUnicode("u1F600"), U"\U0001F600");
  EXPECT_EQ(GlyphNameToUnicode("f_f_i"), U"ffi");
  EXPECT_EQ(GlyphNameToUnicode("a.sc"), U"a");
  EXPECT_EQ(GlyphNameToUnicode("g123"), U"");
  EXPECT_EQ(GlyphNameToUnicode("uniD800"), U"");
  // Predefined CMaps come from poppler-data; one-byte and two-byte codes mix in one string.
  auto rksj = CMap::Predefined("90ms-RKSJ-H");
  ASSERT_TRUE(rksj);
  uint32_t code = 0;
  std::string bytes = "A\x82\xa0";
  EXPECT_EQ(rksj->NextCode(bytes, 0, code), 1);
  EXPECT_EQ(rksj->NextCode(bytes, 1, code), 2);
  EXPECT_EQ(code, 0x82A0u);
  EXPECT_EQ(rksj->Cid(code, 2), 843u);  // the range <829f> <82f1> starts at CID 842
  EXPECT_EQ(CMap::Predefined("../../etc/passwd"), nullptr);
  // A Type 3 font measures in its own glyph space.
  auto t3 = Font::Load(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 -20 100 80] /FirstChar 65 /LastChar 66 "
      "/Widths [50 100] /Encoding << /Differences [65 /A /B] >> /CharProcs << >> >>"));
  auto chars = t3->Decode("AB");
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_DOUBLE_EQ(chars[0].width, 0.5);
  EXPECT_DOUBLE_EQ(chars[1].width, 1.0);
  EXPECT_DOUBLE_EQ(t3->Ascent(), 0.8);
  EXPECT_DOUBLE_EQ(t3->Descent(), -0.2);
  EXPECT_EQ(t3->UnicodeOf("BA"), U"BA");
  // Vertical writing: Identity-V advances down by the DW2 default.
  auto v = Font::Load(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /V /Encoding /Identity-V /DescendantFonts [<< /Subtype /CIDFontType0 "
      "/DW 1000 /W2 [5 [-900 400 800]] >>] >>"));
  auto vc = v->Decode(std::string("\x00\x01\x00\x05", 4));
  ASSERT_EQ(vc.size(), 2u);
  EXPECT_TRUE(v->Vertical());
  EXPECT_DOUBLE_EQ(vc[0].vertAdvance, -1.0);
  EXPECT_DOUBLE_EQ(vc[0].vy, 0.88);
  EXPECT_DOUBLE_EQ(vc[1].vertAdvance, -0.9);
  EXPECT_DOUBLE_EQ(vc[1].vx, 0.4);
}

}  // namespace

namespace {

using namespace host::content;

// A simple font's ToUnicode map may give its one-byte codes in a two-byte code space, as gropdf
// writes them: the codes are read by their value (a minus sign drawn as a hyphen, ligatures).
TEST(ContentText, SimpleFontsReadToUnicodeMapsWithTwoByteCodes) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle tu = q.makeIndirectObject(QPDFObjectHandle::newStream(
      &q, "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Adobe-Identity-UCS def "
          "1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfrange "
          "<008b> <008c> [<00660066> <00660069>] <00ad> <00ad> <002d> endbfrange endcmap end end"));
  QPDFObjectHandle dict = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [139 /ff /fi 173 /minus] >> >>");
  dict.replaceKey("/ToUnicode", tu);
  auto font = Font::Load(dict);
  EXPECT_EQ(font->UnicodeOf("a\x8b\x8c\xad"), U"afffi-");
}

}  // namespace
