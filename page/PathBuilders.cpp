#include "page/PathBuilders.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/hostapi/HostCalls.h"

namespace {

// Stroke colour values, line width, miter limit, flatness, line cap and line join.
const ASUns32 kPathStateSet = 1000;
// The colour records are filled for both colours: the host paints a colour only when marked.
const ASUns32 kPathColoursSet =
    kPDEFillCSpaceWasSet | kPDEStrokeCSpaceWasSet | kPDEFillCValueWasSet | kPDEStrokeCValueWasSet;

// The host copies what it needs from the record: the colour space and the state handle are ours.
struct PathState {
  PDEGraphicState state;
  PathState(ASFixed lineWidth, const CColorValue& stroke, const CColorValue& fill) {
    BuildRGBGraphicState(state, lineWidth, stroke, fill);
  }
  ~PathState() {
    if (state.extGState) PDERelease(state.extGState);
    if (state.fillColorSpec.space) PDERelease(state.fillColorSpec.space);
  }
  PathState(const PathState&) = delete;
  PathState& operator=(const PathState&) = delete;
  void SetOpacity(CosDoc document, double opacity) {
    if (!(opacity < 0.9999) || !document) return;
    PDEExtGState gs = PDEExtGStateCreateNew(document);
    PDEExtGStateSetOpacityFill(gs, FloatToASFixed(opacity));
    PDEExtGStateSetOpacityStroke(gs, FloatToASFixed(opacity));
    state.extGState = gs;
    state.wasSetFlags |= kPDEExtGStateWasSet;
  }
  void SetOn(PDEPath path) { PDEElementSetGState(path, &state, sizeof(state)); }
};

void AddPoint(PDEPath path, ASUns32 type, const ASFixedPoint& p) { PDEPathAddSegment(path, type, p.h, p.v, 0, 0, 0, 0); }

bool SamePoint(const ASFixedPoint& a, const ASFixedPoint& b) { return a.h == b.h && a.v == b.v; }

double ToDouble(ASFixed value) { return value / 65536.0; }

}  // namespace

ASFixed ClampedPointsToFixed(int points) {
  if (points < -32767) return static_cast<ASFixed>(0x80000000u);
  if (points > 32767) return 0x7FFFFFFF;
  return static_cast<ASFixed>(points * 65536);
}

PDEGraphicState& BuildRGBGraphicState(PDEGraphicState& state, ASFixed lineWidth, const CColorValue& stroke,
                                      const CColorValue& fill) {
  std::memset(&state, 0, sizeof(state));
  PDEColorSpace rgb = PDEColorSpaceCreateFromName(ASAtomFromString("DeviceRGB"));
  state.fillColorSpec.space = rgb;
  state.strokeColorSpec.space = rgb;
  for (int i = 0; i < 3; ++i) {
    state.fillColorSpec.value.color[i] = fill.m_components[i];
    state.strokeColorSpec.value.color[i] = stroke.m_components[i];
  }
  state.lineWidth = lineWidth;
  const double miter = 2.0 * ToDouble(lineWidth);
  state.miterLimit = miter < 1.0 ? 0x10000 : FloatToASFixed(miter);
  state.flatness = 0x10000;
  state.lineCap = 1;
  state.lineJoin = 1;
  state.wasSetFlags = kPathStateSet | kPathColoursSet;
  return state;
}

void SetDashPattern(PDEGraphicState& state, const CDashArray& dashes, int phase) {
  if (dashes.GetSize() == 0) return;
  state.dash.dashPhase = ClampedPointsToFixed(phase);
  const int count = dashes.GetSize() > kPDEMaxDashes ? kPDEMaxDashes : static_cast<int>(dashes.GetSize());
  state.dash.dashLen = count;
  for (int i = 0; i < count; ++i) state.dash.dashes[i] = ClampedPointsToFixed(dashes[i]);
  state.lineCap = 0;
  state.wasSetFlags |= kPDEDashWasSet | kPDELineCapWasSet;
}

PDEPath CreateCurvePath(ASFixed x0, ASFixed y0, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, ASFixed x3, ASFixed y3,
                        int width, const CColorValue& stroke, const CColorValue& fill) {
  PDEPath path = PDEPathCreate();
  PDEPathSetPaintOp(path, kPDEStroke);
  PathState state(ClampedPointsToFixed(width), stroke, fill);
  state.SetOn(path);
  const ASInt32 data[10] = {kPDEMoveTo, x0, y0, kPDECurveTo, x1, y1, x2, y2, x3, y3};
  PDEPathSetData(path, data, sizeof(data));
  return path;
}

PDEPath CreateDashedLinePath(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, int width, const CColorValue& stroke,
                             const CColorValue& fill, const CDashArray& dashes, int phase) {
  PDEPath path = PDEPathCreate();
  PDEPathSetPaintOp(path, kPDEStroke);
  PathState state(ClampedPointsToFixed(width), stroke, fill);
  SetDashPattern(state.state, dashes, phase);
  state.SetOn(path);
  PDEPathAddSegment(path, kPDEMoveTo, x1, y1, 0, 0, 0, 0);
  PDEPathAddSegment(path, kPDELineTo, x2, y2, 0, 0, 0, 0);
  return path;
}

PDEPath CreateLinePath(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, int width, const CColorValue& stroke,
                       const CColorValue& fill) {
  return CreateDashedLinePath(x1, y1, x2, y2, width, stroke, fill, CDashArray(), 0);
}

PDEPath CreatePolyCurvePath(const CFixedPointArray& points, int count, int width, const CColorValue& stroke,
                            const CColorValue& fill, CosDoc document, double opacity) {
  if (count < 1 || count > points.GetSize()) return nullptr;
  PDEPath path = PDEPathCreate();
  PDEPathSetPaintOp(path, kPDEStroke);
  if (count == 1) {
    AddPoint(path, kPDEMoveTo, points[0]);
    AddPoint(path, kPDELineTo, points[0]);
  } else {
    std::vector<ASFixedPoint> kept{points[0]};
    int compare = 0;
    for (int i = 1; i < count - 1; ++i) {
      if (std::fabs(ToDouble(points[i].h) - ToDouble(points[compare].h)) > 1.0 ||
          std::fabs(ToDouble(points[i].v) - ToDouble(points[compare].v)) > 1.0) {
        kept.push_back(points[i]);
        ++compare;
      }
    }
    kept.push_back(points[count - 1]);
    const size_t n = kept.size();
    AddPoint(path, kPDEMoveTo, kept[0]);
    PDEPathAddSegment(path, kPDECurveToV, kept[0].h, kept[0].v, kept[1].h, kept[1].v, 0, 0);
    for (size_t k = 0; k + 2 < n; k += 3) {
      PDEPathAddSegment(path, kPDECurveTo, kept[k].h, kept[k].v, kept[k + 1].h, kept[k + 1].v, kept[k + 2].h,
                        kept[k + 2].v);
    }
    PDEPathAddSegment(path, kPDECurveToY, kept[n - 2].h, kept[n - 2].v, kept[n - 1].h, kept[n - 1].v, 0, 0);
  }
  PathState state(ClampedPointsToFixed(width), stroke, fill);
  state.SetOpacity(document, opacity);
  state.SetOn(path);
  return path;
}

PDEPath CreateDashedPolylinePath(const CFixedPointArray& points, int count, int width, const CColorValue& stroke,
                                 const CColorValue& fill, CosDoc document, double opacity, const CDashArray& dashes,
                                 int phase) {
  if (count < 1 || count > points.GetSize()) return nullptr;
  PDEPath path = PDEPathCreate();
  PDEPathSetPaintOp(path, kPDEStroke);
  AddPoint(path, kPDEMoveTo, points[0]);
  if (count == 1) AddPoint(path, kPDELineTo, points[0]);
  for (int i = 1; i < count; ++i)
    if (!SamePoint(points[i], points[i - 1])) AddPoint(path, kPDELineTo, points[i]);
  PathState state(ClampedPointsToFixed(width), stroke, fill);
  state.SetOpacity(document, opacity);
  SetDashPattern(state.state, dashes, phase);
  state.SetOn(path);
  return path;
}

PDEPath CreatePolylinePath(const CFixedPointArray& points, int count, int width, const CColorValue& stroke,
                           const CColorValue& fill, CosDoc document, double opacity) {
  return CreateDashedPolylinePath(points, count, width, stroke, fill, document, opacity, CDashArray(), 0);
}

PDEPath CreateRectanglePath(ASFixed x, ASFixed y, ASFixed width, ASFixed height, int lineWidth, bool stroke, bool fill,
                            const CColorValue& strokeColor, const CColorValue& fillColor) {
  PDEPath path = PDEPathCreate();
  PDEPathSetPaintOp(path, (stroke ? kPDEStroke : 0) | (fill ? kPDEFill : 0));
  PathState state(ClampedPointsToFixed(lineWidth), strokeColor, fillColor);
  state.SetOn(path);
  const ASInt32 data[5] = {kPDERect, x, y, width, height};
  PDEPathSetData(path, data, sizeof(data));
  return path;
}

bool ReadPathElements(PDEPath path, CPathElementArray& elements) {
  elements.RemoveAll();
  const ASInt32 n = PDEPathGetData(path, nullptr, 0);
  if (n <= 0) return true;
  std::vector<ASInt32> data((static_cast<size_t>(n) + 28) / 4, 0);
  PDEPathGetData(path, data.data(), static_cast<ASUns32>(n));
  ASFixedMatrix matrix;
  PDEElementGetMatrix(path, &matrix);
  auto through = [&](ASFixed& x, ASFixed& y) {
    ASFixedPoint in{x, y}, out;
    ASFixedMatrixTransform(&out, &matrix, &in);
    x = out.h;
    y = out.v;
  };
  size_t at = 0;
  const size_t words = static_cast<size_t>(n) / 4;
  while (at < words) {
    CPathElement e;
    std::memset(&e, 0, sizeof(e));
    e.type = data[at];
    const ASInt32* v = &data[at + 1];
    switch (e.type) {
      case kPDEMoveTo:
      case kPDELineTo:
        e.x1 = v[0], e.y1 = v[1];
        through(e.x1, e.y1);
        at += 3;
        break;
      case kPDECurveTo:
        e.x1 = v[0], e.y1 = v[1], e.x2 = v[2], e.y2 = v[3], e.x3 = v[4], e.y3 = v[5];
        through(e.x1, e.y1);
        through(e.x2, e.y2);
        through(e.x3, e.y3);
        at += 7;
        break;
      case kPDECurveToV:
      case kPDECurveToY:
        e.x1 = v[0], e.y1 = v[1], e.x2 = v[2], e.y2 = v[3];
        through(e.x1, e.y1);
        through(e.x2, e.y2);
        at += 5;
        break;
      case kPDERect: {
        // The size follows the matrix as the span between two opposite corners.
        ASFixed x2 = v[0] + v[2], y2 = v[1] + v[3];
        e.x1 = v[0], e.y1 = v[1];
        through(e.x1, e.y1);
        through(x2, y2);
        e.x2 = x2 - e.x1, e.y2 = y2 - e.y1;
        at += 5;
        break;
      }
      case kPDEClosePath:
        at += 1;
        break;
      default:
        return true;
    }
    elements.Add(e);
  }
  return true;
}

int GetPathElementPointCount(const CPathElement& element) {
  switch (element.type) {
    case kPDEMoveTo:
    case kPDELineTo: return 1;
    case kPDECurveTo: return 3;
    case kPDECurveToV:
    case kPDECurveToY:
    case kPDERect: return 2;
    default: return 0;
  }
}

void GetPathPoints(PDEPath path, CFixedPointArray& points, CColorValue& strokeColor) {
  points.RemoveAll();
  CPathElementArray elements;
  ReadPathElements(path, elements);
  for (INT_PTR i = 0; i < elements.GetSize(); ++i) {
    const CPathElement& e = elements[i];
    const ASFixed xy[6] = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3};
    for (int k = 0; k < GetPathElementPointCount(e); ++k) points.Add(ASFixedPoint{xy[2 * k], xy[2 * k + 1]});
  }
  PDEGraphicState state;
  if (PDEElementGetGState(path, &state, sizeof(state))) strokeColor.SetFromPDEColorSpec(state.strokeColorSpec);
}

double PointDistance(const DoublePoint& a, const DoublePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistancePointToSegment(const DoublePoint& p, const DoublePoint& a, const DoublePoint& b) {
  const double da = (a.x - p.x) * (a.x - b.x) + (a.y - p.y) * (a.y - b.y);
  const double db = (b.x - p.x) * (a.x - b.x) + (b.y - p.y) * (a.y - b.y);
  if (da * db < 0) {
    return std::fabs((a.x - p.x) * (b.y - p.y) - (b.x - p.x) * (a.y - p.y)) / PointDistance(a, b);
  }
  return std::fabs(da) <= std::fabs(db) ? PointDistance(p, a) : PointDistance(p, b);
}

int IntersectSegments(const DoublePoint& a, const DoublePoint& b, const DoublePoint& c, const DoublePoint& d,
                      DoublePoint& intersection) {
  const double eps = 1e-12;
  auto straddles = [&](double s1, double s2) { return std::fabs(s1) <= eps || std::fabs(s2) <= eps || (s1 < 0) != (s2 < 0); };
  const double nx = b.y - a.y, ny = a.x - b.x, k = nx * a.x + ny * a.y;
  if (!straddles(nx * c.x + ny * c.y - k, nx * d.x + ny * d.y - k)) return 0;
  const double mx = d.y - c.y, my = c.x - d.x, m = mx * c.x + my * c.y;
  if (!straddles(mx * a.x + my * a.y - m, mx * b.x + my * b.y - m)) return 0;
  const double det = my * nx - mx * ny;
  if (std::fabs(det) < eps) return 2;
  intersection.x = (my * k - m * ny) / det;
  intersection.y = (m * nx - mx * k) / det;
  return 1;
}

bool OffsetPointAlongNormal(const DoublePoint& a, const DoublePoint& b, const DoublePoint& c, DoublePoint& result,
                            double distance) {
  const double len = PointDistance(a, b);
  if (len <= 1e-9 || std::fabs(distance) < 1e-9) {
    result = c;
    return true;
  }
  result.x = c.x + distance * (b.y - a.y) / len;
  result.y = c.y - distance * (b.x - a.x) / len;
  return true;
}

CosObj CreateFormXObject(CosDoc document, const char* content, const ASFixedRect& box) {
  const ASTArraySize length = static_cast<ASTArraySize>(std::strlen(content));
  CosObj dict = CosNewDict(document, false, 10);
  auto name = [&](const char* n) { return CosNewName(document, false, ASAtomFromString(n)); };
  CosDictPut(dict, ASAtomFromString("Type"), name("XObject"));
  CosDictPut(dict, ASAtomFromString("Subtype"), name("Form"));
  CosObj matrix = CosNewArray(document, false, 6);
  const ASFixed identity[6] = {0x10000, 0, 0, 0x10000, 0, 0};
  for (int i = 0; i < 6; ++i) CosArrayPut(matrix, i, CosNewFixed(document, false, identity[i]));
  CosDictPut(dict, ASAtomFromString("Matrix"), matrix);
  CosDictPut(dict, ASAtomFromString("FormType"), CosNewInteger(document, false, 1));
  CosDictPut(dict, ASAtomFromString("Length"), CosNewInteger(document, false, length));
  CosObj resources = CosNewDict(document, false, 1);
  CosObj procSet = CosNewArray(document, false, 1);
  CosArrayPut(procSet, 0, name("PDF"));
  CosDictPut(resources, ASAtomFromString("ProcSet"), procSet);
  CosDictPut(dict, ASAtomFromString("Resources"), resources);
  CosObj bbox = CosNewArray(document, false, 4);
  const ASFixed edges[4] = {0, 0, box.right - box.left, box.top - box.bottom};
  for (int i = 0; i < 4; ++i) CosArrayPut(bbox, i, CosNewFixed(document, false, edges[i]));
  CosDictPut(dict, ASAtomFromString("BBox"), bbox);
  ASStm stm = ASMemStmRdOpen(content, static_cast<ASUns32>(length));
  CosObj stream = CosNewStream(document, true, stm, 0, false, dict, CosNewNull(), -1);
  ASStmClose(stm);
  return stream;
}

bool BuildBorderAppearance(const CColorValue& color, const ASFixedRect& box, bool lineOnly, double lineWidth,
                           CString& content) {
  const double w = ToDouble(box.right - box.left), h = ToDouble(box.top - box.bottom), lw = lineWidth;
  content.Format("%8.6f %8.6f %8.6f RG\n", ToDouble(color.m_components[0]), ToDouble(color.m_components[1]),
                 ToDouble(color.m_components[2]));
  CString part;
  if (lineOnly) part.Format("0.0 %f m\n%f %f l\n", lw, w - lw, lw);
  else part.Format("%f %f %f %f re\n", lw, lw, w - 2 * lw, h - 2 * lw);
  content += part;
  part.Format("s\nq\n%f %f %f %f re\nW\nn\nQ\n", 2 * lw, 2 * lw, w - 4 * lw, h - 4 * lw);
  content += part;
  return true;
}
