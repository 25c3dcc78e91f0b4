#include "foundation/IconsAndBitmaps.h"

#include <cstring>
#include <vector>

#include "platform/win/WinFile.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinWindow.h"

namespace {

HINSTANCE PluginModule() { return QvModuleOf(reinterpret_cast<const void*>(&PluginModule)); }

}  // namespace

int GetIconSizeForScreen() { return GetSystemMetrics(SM_CXSCREEN) < 1900 ? 16 : 32; }

int GetFileSmallIconIndex(const char* path) {
  SHFILEINFOA info{};
  SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  return info.iIcon;
}

HIMAGELIST GetSystemSmallImageList() {
  // The shell's image-list initialiser and getter (its exports 660 and 71).
  FileIconInit(TRUE);
  HIMAGELIST large = nullptr, small = nullptr;
  if (!Shell_GetImageLists(&large, &small)) return nullptr;
  return small;
}

HBITMAP LoadBitmapResource(UINT id) {
  return static_cast<HBITMAP>(LoadImageA(PluginModule(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HICON LoadIconResource(UINT id, int size) {
  return static_cast<HICON>(LoadImageA(PluginModule(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

bool SaveBitmapToBmpFile(const char* path, HDC dc, HBITMAP bitmap) {
  BITMAP bm{};
  if (path == nullptr || GetObjectA(bitmap, sizeof bm, &bm) == 0) return false;
  const DWORD rowSize = (static_cast<DWORD>(bm.bmWidth) * 32 + 31) / 32 * 4;
  const DWORD imageSize = rowSize * static_cast<DWORD>(bm.bmHeight);
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + imageSize, 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = bm.bmWidth;
  header.biHeight = bm.bmHeight;  // positive: rows run bottom-up
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::memcpy(block.data(), &header, sizeof header);
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), block.data() + sizeof header,
                reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS) != bm.bmHeight) {
    return false;
  }
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = imageSize + 54;
  file.bfOffBits = 54;
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0, written2 = 0;
  const bool ok = WriteFile(f, &file, sizeof file, &written, nullptr) && written == sizeof file &&
                  WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &written2, nullptr) &&
                  written2 == block.size();
  const bool closed = CloseHandle(f);
  if (!ok || !closed) {
    DeleteFileA(path);
    return false;
  }
  return true;
}
