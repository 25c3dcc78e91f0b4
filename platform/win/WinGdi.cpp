#include "platform/win/WinGdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/win/WinError.h"
#include "platform/win/WinGdiInternal.h"
#include "platform/win/WinWindow.h"

namespace qvgdi {

namespace {

// Handle values of objects and device contexts: two ranges apart from the font handles of the window layer.
uintptr_t g_nextObject = 0x5D000010;
uintptr_t g_nextDc = 0x5C000010;

std::map<uintptr_t, std::shared_ptr<Object>>& Objects() {
  static auto* objects = new std::map<uintptr_t, std::shared_ptr<Object>>;
  return *objects;
}

std::map<uintptr_t, std::unique_ptr<Dc>>& Dcs() {
  static auto* dcs = new std::map<uintptr_t, std::unique_ptr<Dc>>;
  return *dcs;
}

// The surfaces that window device contexts draw into, kept while the window lives.
std::map<HWND, std::shared_ptr<Bitmap>>& WindowSurfaces() {
  static auto* surfaces = new std::map<HWND, std::shared_ptr<Bitmap>>;
  return *surfaces;
}

std::set<HFONT>& StockFonts() {
  static auto* fonts = new std::set<HFONT>;
  return *fonts;
}

std::map<int, int>& MetricOverrides() {
  static auto* overrides = new std::map<int, int>;
  return *overrides;
}

HGDIOBJ MakeStockBrush(UINT style, COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->style = style;
  b->color = color;
  b->stock = true;
  return Register(b);
}

HGDIOBJ MakeStockPen(UINT style, COLORREF color) {
  auto p = std::make_shared<Pen>();
  p->style = style;
  p->color = color;
  p->stock = true;
  return Register(p);
}

HFONT MakeStockFont(int height, int weight, BYTE pitchAndFamily, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  HFONT h = QvCreateFontHandle(lf);
  StockFonts().insert(h);
  return h;
}

struct StockTable {
  HGDIOBJ objects[18] = {};
  HGDIOBJ monoBitmap = nullptr;  // the 1 x 1 bitmap of a fresh memory device context
  StockTable() {
    objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    objects[OEM_FIXED_FONT] = MakeStockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
    objects[ANSI_FIXED_FONT] = MakeStockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
    objects[ANSI_VAR_FONT] = MakeStockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    objects[SYSTEM_FONT] = MakeStockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    objects[DEVICE_DEFAULT_FONT] = MakeStockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    objects[SYSTEM_FIXED_FONT] = MakeStockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
    objects[DEFAULT_GUI_FONT] = MakeStockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    auto mono = MakeBitmap(1, 1, 1, false, true);
    mono->stock = true;
    monoBitmap = Register(mono);
  }
};

StockTable& Stock() {
  static auto* table = new StockTable;
  return *table;
}

// Stock objects are made on first use, under the lock.
const StockTable& StockLocked() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Stock();
}

const COLORREF kSysColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};
const int kSysColorCount = static_cast<int>(sizeof kSysColors / sizeof kSysColors[0]);

int RowBytes(int width, int bpp, int align) {
  const int64_t bits = static_cast<int64_t>(width) * bpp;
  return static_cast<int>((bits + align * 8 - 1) / (align * 8) * align);
}

// A system colour brush passed as its index plus one.
bool SysColorBrush(HBRUSH brush, COLORREF* color) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  if (v == 0 || v > static_cast<uintptr_t>(kSysColorCount)) return false;
  *color = kSysColors[v - 1];
  return true;
}

// The colour a brush paints with; false for a hollow or unknown brush.
bool BrushColor(HGDIOBJ brush, COLORREF* color) {
  if (SysColorBrush(brush, color)) return true;
  auto b = FindAs<Brush>(brush, Kind::Brush);
  if (!b || b->style == BS_NULL) return false;
  *color = b->color;
  return true;
}

uint32_t Rop3(uint32_t rop3, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (rop3 & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFFu;
}

bool RopUsesSource(uint32_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
bool RopUsesPattern(uint32_t rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

void Select(HGDIOBJ* slot, HGDIOBJ object) {
  if (auto old = Find(*slot)) --old->selections;
  *slot = object;
  if (auto now = Find(object)) ++now->selections;
}

void ReleaseSelections(Dc& dc) {
  for (HGDIOBJ h : {dc.s.bitmap, dc.s.pen, dc.s.brush}) {
    if (auto o = Find(h)) --o->selections;
  }
}

HDC NewDc(std::unique_ptr<Dc> dc) {
  const StockTable& stock = Stock();
  dc->s.pen = stock.objects[BLACK_PEN];
  dc->s.brush = stock.objects[WHITE_BRUSH];
  dc->s.font = static_cast<HFONT>(stock.objects[SYSTEM_FONT]);
  if (dc->memory) dc->s.bitmap = stock.monoBitmap;
  for (HGDIOBJ h : {dc->s.bitmap, dc->s.pen, dc->s.brush}) {
    if (auto o = Find(h)) ++o->selections;
  }
  const uintptr_t id = g_nextDc;
  g_nextDc += 4;
  Dcs()[id] = std::move(dc);
  return reinterpret_cast<HDC>(id);
}

// A window's surface at its current client size; contents that still fit are kept across a resize.
Bitmap* WindowSurface(HWND hwnd) {
  RECT client{};
  if (!GetClientRect(hwnd, &client)) return nullptr;
  const int w = std::max(0, static_cast<int>(client.right - client.left));
  const int h = std::max(0, static_cast<int>(client.bottom - client.top));
  auto& surface = WindowSurfaces()[hwnd];
  if (surface && surface->width == w && surface->height == h) return surface.get();
  auto made = std::make_shared<Bitmap>();
  made->width = w;
  made->height = h;
  made->bpp = 32;
  made->stride = w * 4;
  made->storage.assign(static_cast<size_t>(made->stride) * h, 0xFF);
  if (surface) {
    for (int y = 0; y < std::min(h, surface->height); ++y) {
      std::memcpy(made->Row(y), surface->Row(y), static_cast<size_t>(std::min(w, surface->width)) * 4);
    }
  }
  surface = made;
  return surface.get();
}

void ForgetClosedWindows() {
  auto& surfaces = WindowSurfaces();
  for (auto it = surfaces.begin(); it != surfaces.end();) {
    it = IsWindow(it->first) ? std::next(it) : surfaces.erase(it);
  }
}

// Pixel values as a source appears to a destination: a monochrome bitmap is drawn in the destination's
// text (0) and background (1) colours; a colour source drawn into a monochrome bitmap is white where it has
// the source's background colour and black elsewhere.
COLORREF SourceColor(const Bitmap& src, Dc& srcDc, const Bitmap& dst, Dc& dstDc, int x, int y) {
  const COLORREF c = src.Get(x, y);
  if (src.bpp == 1 && !src.dib && dst.bpp != 1) {
    const int bit = (src.Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
    return bit ? dstDc.s.bk : dstDc.s.text;
  }
  if (src.bpp != 1 && dst.bpp == 1 && !dst.dib) return c == srcDc.s.bk ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return c;
}

// Source and destination rectangles with positive sizes, and whether each axis runs backwards.
struct Mapping {
  int x, y, w, h;
  int sx, sy, sw, sh;
  bool flipX = false, flipY = false;
};

Mapping Normalise(int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  Mapping m{x, y, w, h, sx, sy, sw, sh};
  if (m.w < 0) { m.x += m.w; m.w = -m.w; m.flipX = !m.flipX; }
  if (m.h < 0) { m.y += m.h; m.h = -m.h; m.flipY = !m.flipY; }
  if (m.sw < 0) { m.sx += m.sw; m.sw = -m.sw; m.flipX = !m.flipX; }
  if (m.sh < 0) { m.sy += m.sh; m.sh = -m.sh; m.flipY = !m.flipY; }
  return m;
}

BOOL Blit(HDC dest, const Mapping& m, HDC source, DWORD rop) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dd = FindDc(dest);
  if (dd == nullptr) return QvFail(ERROR_INVALID_HANDLE);
  const uint32_t rop3 = (rop >> 16) & 0xFF;
  Dc* sd = nullptr;
  Bitmap* src = nullptr;
  if (RopUsesSource(rop3)) {
    sd = FindDc(source);
    if (sd == nullptr) return QvFail(ERROR_INVALID_HANDLE);
    src = Surface(*sd);
    if (src == nullptr) return FALSE;
  }
  RECT area;
  Bitmap* dst = Surface(*dd);
  if (dst == nullptr || m.w == 0 || m.h == 0) return TRUE;
  if (!DrawableArea(*dd, &area)) return TRUE;
  RECT target{m.x, m.y, m.x + m.w, m.y + m.h};
  if (!Intersect(area, target, &area)) return TRUE;
  COLORREF pattern = 0;
  const bool hasPattern = BrushColor(dd->s.brush, &pattern);
  if (RopUsesPattern(rop3) && !hasPattern) pattern = 0;
  const bool sameScale = src == nullptr || (m.w == m.sw && m.h == m.sh && !m.flipX && !m.flipY);
  // A copy onto itself reads from a snapshot so that overlapping areas move whole.
  std::shared_ptr<Bitmap> snapshot;
  if (src != nullptr && src == dst) {
    snapshot = std::make_shared<Bitmap>(*src);
    src = snapshot.get();
  }
  // Plain copies between bitmaps of one layout move whole rows.
  if (rop3 == 0xCC && sameScale && src->bpp == dst->bpp && src->bpp != 1) {
    const int bytes = dst->bpp / 8;
    for (int y = area.top; y < area.bottom; ++y) {
      const int syy = m.sy + (y - m.y);
      if (syy < 0 || syy >= src->height) continue;
      int x0 = static_cast<int>(area.left), x1 = static_cast<int>(area.right);
      x0 = std::max(x0, m.x - m.sx);
      x1 = std::min(x1, m.x - m.sx + src->width);
      if (x1 <= x0) continue;
      std::memmove(dst->Row(y) + static_cast<size_t>(x0) * bytes,
                   src->Row(syy) + static_cast<size_t>(m.sx + (x0 - m.x)) * bytes,
                   static_cast<size_t>(x1 - x0) * bytes);
    }
    return TRUE;
  }
  for (int y = area.top; y < area.bottom; ++y) {
    int syy = 0;
    if (src != nullptr) {
      const int fy = m.flipY ? m.h - 1 - (y - m.y) : y - m.y;
      syy = m.sy + static_cast<int>((static_cast<int64_t>(fy) * 2 + 1) * m.sh / (2 * static_cast<int64_t>(m.h)));
      if (syy < 0 || syy >= src->height) continue;
    }
    for (int x = area.left; x < area.right; ++x) {
      COLORREF s = 0;
      if (src != nullptr) {
        const int fx = m.flipX ? m.w - 1 - (x - m.x) : x - m.x;
        const int sxx =
            m.sx + static_cast<int>((static_cast<int64_t>(fx) * 2 + 1) * m.sw / (2 * static_cast<int64_t>(m.w)));
        if (sxx < 0 || sxx >= src->width) continue;
        s = SourceColor(*src, *sd, *dst, *dd, sxx, syy);
      }
      const COLORREF d = dst->Get(x, y);
      dst->Set(x, y, Rop3(rop3, pattern, s, d));
    }
  }
  return TRUE;
}

void PlotPen(Bitmap& b, const RECT& area, int x, int y, int width, COLORREF color) {
  const int half = width / 2;
  RECT dot{x - half, y - half, x - half + width, y - half + width};
  RECT clipped;
  if (Intersect(area, dot, &clipped)) FillArea(b, clipped, color);
}

}  // namespace

std::recursive_mutex& Lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

std::shared_ptr<Object> Find(HGDIOBJ h) {
  auto& objects = Objects();
  auto it = objects.find(reinterpret_cast<uintptr_t>(h));
  return it == objects.end() ? nullptr : it->second;
}

HGDIOBJ Register(std::shared_ptr<Object> object) {
  const uintptr_t id = g_nextObject;
  g_nextObject += 4;
  Objects()[id] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(id);
}

void Forget(HGDIOBJ h) { Objects().erase(reinterpret_cast<uintptr_t>(h)); }

Dc* FindDc(HDC hdc) {
  auto& dcs = Dcs();
  auto it = dcs.find(reinterpret_cast<uintptr_t>(hdc));
  return it == dcs.end() ? nullptr : it->second.get();
}

Bitmap* Surface(Dc& dc) {
  if (dc.window != nullptr) {
    auto it = WindowSurfaces().find(dc.window);
    return it == WindowSurfaces().end() ? nullptr : it->second.get();
  }
  if (!dc.memory) return nullptr;
  auto b = FindAs<Bitmap>(dc.s.bitmap, Kind::Bitmap);
  return b.get();
}

bool DrawableArea(Dc& dc, RECT* area) {
  Bitmap* b = Surface(dc);
  if (b == nullptr) return false;
  RECT whole{0, 0, b->width, b->height};
  if (!dc.s.hasClip) {
    *area = whole;
    return b->width > 0 && b->height > 0;
  }
  return Intersect(whole, dc.s.clip, area);
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = r;
  return true;
}

COLORREF Bitmap::Get(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bpp) {
    case 32:
    case 24: {
      const uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
      return RGB(p[2], p[1], p[0]);
    }
    default: {
      const RGBQUAD& q = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
}

void Bitmap::Set(int x, int y, COLORREF c) {
  uint8_t* row = Row(y);
  switch (bpp) {
    case 32:
    case 24: {
      uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
      if (bpp == 32) p[3] = 0;
      return;
    }
    default: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (Nearest(c)) {
        row[x >> 3] |= bit;
      } else {
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      }
    }
  }
}

int Bitmap::Nearest(COLORREF c) const {
  auto distance = [c](const RGBQUAD& q) {
    const int dr = GetRValue(c) - q.rgbRed, dg = GetGValue(c) - q.rgbGreen, db = GetBValue(c) - q.rgbBlue;
    return dr * dr + dg * dg + db * db;
  };
  return distance(palette[1]) <= distance(palette[0]) ? 1 : 0;
}

std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool dib, bool topDown) {
  if (width <= 0 || height <= 0 || (bpp != 1 && bpp != 24 && bpp != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int stride = RowBytes(width, bpp, dib ? 4 : 2);
  // Half a gigabyte of pixels at most: larger requests fail as an out-of-memory condition would.
  if (static_cast<int64_t>(stride) * height > (int64_t{1} << 29)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->dib = dib;
  b->topDown = topDown;
  b->stride = stride;
  b->storage.assign(static_cast<size_t>(stride) * height, 0);
  return b;
}

void BlendPixel(Bitmap& b, int x, int y, COLORREF color, int coverage) {
  if (coverage <= 0) return;
  if (coverage >= 255 || b.bpp == 1) {
    if (coverage >= 128) b.Set(x, y, color);
    return;
  }
  const COLORREF d = b.Get(x, y);
  auto mix = [coverage](int s, int t) { return (s * coverage + t * (255 - coverage) + 127) / 255; };
  b.Set(x, y, RGB(mix(GetRValue(color), GetRValue(d)), mix(GetGValue(color), GetGValue(d)),
                  mix(GetBValue(color), GetBValue(d))));
}

void FillArea(Bitmap& b, const RECT& r, COLORREF color) {
  if (b.bpp == 32) {
    const uint8_t px[4] = {GetBValue(color), GetGValue(color), GetRValue(color), 0};
    for (int y = r.top; y < r.bottom; ++y) {
      uint8_t* p = b.Row(y) + static_cast<size_t>(r.left) * 4;
      for (int x = r.left; x < r.right; ++x, p += 4) std::memcpy(p, px, 4);
    }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) b.Set(x, y, color);
  }
}

}  // namespace qvgdi

using namespace qvgdi;

HDC CreateCompatibleDC(HDC) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto dc = std::make_unique<Dc>();
  dc->memory = true;
  return NewDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = Dcs().find(reinterpret_cast<uintptr_t>(hdc));
  if (it == Dcs().end()) return QvFail(ERROR_INVALID_HANDLE);
  ReleaseSelections(*it->second);
  Dcs().erase(it);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto dc = std::make_unique<Dc>();
  if (hwnd != nullptr) {
    if (!IsWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    ForgetClosedWindows();
    if (WindowSurface(hwnd) == nullptr) return nullptr;
    dc->window = hwnd;
  }
  return NewDc(std::move(dc));
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC hdc) { return DeleteDC(hdc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (paint == nullptr || hwnd == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HDC hdc = GetDC(hwnd);
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  GetClientRect(hwnd, &paint->rcPaint);
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  return dc == nullptr ? nullptr : dc->window;
}

int GetDeviceCaps(HDC, int index) {
  switch (index) {
    case HORZSIZE: return 508;
    case VERTSIZE: return 286;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (QvGetFontRecord(static_cast<HFONT>(object), nullptr)) {
    HGDIOBJ old = dc->s.font;
    dc->s.font = static_cast<HFONT>(object);
    return old;
  }
  auto o = Find(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      // A bitmap goes into one memory device context at a time; only the 1 x 1 stock bitmap is shared.
      if (!dc->memory || (b->selections > 0 && !b->stock && dc->s.bitmap != object)) return nullptr;
      old = dc->s.bitmap;
      Select(&dc->s.bitmap, object);
      return old;
    }
    case Kind::Pen:
      old = dc->s.pen;
      Select(&dc->s.pen, object);
      return old;
    case Kind::Brush:
      old = dc->s.brush;
      Select(&dc->s.brush, object);
      return old;
    case Kind::Region: {
      const RECT r = std::static_pointer_cast<Region>(o)->rect;
      dc->s.hasClip = true;
      dc->s.clip = r;
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SIMPLEREGION));
    }
    case Kind::Icon:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (object == nullptr) return FALSE;
  HFONT font = static_cast<HFONT>(object);
  if (QvGetFontRecord(font, nullptr)) {
    if (StockFonts().count(font) == 0) QvDeleteFontHandle(font);
    return TRUE;
  }
  auto it = Objects().find(reinterpret_cast<uintptr_t>(object));
  if (it == Objects().end()) return FALSE;
  if (it->second->stock) return TRUE;
  if (it->second->kind == Kind::Icon) return FALSE;  // icons go with DestroyIcon
  // Still selected into a device context: deleting it would leave that context drawing into freed memory.
  if (it->second->selections > 0) return FALSE;
  Objects().erase(it);
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= static_cast<int>(sizeof(StockTable::objects) / sizeof(HGDIOBJ))) return nullptr;
  return StockLocked().objects[index];
}

DWORD GetObjectType(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (QvGetFontRecord(static_cast<HFONT>(object), nullptr)) return OBJ_FONT;
  if (Dc* dc = FindDc(static_cast<HDC>(object))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  auto o = Find(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Region: return OBJ_REGION;
    case Kind::Icon: return 0;
  }
  return 0;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LOGFONTA lf;
  if (QvGetFontRecord(static_cast<HFONT>(object), &lf)) {
    if (buffer == nullptr) return sizeof(LOGFONTA);
    const int n = std::min(size, static_cast<int>(sizeof(LOGFONTA)));
    if (n <= 0) return 0;
    std::memcpy(buffer, &lf, static_cast<size_t>(n));
    return n;
  }
  auto o = Find(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      BITMAP bm{0, b->width, b->height, b->stride, 1, static_cast<WORD>(b->bpp),
                b->dib ? static_cast<LPVOID>(b->storage.data()) : nullptr};
      if (b->dib && (buffer == nullptr || size >= static_cast<int>(sizeof(DIBSECTION)))) {
        if (buffer == nullptr) return sizeof(DIBSECTION);
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->storage.size());
        std::memcpy(buffer, &ds, sizeof ds);
        return sizeof ds;
      }
      if (buffer == nullptr) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      std::memcpy(buffer, &bm, sizeof bm);
      return sizeof bm;
    }
    case Kind::Pen: {
      auto p = std::static_pointer_cast<Pen>(o);
      LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
      if (buffer == nullptr) return sizeof lp;
      if (size < static_cast<int>(sizeof lp)) return 0;
      std::memcpy(buffer, &lp, sizeof lp);
      return sizeof lp;
    }
    case Kind::Brush: {
      auto b = std::static_pointer_cast<Brush>(o);
      LOGBRUSH lb{b->style, b->color, 0};
      if (buffer == nullptr) return sizeof lb;
      if (size < static_cast<int>(sizeof lb)) return 0;
      std::memcpy(buffer, &lb, sizeof lb);
      return sizeof lb;
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0 || height == 0) width = height = 1, bitsPerPixel = 1;
  auto b = MakeBitmap(width, height, static_cast<int>(bitsPerPixel), false, true);
  if (!b) return nullptr;
  if (bits != nullptr) std::memcpy(b->storage.data(), bits, b->storage.size());
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(b);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  int bpp = 32;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Dc* dc = FindDc(hdc);
    if (dc != nullptr && dc->memory) {
      if (Bitmap* b = Surface(*dc)) bpp = b->bpp;
    }
  }
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  auto b = MakeBitmap(width, height, bpp, false, true);
  if (!b) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(b);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || section != nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biHeight == INT32_MIN ||
      !(h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && h.biBitCount == 32))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = MakeBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, true, h.biHeight < 0);
  if (!b) return nullptr;
  if (b->bpp == 1) {
    const RGBQUAD* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    b->palette[0] = colors[0];
    b->palette[1] = colors[1];
  }
  if (bits != nullptr) *bits = b->storage.data();
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(b);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto b = FindAs<Bitmap>(bitmap, Kind::Bitmap);
  if (!b || info == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (bits == nullptr) {
    if (h.biBitCount == 0) {
      h.biWidth = b->width;
      h.biHeight = b->height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(b->bpp);
      h.biCompression = BI_RGB;
    }
    h.biSizeImage = static_cast<DWORD>(RowBytes(b->width, h.biBitCount, 4) * b->height);
    return b->height;
  }
  const int bpp = h.biBitCount;
  if ((bpp != 1 && bpp != 24 && bpp != 32) || h.biCompression != BI_RGB) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool topDown = h.biHeight < 0;
  const int stride = RowBytes(b->width, bpp, 4);
  RGBQUAD* colors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + h.biSize);
  Bitmap mono;  // the two-colour table of a 1-bit copy
  if (bpp == 1) {
    if (b->bpp == 1) {
      mono.palette[0] = b->palette[0];
      mono.palette[1] = b->palette[1];
    }
    colors[0] = mono.palette[0];
    colors[1] = mono.palette[1];
  }
  UINT copied = 0;
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT k = 0; k < lines && start + k < static_cast<UINT>(b->height); ++k, ++copied) {
    const UINT scan = start + k;
    const int y = topDown ? static_cast<int>(scan) : b->height - 1 - static_cast<int>(scan);
    uint8_t* row = out + static_cast<size_t>(k) * stride;
    std::memset(row, 0, static_cast<size_t>(stride));
    if (bpp == b->bpp && bpp != 1) {
      std::memcpy(row, b->Row(y), static_cast<size_t>(b->width) * (bpp / 8));
      continue;
    }
    for (int x = 0; x < b->width; ++x) {
      const COLORREF c = b->Get(x, y);
      if (bpp == 1) {
        if (mono.Nearest(c)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        continue;
      }
      uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return static_cast<int>(copied);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto b = FindAs<Bitmap>(bitmap, Kind::Bitmap);
  if (!b) return 0;
  const int stride = RowBytes(b->width, b->bpp, 2);
  const LONG total = stride * b->height;
  if (bits == nullptr) return total;
  LONG copied = 0;
  auto* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < b->height && copied < size; ++y) {
    const LONG n = std::min<LONG>(stride, size - copied);
    std::memcpy(out + copied, b->Row(y), static_cast<size_t>(std::min<LONG>(n, b->stride)));
    copied += n;
  }
  return copied;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  RECT area;
  if (dc == nullptr || !DrawableArea(*dc, &area)) return CLR_INVALID;
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return CLR_INVALID;
  return Surface(*dc)->Get(x, y);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  RECT area;
  if (dc == nullptr || !DrawableArea(*dc, &area)) return CLR_INVALID;
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return CLR_INVALID;
  Bitmap* b = Surface(*dc);
  b->Set(x, y, color);
  return b->Get(x, y);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  p->style = static_cast<UINT>(style);
  p->width = std::max(1, width);
  p->color = color & 0xFFFFFF;
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color & 0xFFFFFF;
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (brush->lbStyle == BS_NULL) return GetStockObject(NULL_BRUSH);
  return CreateSolidBrush(brush->lbColor);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount) return nullptr;
  // The system's brushes are stock objects: made once, never deleted.
  std::lock_guard<std::recursive_mutex> g(Lock());
  static auto* brushes = new std::map<int, HGDIOBJ>;
  auto& slot = (*brushes)[index];
  if (slot == nullptr) slot = MakeStockBrush(BS_SOLID, kSysColors[index]);
  return slot;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<Region>();
  r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Register(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

#define QV_DC_FIELD(name, field, type, bad)              \
  type Set##name(HDC hdc, type value) {                  \
    std::lock_guard<std::recursive_mutex> g(Lock());     \
    Dc* dc = FindDc(hdc);                                \
    if (dc == nullptr) return bad;                       \
    type old = dc->s.field;                              \
    dc->s.field = value;                                 \
    return old;                                          \
  }                                                      \
  type Get##name(HDC hdc) {                              \
    std::lock_guard<std::recursive_mutex> g(Lock());     \
    Dc* dc = FindDc(hdc);                                \
    return dc == nullptr ? bad : dc->s.field;            \
  }

QV_DC_FIELD(BkColor, bk, COLORREF, CLR_INVALID)
QV_DC_FIELD(BkMode, bkMode, int, 0)
QV_DC_FIELD(TextColor, text, COLORREF, CLR_INVALID)
QV_DC_FIELD(TextAlign, align, UINT, GDI_ERROR)
#undef QV_DC_FIELD

int SetStretchBltMode(HDC hdc, int mode) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  const int old = dc->s.stretchMode;
  dc->s.stretchMode = mode;
  return old;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return QvFail(ERROR_INVALID_HANDLE);
  if (previous != nullptr) *previous = dc->s.pos;
  dc->s.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return QvFail(ERROR_INVALID_HANDLE);
  const POINT from = dc->s.pos;
  dc->s.pos = POINT{x, y};
  auto pen = FindAs<Pen>(dc->s.pen, Kind::Pen);
  RECT area;
  if (!pen || pen->style == PS_NULL || !DrawableArea(*dc, &area)) return TRUE;
  Bitmap& b = *Surface(*dc);
  // Bresenham; the end point is not drawn, so that joined lines do not draw their corners twice.
  int x0 = from.x, y0 = from.y;
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int stepX = x0 < x ? 1 : -1, stepY = y0 < y ? 1 : -1;
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    PlotPen(b, area, x0, y0, pen->width, pen->color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += stepY;
    }
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return QvFail(ERROR_INVALID_HANDLE);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  RECT area;
  if (!DrawableArea(*dc, &area)) return TRUE;
  Bitmap& b = *Surface(*dc);
  auto pen = FindAs<Pen>(dc->s.pen, Kind::Pen);
  const bool outline = pen && pen->style != PS_NULL;
  // Without an outline the figure is one pixel smaller on the right and at the bottom, as on Windows.
  COLORREF fill;
  if (BrushColor(dc->s.brush, &fill)) {
    RECT inside = outline ? RECT{left, top, right, bottom} : RECT{left, top, right - 1, bottom - 1};
    RECT clipped;
    if (Intersect(area, inside, &clipped)) FillArea(b, clipped, fill);
  }
  if (outline) {
    const int w = pen->width;
    for (const RECT& edge : {RECT{left, top, right, top + w}, RECT{left, bottom - w, right, bottom},
                             RECT{left, top, left + w, bottom}, RECT{right - w, top, right, bottom}}) {
      RECT clipped;
      if (Intersect(area, edge, &clipped)) FillArea(b, clipped, pen->color);
    }
  }
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || rect == nullptr) return 0;
  COLORREF color;
  if (!BrushColor(brush, &color)) return FindAs<Brush>(brush, Kind::Brush) ? 1 : 0;  // hollow: nothing to fill
  RECT area, clipped;
  if (DrawableArea(*dc, &area) && Intersect(area, *rect, &clipped)) FillArea(*Surface(*dc), clipped, color);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  const RECT& r = *rect;
  for (const RECT& edge : {RECT{r.left, r.top, r.right, r.top + 1}, RECT{r.left, r.bottom - 1, r.right, r.bottom},
                           RECT{r.left, r.top, r.left + 1, r.bottom}, RECT{r.right - 1, r.top, r.right, r.bottom}}) {
    if (!FillRect(hdc, &edge, brush)) return 0;
  }
  return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  return Blit(hdc, Normalise(x, y, width, height, 0, 0, width, height), nullptr, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return Blit(dest, Normalise(x, y, width, height, sx, sy, width, height), source, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop) {
  if (sw == 0 || sh == 0) return FALSE;
  return Blit(dest, Normalise(x, y, width, height, sx, sy, sw, sh), source, rop);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return RGN_ERROR;
  RECT r{left, top, right, bottom};
  if (dc->s.hasClip) {
    Intersect(dc->s.clip, r, &r);
  } else if (Bitmap* b = Surface(*dc)) {
    Intersect(RECT{0, 0, b->width, b->height}, r, &r);
  }
  dc->s.hasClip = true;
  dc->s.clip = r;
  return r.right > r.left && r.bottom > r.top ? SIMPLEREGION : NULLREGION;
}

int SelectClipRgn(HDC hdc, HRGN region) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return RGN_ERROR;
  if (region == nullptr) {
    dc->s.hasClip = false;
    return SIMPLEREGION;
  }
  auto r = FindAs<Region>(region, Kind::Region);
  if (!r) return RGN_ERROR;
  dc->s.hasClip = true;
  dc->s.clip = r->rect;
  return r->rect.right > r->rect.left && r->rect.bottom > r->rect.top ? SIMPLEREGION : NULLREGION;
}

int GetClipBox(HDC hdc, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || rect == nullptr) return RGN_ERROR;
  RECT area{0, 0, 0, 0};
  if (!DrawableArea(*dc, &area)) {
    *rect = area;
    return NULLREGION;
  }
  *rect = area;
  return SIMPLEREGION;
}

int GetSystemMetrics(int index) {
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto it = MetricOverrides().find(index);
    if (it != MetricOverrides().end()) return it->second;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return 1920;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return 1080;
    case SM_CYFULLSCREEN: return 1017;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CMONITORS: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

DWORD GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

void QvSetSystemMetric(int index, int value) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (value < 0) {
    MetricOverrides().erase(index);
  } else {
    MetricOverrides()[index] = value;
  }
}

size_t QvGdiObjectCount() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  size_t n = Dcs().size();
  for (const auto& o : Objects()) n += o.second->stock ? 0 : 1;
  return n;
}
