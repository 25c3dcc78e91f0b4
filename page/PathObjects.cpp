#include "page/PathObjects.h"

#include <vector>

#include "platform/hostapi/HostCalls.h"

namespace {

bool AppendPath(PDEContent content, PDEPath path) {
  if (!path) return true;
  PDEContentAddElem(content, kPDEAfterLast, path);
  PDERelease(path);
  return true;
}

CDashArray DashesOf(const CDWordArray& values) {
  CDashArray dashes;
  for (INT_PTR i = 0; i < values.GetSize(); ++i) dashes.Add(static_cast<int>(values[i]));
  return dashes;
}

}  // namespace

CPathObject::CPathObject()
    : m_lineWidth(1), m_fill(1), m_stroke(0), m_opacity(1.0), m_cosDoc(nullptr) {
  m_strokeColor.SetRGB(0, 0, 0);
  m_fillColor.SetRGB(0, 0, 0);
}

bool CPathObject::AddToContent(PDEContent) { return false; }

CPathLine::CPathLine(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2) : m_x1(x1), m_x2(x2), m_y1(y1), m_y2(y2) {}

CPathLine::CPathLine(double x1, double y1, double x2, double y2)
    : m_x1(FloatToASFixed(x1)), m_x2(FloatToASFixed(x2)), m_y1(FloatToASFixed(y1)), m_y2(FloatToASFixed(y2)) {}

bool CPathLine::AddToContent(PDEContent content) {
  return AppendPath(content, CreateLinePath(m_x1, m_y1, m_x2, m_y2, m_lineWidth, m_strokeColor, m_fillColor));
}

bool CPathRectangle::AddToContent(PDEContent content) {
  return AppendPath(content, CreateRectanglePath(m_x, m_y, m_width, m_height, m_lineWidth, m_stroke != 0, m_fill != 0,
                                                 m_strokeColor, m_fillColor));
}

bool CPathPolyline::AddToContent(PDEContent content) {
  return AppendPath(content, CreateDashedPolylinePath(m_points, static_cast<int>(m_points.GetSize()), m_lineWidth,
                                                      m_strokeColor, m_fillColor, m_cosDoc, m_opacity,
                                                      DashesOf(m_dashes), m_dashPhase));
}

bool CPathPolyCurve::AddToContent(PDEContent content) {
  return AppendPath(content, CreatePolyCurvePath(m_points, static_cast<int>(m_points.GetSize()), m_lineWidth,
                                                 m_strokeColor, m_fillColor, m_cosDoc, m_opacity));
}

CPathContainer::CPathContainer() : m_tagValue(0), m_tag("Container") {}

CPathContainer::~CPathContainer() { RemoveAll(); }

void CPathContainer::RemoveAll() {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) delete m_children[i];
  m_children.RemoveAll();
}

bool CPathContainer::AddToContent(PDEContent content) {
  CosObj properties = CosNewNull();
  const bool hasProperties = m_cosDoc != nullptr;
  if (hasProperties) {
    properties = CosNewDict(m_cosDoc, true, 1);
    CosDictPut(properties, ASAtomFromString("Tag"), CosNewInteger(m_cosDoc, false, m_tagValue));
  }
  PDEContent inner = PDEContentCreate();
  PDEContainer container = PDEContainerCreate(ASAtomFromString(m_tag.GetString()), hasProperties ? &properties : nullptr, true);
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) m_children[i]->AddToContent(inner);
  PDEContainerSetContent(container, inner);
  PDEContentAddElem(content, kPDEAfterLast, container);
  PDERelease(container);
  PDERelease(inner);
  return true;
}
