#include "foundation/IconsAndBitmaps.h"

#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "TempTree.h"
#include "resources/resource.h"

namespace {

TEST(IconsAndBitmaps, IconSizeFollowsTheScreenWidth) {
  EXPECT_EQ(GetIconSizeForScreen(), 32);  // the layer's 1920-pixel screen
  QvSetSystemMetric(SM_CXSCREEN, 1899);
  EXPECT_EQ(GetIconSizeForScreen(), 16);
  QvSetSystemMetric(SM_CXSCREEN, 1900);
  EXPECT_EQ(GetIconSizeForScreen(), 32);
  QvSetSystemMetric(SM_CXSCREEN, -1);
}

TEST(IconsAndBitmaps, SmallFileIconsComeFromTheSystemList) {
  qvtest::TempTree tree;
  tree.Write("a.pdf", "%PDF-1.4");
  tree.Write("b.txt", "text");
  HIMAGELIST list = GetSystemSmallImageList();
  ASSERT_NE(list, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(GetSystemSmallImageList(), list);  // one shared list
  const int pdf = GetFileSmallIconIndex(tree.Windows("a.pdf").c_str());
  const int text = GetFileSmallIconIndex(tree.Windows("b.txt").c_str());
  const int folder = GetFileSmallIconIndex(tree.Windows().c_str());
  EXPECT_NE(pdf, text);
  EXPECT_NE(folder, text);
  EXPECT_LT(pdf, ImageList_GetImageCount(list));
  EXPECT_EQ(GetFileSmallIconIndex(tree.Windows("missing.pdf").c_str()), 0);
}

TEST(IconsAndBitmaps, ResourcesOfThePluginLoad) {
  HBITMAP bitmap = LoadBitmapResource(IDB_INFORMATION);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 32);
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBitmapResource(IDI_PROBLEM_ERROR), nullptr);  // an icon, not a bitmap

  for (int size : {16, 32}) {
    HICON icon = LoadIconResource(IDI_PROBLEM_ERROR, size);
    ASSERT_NE(icon, nullptr) << size;
    // Drawn at its size: something of it shows, nothing beyond it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    int drawn = 0, beyond = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool ink = GetPixel(dc, x, y) != RGB(255, 255, 255);
        (x < size && y < size ? drawn : beyond) += ink;
      }
    }
    EXPECT_GT(drawn, size * size / 4) << size;
    EXPECT_EQ(beyond, 0) << size;
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    DestroyIcon(icon);
  }
  EXPECT_EQ(LoadIconResource(4711, 16), nullptr);
}

TEST(IconsAndBitmaps, BitmapsAreSavedAs32BitBmpFiles) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateBitmap(100, 50, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, 100, 50}, corner{90, 40, 100, 50};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &corner, red);
  DeleteObject(red);
  SelectObject(dc, old);

  qvtest::TempTree tree;
  ASSERT_TRUE(SaveBitmapToBmpFile(tree.Windows("out.bmp").c_str(), dc, b));
  const qvtest::ProgramRun run = qvtest::RunProgram(
      {"python3", qvtest::DataPath("images/bmp_header.py"), tree.Linux("out.bmp"), "95,45", "0,0"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"magic=BM", "length=20054", "file_size=20054", "offset=54", "header_size=40",
                           "width=100", "height=50", "planes=1", "bits=32", "compression=0", "pixel 95,45=ff0000",
                           "pixel 0,0=ffffff"}) {
    EXPECT_NE(run.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << run.output;
  }
  // A file that cannot be written is reported, and nothing is left behind.
  EXPECT_FALSE(SaveBitmapToBmpFile(tree.Windows("no\\folder\\out.bmp").c_str(), dc, b));
  EXPECT_FALSE(SaveBitmapToBmpFile(tree.Windows("bad.bmp").c_str(), dc, nullptr));
  EXPECT_FALSE(tree.Exists("bad.bmp"));
  DeleteObject(b);
  DeleteDC(dc);
}

}  // namespace
