#include "tools/PageViewControl.h"

#include <algorithm>
#include <cmath>

#include "document/AcrobatDoc.h"
#include "foundation/FixedGeometry.h"
#include "page/AcrobatPage.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const COLORREF kSelectionColour = RGB(255, 0, 0);
const COLORREF kDragColour = RGB(255, 0, 255);
const int kTextElementFeature = 1;

ASFixed PixelToFixed(double value) {
  if (value < -32767.0) return static_cast<ASFixed>(0x80000000);
  if (value > 32767.0) return static_cast<ASFixed>(0x7FFFFFFF);
  return FloatToASFixed(value);
}

int RoundPixel(ASFixed value) { return static_cast<int>(std::floor(ASFixedToFloat(value) + 0.5)); }

CRect Ordered(const CPoint& a, const CPoint& b) {
  return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

CRect Intersect(const CRect& a, const CRect& b) {
  CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageViewControl, CStatic)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CPageViewControl::CPageViewControl() : m_dragBrush(kDragColour) {
  SetFixedRectUndefined(m_visibleArea);
  SetFixedRectUndefined(m_cropBox);
  SetFixedRectUndefined(m_zoomRect);
  m_zoomCursor = LoadCursor(nullptr, IDC_ARROW);
}

CPageViewControl::~CPageViewControl() = default;

bool CPageViewControl::HasTextElements() {
  if (m_pageIndex < 0) return false;
  bool result = false;
  DURING
    CAcrobatDoc doc(m_document != nullptr ? m_document : GetActivePDDoc(), true);
    CAcrobatPage page;
    CDWordArray census;
    if (doc.m_pdDoc != nullptr && doc.GetPage(page, m_pageIndex) && page.GetFeatureCensus(census))
      result = census.GetSize() > kTextElementFeature && census[kTextElementFeature] != 0;
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

void CPageViewControl::ShowWholePage() { SetFixedRectUndefined(m_zoomRect); }

void CPageViewControl::ZoomIn() {
  if (!IsFixedRectValid(m_visibleArea)) return;
  m_zoomRect = m_visibleArea;
  const ASFixed dx = GetFixedRectWidth(m_visibleArea) / 10, dy = GetFixedRectHeight(m_visibleArea) / 10;
  InflateFixedRect(m_zoomRect, -dx, -dx, -dy, -dy);
}

void CPageViewControl::ZoomOut() {
  if (!IsFixedRectValid(m_visibleArea)) return;
  m_zoomRect = m_visibleArea;
  const ASFixed dx = GetFixedRectWidth(m_visibleArea) / 10, dy = GetFixedRectHeight(m_visibleArea) / 10;
  InflateFixedRect(m_zoomRect, dx, dx, dy, dy);
}

void CPageViewControl::ScrollBy(int dx, int dy) {
  if (!IsFixedRectValid(m_visibleArea)) return;
  CRect client;
  GetClientRect(&client);
  ASFixedPoint centre, moved;
  DeviceToPagePoint(client.Width() / 2, client.Height() / 2, centre);
  DeviceToPagePoint(client.Width() / 2 + dx, client.Height() / 2 + dy, moved);
  m_zoomRect = m_visibleArea;
  OffsetFixedRect(m_zoomRect, moved.h - centre.h, moved.v - centre.v);
  KeepZoomInsidePage();
}

void CPageViewControl::CenterOn(int x, int y) {
  if (!IsFixedRectValid(m_visibleArea)) return;
  CRect client;
  GetClientRect(&client);
  ASFixedPoint centre, point;
  DeviceToPagePoint(client.Width() / 2, client.Height() / 2, centre);
  DeviceToPagePoint(x, y, point);
  m_zoomRect = m_visibleArea;
  OffsetFixedRect(m_zoomRect, point.h - centre.h, point.v - centre.v);
  KeepZoomInsidePage();
}

void CPageViewControl::KeepZoomInsidePage() {
  if (!IsFixedRectValid(m_zoomRect) || !IsFixedRectValid(m_cropBox)) return;
  const ASFixed cropLeft = std::min(m_cropBox.left, m_cropBox.right), cropRight = std::max(m_cropBox.left, m_cropBox.right);
  const ASFixed cropBottom = std::min(m_cropBox.top, m_cropBox.bottom), cropTop = std::max(m_cropBox.top, m_cropBox.bottom);
  ASFixed left = std::min(m_zoomRect.left, m_zoomRect.right), right = std::max(m_zoomRect.left, m_zoomRect.right);
  ASFixed bottom = std::min(m_zoomRect.top, m_zoomRect.bottom), top = std::max(m_zoomRect.top, m_zoomRect.bottom);
  ASFixed dx = 0, dy = 0;
  if (left < cropLeft) dx = cropLeft - left;
  else if (right > cropRight) dx = cropRight - right;
  if (top > cropTop) dy = cropTop - top;
  else if (bottom < cropBottom) dy = cropBottom - bottom;
  OffsetFixedRect(m_zoomRect, dx, dy);
}

void CPageViewControl::ResetBitmap() {
  m_pageBitmap.DeleteObject();
  Invalidate();
}

void CPageViewControl::DeviceToPageRect(const RECT& device, ASFixedRect& page) const {
  const ASFixedRect pixels{PixelToFixed(device.left), PixelToFixed(device.top), PixelToFixed(device.right),
                           PixelToFixed(device.bottom)};
  TransformRect(pixels, page, m_windowToPage);
}

void CPageViewControl::DeviceToPagePoint(int x, int y, ASFixedPoint& page) const {
  const ASFixedPoint pixel{FloatToASFixed(x), FloatToASFixed(y)};
  TransformPoint(pixel, page, m_windowToPage);
}

void CPageViewControl::PageToDeviceRect(const ASFixedRect& page, RECT& device) const {
  ASFixedRect pixels;
  TransformRect(page, pixels, m_pageToWindow);
  device.left = RoundPixel(std::min(pixels.left, pixels.right));
  device.right = RoundPixel(std::max(pixels.left, pixels.right));
  device.top = RoundPixel(std::min(pixels.top, pixels.bottom));
  device.bottom = RoundPixel(std::max(pixels.top, pixels.bottom));
}

bool CPageViewControl::CreatePageBitmap(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  return m_pageBitmap.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height())) != FALSE;
}

void CPageViewControl::DrawPreview(CDC& dc, const ASFixedRect& zoom) {
  if (m_pageBitmap.GetSafeHandle() == nullptr && !CreatePageBitmap(dc)) return;
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&m_pageBitmap);
  memory.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  PDDoc document = m_document != nullptr ? m_document : GetActivePDDoc();
  bool drawn = false;
  if (document != nullptr && m_pageIndex >= 0) {
    DURING
      CAcrobatDoc doc(document, true);
      const int count = doc.GetNumPages();
      if (m_pageIndex >= count && count > 0) m_pageIndex = count - 1;
      CAcrobatPage page;
      if (doc.GetPage(page, m_pageIndex) && page.GetCropBox(m_cropBox)) {
        const ASInt16 rotation = page.GetRotate();
        const ASFixedRect source = IsFixedRectValid(zoom) ? zoom : m_cropBox;
        const ASFixedRect window{0, 0, FloatToASFixed(client.Width()), FloatToASFixed(client.Height())};
        ComputePlacementMatrix(window, source, rotation, m_pageToWindow);
        ASFixedMatrixInvert(&m_windowToPage, &m_pageToWindow);
        RECT image;
        PageToDeviceRect(m_cropBox, image);
        m_pageImage = CRect(std::max(0L, static_cast<long>(image.left)), std::max(0L, static_cast<long>(image.top)),
                            image.right, image.bottom);
        memory.IntersectClipRect(&m_pageImage);
        ASFixedRect update = m_cropBox;
        PDPageDrawContentsToWindowEx(page.m_pdPage, nullptr, memory.GetSafeHdc(), false, &m_pageToWindow, 0, &update,
                                     nullptr, nullptr);
        memory.SelectClipRgn(nullptr);
        DeviceToPageRect(client, m_visibleArea);
        if (m_drawSelection) {
          RECT selection;
          PageToDeviceRect(m_selection, selection);
          CPen pen(PS_SOLID, 1, kSelectionColour);
          CPen* oldPen = memory.SelectObject(&pen);
          CGdiObject* oldBrush = memory.SelectStockObject(HOLLOW_BRUSH);
          memory.Rectangle(&selection);
          memory.SelectObject(oldPen);
          memory.SelectObject(oldBrush);
        }
        drawn = true;
      }
    HANDLER
      drawn = false;
    END_HANDLER
  }
  if (!drawn) {
    SetFixedRectUndefined(m_visibleArea);
    CWnd* parent = GetParent();
    CFont* font = parent != nullptr ? parent->GetFont() : nullptr;
    CFont* oldFont = font != nullptr ? memory.SelectObject(font) : nullptr;
    memory.SetBkMode(TRANSPARENT);
    const char* text = "No Preview Available";
    const CSize size = memory.GetTextExtent(text, static_cast<int>(strlen(text)));
    memory.TextOut((client.Width() - size.cx) / 2, client.Height() / 2 - 4, text);
    if (oldFont != nullptr) memory.SelectObject(oldFont);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CPageViewControl::OnPaint() {
  CPaintDC dc(this);
  DrawPreview(dc, m_zoomRect);
}

void CPageViewControl::InvertFrame(CDC& dc, const CRect& rect) {
  const SIZE one{1, 1};
  dc.DrawDragRect(&rect, one, nullptr, one, &m_dragBrush, &m_dragBrush);
}

void CPageViewControl::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_tracking && m_tools) {
    m_tracking = true;
    m_dragStart = point;
    m_dragRect = CRect(point.x, point.y, point.x, point.y);
    CClientDC dc(this);
    InvertFrame(dc, m_dragRect);
  }
  CStatic::OnLButtonDown(flags, point);
}

void CPageViewControl::OnMouseMove(UINT flags, CPoint point) {
  if (m_tracking && (flags & MK_LBUTTON) != 0) {
    CRect client;
    GetClientRect(&client);
    const CRect rect = Intersect(Intersect(Ordered(m_dragStart, point), m_pageImage), client);
    if (rect != m_dragRect) {
      CClientDC dc(this);
      const SIZE one{1, 1};
      dc.DrawDragRect(&rect, one, &m_dragRect, one, &m_dragBrush, &m_dragBrush);
      m_dragRect = rect;
    }
  }
  CStatic::OnMouseMove(flags, point);
}

void CPageViewControl::OnLButtonUp(UINT flags, CPoint point) {
  if (m_tracking) {
    const CRect rect = Intersect(Ordered(m_dragStart, point), m_pageImage);
    m_tracking = false;
    if (rect.Width() > 1 && rect.Height() > 1) DeviceToPageRect(rect, m_zoomTool ? m_zoomRect : m_selection);
    Invalidate();
    UpdateWindow();
    if (!m_zoomTool && m_selectionProc != nullptr) m_selectionProc(m_selection, m_pageIndex, m_selectionContext);
  }
  CStatic::OnLButtonUp(flags, point);
}

BOOL CPageViewControl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT && m_pageIndex >= 0 && m_tools) {
    SetCursor(m_zoomTool ? m_zoomCursor : LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
  }
  return CStatic::OnSetCursor(wnd, hitTest, message);
}

BOOL CPageViewControl::OnMouseWheel(UINT flags, short delta, CPoint point) {
  return CStatic::OnMouseWheel(flags, delta, point);
}
