// The class library's device contexts and drawing objects: a paint handler's context, an off-screen page
// copied to it, the rubber band of a drag, solid fills, CImage saving read back by an independent reader,
// and image lists.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "TempTree.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ui/AfxUi.h"

namespace {

// A window whose paint handler draws an off-screen bitmap, a red outline and text, the way a preview does.
class Preview : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  afx_msg void OnPaint();
  CRect m_outline{5, 5, 25, 15};
};

BEGIN_MESSAGE_MAP(Preview, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void Preview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap page;
  page.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* oldBitmap = memory.SelectObject(&page);
  memory.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* oldPen = memory.SelectObject(&red);
  CGdiObject* oldBrush = memory.SelectStockObject(HOLLOW_BRUSH);
  memory.Rectangle(&m_outline);
  memory.SelectObject(oldPen);
  memory.SelectObject(oldBrush);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(oldBitmap);
}

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND MakeWindow(int w, int h) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Plain;
    wc.lpszClassName = "QvDeviceContextTest";
    return RegisterClassA(&wc) != 0;
  }();
  static_cast<void>(registered);
  return CreateWindowExA(0, "QvDeviceContextTest", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

TEST(DeviceContext, APaintHandlerCopiesItsOffScreenPageToTheWindow) {
  const size_t before = QvGdiObjectCount();
  Preview preview;
  ASSERT_TRUE(preview.SubclassWindow(MakeWindow(40, 30)));
  preview.SendMessage(WM_PAINT);
  CClientDC dc(&preview);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(240, 240, 240));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(24, 14), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(240, 240, 240));  // hollow inside
  EXPECT_EQ(dc.GetWindow(), &preview);
  preview.DestroyWindow();
  EXPECT_EQ(QvGdiObjectCount(), before + 1);  // only the client context is still open
}

TEST(DeviceContext, DragRectanglesInvertTheirFrameAndTheOldOneIsRestored) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap b;
  ASSERT_TRUE(b.CreateBitmap(50, 50, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&b);
  dc.FillSolidRect(0, 0, 50, 50, RGB(255, 255, 255));
  EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));  // left set, as the class library does
  CBrush magenta(RGB(255, 0, 255));
  const CSize one(1, 1);
  const CRect first(10, 10, 20, 20), second(10, 10, 30, 25);
  dc.DrawDragRect(&first, one, nullptr, one, &magenta, &magenta);
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 255, 0));  // white inverted with magenta
  EXPECT_EQ(dc.GetPixel(19, 19), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(20, 20), RGB(255, 255, 255));
  // Moving the band: the old frame disappears where the new one does not run.
  dc.DrawDragRect(&second, one, &first, one, &magenta, &magenta);
  EXPECT_EQ(dc.GetPixel(19, 19), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(29, 24), RGB(0, 255, 0));
  // Taking the band away leaves the picture as it was.
  dc.DrawDragRect(nullptr, one, &second, one, &magenta, &magenta);
  for (int x = 0; x < 50; x += 3) {
    for (int y = 0; y < 50; y += 3) ASSERT_EQ(dc.GetPixel(x, y), RGB(255, 255, 255)) << x << "," << y;
  }
  dc.SelectObject(old);
}

TEST(DeviceContext, TextGoesThroughTheSelectedFont) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap b;
  b.CreateBitmap(200, 50, 1, 32, nullptr);
  CBitmap* oldBitmap = dc.SelectObject(&b);
  dc.FillSolidRect(0, 0, 200, 50, RGB(255, 255, 255));
  CFont font;
  font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, "Arial");
  CFont* oldFont = dc.SelectObject(&font);
  CRect box(10, 10, 10, 10);
  const CString text("Stamp");
  dc.DrawText(text, &box, DT_CALCRECT);
  EXPECT_EQ(box.Size(), dc.GetTextExtent(text));
  dc.SetTextColor(RGB(0, 128, 0));
  dc.SetBkMode(TRANSPARENT);
  EXPECT_TRUE(dc.TextOut(10, 10, text));
  int green = 0, outside = 0;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      green += c == RGB(0, 128, 0);
      outside += c != RGB(255, 255, 255) && !box.PtInRect(CPoint(x, y));
    }
  }
  EXPECT_GT(green, 50);
  EXPECT_EQ(outside, 0);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBitmap);
}

TEST(DeviceContext, ImagesSaveAsBmpFilesThatAnotherReaderReads) {
  CBitmap b;
  b.CreateBitmap(100, 50, 1, 32, nullptr);
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&b);
    dc.FillSolidRect(0, 0, 100, 50, RGB(255, 255, 255));
    dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    dc.SelectObject(old);
  }
  qvtest::TempTree tree;
  CImage image;
  image.Attach(static_cast<HBITMAP>(b.Detach()));
  EXPECT_EQ(image.GetWidth(), 100);
  EXPECT_EQ(image.GetBPP(), 32);
  EXPECT_EQ(image.Save(tree.Windows("by-type.bmp").c_str(), ImageFormatBMP), S_OK);
  EXPECT_EQ(image.Save(tree.Windows("by-name.DIB").c_str()), S_OK);
  EXPECT_EQ(image.Save(tree.Windows("unknown.xyz").c_str()), E_FAIL);
  EXPECT_EQ(image.Save(tree.Windows("wanted.png").c_str()), E_FAIL);  // listed, but only BMP writes
  EXPECT_FALSE(tree.Exists("wanted.png"));
  for (const char* name : {"by-type.bmp", "by-name.DIB"}) {
    const qvtest::ProgramRun run =
        qvtest::RunProgram({"python3", qvtest::DataPath("images/bmp_header.py"), tree.Linux(name), "5,5", "50,40"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"magic=BM", "length=20054", "offset=54", "bits=32", "height=50", "pixel 5,5=0000ff",
                             "pixel 50,40=ffffff"}) {
      EXPECT_NE(run.output.find(std::string(line) + "\n"), std::string::npos) << name << ": " << line;
    }
  }
  HBITMAP h = image.Detach();
  EXPECT_TRUE(image.IsNull());
  EXPECT_TRUE(::DeleteObject(h));
}

TEST(DeviceContext, ImageListsKeepTheirImagesAtTheirSize) {
  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1));
  HIMAGELIST large = nullptr, small = nullptr;
  Shell_GetImageLists(&large, &small);
  HICON folder = ImageList_GetIcon(large, 1, ILD_NORMAL);  // the shell's 32-pixel folder
  EXPECT_EQ(list.Add(folder), 0);
  DestroyIcon(folder);
  EXPECT_EQ(list.GetImageCount(), 1);
  // Scaled to the list's size: it now draws as the shell's own 16-pixel folder does.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap b;
  b.CreateBitmap(40, 20, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&b);
  dc.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
  EXPECT_TRUE(list.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  CImageList shell;
  shell.Attach(small);
  EXPECT_TRUE(shell.Draw(&dc, 1, CPoint(20, 0), ILD_TRANSPARENT));
  int differ = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) differ += dc.GetPixel(x, y) != dc.GetPixel(20 + x, y);
  }
  EXPECT_LT(differ, 40);
  EXPECT_NE(dc.GetPixel(8, 8), RGB(255, 255, 255));
  shell.Detach();
  dc.SelectObject(old);
  EXPECT_EQ(CImageList::FromHandle(list.m_hImageList)->GetImageCount(), 1);
}

}  // namespace
