// CAcrobatPage: the page drawn through the host's renderer into bitmaps, and measures of the pixels.
#include "page/PageRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/FixedGeometry.h"
#include "foundation/MD5Hashing.h"
#include "page/AcrobatPage.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/mfc/ui/CImage.h"

namespace {

const COLORREF kWhite = 0xFFFFFF;

double Points(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

int RoundToPixel(ASFixed value) { return (value + fixedHalf) >> 16; }

// A memory device context with a new bitmap of W x H selected and filled white; the bitmap goes to
// `owner` when one is given, else it is deleted with the context. Kinds: a bitmap of the given depth, one
// compatible with the fresh context (one bit per pixel), or a top-down 24-bit DIB section.
class BitmapCanvas {
 public:
  enum Kind { kPlain, kCompatible, kTopDownDib24 };

  BitmapCanvas(int width, int height, int bitsPerPixel, CBitmap* owner, Kind kind = kPlain) {
    CBitmap& bitmap = owner ? *owner : m_own;
    bitmap.DeleteObject();
    m_dc.CreateCompatibleDC(nullptr);
    if (kind == kCompatible) {
      bitmap.CreateCompatibleBitmap(&m_dc, width, height);
    } else if (kind == kTopDownDib24) {
      BITMAPINFO info;
      std::memset(&info, 0, sizeof info);
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = width;
      info.bmiHeader.biHeight = -height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      bitmap.Attach(::CreateDIBSection(m_dc.GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
      m_bits = static_cast<BYTE*>(bits);
    } else {
      bitmap.CreateBitmap(width, height, 1, static_cast<UINT>(bitsPerPixel), nullptr);
    }
    m_bitmap = &bitmap;
    if (bitmap.m_hObject) m_previous = m_dc.SelectObject(&bitmap);
    m_dc.FillSolidRect(0, 0, width, height, kWhite);
    m_width = width;
    m_height = height;
  }
  ~BitmapCanvas() {
    if (m_previous) m_dc.SelectObject(m_previous);
    m_dc.DeleteDC();
  }
  BitmapCanvas(const BitmapCanvas&) = delete;
  BitmapCanvas& operator=(const BitmapCanvas&) = delete;
  bool Ok() const { return m_previous != nullptr; }
  CDC& Dc() { return m_dc; }
  CBitmap& Bitmap() { return *m_bitmap; }
  // The pixels of a DIB section.
  BYTE* Bits() { return m_bits; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  CBitmap m_own;
  CBitmap* m_bitmap = nullptr;
  CDC m_dc;
  CBitmap* m_previous = nullptr;
  BYTE* m_bits = nullptr;
  int m_width = 0;
  int m_height = 0;
};

// The page's box `box` (of size w x h points) fitted into W x H pixels, its top-left corner at pixel
// (0, 0): s = min((W + 1) / (w + 1), (H + 1) / (h + 1)).
ASFixedMatrix PageToBitmap(const ASFixedRect& box, int width, int height) {
  const double w = Points(GetFixedRectWidth(box)), h = Points(GetFixedRectHeight(box));
  const double s = std::min((width + 1) / (w + 1.0), (height + 1) / (h + 1.0));
  const double left = Points(std::min(box.left, box.right)), top = Points(std::max(box.top, box.bottom));
  return ASFixedMatrix{FloatToASFixed(s), 0, 0, FloatToASFixed(-s), FloatToASFixed(-s * left), FloatToASFixed(s * top)};
}

// The crop box through the matrix in whole pixels, negatives raised to 0: {left, top, right, bottom}.
RECT CropPixels(const ASFixedRect& crop, const ASFixedMatrix& matrix) {
  ASFixedRect d;
  TransformRect(crop, d, matrix);
  RECT r{RoundToPixel(std::min(d.left, d.right)), RoundToPixel(std::min(d.top, d.bottom)),
         RoundToPixel(std::max(d.left, d.right)), RoundToPixel(std::max(d.top, d.bottom))};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::max<LONG>(r.right, 0);
  r.bottom = std::max<LONG>(r.bottom, 0);
  return r;
}

// Clipped to the crop box, the page drawn through the matrix.
void DrawClipped(PDPage page, CDC& dc, const ASFixedRect& crop, ASFixedMatrix matrix) {
  const RECT clip = CropPixels(crop, matrix);
  dc.IntersectClipRect(&clip);
  PDPageDrawContentsToWindow(page, nullptr, dc.GetSafeHdc(), false, &matrix, nullptr, nullptr, nullptr);
}

// The pixels of a bitmap, rows top-down (32 bits: B, G, R, X each).
std::vector<BYTE> BitmapBytes(CBitmap& bitmap, BITMAP& info) {
  std::memset(&info, 0, sizeof info);
  bitmap.GetBitmap(&info);
  std::vector<BYTE> bytes(static_cast<size_t>(info.bmHeight) * static_cast<size_t>(info.bmWidthBytes));
  if (!bytes.empty()) bitmap.GetBitmapBits(static_cast<DWORD>(bytes.size()), bytes.data());
  return bytes;
}

int Divided(ASFixed points, int divisor) { return ASFixedRoundToInt32(points) / std::max(divisor, 1); }

}  // namespace

bool CAcrobatPage::RenderToBitmap(CBitmap& bitmap, int divisor, int, int minWidth, int minHeight) {
  if (!m_pdPage) return false;
  ASFixedRect crop;
  GetCropBox(crop);
  const int width = std::max(Divided(GetFixedRectWidth(crop), divisor), minWidth);
  const int height = std::max(Divided(GetFixedRectHeight(crop), divisor), minHeight);
  BitmapCanvas canvas(std::max(width, 1), std::max(height, 1), 32, &bitmap);
  DrawClipped(m_pdPage, canvas.Dc(), crop, PageToBitmap(crop, canvas.Width(), canvas.Height()));
  return true;
}

bool CAcrobatPage::SaveAsBitmap(const CString& path, int divisor, int bitDepth) {
  CBitmap bitmap;
  if (!RenderToBitmap(bitmap, divisor, bitDepth, 2, 2)) return false;
  CImage image;
  image.Attach(static_cast<HBITMAP>(bitmap.Detach()));
  const HRESULT saved = image.Save(path.GetString(), ImageFormatBMP);
  image.Destroy();
  return SUCCEEDED(saved);
}

bool CAcrobatPage::GetBitmapMD5(CString& md5, int divisor, int minWidth, int minHeight) {
  md5.Empty();
  CBitmap bitmap;
  if (!RenderToBitmap(bitmap, divisor, 32, minWidth, minHeight)) return false;
  BITMAP info;
  const std::vector<BYTE> bytes = BitmapBytes(bitmap, info);
  return GetMD5Hash(bytes.data(), static_cast<DWORD>(bytes.size()), md5);
}

bool CAcrobatPage::GetWhiteFraction(double& fraction) {
  fraction = 1.0;
  if (!m_pdPage) return false;
  ASFixedRect media, crop;
  GetMediaBox(media);
  GetCropBox(crop);
  const int width = std::max(1, ASFixedRoundToInt32(GetFixedRectWidth(media)) / 8);
  const int height = std::max(1, ASFixedRoundToInt32(GetFixedRectHeight(media)) / 8);
  CBitmap bitmap;
  RECT area;
  {
    BitmapCanvas canvas(width, height, 32, &bitmap);
    const ASFixedMatrix matrix = PageToBitmap(media, width, height);
    area = CropPixels(crop, matrix);
    DrawClipped(m_pdPage, canvas.Dc(), crop, matrix);
  }
  // Every pixel of the drawn area counts, and a pixel is white only when all three channels are.
  area.right = std::min<LONG>(area.right, width);
  area.bottom = std::min<LONG>(area.bottom, height);
  BITMAP info;
  const std::vector<BYTE> bytes = BitmapBytes(bitmap, info);
  long long pixels = 0, dark = 0;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const BYTE* row = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(info.bmWidthBytes);
    for (LONG x = area.left; x < area.right; ++x) {
      const BYTE* p = row + 4 * x;
      ++pixels;
      if (255 - p[0] > 20 || 255 - p[1] > 20 || 255 - p[2] > 20) ++dark;
    }
  }
  fraction = pixels > 0 ? 1.0 - static_cast<double>(dark) / static_cast<double>(pixels) : 1.0;
  return true;
}

bool CAcrobatPage::GetImageHash64(ASUns64& hash) {
  if (!m_pdPage) return false;
  hash = 0;
  const int width = 70, height = 100;
  ASFixedRect crop;
  GetCropBox(crop);
  CBitmap bitmap;
  {
    BitmapCanvas canvas(width, height, 32, &bitmap);
    DrawClipped(m_pdPage, canvas.Dc(), crop, PageToBitmap(crop, width, height));
  }
  BITMAP info;
  const std::vector<BYTE> bytes = BitmapBytes(bitmap, info);
  int previous = -1;
  unsigned comparisons = 0;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const BYTE* p = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(info.bmWidthBytes) + 4 * x;
      const int grey = (p[0] + p[1] + p[2]) / 3;
      if (previous >= 0) {
        if (previous > grey) hash |= ASUns64(1) << (comparisons % 64);
        ++comparisons;
      }
      previous = grey;
    }
  }
  return true;
}

bool CAcrobatPage::GetImageMoments(PageImageMoments& moments, int divisor, int bitsPerPixel) {
  std::fill(std::begin(moments.values), std::end(moments.values), 0.0);
  if (!m_pdPage) return false;
  ASFixedRect media, crop;
  GetMediaBox(media);
  GetCropBox(crop);
  const int width = std::max(1, Divided(GetFixedRectWidth(media), divisor));
  const int height = std::max(1, Divided(GetFixedRectHeight(media), divisor));
  BitmapCanvas canvas(width, height, bitsPerPixel, nullptr);
  const ASFixedMatrix matrix = PageToBitmap(media, width, height);
  const RECT area = CropPixels(crop, matrix);
  DrawClipped(m_pdPage, canvas.Dc(), crop, matrix);

  double* v = moments.values;
  auto M = [v](int p, int q) -> double& { return v[4 * p + q]; };
  const int x0 = area.left, x1 = std::min<int>(area.right, width - 1);
  const int y0 = area.top, y1 = std::min<int>(area.bottom, height - 1);
  const double spanX = std::max(1, x1 - x0), spanY = std::max(1, y1 - y0);
  const int powers[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const COLORREF c = canvas.Dc().GetPixel(x, y);
      const int red = c & 0xFF, green = (c >> 8) & 0xFF;
      const double intensity = ((green >> 1) + 2 * (red >> 2)) / 255.0;
      const double xn = (x - x0 + 1) / spanX, yn = (y - y0 + 1) / spanY;
      for (const auto& pq : powers) M(pq[0], pq[1]) += intensity * std::pow(xn, pq[0]) * std::pow(yn, pq[1]);
    }
  }
  const double total = std::max(M(0, 0), 1.0);
  for (const auto& pq : powers) M(pq[0], pq[1]) /= total;
  M(0, 0) = 1.0;
  const double xb = M(1, 0), yb = M(0, 1);
  v[57] = xb;
  v[58] = yb;
  auto mu = [v](int p, int q) -> double& { return v[16 + 4 * p + q]; };
  mu(0, 0) = 1.0;
  mu(1, 1) = M(1, 1) - xb * yb;
  mu(2, 0) = M(2, 0) - xb * xb;
  mu(0, 2) = M(0, 2) - yb * yb;
  mu(2, 1) = M(2, 1) - 2 * xb * M(1, 1) - yb * M(2, 0) + 2 * xb * xb * yb;
  mu(1, 2) = M(1, 2) - 2 * yb * M(1, 1) - xb * M(0, 2) + 2 * yb * yb * xb;
  mu(3, 0) = M(3, 0) - 3 * xb * M(2, 0) + 2 * xb * xb * xb;
  mu(0, 3) = M(0, 3) - 3 * yb * M(0, 2) + 2 * yb * yb * yb;
  for (int i = 0; i < 16; ++i) v[32 + i] = v[16 + i];
  auto eta = [v](int p, int q) { return v[32 + 4 * p + q]; };
  const double n20 = eta(2, 0), n02 = eta(0, 2), n11 = eta(1, 1);
  const double n30 = eta(3, 0), n03 = eta(0, 3), n21 = eta(2, 1), n12 = eta(1, 2);
  const double a = n30 + n12, b = n21 + n03;
  v[49] = n20 + n02;
  v[50] = (n20 - n02) * (n20 - n02) + 4 * n11 * n11;
  v[51] = (n30 - 3 * n12) * (n30 - 3 * n12) + (3 * n21 - n03) * (3 * n21 - n03);
  v[52] = a * a + b * b;
  v[53] = (n30 - 3 * n12) * a * (a * a - 3 * b * b) + (3 * n21 - n03) * b * (3 * a * a - b * b);
  v[54] = (n20 - n02) * (a * a - b * b) + 4 * n11 * a * b;
  return true;
}

bool CAcrobatPage::DrawAreaToDC(CDC& dc, const ASFixedRect& source, const ASFixedRect& destination) {
  if (!m_pdPage) return false;
  // The source area (page space, y up) fitted without distortion into the destination's pixels (y down),
  // its top-left corner on the destination's.
  const double sw = std::max(Points(GetFixedRectWidth(source)), 1.0);
  const double sh = std::max(Points(GetFixedRectHeight(source)), 1.0);
  const double dw = Points(GetFixedRectWidth(destination)), dh = Points(GetFixedRectHeight(destination));
  const double s = std::min(dw / sw, dh / sh);
  const double dl = Points(std::min(destination.left, destination.right));
  const double dt = Points(std::min(destination.top, destination.bottom));
  const double sl = Points(std::min(source.left, source.right)), st = Points(std::max(source.top, source.bottom));
  ASFixedMatrix matrix{FloatToASFixed(s), 0, 0, FloatToASFixed(-s), FloatToASFixed(dl - s * sl), FloatToASFixed(dt + s * st)};
  ASFixedRect update = source;
  PDPageDrawContentsToWindowEx(m_pdPage, nullptr, dc.GetSafeHdc(), false, &matrix, 0, &update, nullptr, nullptr);
  return true;
}

bool CAcrobatPage::DrawAreaRotatedToDC(CDC& dc, const ASFixedRect& source, const ASFixedRect& destination,
                                       ASInt16 rotation) {
  if (!m_pdPage) return false;
  ASFixedMatrix matrix;
  ComputePlacementMatrix(destination, source, rotation, matrix);
  ASFixedRect update = source;
  PDPageDrawContentsToWindowEx(m_pdPage, nullptr, dc.GetSafeHdc(), false, &matrix, 0, &update, nullptr, nullptr);
  return true;
}

void CAcrobatPage::RenderAreaToBitmap(const ASFixedRect& area, double resolution, CBitmap& bitmap) {
  const double w = Points(GetFixedRectWidth(area)), h = Points(GetFixedRectHeight(area));
  if (std::ceil(w) <= 0 || std::ceil(h) <= 0) return;
  const int width = static_cast<int>(std::ceil(resolution * w / 72.0));
  const int height = static_cast<int>(std::ceil(resolution * h / 72.0));
  if (width <= 0 || height <= 0) return;
  BitmapCanvas canvas(width, height, 32, &bitmap);
  const ASFixedRect destination{0, std::min(Int32ToFixed(std::min(height, 32767)), ASFixed(0x7FFFFFFF)),
                                std::min(Int32ToFixed(std::min(width, 32767)), ASFixed(0x7FFFFFFF)), 0};
  DrawAreaToDC(canvas.Dc(), area, destination);
}

namespace {

// A new image element of the data inside a host exception frame; null when the host raised.
PDEImage NewImage(const char* spaceName, int width, int height, int bitsPerComponent, const ASFixedMatrix& matrix,
                  const PDEFilterArray* filters, const std::vector<BYTE>& data) {
  PDEImageAttrs attrs;
  std::memset(&attrs, 0, sizeof attrs);
  attrs.width = width;
  attrs.height = height;
  attrs.bitsPerComponent = bitsPerComponent;
  PDEImage image = nullptr;
  PDEColorSpace space = nullptr;
  DURING
    space = PDEColorSpaceCreateFromName(ASAtomFromString(spaceName));
    image = PDEImageCreate(&attrs, sizeof attrs, &matrix, 0, space, nullptr, filters, nullptr, data.data(),
                           static_cast<ASInt32>(data.size()));
  HANDLER
    image = nullptr;
  END_HANDLER
  if (space) PDERelease(space);
  return image;
}

ASFixed SaturatedFixed(double value) {
  return FloatToASFixed(std::max(-32767.0, std::min(32767.0, value)));
}

}  // namespace

PDEImage CAcrobatPage::RenderAreaToGrayImage(const ASFixedRect& area, double resolution) {
  if (!m_pdPage) return nullptr;
  const double w = Points(GetFixedRectWidth(area)), h = Points(GetFixedRectHeight(area));
  if (std::ceil(w) <= 0 || std::ceil(h) <= 0 || resolution <= 0) return nullptr;
  const int width = static_cast<int>(std::ceil(resolution * w / 72.0));
  const int height = static_cast<int>(std::ceil(resolution * h / 72.0));
  if (width <= 0 || height <= 0) return nullptr;
  BitmapCanvas canvas(width, height, 1, nullptr, BitmapCanvas::kCompatible);
  if (!canvas.Ok()) return nullptr;
  const ASFixedRect destination{0, std::min(Int32ToFixed(std::min(height, 32767)), ASFixed(0x7FFFFFFF)),
                                std::min(Int32ToFixed(std::min(width, 32767)), ASFixed(0x7FFFFFFF)), 0};
  DrawAreaToDC(canvas.Dc(), area, destination);
  BITMAP info;
  std::vector<BYTE> bytes = BitmapBytes(canvas.Bitmap(), info);
  if (bytes.empty() || info.bmBitsPixel <= 0) return nullptr;
  const int imageWidth = info.bmWidthBytes * 8 / info.bmBitsPixel;
  // The row padding becomes part of the image: make it white, not black.
  if (info.bmBitsPixel == 1) {
    for (int y = 0; y < info.bmHeight; ++y) {
      BYTE* row = &bytes[static_cast<size_t>(y) * static_cast<size_t>(info.bmWidthBytes)];
      for (int x = info.bmWidth; x < imageWidth; ++x) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  const double left = Points(std::min(area.left, area.right)), bottom = Points(std::min(area.top, area.bottom));
  const ASFixedMatrix matrix{SaturatedFixed(imageWidth * 72.0 / resolution), 0, 0, SaturatedFixed(h),
                             SaturatedFixed(left), SaturatedFixed(bottom)};
  return NewImage("DeviceGray", imageWidth, info.bmHeight, info.bmBitsPixel, matrix, nullptr, bytes);
}

PDEImage CAcrobatPage::RenderAreaToImage(const ASFixedRect& area, const ASFixedRect& destination, double resolution,
                                         bool centre) {
  if (!m_pdPage || resolution <= 0) return nullptr;
  const ASInt16 rotation = GetRotate();
  double w = Points(GetFixedRectWidth(area)), h = Points(GetFixedRectHeight(area));
  if (rotation == 90 || rotation == 270) std::swap(w, h);
  if (w < 1.0 || h < 1.0) return nullptr;
  const int drawnWidth = static_cast<int>(std::ceil(resolution * w / 72.0));
  const int width = (drawnWidth + 31) / 32 * 32;
  const int height = static_cast<int>(std::ceil(resolution * h / 72.0));
  if (width <= 0 || height <= 0) return nullptr;
  BitmapCanvas canvas(width, height, 24, nullptr, BitmapCanvas::kTopDownDib24);
  if (!canvas.Ok() || !canvas.Bits()) return nullptr;
  // Device space: the area's displayed top-left corner at pixel (0, 0).
  const ASFixedRect target{0, 0, Int32ToFixed(std::min(drawnWidth, 32767)), Int32ToFixed(std::min(height, 32767))};
  DrawAreaRotatedToDC(canvas.Dc(), area, target, rotation);
  // B, G, R rows (no padding: the width is a multiple of 32) become R, G, B samples.
  std::vector<BYTE> samples(canvas.Bits(), canvas.Bits() + static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i + 2 < samples.size(); i += 3) std::swap(samples[i], samples[i + 2]);

  const double dw = Points(GetFixedRectWidth(destination)), dh = Points(GetFixedRectHeight(destination));
  const double s = std::min(dw / w, dh / h);
  double x = Points(std::min(destination.left, destination.right));
  double y = Points(std::min(destination.top, destination.bottom));
  if (centre) {
    x += (dw - s * w) / 2;
    y += (dh - s * h) / 2;
  }
  const ASFixedMatrix matrix{SaturatedFixed(s * width * 72.0 / resolution), 0, 0, SaturatedFixed(s * h),
                             SaturatedFixed(x), SaturatedFixed(y)};
  PDEFilterArray filters;
  std::memset(&filters, 0, sizeof filters);
  filters.numFilters = 1;
  filters.entries[0].name = ASAtomFromString("FlateDecode");
  return NewImage("DeviceRGB", width, height, 8, matrix, &filters, samples);
}
