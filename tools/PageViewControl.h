// The page preview of the page-area picker: draws a page of a host document into an off-screen bitmap,
// lets the user drag a rectangle over it (the selection, or with the zoom tool the part to enlarge) and
// says whether the page has text elements.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

typedef void (*PageViewSelectionProc)(const ASFixedRect& selection, int pageIndex, void* context);

class CPageViewControl : public CStatic {
 public:
  CPageViewControl();
  ~CPageViewControl() override;

  bool HasTextElements();
  void ShowWholePage();
  void ZoomIn();
  void ZoomOut();
  void ScrollBy(int dx, int dy);
  void CenterOn(int x, int y);
  void KeepZoomInsidePage();
  void ResetBitmap();
  void DeviceToPageRect(const RECT& device, ASFixedRect& page) const;
  void DeviceToPagePoint(int x, int y, ASFixedPoint& page) const;
  void PageToDeviceRect(const ASFixedRect& page, RECT& device) const;
  void DrawPreview(CDC& dc, const ASFixedRect& zoom);

  PDDoc m_document = nullptr;  // null: the document of the host's active view
  bool m_drawSelection = false;
  bool m_tools = false;
  bool m_zoomTool = false;
  HCURSOR m_zoomCursor = nullptr;
  ASFixedRect m_selection{0, 0, 0, 0};
  ASFixedRect m_visibleArea;
  PageViewSelectionProc m_selectionProc = nullptr;
  void* m_selectionContext = nullptr;
  int m_pageIndex = 0;
  CBitmap m_pageBitmap;
  CRect m_dragRect;
  CPoint m_dragStart;
  bool m_tracking = false;
  CBrush m_dragBrush;
  CRect m_pageImage;
  ASFixedRect m_cropBox;
  ASFixedRect m_zoomRect;
  ASFixedMatrix m_pageToWindow{};
  ASFixedMatrix m_windowToPage{};

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  bool CreatePageBitmap(CDC& dc);
  void InvertFrame(CDC& dc, const CRect& rect);
  DECLARE_MESSAGE_MAP()
};
