// The graphics layer's object table and pixel access, shared by its source files. Internal.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/WinControls.h"
#include "platform/win/WinGdi.h"

namespace qvgdi {

enum class Kind { Bitmap, Pen, Brush, Region, Icon };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selections = 0;  // device contexts that have it selected
};

// Pixels in one of three layouts: 1 bit (palette of two), 24 bits (B, G, R) or 32 bits (B, G, R, X).
// Device-dependent bitmaps run top-down with rows padded to 16 bits; DIB sections keep the layout their
// BITMAPINFO asked for (rows padded to 32 bits, bottom-up unless the height was negative).
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 32;
  bool dib = false;
  bool topDown = true;
  int stride = 0;
  std::vector<uint8_t> storage;
  RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

  uint8_t* Row(int y) { return storage.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
  const uint8_t* Row(int y) const {
    return storage.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
  }
  COLORREF Get(int x, int y) const;
  void Set(int x, int y, COLORREF c);
  // The palette index nearest to a colour (1-bit bitmaps).
  int Nearest(COLORREF c) const;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RECT rect{};
};

// An icon: straight (not premultiplied) B, G, R, A pixels, top-down; `masked` icons had no alpha and take
// their transparency from the AND mask (alpha 0 or 255).
struct Icon : Object {
  Icon() : Object(Kind::Icon) {}
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
};

struct DcState {
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HFONT font = nullptr;
  COLORREF text = 0;
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT align = 0;
  int stretchMode = 1;
  POINT pos{0, 0};
  bool hasClip = false;
  RECT clip{};
};

struct Dc {
  DcState s;
  HWND window = nullptr;  // a window's device context (its surface is the window's)
  bool memory = false;    // a memory device context (bitmaps may be selected)
};

// All access under this lock (recursive: the drawing helpers call each other).
std::recursive_mutex& Lock();

std::shared_ptr<Object> Find(HGDIOBJ h);
template <class T>
std::shared_ptr<T> FindAs(HGDIOBJ h, Kind k) {
  auto o = Find(h);
  return o && o->kind == k ? std::static_pointer_cast<T>(o) : nullptr;
}
HGDIOBJ Register(std::shared_ptr<Object> object);
void Forget(HGDIOBJ h);
Dc* FindDc(HDC hdc);

// The surface a device context draws into (null for the screen) and the rectangle drawing is limited to
// (the clip rectangle within the surface); false when nothing can be drawn.
Bitmap* Surface(Dc& dc);
bool DrawableArea(Dc& dc, RECT* area);

// Makes a bitmap of the given shape; null (with the last error set) for a shape the layer cannot hold.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool dib, bool topDown);

// Blends `color` over a pixel with coverage 0..255.
void BlendPixel(Bitmap& b, int x, int y, COLORREF color, int coverage);
// Fills a rectangle (already clipped) with a colour.
void FillArea(Bitmap& b, const RECT& r, COLORREF color);

bool Intersect(const RECT& a, const RECT& b, RECT* out);

// Decodes a BMP (with or without its file header) or a DIB in memory into a 32-bit top-down bitmap;
// null when the data are not a bitmap the decoder understands.
std::shared_ptr<Bitmap> DecodeBmp(const uint8_t* data, size_t size);

// The icon in ICO data nearest to cx x cy (0 x 0: the largest), scaled to that size when given.
std::shared_ptr<Icon> DecodeIco(const uint8_t* data, size_t size, int cx, int cy);

// The bytes of a resource through the installed finder.
bool ResourceBytes(UINT id, const char* type, const unsigned char** data, size_t* size);

// The icon behind a handle: a loaded icon object, or one of the layer's recorded resource icons (LoadIcon),
// decoded from its resource at the given size; null when neither.
std::shared_ptr<Icon> IconFor(HICON icon, int cx, int cy);

// Scales an icon's pixels to cx x cy (nearest pixel).
std::shared_ptr<Icon> ScaleIcon(const Icon& icon, int cx, int cy);

}  // namespace qvgdi
