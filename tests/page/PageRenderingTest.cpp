// Pages drawn through the host's renderer into bitmaps: sizes, orientation (rotated pages, offset crop
// boxes, areas), agreement with poppler's own pdftoppm, the pixel MD5, the white share and blank pages,
// the difference hash and the image moments.
#include <cmath>
#include <fstream>

#include "PageHost.h"
#include "page/PageRendering.h"

namespace {

using pagetest::Box;
using pagetest::Page;
using pagetest::Rect;

struct Pixels {
  int width = 0, height = 0, stride = 0;
  std::vector<BYTE> bytes;
  COLORREF At(int x, int y) const {
    const BYTE* p = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(stride) + 4 * static_cast<size_t>(x);
    return p[2] | (p[1] << 8) | (p[0] << 16);
  }
  bool Dark(int x, int y) const { return (At(x, y) & 0xFF) < 64; }
};

Pixels Read(CBitmap& bitmap) {
  BITMAP info{};
  bitmap.GetBitmap(&info);
  Pixels p;
  p.width = info.bmWidth;
  p.height = info.bmHeight;
  p.stride = info.bmWidthBytes;
  p.bytes.resize(static_cast<size_t>(p.stride) * static_cast<size_t>(p.height));
  bitmap.GetBitmapBits(static_cast<DWORD>(p.bytes.size()), p.bytes.data());
  return p;
}

class PageRendering : public PageHost {};

TEST_F(PageRendering, BitmapSizesAndOrientation) {
  Page rotated(Box(0, 742, 50, 50));  // at the page's own top-left corner
  rotated.rotate = 90;
  Page cropped(Box(100, 250, 50, 50));  // at the crop box's top-left corner
  cropped.cropBox = "[100 100 300 300]";
  PageDocument& doc = OpenPages({Page(Box(0, 742, 50, 50)), rotated, cropped});
  struct {
    int page, divisor, width, height;
  } sizes[] = {{0, 1, 612, 792}, {0, 1000, 2, 2}, {2, 1, 200, 200}, {2, 2, 100, 100}};
  for (auto& c : sizes) {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, c.page));
    CBitmap bitmap;
    ASSERT_TRUE(page.RenderToBitmap(bitmap, c.divisor, 32, 2, 2));
    const Pixels p = Read(bitmap);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
  }
  // The page is drawn as stored (not turned), its crop box's top-left corner at the bitmap's.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    CBitmap bitmap;
    ASSERT_TRUE(page.RenderToBitmap(bitmap, 1, 32, 2, 2));
    const Pixels p = Read(bitmap);
    EXPECT_TRUE(p.Dark(10, 10));
    EXPECT_TRUE(p.Dark(45, 45));
    EXPECT_FALSE(p.Dark(55, 55));
    EXPECT_FALSE(p.Dark(p.width - 5, p.height - 5));
  }
  CAcrobatPage none;
  CBitmap unused;
  EXPECT_FALSE(none.RenderToBitmap(unused, 1, 32, 2, 2));
}

// The host's drawing of a real page is poppler's own: pdftoppm at the same resolution.
TEST_F(PageRendering, AgreesWithPdftoppm) {
  PageDocument& doc = OpenFixture("rl_base14_positions.pdf");
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CBitmap bitmap;
  ASSERT_TRUE(page.RenderToBitmap(bitmap, 1, 32, 2, 2));
  const Pixels ours = Read(bitmap);
  qvtest::ProgramRun run = qvtest::RunProgram({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile",
                                               m_tree.Linux("rl_base14_positions.pdf"), m_tree.Linux("peer")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(m_tree.Linux("peer.ppm"), std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, ours.width);
  ASSERT_EQ(height, ours.height);
  std::vector<unsigned char> peer(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(peer.data()), static_cast<std::streamsize>(peer.size()));
  long long differing = 0, darkPixels = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = ours.At(x, y);
      const unsigned char* q = &peer[(static_cast<size_t>(y) * width + x) * 3];
      const int diff = std::abs(int(c & 0xFF) - q[0]) + std::abs(int((c >> 8) & 0xFF) - q[1]) + std::abs(int((c >> 16) & 0xFF) - q[2]);
      if (diff > 48) ++differing;
      if (q[0] < 128) ++darkPixels;
    }
  }
  EXPECT_GT(darkPixels, 1000);  // the page has text to compare
  EXPECT_LT(differing, darkPixels / 100) << differing << " of " << darkPixels;
}

TEST_F(PageRendering, PixelMd5) {
  PageDocument& doc = OpenPages({Page(Box(100, 100, 50, 50)), Page(Box(100, 100, 50, 50)), Page(Box(101, 100, 50, 50))});
  CString first, again, same, other;
  CAcrobatPage a, b, c;
  ASSERT_TRUE(doc.GetPage(a, 0) && doc.GetPage(b, 1) && doc.GetPage(c, 2));
  ASSERT_TRUE(a.GetBitmapMD5(first, 4, 2, 2));
  ASSERT_TRUE(a.GetBitmapMD5(again, 4, 2, 2));
  ASSERT_TRUE(b.GetBitmapMD5(same, 4, 2, 2));
  ASSERT_TRUE(c.GetBitmapMD5(other, 1, 2, 2));
  EXPECT_EQ(first.GetLength(), 32);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, same);
  ASSERT_TRUE(a.GetBitmapMD5(first, 1, 2, 2));
  EXPECT_NE(first, other);
  CAcrobatPage none;
  EXPECT_FALSE(none.GetBitmapMD5(first, 1, 2, 2));
}

// White share: every pixel of the area counts, and blue is tested as red and green are.
TEST_F(PageRendering, WhiteShareAndBlankPages) {
  PageDocument& doc = OpenPages({Page(), Page(Box(0, 0, 306, 396)), Page(Box(0, 0, 612, 792, 0, 0, 1)),
                                Page(Box(0, 0, 612, 792, 1, 1, 0)), Page(Box(0, 0, 612, 500, 1, 1, 0)),
                                Page(Box(300, 400, 2, 2))});
  struct {
    double white, tolerance;
    bool blank;
  } expected[] = {
      {1.0, 0, true},          // empty
      {0.75, 0.01, false},     // a black quarter
      {0.0, 0, true},          // all blue: every pixel, the last row and column too
      {0.0, 0, true},          // all pure yellow: not white
      {0.36, 0.02, false},     // yellow below, white above: not blank
      {0.9999, 0.0001, false}, // one small dark dot
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    double white = -1;
    ASSERT_TRUE(page.GetWhiteFraction(white));
    if (expected[i].tolerance == 0) EXPECT_EQ(white, expected[i].white);
    else EXPECT_NEAR(white, expected[i].white, expected[i].tolerance);
    EXPECT_EQ(page.IsBlankDefault(), expected[i].blank);
  }
  CAcrobatPage mostlyWhite;
  ASSERT_TRUE(doc.GetPage(mostlyWhite, 5));
  EXPECT_TRUE(mostlyWhite.IsBlank(0.05));
  CAcrobatPage none;
  double white = 0;
  EXPECT_FALSE(none.GetWhiteFraction(white));
  EXPECT_EQ(white, 1.0);
  EXPECT_FALSE(none.IsBlankDefault());
}

TEST_F(PageRendering, AreasHashesAndMoments) {
  // A black square at the top-left of the area 100..300 x 400..600.
  PageDocument& doc =
      OpenPages({Page(Box(100, 550, 50, 50)), Page(Box(0, 0, 306, 792)), Page(Box(306, 0, 306, 792)), Page()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CBitmap bitmap;
  page.RenderAreaToBitmap(Rect(100, 600, 300, 400), 144, bitmap);
  Pixels p = Read(bitmap);
  ASSERT_EQ(p.width, 400);
  ASSERT_EQ(p.height, 400);
  EXPECT_TRUE(p.Dark(20, 20));
  EXPECT_TRUE(p.Dark(95, 95));
  EXPECT_FALSE(p.Dark(105, 105));
  EXPECT_FALSE(p.Dark(390, 390));

  // Turned clockwise by a quarter: the square comes to the top right.
  CBitmap turnedBitmap;
  turnedBitmap.CreateBitmap(200, 200, 1, 32, nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* previous = dc.SelectObject(&turnedBitmap);
  dc.FillSolidRect(0, 0, 200, 200, 0xFFFFFF);
  EXPECT_TRUE(page.DrawAreaRotatedToDC(dc, Rect(100, 600, 300, 400), Rect(0, 0, 200, 200), 90));
  dc.SelectObject(previous);
  p = Read(turnedBitmap);
  EXPECT_TRUE(p.Dark(190, 10));
  EXPECT_FALSE(p.Dark(10, 10));
  EXPECT_FALSE(p.Dark(190, 190));

  // A bit for every comparison (modulo 64) that found a darker pixel: none on a white page.
  CAcrobatPage left, right, white;
  ASSERT_TRUE(doc.GetPage(left, 1) && doc.GetPage(right, 2) && doc.GetPage(white, 3));
  ASUns64 h1 = 0, h2 = 0, h3 = 1;
  ASSERT_TRUE(page.GetImageHash64(h1));
  ASSERT_TRUE(page.GetImageHash64(h2));
  ASSERT_TRUE(white.GetImageHash64(h3));
  EXPECT_EQ(h1, h2);
  EXPECT_NE(h1, 0u);
  EXPECT_EQ(h3, 0u);
  // The centroid of brightness lies in the white half.
  PageImageMoments m{};
  ASSERT_TRUE(left.GetImageMoments(m, 8, 32));
  EXPECT_GT(m.values[57], 0.6);
  EXPECT_NEAR(m.values[58], 0.5, 0.05);
  EXPECT_EQ(m.values[0], 1.0);
  ASSERT_TRUE(right.GetImageMoments(m, 8, 32));
  EXPECT_LT(m.values[57], 0.4);
  CAcrobatPage none;
  EXPECT_FALSE(none.GetImageMoments(m, 8, 32));
  EXPECT_EQ(m.values[57], 0.0);
}

TEST_F(PageRendering, PagesSavedAsBmpFiles) {
  // A black square in the top-left corner of a letter page, rendered at one pixel per 4 points.
  Page letter(Box(0, 692, 100, 100));
  Page tiny;
  tiny.mediaBox = "[0 0 1 1]";
  PageDocument& doc = OpenPages({letter, tiny});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.SaveAsBitmap(m_tree.Windows("page.bmp").c_str(), 4, 32));
  qvtest::ProgramRun run = qvtest::RunProgram(
      {"python3", qvtest::DataPath("images/bmp_header.py"), m_tree.Linux("page.bmp"), "5,5", "100,100"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"magic=BM", "width=153", "height=198", "bits=32", "offset=54", "file_size=121230",
                           "length=121230", "pixel 5,5=000000", "pixel 100,100=ffffff"})
    EXPECT_NE(run.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << run.output;
  EXPECT_NE(qvtest::RunProgram({"file", m_tree.Linux("page.bmp")}).output.find("PC bitmap"), std::string::npos);
  // A file that cannot be written is reported.
  EXPECT_FALSE(page.SaveAsBitmap(m_tree.Windows("no\\such\\folder\\page.bmp").c_str(), 4, 32));
  page.Close();

  // However small the page, at least 2 x 2 pixels.
  ASSERT_TRUE(doc.GetPage(page, 1));
  ASSERT_TRUE(page.SaveAsBitmap(m_tree.Windows("tiny.bmp").c_str(), 8, 32));
  run = qvtest::RunProgram({"python3", qvtest::DataPath("images/bmp_header.py"), m_tree.Linux("tiny.bmp")});
  EXPECT_NE(run.output.find("width=2\nheight=2\n"), std::string::npos) << run.output;
  page.Close();
  CAcrobatPage none;
  EXPECT_FALSE(none.SaveAsBitmap(m_tree.Windows("none.bmp").c_str(), 4, 32));
  EXPECT_FALSE(m_tree.Exists("none.bmp"));
}

}  // namespace
