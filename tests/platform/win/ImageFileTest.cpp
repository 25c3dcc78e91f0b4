// LoadImage on BMP and ICO data: the depths, orders and compressions of BMP files, icons from resources at
// the sizes asked for, and malformed data refused without harm.
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempTree.h"

namespace {

void Le(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A BMP file: header, colour table and pixel bytes as given.
std::string Bmp(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& palette,
                const std::string& pixels, const std::vector<uint32_t>& masks = {}) {
  std::string info;
  Le(info, 40, 4);
  Le(info, static_cast<uint32_t>(w), 4);
  Le(info, static_cast<uint32_t>(h), 4);
  Le(info, 1, 2);
  Le(info, static_cast<uint32_t>(bpp), 2);
  Le(info, compression, 4);
  Le(info, static_cast<uint32_t>(pixels.size()), 4);
  Le(info, 2835, 4);
  Le(info, 2835, 4);
  Le(info, static_cast<uint32_t>(palette.size()), 4);
  Le(info, 0, 4);
  for (uint32_t m : masks) Le(info, m, 4);
  for (uint32_t c : palette) Le(info, c, 4);
  std::string file = "BM";
  Le(file, static_cast<uint32_t>(14 + info.size() + pixels.size()), 4);
  Le(file, 0, 4);
  Le(file, static_cast<uint32_t>(14 + info.size()), 4);
  return file + info + pixels;
}

// Row bytes padded to 32 bits.
std::string Rows(const std::vector<std::string>& rows) {
  std::string out;
  for (std::string r : rows) {
    while (r.size() % 4) r.push_back('\0');
    out += r;
  }
  return out;
}

struct Loaded {
  HBITMAP bitmap = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = nullptr;
  explicit Loaded(HANDLE h) : bitmap(static_cast<HBITMAP>(h)) {
    if (bitmap != nullptr) old = SelectObject(dc, bitmap);
  }
  ~Loaded() {
    if (old != nullptr) SelectObject(dc, old);
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

HANDLE LoadFile(const qvtest::TempTree& tree, const std::string& name, const std::string& bytes, int cx = 0,
                int cy = 0, UINT flags = 0) {
  tree.Write(name, bytes);
  return LoadImageA(nullptr, tree.Windows(name).c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE | flags);
}

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

TEST(ImageFile, BmpFilesOfEveryDepthAndOrderLoadWithTheirTopRowOnTop) {
  qvtest::TempTree tree;
  // Each picture is 2 x 2: red, green on top; blue, white below.
  const std::string bgr24 = Rows({std::string("\xFF\0\0\xFF\xFF\xFF", 6), std::string("\0\0\xFF\0\xFF\0", 6)});
  const std::string bgr24top = Rows({std::string("\0\0\xFF\0\xFF\0", 6), std::string("\xFF\0\0\xFF\xFF\xFF", 6)});
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"24-bit bottom-up", Bmp(2, 2, 24, BI_RGB, {}, bgr24)},
      {"24-bit top-down", Bmp(2, -2, 24, BI_RGB, {}, bgr24top)},
      {"32-bit", Bmp(2, 2, 32, BI_RGB, {},
                     std::string("\xFF\0\0\0\xFF\xFF\xFF\0\0\0\xFF\0\0\xFF\0\0", 16))},
      {"8-bit palette", Bmp(2, 2, 8, BI_RGB, palette, Rows({"\x02\x03", std::string("\x00\x01", 2)}))},
      {"4-bit palette", Bmp(2, 2, 4, BI_RGB, palette, Rows({"\x23", "\x01"}))},
      {"16-bit 5-5-5", Bmp(2, 2, 16, BI_RGB, {}, Rows({std::string("\x1F\x00\xFF\x7F", 4), std::string("\x00\x7C\xE0\x03", 4)}))},
      {"16-bit 5-6-5 fields",
       Bmp(2, 2, 16, BI_BITFIELDS, {}, Rows({std::string("\x1F\x00\xFF\xFF", 4), std::string("\x00\xF8\xE0\x07", 4)}),
           {0xF800, 0x07E0, 0x001F})},
      {"8-bit run lengths", Bmp(2, 2, 8, BI_RLE8, palette, std::string("\x01\x02\x01\x03\x00\x00\x01\x00\x01\x01\x00\x01", 12))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded b(LoadFile(tree, "pic.bmp", c.bytes));
    ASSERT_NE(b.bitmap, nullptr);
    BITMAP bm{};
    GetObject(b.bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(b.At(0, 0), kRed);
    EXPECT_EQ(b.At(1, 0), kGreen);
    EXPECT_EQ(b.At(0, 1), kBlue);
    EXPECT_EQ(b.At(1, 1), RGB(255, 255, 255));
  }
  // The loaded picture can be stretched, made a DIB section or made monochrome on the way in.
  Loaded big(LoadFile(tree, "pic.bmp", cases[0].bytes, 4, 4));
  EXPECT_EQ(big.At(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(big.At(1, 1), kRed);
  Loaded section(LoadFile(tree, "pic.bmp", cases[0].bytes, 0, 0, LR_CREATEDIBSECTION));
  BITMAP bm{};
  GetObject(section.bitmap, sizeof bm, &bm);
  EXPECT_NE(bm.bmBits, nullptr);
  EXPECT_EQ(section.At(0, 0), kRed);
  Loaded mono(LoadFile(tree, "pic.bmp", cases[0].bytes, 0, 0, LR_MONOCHROME));
  GetObject(mono.bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(mono.At(1, 1), RGB(255, 255, 255));
}

TEST(ImageFile, MalformedBmpDataIsRefused) {
  qvtest::TempTree tree;
  const std::string good = Bmp(2, 2, 24, BI_RGB, {}, std::string(16, '\x7F'));
  std::string badPlanes = good;
  badPlanes[26] = 2;
  std::string truncated = good.substr(0, good.size() - 3);
  std::string huge = Bmp(100000, 100000, 24, BI_RGB, {}, std::string(16, '\0'));
  // Run lengths that would write far past the end of the picture, and a delta that leaves it.
  std::string runaway = Bmp(2, 2, 8, BI_RLE8, {0, 0}, std::string("\x00\x02\x05\x50\xFF\x01", 6));
  std::string noHeader = "BM" + std::string(40, '\0');
  std::string topDownRle = Bmp(2, -2, 8, BI_RLE8, {0}, std::string("\x00\x01", 2));
  std::string bitsOfSeven = Bmp(2, 2, 7, BI_RGB, {}, std::string(16, '\0'));
  for (const std::string& bytes : {badPlanes, truncated, huge, runaway, noHeader, topDownRle, bitsOfSeven,
                                   std::string("BM"), std::string()}) {
    EXPECT_EQ(LoadFile(tree, "bad.bmp", bytes), nullptr) << bytes.size();
  }
  EXPECT_EQ(LoadImageA(nullptr, tree.Windows("missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// An icon file of square 32-bit images, each of one colour, with its left column transparent.
std::string Ico(const std::vector<std::pair<int, uint32_t>>& images) {
  std::string dir, data;
  Le(dir, 0, 2);
  Le(dir, 1, 2);
  Le(dir, static_cast<uint32_t>(images.size()), 2);
  size_t offset = 6 + 16 * images.size();
  for (const auto& image : images) {
    const int n = image.first;
    std::string dib;
    Le(dib, 40, 4);
    Le(dib, static_cast<uint32_t>(n), 4);
    Le(dib, static_cast<uint32_t>(2 * n), 4);
    Le(dib, 1, 2);
    Le(dib, 32, 2);
    dib += std::string(24, '\0');
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) Le(dib, x == 0 ? 0 : (image.second | 0xFF000000u), 4);
    }
    dib += std::string(static_cast<size_t>((n + 31) / 32 * 4 * n), '\0');
    std::string entry;
    entry.push_back(static_cast<char>(n));
    entry.push_back(static_cast<char>(n));
    entry += std::string(2, '\0');
    Le(entry, 1, 2);
    Le(entry, 32, 2);
    Le(entry, static_cast<uint32_t>(dib.size()), 4);
    Le(entry, static_cast<uint32_t>(offset), 4);
    offset += dib.size();
    dir += entry;
    data += dib;
  }
  return dir + data;
}

std::string g_icon;  // the bytes the test resource finder answers for ICON 7

bool TestResources(UINT id, const char* type, const unsigned char** data, size_t* size) {
  if (id != 7 || std::string(type) != "ICON") return false;
  *data = reinterpret_cast<const unsigned char*>(g_icon.data());
  *size = g_icon.size();
  return true;
}

TEST(ImageFile, IconsComeInTheSizeAskedForAndDrawWithTheirTransparency) {
  g_icon = Ico({{16, 0xFF0000}, {32, 0x0000FF}});
  QvSetResourceBytesFinder(&TestResources);
  HINSTANCE module = GetModuleHandleA(nullptr);
  struct Case {
    int size;
    COLORREF color;  // the image chosen
  };
  for (const Case& c : {Case{16, kRed}, Case{32, kBlue}, Case{24, kBlue}, Case{48, kBlue}}) {
    HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(7), IMAGE_ICON, c.size, c.size, 0));
    ASSERT_NE(icon, nullptr) << c.size;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateBitmap(64, 64, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    RECT all{0, 0, 64, 64};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, c.size - 1, c.size - 1), c.color) << c.size;
    EXPECT_EQ(GetPixel(dc, c.size, c.size - 1), RGB(255, 255, 255)) << c.size;  // drawn at its own size
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << c.size;                // the transparent column
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
    EXPECT_FALSE(DeleteObject(icon));  // icons go with DestroyIcon
    EXPECT_TRUE(DestroyIcon(icon));
  }
  // Icons recorded by resource id (LoadIcon) are read from the same resource when drawn.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateBitmap(40, 40, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, LoadIconA(module, MAKEINTRESOURCEA(7)), 16, 16, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc, 5, 5), kRed);
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(8), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  g_icon = Ico({{16, 0xFF0000}}).substr(0, 60);  // cut inside the image
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(7), IMAGE_ICON, 16, 16, 0), nullptr);
  QvSetResourceBytesFinder(nullptr);
}

TEST(ImageList, IconsAreCopiedAtTheListSizeAndTheShellListsKnowFoldersAndPdfFiles) {
  g_icon = Ico({{32, 0x00FF00}});
  QvSetResourceBytesFinder(&TestResources);
  HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(7), IMAGE_ICON, 32, 32, 0));
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  DestroyIcon(icon);  // the list keeps its own copy
  EXPECT_EQ(ImageList_AddIcon(list, reinterpret_cast<HICON>(0x1234)), 1);  // unreadable: a transparent image
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateBitmap(40, 20, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, 40, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_TRUE(ImageList_Draw(list, 1, dc, 20, 0, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 15, 15), kGreen);
  EXPECT_EQ(GetPixel(dc, 16, 15), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 25, 5), RGB(255, 255, 255));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  QvSetResourceBytesFinder(nullptr);

  qvtest::TempTree tree;
  tree.Write("a.PDF", "%PDF");
  tree.Write("notes.txt", "x");
  HIMAGELIST large = nullptr, small = nullptr;
  EXPECT_TRUE(FileIconInit(TRUE));
  EXPECT_TRUE(Shell_GetImageLists(&large, &small));
  int cx = 0;
  ImageList_GetIconSize(small, &cx, nullptr);
  EXPECT_EQ(cx, 16);
  ImageList_GetIconSize(large, &cx, nullptr);
  EXPECT_EQ(cx, 32);
  EXPECT_FALSE(ImageList_Destroy(small));  // shared by everyone
  SHFILEINFOA info{};
  struct Case {
    std::string path;
    UINT flags;
    int index;
  };
  const Case cases[] = {
      {tree.Windows("a.PDF"), SHGFI_SYSICONINDEX | SHGFI_SMALLICON, 2},
      {tree.Windows("notes.txt"), SHGFI_SYSICONINDEX | SHGFI_SMALLICON, 0},
      {tree.Windows(), SHGFI_SYSICONINDEX | SHGFI_SMALLICON, 1},
      {"Z:\\nowhere\\b.pdf", SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES, 2},
  };
  for (const Case& c : cases) {
    info.iIcon = -1;
    EXPECT_EQ(SHGetFileInfoA(c.path.c_str(), 0, &info, sizeof info, c.flags), reinterpret_cast<DWORD_PTR>(small))
        << c.path;
    EXPECT_EQ(info.iIcon, c.index) << c.path;
  }
  EXPECT_EQ(SHGetFileInfoA("Z:\\nowhere\\b.pdf", 0, &info, sizeof info, SHGFI_SYSICONINDEX), 0u);
  EXPECT_EQ(SHGetFileInfoA(tree.Windows("a.PDF").c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX),
            reinterpret_cast<DWORD_PTR>(large));
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
}

}  // namespace
