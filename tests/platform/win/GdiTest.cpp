// Memory device contexts and bitmaps: the pixels that fills, lines, rectangles and blits leave, the layouts
// of DIB sections and of GetDIBits and GetBitmapBits, and the rules of selecting and deleting objects.
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A memory device context with a 32-bit bitmap of its own, released at the end of a test.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap;
  HGDIOBJ old;
  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : bitmap(CreateBitmap(w, h, 1, 32, nullptr)) {
    old = SelectObject(dc, bitmap);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

TEST(Gdi, FillsRectanglesAndLinesLeaveTheirRightAndBottomEdgesOut) {
  const size_t before = QvGdiObjectCount();
  {
    Canvas c(20, 12);
    RECT r{2, 3, 6, 5};
    EXPECT_EQ(FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), 1);
    EXPECT_EQ(c.At(2, 3), RGB(240, 240, 240));
    EXPECT_EQ(c.At(5, 4), RGB(240, 240, 240));
    EXPECT_EQ(c.At(6, 4), kWhite);
    EXPECT_EQ(c.At(5, 5), kWhite);

    // An outline in a red pen around a hollow interior.
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(Rectangle(c.dc, 8, 1, 13, 6));
    EXPECT_EQ(c.At(8, 1), kRed);
    EXPECT_EQ(c.At(12, 5), kRed);
    EXPECT_EQ(c.At(10, 3), kWhite);
    EXPECT_EQ(c.At(13, 3), kWhite);
    // Without a pen the filled figure is one pixel smaller.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(c.dc, 14, 1, 17, 4));
    EXPECT_EQ(c.At(15, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(16, 2), kWhite);
    EXPECT_EQ(c.At(15, 3), kWhite);

    // A line draws from its start up to, not including, its end point.
    SelectObject(c.dc, pen);
    POINT previous{};
    MoveToEx(c.dc, 0, 10, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 5, 10));
    MoveToEx(c.dc, 1, 1, &previous);
    EXPECT_EQ(previous.x, 5);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(c.At(x, 10), kRed) << x;
    EXPECT_EQ(c.At(5, 10), kWhite);
    MoveToEx(c.dc, 15, 6, nullptr);
    LineTo(c.dc, 19, 10);
    EXPECT_EQ(c.At(18, 9), kRed);
    EXPECT_EQ(c.At(19, 10), kWhite);

    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(pen);
  }
  EXPECT_EQ(QvGdiObjectCount(), before);
}

TEST(Gdi, ClippingLimitsEveryDrawing) {
  Canvas c(10, 10);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 5, 5), SIMPLEREGION);
  RECT all{0, 0, 10, 10};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 4), RGB(0, 0, 0));
  EXPECT_EQ(c.At(5, 5), CLR_INVALID);  // outside the clip GetPixel answers nothing
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 5);
  // A second intersection narrows further; removing the clip shows the untouched pixels.
  IntersectClipRect(c.dc, 3, 0, 10, 10);
  EXPECT_EQ(SetPixel(c.dc, 2, 2, kRed), CLR_INVALID);
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(c.At(6, 6), kWhite);
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(SelectClipRgn(c.dc, region), SIMPLEREGION);
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(c.At(0, 0), RGB(128, 128, 128));
  EXPECT_EQ(c.At(1, 0), kWhite);
  DeleteObject(region);
}

TEST(Gdi, BlitsCopyStretchAndCombineWithThePattern) {
  Canvas src(4, 4, kBlue);
  SetPixel(src.dc, 1, 2, kRed);
  Canvas dst(10, 10);
  EXPECT_TRUE(BitBlt(dst.dc, 5, 5, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(6, 7), kRed);
  EXPECT_EQ(dst.At(5, 5), kBlue);
  EXPECT_EQ(dst.At(4, 5), kWhite);
  // A source rectangle reaching past the source copies only what exists.
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 2, 2, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(2, 2), kWhite);

  // Doubling samples the nearest source pixel.
  Canvas big(8, 8);
  EXPECT_TRUE(StretchBlt(big.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(big.At(2, 4), kRed);
  EXPECT_EQ(big.At(3, 5), kRed);
  EXPECT_EQ(big.At(4, 4), kBlue);
  // A negative width mirrors within the ordered rectangle (here x 0 to 4).
  EXPECT_TRUE(StretchBlt(big.dc, 4, 0, -4, 4, src.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(big.At(2, 2), kRed);
  EXPECT_EQ(big.At(1, 2), kBlue);

  // Inverting with the brush twice gives the picture back: the rubber band of a drag.
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dst.dc, magenta);
  EXPECT_TRUE(PatBlt(dst.dc, 5, 5, 2, 2, PATINVERT));
  EXPECT_EQ(dst.At(5, 5), RGB(255, 0, 0));  // blue xor magenta
  EXPECT_EQ(dst.At(7, 7), kBlue);
  PatBlt(dst.dc, 5, 5, 2, 2, PATINVERT);
  EXPECT_EQ(dst.At(5, 5), kBlue);
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
  EXPECT_EQ(dst.At(0, 0), RGB(255, 255, 0));
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 1, 1, WHITENESS));
  EXPECT_EQ(dst.At(0, 0), kWhite);
  SelectObject(dst.dc, oldBrush);
  DeleteObject(magenta);
  // An overlapping copy within one bitmap moves the block whole.
  Canvas row(6, 1);
  for (int x = 0; x < 3; ++x) SetPixel(row.dc, x, 0, RGB(x * 10, 0, 0));
  EXPECT_TRUE(BitBlt(row.dc, 1, 0, 3, 1, row.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(row.At(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(row.At(3, 0), RGB(20, 0, 0));
}

TEST(Gdi, FreshMemoryContextsMakeMonochromeBitmapsThatMapColoursByTheBackground) {
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(fresh, 20, 3);
  BITMAP bm{};
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 4);  // rows padded to 16 bits
  EXPECT_EQ(bm.bmBits, nullptr);
  HGDIOBJ old = SelectObject(fresh, mono);
  // The screen's bitmaps have 32 bits, as do those compatible with a context holding one.
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 2, 2);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  ReleaseDC(nullptr, screen);

  Canvas src(20, 3);
  SetPixel(src.dc, 4, 1, RGB(250, 250, 250));  // near white is not the background colour
  SetPixel(src.dc, 5, 1, RGB(0, 0, 0));
  ASSERT_TRUE(BitBlt(fresh, 0, 0, 20, 3, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(fresh, 3, 1), kWhite);
  EXPECT_EQ(GetPixel(fresh, 4, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(fresh, 5, 1), RGB(0, 0, 0));
  unsigned char bits[12] = {};
  EXPECT_EQ(GetBitmapBits(mono, sizeof bits, bits), 12);
  EXPECT_EQ(bits[4], 0xF3);  // row 1: pixels 4 and 5 black (0), the others white (1)

  // Back into colour: 0 bits take the text colour, 1 bits the background colour of the destination.
  Canvas back(20, 3);
  SetTextColor(back.dc, kRed);
  SetBkColor(back.dc, kBlue);
  ASSERT_TRUE(BitBlt(back.dc, 0, 0, 20, 3, fresh, 0, 0, SRCCOPY));
  EXPECT_EQ(back.At(4, 1), kRed);
  EXPECT_EQ(back.At(3, 1), kBlue);
  SelectObject(fresh, old);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(fresh);
}

// A BITMAPINFO with room for a two-colour table.
struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[2]{};
  Info(int w, int h, int bpp) {
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bpp);
    header.biCompression = BI_RGB;
  }
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

TEST(Gdi, DibSectionsKeepTheirRowOrderAndGetDIBitsConvertsBetweenOrders) {
  struct Case {
    int bpp;
    bool topDown;
  };
  for (const Case& k : {Case{24, true}, Case{24, false}, Case{32, true}, Case{32, false}}) {
    SCOPED_TRACE(testing::Message() << k.bpp << (k.topDown ? " top-down" : " bottom-up"));
    const int w = 5, h = 3, bytes = k.bpp / 8, stride = (w * bytes + 3) / 4 * 4;
    Info info(w, k.topDown ? -h : h, k.bpp);
    void* raw = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* bits = static_cast<unsigned char*>(raw);
    EXPECT_EQ(bits[0], 0);  // zeroed
    // A pixel drawn at row 0 (the top) lands in the first memory row of a top-down section only.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SetPixel(dc, 1, 0, RGB(10, 20, 30));
    const unsigned char* px = bits + (k.topDown ? 0 : (h - 1) * stride) + 1 * bytes;
    EXPECT_EQ(px[0], 30);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
    // Writing memory directly shows through the context.
    unsigned char* last = bits + (k.topDown ? (h - 1) * stride : 0) + 4 * bytes;
    last[2] = 200;
    EXPECT_EQ(GetPixel(dc, 4, h - 1), RGB(200, 0, 0));
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, raw);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
    EXPECT_EQ(ds.dsBmih.biHeight, k.topDown ? -h : h);

    // Read back in both orders at 32 bits, and the middle scan line alone.
    for (int order : {1, -1}) {
      Info out(w, order * h, 32);
      std::vector<unsigned char> copy(static_cast<size_t>(w) * 4 * h, 0xEE);
      ASSERT_EQ(GetDIBits(dc, dib, 0, h, copy.data(), out.get(), DIB_RGB_COLORS), h);
      const unsigned char* top = &copy[order < 0 ? 0 : static_cast<size_t>(h - 1) * w * 4];
      EXPECT_EQ(top[4 + 2], 10) << order;
      EXPECT_EQ(top[4 + 0], 30) << order;
    }
    Info one(w, h, 24);
    std::vector<unsigned char> line(16, 0xEE);
    EXPECT_EQ(GetDIBits(dc, dib, static_cast<UINT>(h - 1), 5, line.data(), one.get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(line[3 + 2], 10);  // scan line h-1 of a bottom-up DIB is the top row
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
  }
}

TEST(Gdi, GetDIBitsDescribesTheBitmapAndRefusesWhatItCannotWrite) {
  HBITMAP b = CreateBitmap(100, 50, 1, 32, nullptr);
  Info info(0, 0, 0);
  EXPECT_EQ(GetDIBits(nullptr, b, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 50);
  EXPECT_EQ(info.header.biWidth, 100);
  EXPECT_EQ(info.header.biHeight, 50);
  EXPECT_EQ(info.header.biBitCount, 32);
  EXPECT_EQ(info.header.biSizeImage, 20000u);
  Info eight(100, 50, 8);
  std::vector<unsigned char> bits(20000);
  EXPECT_EQ(GetDIBits(nullptr, b, 0, 50, bits.data(), eight.get(), DIB_RGB_COLORS), 0);
  // One-bit copies carry their colour table.
  Info mono(100, 50, 1);
  EXPECT_EQ(GetDIBits(nullptr, b, 0, 50, bits.data(), mono.get(), DIB_RGB_COLORS), 50);
  EXPECT_EQ(mono.colors[1].rgbRed, 255);
  EXPECT_EQ(bits[0], 0);  // black
  DeleteObject(b);
  EXPECT_EQ(CreateBitmap(10, 10, 1, 8, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateBitmap(200000, 200000, 1, 32, nullptr), nullptr);
}

TEST(Gdi, BitmapBitsRunTopDownAndObjectsDescribeThemselves) {
  const unsigned char initial[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  HBITMAP b = CreateBitmap(2, 2, 1, 32, initial);
  unsigned char bits[16] = {};
  EXPECT_EQ(GetBitmapBits(b, sizeof bits, bits), 16);
  EXPECT_EQ(std::memcmp(bits, initial, sizeof bits), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(6, 5, 4));
  // A selected bitmap stays until it is selected out; it cannot go into a second context.
  EXPECT_FALSE(DeleteObject(b));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, b), nullptr);
  DeleteDC(other);
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(GetObjectType(b), 0u);
  DeleteDC(dc);

  HPEN pen = CreatePen(PS_SOLID, 3, kRed);
  LOGPEN lp{};
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, kRed);
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  DeleteObject(pen);
  LOGBRUSH lb{};
  GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_NULL));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects survive deletion
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  LOGFONTA lf{};
  ASSERT_GT(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, -11);
}

TEST(Gdi, SystemMetricsAndColoursHaveFixedValues) {
  EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  QvSetSystemMetric(SM_CXSCREEN, 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  QvSetSystemMetric(SM_CXSCREEN, -1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
  LOGBRUSH lb{};
  GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(0, 120, 215));
}

LRESULT Painter(HWND h, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(dc, 0, 0, kRed);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, message, w, l);
}

TEST(Gdi, WindowContextsDrawIntoASurfaceOfTheClientSizeThatOutlivesThePaint) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Painter;
    wc.lpszClassName = "QvGdiPainter";
    return RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND w = CreateWindowExA(0, "QvGdiPainter", "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_PAINT, 0, 0);
  RECT client{};
  GetClientRect(w, &client);
  HDC dc = GetDC(w);
  EXPECT_EQ(WindowFromDC(dc), w);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, client.right, 0), CLR_INVALID);
  // A window's context holds no other bitmap, and what it shows can be copied out.
  HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(dc, b), nullptr);
  Canvas copy(2, 2);
  BitBlt(copy.dc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(copy.At(0, 0), kRed);
  ReleaseDC(w, dc);
  DeleteObject(b);
  // A larger window keeps what was drawn and shows the rest white.
  MoveWindow(w, 0, 0, 60, 40, FALSE);
  dc = GetDC(w);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 50, 30), kWhite);
  ReleaseDC(w, dc);
  DestroyWindow(w);
  EXPECT_EQ(GetDC(w), nullptr);
}

}  // namespace
