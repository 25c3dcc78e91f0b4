#include "host/engine/render/PageRenderer.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/ObjectViews.h"
#include "host/engine/pdf/PageGeometry.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace render {
namespace {

// One document as poppler reads it, for one revision of one QPDF instance.
struct Kept {
  std::weak_ptr<QPDF> qpdf;
  unsigned long long revision = 0;
  std::unique_ptr<poppler::document> document;
};

// A few documents at a time: a batch draws the pages of one document after another.
const size_t kKeptDocuments = 4;

std::vector<Kept>& KeptDocuments() {
  static std::vector<Kept> kept;
  return kept;
}

void Quiet(const std::string&, void*) {}

std::unique_ptr<poppler::document> Load(const pdf::Document& doc) {
  static const bool prepared = [] {
    poppler::set_debug_error_function(&Quiet, nullptr);
    // Every drawing takes a few page-sized buffers: kept by the allocator once freed, they are not
    // mapped and faulted in afresh for every page.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    return true;
  }();
  (void)prepared;
  // The file itself while nothing changed (with the password it was opened with): poppler reads it as
  // fast as from memory, without a write.
  if (doc.revision == 0 && !doc.path.empty()) {
    std::unique_ptr<poppler::document> d(poppler::document::load_from_file(doc.path, doc.openPassword, doc.openPassword));
    if (d && !d->is_locked()) return d;
  }
  poppler::byte_array bytes = FailAs(pdErrCannotDraw, [&] {
    pdf::EndObjectViews(doc);  // QPDF's writer changes objects of its own
    QPDFWriter w(doc.Qpdf());
    w.setOutputMemory();
    w.setPreserveEncryption(false);
    w.setCompressStreams(false);
    w.setDecodeLevel(qpdf_dl_none);
    w.write();
    std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
    const char* data = reinterpret_cast<const char*>(buffer->getBuffer());
    return poppler::byte_array(data, data + buffer->getSize());
  });
  std::unique_ptr<poppler::document> d(poppler::document::load_from_data(&bytes));
  if (!d || d->is_locked()) throw Error(pdErrCannotDraw);
  return d;
}

poppler::document& DocumentFor(const pdf::Document& doc) {
  auto& kept = KeptDocuments();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    std::shared_ptr<QPDF> q = it->qpdf.lock();
    if (q && q == doc.qpdf && it->revision == doc.revision) {
      std::rotate(kept.begin(), it, it + 1);  // most recent first
      return *kept.front().document;
    }
  }
  // Documents gone or changed are dropped first.
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [&](const Kept& k) {
                              std::shared_ptr<QPDF> q = k.qpdf.lock();
                              return !q || q == doc.qpdf;
                            }),
             kept.end());
  Kept k;
  k.qpdf = doc.qpdf;
  k.revision = doc.revision;
  k.document = Load(doc);
  kept.insert(kept.begin(), std::move(k));
  if (kept.size() > kKeptDocuments) kept.resize(kKeptDocuments);
  return *kept.front().document;
}

bool Near(double value, double target) { return std::fabs(value - target) < 1e-9; }

// How poppler draws the page for a matrix: the total turn of the drawing (page rotation included by
// poppler), the resolutions of device x and y, and whether device rows run against poppler's.
struct Orientation {
  int turn = 0;
  double xres = 72, yres = 72;
  bool flipRows = false;
};

Orientation OrientationOf(const content::Matrix& m) {
  Orientation o;
  if (Near(m.b, 0) && Near(m.c, 0) && !Near(m.a, 0) && !Near(m.d, 0)) {
    // Device x follows page x: upright (poppler's rows run down the page) or upside down.
    o.turn = m.a > 0 ? 0 : 180;
    o.flipRows = m.a > 0 ? m.d > 0 : m.d < 0;
    o.xres = std::fabs(m.a) * 72.0;
    o.yres = std::fabs(m.d) * 72.0;
  } else if (Near(m.a, 0) && Near(m.d, 0) && !Near(m.b, 0) && !Near(m.c, 0)) {
    // Device x follows page y: a quarter turn clockwise or anticlockwise.
    o.turn = m.c > 0 ? 90 : 270;
    o.flipRows = m.c > 0 ? m.b < 0 : m.b > 0;
    o.xres = std::fabs(m.c) * 72.0;
    o.yres = std::fabs(m.b) * 72.0;
  } else {
    throw Error(pdErrBadDrawMatrix);
  }
  return o;
}

int RoundPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

void CheckDrawMatrix(const content::Matrix& pageToDevice) { OrientationOf(pageToDevice); }

DeviceArea CropBoxArea(QPDFObjectHandle page, const content::Matrix& pageToDevice) {
  pdf::Box crop;
  pdf::PageBox(page, "CropBox", crop);
  content::Rect r = pageToDevice.Apply(content::Rect{crop.llx, crop.lly, crop.urx, crop.ury});
  // Rect's "bottom" is the smaller device y, which is the top row of the device.
  return DeviceArea{RoundPixel(r.left), RoundPixel(r.bottom), RoundPixel(r.right), RoundPixel(r.top)};
}

void DrawPage(const pdf::Document& doc, QPDFObjectHandle pageDict, int pageIndex, const content::Matrix& pageToDevice,
              const DeviceArea& area, Pixels& out) {
  out = Pixels();
  if (area.Empty()) return;
  out.width = area.right - area.left;
  out.height = area.bottom - area.top;
  out.stride = out.width * 4;
  out.bytes.resize(static_cast<size_t>(out.stride) * static_cast<size_t>(out.height));
  DrawPage(doc, pageDict, pageIndex, pageToDevice, area, out.bytes.data(), static_cast<size_t>(out.stride));
}

void DrawPage(const pdf::Document& doc, QPDFObjectHandle pageDict, int pageIndex, const content::Matrix& pageToDevice,
              const DeviceArea& area, uint8_t* pixels, size_t stride) {
  if (area.Empty()) return;
  const Orientation o = OrientationOf(pageToDevice);
  if (pageIndex < 0) throw Error(pdErrBadPageIndex);
  const DeviceArea crop = CropBoxArea(pageDict, pageToDevice);
  // Only the part of the area the page covers is drawn; the rest is paper.
  const DeviceArea part{std::max(area.left, crop.left), std::max(area.top, crop.top), std::min(area.right, crop.right),
                        std::min(area.bottom, crop.bottom)};
  const size_t rowBytes = static_cast<size_t>(area.right - area.left) * 4;
  auto row = [&](int deviceRow) { return pixels + static_cast<size_t>(deviceRow - area.top) * stride; };
  for (int y = area.top; y < area.bottom; ++y) {
    if (part.Empty() || y < part.top || y >= part.bottom) {
      std::memset(row(y), 0xFF, rowBytes);
    } else {
      std::memset(row(y), 0xFF, static_cast<size_t>(part.left - area.left) * 4);
      std::memset(row(y) + static_cast<size_t>(part.right - area.left) * 4, 0xFF,
                  static_cast<size_t>(area.right - part.right) * 4);
    }
  }
  if (part.Empty()) return;

  poppler::document& pd = DocumentFor(doc);
  std::unique_ptr<poppler::page> page(pd.create_page(pageIndex));
  if (!page) throw Error(pdErrCannotDraw);
  const int rotate = ((o.turn - pdf::PageRotate(pageDict)) % 360 + 360) % 360;
  // Poppler's pixel (0, 0) is the crop box corner at device (crop.left, crop.top); with rows flipped it
  // is the bottom row of the crop area.
  const int fullHeight = crop.bottom - crop.top;
  const int sliceX = part.left - crop.left;
  const int sliceY = o.flipRows ? fullHeight - (part.bottom - crop.top) : part.top - crop.top;
  const int sliceW = part.right - part.left;
  const int sliceH = part.bottom - part.top;

  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  poppler::image image = renderer.render_page(page.get(), o.xres, o.yres, sliceX, sliceY, sliceW, sliceH,
                                              static_cast<poppler::rotation_enum>(rotate / 90));
  if (!image.is_valid()) throw Error(pdErrCannotDraw);
  const int columns = std::min(sliceW, image.width());
  const char* data = image.const_data();
  for (int r = 0; r < sliceH; ++r) {
    const int deviceRow = o.flipRows ? part.bottom - 1 - r : part.top + r;
    uint8_t* target = row(deviceRow) + static_cast<size_t>(part.left - area.left) * 4;
    if (r >= image.height()) {
      std::memset(target, 0xFF, static_cast<size_t>(sliceW) * 4);
      continue;
    }
    const char* source = data + static_cast<size_t>(r) * static_cast<size_t>(image.bytes_per_row());
    std::memcpy(target, source, static_cast<size_t>(columns) * 4);
    if (columns < sliceW) std::memset(target + static_cast<size_t>(columns) * 4, 0xFF, static_cast<size_t>(sliceW - columns) * 4);
  }
}

void ForgetDocuments() { KeptDocuments().clear(); }

}  // namespace render
}  // namespace host
