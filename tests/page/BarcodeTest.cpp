// Barcodes drawn on pages of saved files and read back by independent scanners: zbarimg for the linear
// codes, ZXingReader for PDF417 (bytes and error level), both on pdftoppm renderings at 300 dpi; symbol
// geometry from 72-dpi renderings (one pixel per module); failed encodings leave the content as it was.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "DrawingChecks.h"
#include "page/Barcode.h"
#include "page/Pdf417.h"
#include "platform/hostapi/HostCalls.h"

namespace {

using pagetest::Fx;
using pagetest::Page;
using pagetest::Rect;

// Modules of a linear pattern, wide elements counted by the wide factor.
int Modules(const CBarcodePattern& p) {
  int n = 0;
  for (int i = 0; i < p.count; ++i) n += p.elements[i] & kBarcodeWide ? p.wideFactor : 1;
  return n;
}

// The dark/light sequence of a pattern, one character per module.
std::string ModuleText(const CBarcodePattern& p, int from = 0, int to = -1) {
  std::string s;
  for (int i = 0; i < p.count; ++i) s.append(p.elements[i] & kBarcodeWide ? p.wideFactor : 1, p.elements[i] & kBarcodeDark ? '1' : '0');
  return s.substr(static_cast<size_t>(from), to < 0 ? std::string::npos : static_cast<size_t>(to - from));
}

// The box of the pixels darker than mid-grey, in pixels from the top-left corner.
struct InkBox {
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};

InkBox Ink(const drawtest::Pixels& p) {
  InkBox box;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      if (c[0] + c[1] + c[2] >= 384) continue;
      box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
      box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
    }
  return box;
}

drawtest::Pixels LoadPpm(const std::string& path) {
  drawtest::Pixels out;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> out.width >> out.height >> maxValue;
  in.get();
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
  return out;
}

class Barcodes : public PageHost {
 protected:
  // Each barcode on a page of its own (400 x 200 points) of one new document, saved (qpdf-checked) as
  // `name`; the results of drawing.
  std::vector<bool> DrawOnPages(const std::vector<CBarcode>& barcodes, const std::string& name) {
    Page blank;
    blank.mediaBox = "[0 0 400 200]";
    PageDocument& doc = OpenPages(std::vector<Page>(barcodes.size(), blank), name + ".in.pdf");
    std::vector<bool> drawn;
    for (size_t i = 0; i < barcodes.size(); ++i) {
      CAcrobatPage page;
      EXPECT_TRUE(doc.GetPage(page, static_cast<int>(i)));
      drawn.push_back(barcodes[i].Draw(page));
      page.Close();
    }
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return drawn;
  }
  bool DrawOnNewPage(const CBarcode& barcode, const std::string& name) { return DrawOnPages({barcode}, name)[0]; }
  // Every page rendered by pdftoppm (png or ppm); the image paths in page order.
  std::vector<std::string> RenderPages(const std::string& name, int pages, int dpi, const std::string& format) {
    const std::string stem = m_tree.Linux(name + "." + std::to_string(dpi));
    std::vector<std::string> args{"pdftoppm", "-r", std::to_string(dpi)};
    if (format != "ppm") args.push_back("-" + format);
    args.insert(args.end(), {m_tree.Linux(name), stem});
    qvtest::ProgramRun run = qvtest::RunProgram(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> images;
    const int digits = static_cast<int>(std::to_string(pages).size());
    for (int i = 1; i <= pages; ++i) {
      std::string number = std::to_string(i);
      number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
      images.push_back(stem + "-" + number + "." + format);
    }
    return images;
  }
};

CBarcode Make(int type, const std::string& text, double left = 30, double top = 170, double bottom = 100) {
  CBarcode b;
  b.m_type = type;
  b.m_text = text.c_str();
  b.m_location = Rect(left, top, 300, bottom);
  return b;
}

TEST_F(Barcodes, LinearCodesAreReadByAScanner) {
  struct Case {
    int type;
    const char* text;
    const char* read;
  } cases[] = {
      {kBarcodeCode39, "ab", "AB"},
      {kBarcodeCode39, "CODE-39 $/+%.X", "CODE-39 $/+%.X"},
      {kBarcodeCode93, "Hi a+b=c {ok}~", "Hi a+b=c {ok}~"},
      {kBarcodeCode93, "$%/+-. 09AZ", "$%/+-. 09AZ"},
      {kBarcodeCode128, "Quorvanta 128!", "Quorvanta 128!"},
      {kBarcodeEan13, "400638133393", "4006381333931"},
      {kBarcodeEan13, "4006381333939", "4006381333931"},  // a given 13th digit is ignored
      {kBarcodeEan13, "123", "1230000000000"},
  };
  std::vector<CBarcode> barcodes;
  std::string expected;
  for (const Case& c : cases) {
    barcodes.push_back(Make(c.type, c.text));
    expected += std::string(c.read) + "\n";
  }
  for (bool drawn : DrawOnPages(barcodes, "linear.pdf")) EXPECT_TRUE(drawn);
  std::vector<std::string> zbar{"zbarimg", "--raw", "-q", "--nodbus"};
  for (const std::string& image : RenderPages("linear.pdf", static_cast<int>(barcodes.size()), 300, "png")) zbar.push_back(image);
  EXPECT_EQ(qvtest::RunProgram(zbar).output, expected);
}

TEST_F(Barcodes, LinearBarsStandAtTheLocationOnePointPerModule) {
  ASSERT_TRUE(DrawOnNewPage(Make(kBarcodeEan13, "400638133393", 30.4, 170.5, 99.6), "ean.pdf"));
  // Whole points, halves up: bars from x = 30, from y = 100 to 171 (29 to 100 from the top of the page).
  // 95 modules; a 1-point line centred on x covers half a point on either side.
  const InkBox ink = Ink(LoadPpm(RenderPages("ean.pdf", 1, 72, "ppm")[0]));
  EXPECT_NEAR(ink.minX, 30 - 1, 1);
  EXPECT_NEAR(ink.maxX, 30 + 94, 1);
  EXPECT_NEAR(ink.minY, 200 - 171, 1);
  EXPECT_NEAR(ink.maxY, 200 - 100, 1);
  // One line per dark module.
  CBarcodePattern pattern;
  ASSERT_TRUE(EncodeEan13(pattern, "400638133393"));
  const std::string modules = ModuleText(pattern);
  const std::string qdf = drawtest::Qdf(m_tree.Linux("ean.pdf"));
  EXPECT_EQ(drawtest::Count(qdf, " l\n"), static_cast<size_t>(std::count(modules.begin(), modules.end(), '1')));
  EXPECT_NE(qdf.find("/BARCODE"), std::string::npos);
}

TEST_F(Barcodes, PatternsOfTheLinearCodes) {
  CBarcodePattern p;
  // Code 39: lower case upper-cased, four characters of 7 narrow and 3 wide elements.
  ASSERT_TRUE(EncodeCode39(p, "ab"));
  EXPECT_EQ(p.count, 40);
  EXPECT_EQ(Modules(p), 64);
  CBarcodePattern upper;
  EncodeCode39(upper, "AB");
  EXPECT_EQ(std::memcmp(p.elements, upper.elements, sizeof p.elements), 0);

  // Code 93 "a": start, (+), A, then C = 8 and K = 25, then the stop with its termination bar.
  ASSERT_TRUE(EncodeCode93(p, "a"));
  EXPECT_EQ(Modules(p), 9 * 5 + 10);
  CBarcodePattern symbols;
  symbols.Clear();
  int at = 0;
  for (int v : {47, 46, 10, 8, 25, 48}) at = AddCode93Symbol(symbols, at, v);
  EXPECT_EQ(ModuleText(p), ModuleText(symbols));
  EXPECT_EQ(AddCode93Symbol(symbols, 0, 49), -1);

  // Code 128: AB in set B checks 102 and takes 57 modules; set C reads digit pairs as one value.
  EXPECT_EQ(Code128Checksum(1, "AB"), 102);
  ASSERT_TRUE(EncodeCode128(p, "AB", 1));
  EXPECT_EQ(Modules(p), 57);
  EXPECT_EQ(Code128Checksum(2, "1234"), (105 + 12 * 1 + 34 * 2) % 103);
  EXPECT_EQ(Code128Checksum(0, "A\x01"), (103 + 33 * 1 + 65 * 2) % 103);  // controls exist in set A only
  EXPECT_FALSE(EncodeCode128(p, "A\x01", 1));
  // Switching from B to C (byte 99 + 100 = 199) then pairs: 104, 33, 99, 12, 34.
  EXPECT_EQ(Code128Checksum(1, "A\xc7" "1234"), (104 + 33 * 1 + 99 * 2 + 12 * 3 + 34 * 4) % 103);
  EXPECT_EQ(AddCode128Symbol(p, 0, 107), -1);

  // EAN-13: 95 modules, guards marked, the check digit 1 of 400638133393.
  ASSERT_TRUE(EncodeEan13(p, "400638133393"));
  EXPECT_EQ(p.count, 95);
  EXPECT_EQ(p.elements[0], kBarcodeDark | kBarcodeGuard);
  EXPECT_EQ(p.elements[45], kBarcodeGuard);
  CBarcodePattern one;
  one.Clear();
  AddEan13RightDigit(one, 0, '1');
  EXPECT_EQ(ModuleText(p, 85, 92), ModuleText(one));
  EXPECT_EQ(AddEan13LeftOddDigit(one, 0, 'x'), -1);
}

TEST_F(Barcodes, TextsWithoutASymbolAddNothing) {
  const std::string long39(450, 'A');  // 452 characters of 10 elements: more than the pattern holds
  struct Case {
    int type;
    std::string text;
  } cases[] = {
      {kBarcodeCode39, "a#b"},
      {kBarcodeCode93, "caf\xe9"},
      {kBarcodeCode128, "tab\there"},
      {kBarcodeEan13, "40063813339X"},
      {kBarcodeEan13, "4006381A3393"},
      {kBarcodeCode39, long39},
      {kBarcodePdf417, std::string(5421, 'x')},
      {kBarcodeCode39, ""},
      {kBarcodeCode93, ""},
      {kBarcodeCode128, ""},
      {kBarcodeEan13, ""},
      {kBarcodePdf417, ""},
      {7, ""},
  };
  std::vector<CBarcode> barcodes;
  for (const Case& c : cases) barcodes.push_back(Make(c.type, c.text));
  const std::vector<bool> drawn = DrawOnPages(barcodes, "bad.pdf");
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_FALSE(drawn[i]) << cases[i].type << " " << cases[i].text.substr(0, 20);
  EXPECT_EQ(drawtest::Qdf(m_tree.Linux("bad.pdf")).find("BARCODE"), std::string::npos);
  // A type without a symbology still adds its (empty) container.
  ASSERT_TRUE(DrawOnNewPage(Make(5, "data"), "type5.pdf"));
  const std::string qdf = drawtest::Qdf(m_tree.Linux("type5.pdf"));
  EXPECT_NE(qdf.find("/BARCODE"), std::string::npos);
  EXPECT_EQ(drawtest::Count(qdf, " l\n"), 0u);
  // The longest Code 39 text that fits is drawn.
  CBarcodePattern p;
  EXPECT_TRUE(EncodeCode39(p, std::string(407, 'A').c_str()));
  EXPECT_FALSE(EncodeCode39(p, std::string(408, 'A').c_str()));
}

TEST_F(Barcodes, AWrapperWithoutAPageDrawsNothing) {
  CAcrobatPage none;
  EXPECT_FALSE(Make(kBarcodeCode128, "x").Draw(none));
  EXPECT_FALSE(Make(kBarcodePdf417, "x").Draw(none));
}

TEST_F(Barcodes, RecordsRoundTripThroughACabinet) {
  ASCab cab = ASCabNew();
  CBarcode fresh;
  EXPECT_EQ(fresh.m_type, kBarcodePdf417);
  EXPECT_STREQ(fresh.m_text.GetString(), "NO DATA");
  EXPECT_EQ(fresh.m_location.right, Fx(144));

  CBarcode written = Make(kBarcodeEan13, "123456789012", 11, 80, 20);
  EXPECT_TRUE(written.Write("Barcode", cab));
  CBarcode read;
  EXPECT_TRUE(read.Read("Barcode", cab));
  EXPECT_EQ(read.m_type, kBarcodeEan13);
  EXPECT_STREQ(read.m_text.GetString(), "123456789012");
  EXPECT_EQ(read.m_location.left, Fx(11));
  EXPECT_EQ(read.m_location.top, Fx(80));
  EXPECT_EQ(read.m_location.right, Fx(300));
  EXPECT_EQ(read.m_location.bottom, Fx(20));

  // Missing sub-cabinet: unchanged; missing entries: type 4, empty text, location kept.
  CBarcode kept = Make(kBarcodeCode39, "KEEP");
  EXPECT_FALSE(kept.Read("Other", cab));
  EXPECT_STREQ(kept.m_text.GetString(), "KEEP");
  ASCabPutCab(cab, "Empty", ASCabNew());
  EXPECT_TRUE(kept.Read("Empty", cab));
  EXPECT_EQ(kept.m_type, kBarcodePdf417);
  EXPECT_STREQ(kept.m_text.GetString(), "");
  EXPECT_EQ(kept.m_location.left, Fx(30));
  ASCabDestroy(cab);
}

TEST_F(Barcodes, Pdf417SymbolsGiveTheirBytesBack) {
  std::string bytes1000;
  for (int i = 0; i < 1000; ++i) bytes1000 += static_cast<char>(32 + (i * 7) % 95);
  const std::string cases[] = {
      "NO DATA",
      "Hello, World",
      "12345678",
      "1234567890123",
      "\xc1\xc2\xc3\xc4\xc5\xc6",
      "\xc1\xc2\xc3\xc4\xc5\xc6\xc7",
      std::string("ab\xc8" "cd"),
      "mixed Case; punct!? 2024-01-01 [x] {y} ~",
      "lower THEN UPPER #1, then lower\r\n\t@end",
      bytes1000,
  };
  std::vector<CBarcode> barcodes;
  for (const std::string& text : cases) barcodes.push_back(Make(kBarcodePdf417, text, 20, 190));
  for (bool drawn : DrawOnPages(barcodes, "pdf417.pdf")) EXPECT_TRUE(drawn);
  const int pages = static_cast<int>(barcodes.size());
  const std::vector<std::string> images = RenderPages("pdf417.pdf", pages, 300, "png");
  const std::vector<std::string> exact = RenderPages("pdf417.pdf", pages, 72, "ppm");
  std::vector<std::string> reader{"ZXingReader", "-format", "PDF417"};
  reader.insert(reader.end(), images.begin(), images.end());
  const std::string report = qvtest::RunProgram(reader).output;
  for (int i = 0; i < pages; ++i) {
    const std::string& text = cases[i];
    SCOPED_TRACE(text.substr(0, 30));
    Pdf417Params params{};
    Pdf417InitParams(params);
    params.text = text.c_str();
    Pdf417Encode(params);
    ASSERT_EQ(params.error, 0);
    Pdf417FreeMatrix(params);

    EXPECT_EQ(qvtest::RunProgram({"ZXingReader", "-bytes", "-format", "PDF417", images[i]}).output, text);
    const size_t block = report.find("File:       " + images[i] + "\n");
    ASSERT_NE(block, std::string::npos) << report;
    const size_t level = report.find("EC Level:   ", block);
    ASSERT_NE(level, std::string::npos);
    EXPECT_EQ(report.substr(level + 12, report.find('\n', level) - level - 12), std::to_string(params.errorLevel));

    // 17 x columns + 69 points wide, 3 points a row, from the location's left and top.
    const InkBox ink = Ink(LoadPpm(exact[i]));
    EXPECT_EQ(ink.minX, 20);
    EXPECT_EQ(ink.maxX - ink.minX + 1, params.bitColumns);
    EXPECT_EQ(ink.minY, 200 - 190);
    EXPECT_EQ(ink.maxY - ink.minY + 1, 3 * params.codeRows);
  }
}

}  // namespace
