// Bitmaps and icons from BMP and ICO data: LoadImage from files and resources, drawing and copying icons.
// The decoders take untrusted bytes: every offset and size is checked against the data before use.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinGdiInternal.h"
#include "platform/win/WinWindow.h"

namespace qvgdi {

namespace {

QvResourceBytesFinder g_finder = nullptr;

// Decoded pixels: B, G, R, A, rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
  bool hasAlpha = false;
};

// More pixels than this are refused: a few bytes of run-length data must not make gigabytes of bitmap.
const int64_t kMaxPixels = int64_t{32} << 20;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int Shift(uint32_t mask) {
  int s = 0;
  while (mask != 0 && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

uint8_t Channel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  const int s = Shift(mask);
  const uint64_t max = mask >> s;
  return static_cast<uint8_t>(((value & mask) >> s) * 255 / max);
}

// Run-length data (BI_RLE8, BI_RLE4) into palette indexes, bottom-up rows; false on data that leave the image.
bool DecodeRle(const uint8_t* p, size_t size, int width, int height, bool four, std::vector<uint8_t>* indexes) {
  indexes->assign(static_cast<size_t>(width) * height, 0);
  int x = 0, y = 0;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x < width && y < height) (*indexes)[static_cast<size_t>(y) * width + x] = v;
    ++x;
  };
  while (i + 1 < size) {
    const uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 1 >= size) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // a literal run of `value` pixels, padded to 16 bits
      const size_t bytes = four ? (value + 1u) / 2u : value;
      if (i + bytes > size) return false;
      for (int k = 0; k < value; ++k) put(four ? ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)) : p[i + k]);
      i += (bytes + 1) & ~size_t{1};
    }
    if (y > height) return false;
  }
  return true;
}

// A DIB (header, colour table, pixels) as a BMP file or resource holds it. `pixelOffset` is where the
// pixels start counted from `dib` (0: right after the colour table); `heightOverride` replaces the header's
// height (icons store twice their height); `end` receives where the colour pixels ended.
bool DecodeDib(const uint8_t* dib, size_t size, size_t pixelOffset, int heightOverride, Image* out, size_t* end) {
  if (size < 12) return false;
  const uint32_t headerSize = Le32(dib);
  int64_t width, height;
  int bpp;
  uint32_t compression = BI_RGB, colorsUsed = 0;
  size_t entrySize = 4;
  if (headerSize == 12) {
    width = Le16(dib + 4);
    height = static_cast<int16_t>(Le16(dib + 6));
    if (Le16(dib + 8) != 1) return false;
    bpp = Le16(dib + 10);
    entrySize = 3;
  } else if (headerSize >= 40 && headerSize <= size && headerSize <= 1024) {
    width = static_cast<int32_t>(Le32(dib + 4));
    height = static_cast<int32_t>(Le32(dib + 8));
    if (Le16(dib + 12) != 1) return false;
    bpp = Le16(dib + 14);
    compression = Le32(dib + 16);
    colorsUsed = Le32(dib + 32);
  } else {
    return false;
  }
  if (heightOverride != 0) height = height < 0 ? -heightOverride : heightOverride;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width * height > kMaxPixels) return false;
  const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if (!(compression == BI_RGB || (compression == BI_RLE8 && bpp == 8) || (compression == BI_RLE4 && bpp == 4) ||
        (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))) {
    return false;
  }
  if (rle && topDown) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  size_t pos = headerSize;
  uint32_t masks[4] = {0, 0, 0, 0};
  if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
  if (compression == BI_BITFIELDS) {
    // Masks follow a 40-byte header; longer headers hold them inside, at the same place.
    if (40 + 12 > size) return false;
    for (int k = 0; k < 3; ++k) masks[k] = Le32(dib + 40 + 4 * k);
    masks[3] = headerSize >= 56 ? Le32(dib + 52) : 0;
    if (headerSize == 40) pos += 12;
  }
  std::vector<RGBQUAD> palette;
  if (bpp <= 8) {
    const uint32_t most = 1u << bpp;
    const uint32_t n = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
    if (pos + n * entrySize > size) return false;
    for (uint32_t k = 0; k < n; ++k) {
      const uint8_t* q = dib + pos + k * entrySize;
      palette.push_back(RGBQUAD{q[0], q[1], q[2], 0});
    }
    pos += n * entrySize;
    palette.resize(most, RGBQUAD{0, 0, 0, 0});
  }
  if (pixelOffset != 0) pos = pixelOffset;
  if (pos > size) return false;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  out->width = w;
  out->height = h;
  out->bgra.assign(static_cast<size_t>(w) * h * 4, 0);
  out->hasAlpha = false;
  auto setIndex = [&](int x, int row, unsigned index) {
    const RGBQUAD& c = palette[index];
    uint8_t* px = &out->bgra[(static_cast<size_t>(row) * w + x) * 4];
    px[0] = c.rgbBlue, px[1] = c.rgbGreen, px[2] = c.rgbRed, px[3] = 255;
  };
  if (rle) {
    std::vector<uint8_t> indexes;
    if (!DecodeRle(dib + pos, size - pos, w, h, compression == BI_RLE4, &indexes)) return false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) setIndex(x, h - 1 - y, indexes[static_cast<size_t>(y) * w + x]);
    }
    *end = size;
    return true;
  }
  const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  if (stride * h > size - pos) return false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = dib + pos + stride * y;
    const int outRow = topDown ? y : h - 1 - y;
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &out->bgra[(static_cast<size_t>(outRow) * w + x) * 4];
      switch (bpp) {
        case 1: setIndex(x, outRow, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: setIndex(x, outRow, (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)); break;
        case 8: setIndex(x, outRow, row[x]); break;
        case 24: px[0] = row[3 * x], px[1] = row[3 * x + 1], px[2] = row[3 * x + 2], px[3] = 255; break;
        default: {
          const uint32_t v = bpp == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
          px[0] = Channel(v, masks[2]);
          px[1] = Channel(v, masks[1]);
          px[2] = Channel(v, masks[0]);
          px[3] = masks[3] != 0 ? Channel(v, masks[3]) : 255;
          if (bpp == 32 && masks[3] != 0 && px[3] != 0) out->hasAlpha = true;
        }
      }
    }
  }
  *end = pos + stride * h;
  return true;
}

std::shared_ptr<Bitmap> ToBitmap(const Image& image, int bpp, bool dib) {
  auto b = MakeBitmap(image.width, image.height, bpp, dib, !dib);
  if (!b) return nullptr;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.bgra[(static_cast<size_t>(y) * image.width + x) * 4];
      b->Set(x, y, RGB(p[2], p[1], p[0]));
    }
  }
  return b;
}

Image Scale(const Image& in, int cx, int cy) {
  if ((cx == in.width && cy == in.height) || cx <= 0 || cy <= 0) return in;
  Image out;
  out.width = cx;
  out.height = cy;
  out.hasAlpha = in.hasAlpha;
  out.bgra.resize(static_cast<size_t>(cx) * cy * 4);
  for (int y = 0; y < cy; ++y) {
    const int sy = static_cast<int>((static_cast<int64_t>(y) * 2 + 1) * in.height / (2 * int64_t{cy}));
    for (int x = 0; x < cx; ++x) {
      const int sx = static_cast<int>((static_cast<int64_t>(x) * 2 + 1) * in.width / (2 * int64_t{cx}));
      std::memcpy(&out.bgra[(static_cast<size_t>(y) * cx + x) * 4],
                  &in.bgra[(static_cast<size_t>(sy) * in.width + sx) * 4], 4);
    }
  }
  return out;
}

bool DecodeBmpImage(const uint8_t* data, size_t size, Image* out) {
  if (data == nullptr) return false;
  size_t end = 0;
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    const uint32_t offset = Le32(data + 10);
    // A pixel offset inside the headers or past the end is ignored in favour of the computed one.
    const size_t pixelOffset = offset >= 14 + 12 && offset < size ? offset - 14 : 0;
    return DecodeDib(data + 14, size - 14, pixelOffset, 0, out, &end);
  }
  return DecodeDib(data, size, 0, 0, out, &end);
}

// One image of an icon file: a DIB of twice the icon's height (colours, then the AND mask).
bool DecodeIconImage(const uint8_t* p, size_t size, Image* out) {
  if (size < 40 || Le32(p) < 40) return false;  // PNG images and old headers are not understood
  const int32_t doubled = static_cast<int32_t>(Le32(p + 8));
  if (doubled <= 1 || doubled % 2 != 0) return false;
  size_t end = 0;
  if (!DecodeDib(p, size, 0, doubled / 2, out, &end)) return false;
  const size_t maskStride = (static_cast<size_t>(out->width) + 31) / 32 * 4;
  const bool hasMask = end <= size && maskStride * out->height <= size - end;
  for (int y = 0; y < out->height; ++y) {
    const uint8_t* row = hasMask ? p + end + maskStride * (out->height - 1 - y) : nullptr;
    for (int x = 0; x < out->width; ++x) {
      uint8_t& alpha = out->bgra[(static_cast<size_t>(y) * out->width + x) * 4 + 3];
      if (out->hasAlpha) continue;
      alpha = row != nullptr && ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
    }
  }
  return true;
}

std::shared_ptr<Icon> IconFromImage(const Image& image) {
  auto icon = std::make_shared<Icon>();
  icon->width = image.width;
  icon->height = image.height;
  icon->bgra = image.bgra;
  return icon;
}

bool ReadWholeFile(LPCSTR path, std::vector<uint8_t>* bytes) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length{};
  const bool sized = GetFileSizeEx(f, &length) && length.QuadPart <= (int64_t{256} << 20);
  DWORD read = 0;
  if (sized) bytes->resize(static_cast<size_t>(length.QuadPart));
  const bool ok = sized && ReadFile(f, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                  read == bytes->size();
  CloseHandle(f);
  return ok;
}

}  // namespace

bool ResourceBytes(UINT id, const char* type, const unsigned char** data, size_t* size) {
  QvResourceBytesFinder finder;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    finder = g_finder;
  }
  return finder != nullptr && finder(id, type, data, size);
}

std::shared_ptr<Bitmap> DecodeBmp(const uint8_t* data, size_t size) {
  Image image;
  if (!DecodeBmpImage(data, size, &image)) return nullptr;
  return ToBitmap(image, 32, false);
}

std::shared_ptr<Icon> DecodeIco(const uint8_t* data, size_t size, int cx, int cy) {
  if (data == nullptr || size < 6 || Le16(data) != 0 || (Le16(data + 2) != 1 && Le16(data + 2) != 2)) return nullptr;
  const size_t count = Le16(data + 4);
  if (count == 0 || 6 + 16 * count > size) return nullptr;
  // The image nearest the size asked for: an exact one, else the smallest larger one, else the largest.
  const int want = cx > 0 ? cx : 0;
  int best = -1, bestSize = 0;
  auto better = [want](int candidate, int current) {
    if (current == 0) return true;
    if (want == 0) return candidate > current;
    const bool cOk = candidate >= want, bOk = current >= want;
    if (cOk != bOk) return cOk;
    return cOk ? candidate < current : candidate > current;
  };
  std::vector<Image> images(count);
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* entry = data + 6 + 16 * k;
    const uint32_t bytes = Le32(entry + 8), offset = Le32(entry + 12);
    if (offset >= size || bytes > size - offset) continue;
    if (!DecodeIconImage(data + offset, bytes, &images[k])) continue;
    if (better(images[k].width, bestSize)) {
      best = static_cast<int>(k);
      bestSize = images[k].width;
    }
  }
  if (best < 0) return nullptr;
  const Image& chosen = images[static_cast<size_t>(best)];
  return IconFromImage(Scale(chosen, cx > 0 ? cx : chosen.width, cy > 0 ? cy : chosen.height));
}

std::shared_ptr<Icon> ScaleIcon(const Icon& icon, int cx, int cy) {
  Image image;
  image.width = icon.width;
  image.height = icon.height;
  image.bgra = icon.bgra;
  return IconFromImage(Scale(image, cx, cy));
}

std::shared_ptr<Icon> IconFor(HICON icon, int cx, int cy) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (auto loaded = FindAs<Icon>(icon, Kind::Icon)) {
    if ((cx <= 0 || cx == loaded->width) && (cy <= 0 || cy == loaded->height)) return loaded;
    return ScaleIcon(*loaded, cx > 0 ? cx : loaded->width, cy > 0 ? cy : loaded->height);
  }
  const UINT id = QvIconResourceId(icon);
  const unsigned char* data = nullptr;
  size_t size = 0;
  if (id == 0 || !ResourceBytes(id, "ICON", &data, &size)) return nullptr;
  return DecodeIco(data, size, cx > 0 ? cx : GetSystemMetrics(SM_CXICON), cy > 0 ? cy : GetSystemMetrics(SM_CYICON));
}

}  // namespace qvgdi

using namespace qvgdi;

void QvSetResourceBytesFinder(QvResourceBytesFinder finder) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  g_finder = finder;
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (name == nullptr || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<uint8_t> file;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (!ReadWholeFile(name, &file)) return nullptr;
    data = file.data();
    size = file.size();
  } else {
    const char* kind = type == IMAGE_BITMAP ? "BITMAP" : type == IMAGE_ICON ? "ICON" : "CURSOR";
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    // Only resources of loaded modules, by number: the system's own images are not offered.
    if (instance == nullptr || !IS_INTRESOURCE(name) || !ResourceBytes(id, kind, &data, &size)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  }
  if (type == IMAGE_BITMAP) {
    Image image;
    if (!DecodeBmpImage(data, size, &image)) {
      SetLastError(ERROR_INVALID_BITMAP);
      return nullptr;
    }
    image = Scale(image, cx > 0 ? cx : image.width, cy > 0 ? cy : image.height);
    auto b = ToBitmap(image, (flags & LR_MONOCHROME) ? 1 : 32, (flags & LR_CREATEDIBSECTION) != 0);
    if (!b) return nullptr;
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Register(b);
  }
  if (flags & LR_DEFAULTSIZE) {
    if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
  }
  auto icon = DecodeIco(data, size, cx, cy);
  if (!icon) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(icon);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) { return LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT flags) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  auto image = IconFor(icon, cx, cy);
  if (dc == nullptr || !image) return QvFail(ERROR_INVALID_HANDLE);
  if (background != nullptr) {
    RECT r{x, y, x + image->width, y + image->height};
    FillRect(hdc, &r, background);
  }
  RECT area;
  if (!DrawableArea(*dc, &area)) return TRUE;
  Bitmap& b = *Surface(*dc);
  for (int row = 0; row < image->height; ++row) {
    const int py = y + row;
    if (py < area.top || py >= area.bottom) continue;
    for (int col = 0; col < image->width; ++col) {
      const int px = x + col;
      if (px < area.left || px >= area.right) continue;
      const uint8_t* p = &image->bgra[(static_cast<size_t>(row) * image->width + col) * 4];
      if ((flags & DI_NORMAL) == DI_NORMAL) {
        BlendPixel(b, px, py, RGB(p[2], p[1], p[0]), p[3]);
      } else if (flags & DI_IMAGE) {
        b.Set(px, py, RGB(p[2], p[1], p[0]));
      } else if (flags & DI_MASK) {
        b.Set(px, py, p[3] == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
      }
    }
  }
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Icons that LoadIcon records (by resource id) have nothing to free or copy; loaded icons are objects.
HICON CopyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (auto loaded = FindAs<Icon>(icon, Kind::Icon)) return Register(std::make_shared<Icon>(*loaded));
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (FindAs<Icon>(icon, Kind::Icon)) Forget(icon);
  return TRUE;
}
