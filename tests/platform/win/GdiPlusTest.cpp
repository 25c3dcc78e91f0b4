// The image encoders GDI+ lists, and a GDI bitmap saved through the BMP encoder, read back by an
// independent reader (tests/data/images/bmp_header.py).
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempTree.h"

namespace {

std::string Narrow(const WCHAR* s) { return QvUtf16ToUtf8(s); }

TEST(GdiPlus, EncodersAreListedWithTheirDescriptionsAndPatterns) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  UINT count = 0, size = 0;
  ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &size), Gdiplus::Ok);
  ASSERT_EQ(count, 5u);
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  EXPECT_EQ(Gdiplus::GetImageEncoders(count, size - 1, codecs), Gdiplus::InvalidParameter);
  ASSERT_EQ(Gdiplus::GetImageEncoders(count, size, codecs), Gdiplus::Ok);
  std::string patterns;
  for (UINT i = 0; i < count; ++i) patterns += Narrow(codecs[i].FilenameExtension) + "|";
  EXPECT_EQ(patterns, "*.BMP;*.DIB;*.RLE|*.JPG;*.JPEG;*.JPE;*.JFIF|*.GIF|*.TIF;*.TIFF|*.PNG|");
  EXPECT_EQ(Narrow(codecs[0].CodecName), "Built-in BMP Codec");
  EXPECT_EQ(Narrow(codecs[0].MimeType), "image/bmp");
  EXPECT_TRUE(codecs[0].FormatID == ImageFormatBMP);
  EXPECT_TRUE(codecs[4].FormatID == ImageFormatPNG);
  EXPECT_EQ(codecs[0].Clsid.Data1, 0x557CF400u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(codecs[0].SigPattern), codecs[0].SigSize), "BM");
  // Every text lies inside the caller's buffer.
  for (UINT i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(codecs[i].MimeType);
    EXPECT_TRUE(p > buffer.data() && p < buffer.data() + size);
  }
  Gdiplus::GdiplusShutdown(token);
}

TEST(GdiPlus, BitmapsSaveAs32BitBmpFiles) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateBitmap(100, 50, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, 100, 50};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  SetPixel(dc, 99, 49, RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);

  qvtest::TempTree tree;
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  Gdiplus::Bitmap image(b, nullptr);
  ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image.GetWidth(), 100u);
  const std::u16string path = tree.WindowsW("page.bmp");
  ASSERT_EQ(image.Save(path.c_str(), &codecs[0].Clsid), Gdiplus::Ok);
  const qvtest::ProgramRun run = qvtest::RunProgram(
      {"python3", qvtest::DataPath("images/bmp_header.py"), tree.Linux("page.bmp"), "0,0", "99,49", "50,25"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"magic=BM", "length=20054", "file_size=20054", "offset=54", "header_size=40",
                           "width=100", "height=50", "bits=32", "compression=0", "image_size=20000",
                           "pixel 0,0=ff0000", "pixel 99,49=0000ff", "pixel 50,25=ffffff"}) {
    EXPECT_NE(run.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << run.output;
  }
  // Encoders that are listed but do not write say so; the picture is not touched.
  EXPECT_EQ(image.Save(tree.WindowsW("page.png").c_str(), &codecs[4].Clsid), Gdiplus::NotImplemented);
  EXPECT_FALSE(tree.Exists("page.png"));
  EXPECT_EQ(image.Save(tree.WindowsW("no\\such\\folder\\x.bmp").c_str(), &codecs[0].Clsid), Gdiplus::Win32Error);
  DeleteObject(b);
}

}  // namespace
