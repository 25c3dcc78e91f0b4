// Vector drawings described apart from any page (lines, rectangles, polylines, curves) and added to a
// content on demand. A CPathContainer wraps its children in one tagged marked-content container, so
// that a drawing can be found by its tag and removed as a whole.
#pragma once
#include "foundation/ColorValue.h"
#include "page/PathBuilders.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/hostapi/PDETypes.h"
#include "platform/mfc/Mfc.h"

class CPathObject {
 public:
  CPathObject();
  virtual ~CPathObject() = default;
  // Appends the drawing after the content's last element; the base adds nothing and answers false.
  virtual bool AddToContent(PDEContent content);

  CColorValue m_strokeColor;
  CColorValue m_fillColor;
  ASInt32 m_lineWidth;
  ASInt16 m_fill;
  ASInt16 m_stroke;
  double m_opacity;
  CosDoc m_cosDoc;  // where graphic-state and property objects are made; none: no such objects
};

class CPathLine : public CPathObject {
 public:
  CPathLine(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2);
  CPathLine(double x1, double y1, double x2, double y2);
  bool AddToContent(PDEContent content) override;
  ASFixed m_x1, m_x2, m_y1, m_y2;
};

class CPathRectangle : public CPathObject {
 public:
  CPathRectangle() : m_x(0), m_y(0), m_width(0), m_height(0) {}
  bool AddToContent(PDEContent content) override;
  ASFixed m_x, m_y, m_width, m_height;  // x, y: the lower-left corner
};

class CPathPolyline : public CPathObject {
 public:
  CPathPolyline() : m_dashPhase(0) {}
  bool AddToContent(PDEContent content) override;
  CFixedPointArray m_points;
  CDWordArray m_dashes;
  ASInt32 m_dashPhase;
};

class CPathPolyCurve : public CPathObject {
 public:
  bool AddToContent(PDEContent content) override;
  CFixedPointArray m_points;
};

class CPathContainer : public CPathObject {
 public:
  CPathContainer();
  ~CPathContainer() override;
  CPathContainer(const CPathContainer&) = delete;
  CPathContainer& operator=(const CPathContainer&) = delete;
  bool AddToContent(PDEContent content) override;
  // Takes ownership of the child.
  void Add(CPathObject* child) { m_children.Add(child); }
  void RemoveAll();

  ASInt32 m_tagValue;
  CTypedPtrArray<CPtrArray, CPathObject*> m_children;
  CString m_tag;
};
