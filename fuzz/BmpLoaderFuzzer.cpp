// Fuzz entry: LoadImage on arbitrary bytes, as a bitmap and as an icon resource, then the pixels read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/WinGdi.h"
#include "platform/win/WinWindow.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

bool Bytes(UINT, const char*, const unsigned char** data, size_t* size) {
  *data = g_data;
  *size = g_size;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  QvSetResourceBytesFinder(&Bytes);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(1);
  if (HANDLE b = LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_BITMAP, 0, 0, 0)) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint8_t> pixels(static_cast<size_t>(bm.bmWidth) * 4 * static_cast<size_t>(bm.bmHeight));
    GetDIBits(nullptr, static_cast<HBITMAP>(b), 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &info,
              DIB_RGB_COLORS);
    DeleteObject(b);
  }
  if (HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0)) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(16, 16, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    DrawIconEx(dc, 0, 0, static_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    DestroyIcon(static_cast<HICON>(icon));
  }
  QvSetResourceBytesFinder(nullptr);
  return 0;
}
