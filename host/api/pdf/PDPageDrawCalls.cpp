// The PDModel table's page drawing: the page through a matrix into a device context's bitmap.
#include "host/api/HostImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "host/api/content/PDEConvert.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/render/PageRenderer.h"
#include "platform/win/WinGdi.h"

namespace host {
namespace api {
namespace {

render::DeviceArea Intersect(const render::DeviceArea& a, const render::DeviceArea& b) {
  return render::DeviceArea{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                            std::min(a.bottom, b.bottom)};
}

// Draws the area into a DIB section and copies that into the device context's bitmap at the area's place;
// the context's clip holds.
void DrawInto(HDC dc, const render::DeviceArea& area, const std::function<void(uint8_t*, size_t)>& draw) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the renderer's rows run
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits) throw Error(genErrNoMemory);
  struct Section {
    HBITMAP handle;
    ~Section() { DeleteObject(handle); }
  } owned{section};
  draw(static_cast<uint8_t*>(bits), static_cast<size_t>(width) * 4);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, section);
  BitBlt(dc, area.left, area.top, width, height, source, 0, 0, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

void Draw(PDPage page, void* displayContext, const ASFixedMatrix* matrix, const ASFixedRect* updateRect) {
  HDC dc = static_cast<HDC>(displayContext);
  if (!dc || !matrix) throw Error(pdErrBadArgument);
  const content::Matrix m = content::FromFixed(*matrix);
  render::CheckDrawMatrix(m);
  RECT clip;
  if (GetClipBox(dc, &clip) != SIMPLEREGION) return;  // nothing the context can show
  render::DeviceArea area = Intersect(render::DeviceArea{clip.left, clip.top, clip.right, clip.bottom},
                                      render::CropBoxArea(page->dict, m));
  if (updateRect) {
    content::Rect update{FixedToDouble(std::min(updateRect->left, updateRect->right)),
                         FixedToDouble(std::min(updateRect->bottom, updateRect->top)),
                         FixedToDouble(std::max(updateRect->left, updateRect->right)),
                         FixedToDouble(std::max(updateRect->bottom, updateRect->top))};
    content::Rect d = m.Apply(update);
    area = Intersect(area, render::DeviceArea{static_cast<int>(std::floor(d.left)), static_cast<int>(std::floor(d.bottom)),
                                              static_cast<int>(std::ceil(d.right)), static_cast<int>(std::ceil(d.top))});
  }
  if (area.Empty()) return;
  pdf::Document& doc = page->doc->document;
  const int index = pdf::PageNumberOf(doc, page->dict);
  DrawInto(dc, area, [&](uint8_t* pixels, size_t stride) { render::DrawPage(doc, page->dict, index, m, area, pixels, stride); });
}

}  // namespace

void PDPageDrawContentsToWindow(PDPage page, void*, void* displayContext, ASBool, ASFixedMatrix* matrix,
                                ASFixedRect* updateRect, CancelProc, void*) {
  Draw(page, displayContext, matrix, updateRect);
}

void PDPageDrawContentsToWindowEx(PDPage page, void*, void* displayContext, ASBool, ASFixedMatrix* matrix, ASUns32,
                                  ASFixedRect* updateRect, CancelProc, void*) {
  Draw(page, displayContext, matrix, updateRect);
}

}  // namespace api
}  // namespace host
