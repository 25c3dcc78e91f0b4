// CAcrobatPage: moving, scaling and transforming annotations, copying them between pages and appending
// them.
#include <functional>

#include "foundation/FixedGeometry.h"
#include "page/AcrobatPage.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostFrame.h"

namespace {

typedef std::function<void(ASFixed& x, ASFixed& y)> PointChange;
typedef std::function<void(ASFixedRect& rect)> RectChange;

// Maps "QuadPoints" pair by pair and the rectangle of a valid annotation; host errors end it quietly.
void ChangeAnnotGeometry(PDPage page, int index, const PointChange& point, const RectChange& rect) {
  DURING
    const PDAnnot annot = PDPageGetAnnot(page, index);
    if (PDAnnotIsValid(annot)) {
      CosObj dict = PDAnnotGetCosObj(annot);
      CosObj quads = CosDictGet(dict, ASAtomFromString("QuadPoints"));
      if (CosObjGetType(quads) == CosArray) {
        const CosDoc doc = CosObjGetDoc(dict);
        const ASTArraySize n = CosArrayLength(quads);
        for (ASTArraySize i = 0; i + 1 < n; i += 2) {
          ASFixed x = CosFixedValue(CosArrayGet(quads, i));
          ASFixed y = CosFixedValue(CosArrayGet(quads, i + 1));
          point(x, y);
          CosArrayPut(quads, i, CosNewFixed(doc, false, x));
          CosArrayPut(quads, i + 1, CosNewFixed(doc, false, y));
        }
      }
      ASFixedRect r;
      PDAnnotGetRect(annot, &r);
      rect(r);
      PDAnnotSetRect(annot, &r);
    }
  HANDLER
  END_HANDLER
}

}  // namespace

void CAcrobatPage::MoveAnnot(int index, double dx, double dy) {
  if (!m_pdPage) return;
  const ASFixed fx = FloatToASFixed(dx), fy = FloatToASFixed(dy);
  ChangeAnnotGeometry(
      m_pdPage, index,
      [&](ASFixed& x, ASFixed& y) {
        x += fx;
        y += fy;
      },
      [&](ASFixedRect& r) { OffsetFixedRect(r, fx, fy); });
}

void CAcrobatPage::ScaleAnnot(int index, double sx, double sy) {
  if (!m_pdPage) return;
  auto scale = [](ASFixed v, double f) { return FloatToASFixed(ASFixedToFloat(v) * f); };
  ChangeAnnotGeometry(
      m_pdPage, index,
      [&](ASFixed& x, ASFixed& y) {
        x = scale(x, sx);
        y = scale(y, sy);
      },
      [&](ASFixedRect& r) {
        r.left = scale(r.left, sx);
        r.right = scale(r.right, sx);
        r.top = scale(r.top, sy);
        r.bottom = scale(r.bottom, sy);
      });
}

void CAcrobatPage::TransformAnnot(int index, const ASFixedMatrix& matrix) {
  if (!m_pdPage) return;
  ChangeAnnotGeometry(
      m_pdPage, index,
      [&](ASFixed& x, ASFixed& y) {
        ASFixedPoint p{x, y}, out;
        TransformPoint(p, out, matrix);
        x = out.h;
        y = out.v;
      },
      [&](ASFixedRect& r) {
        ASFixedRect out;
        TransformRect(r, out, matrix);
        r = out;
      });
}

bool CAcrobatPage::CopyAnnot(PDAnnot source, ASFixed dx, ASFixed dy) {
  if (!m_pdPage || !PDAnnotIsValid(source)) return false;
  ASFixedRect rect;
  PDAnnotGetRect(source, &rect);
  OffsetFixedRect(rect, dx, dy);
  const ASAtom subtype = PDAnnotGetSubtype(source);
  const PDAnnot copy = PDPageCreateAnnot(m_pdPage, subtype, &rect);
  PDAnnotSetFlags(copy, PDAnnotGetFlags(source));
  PDColorValueRec color;
  if (PDAnnotGetColor(source, &color)) PDAnnotSetColor(copy, &color);
  ASTimeRec date;
  if (PDAnnotGetDate(source, &date)) PDAnnotSetDate(copy, &date);
  if (subtype == ASAtomFromString("Text")) {
    const ASInt32 length = PDTextAnnotGetContents(source, nullptr, 0);
    CStringA contents;
    if (length > 0) {
      PDTextAnnotGetContents(source, contents.GetBuffer(length), length);
      contents.ReleaseBuffer(length);
    }
    PDTextAnnotSetContents(copy, contents.GetString(), length);
  } else if (subtype == ASAtomFromString("Link")) {
    const PDAction action = PDLinkAnnotGetAction(source);
    if (PDActionIsValid(action)) {
      const CosObj copied = CosObjCopy(PDActionGetCosObj(action), CosObjGetDoc(PDAnnotGetCosObj(copy)), false);
      const PDAction made = PDActionFromCosObj(copied);
      if (PDActionIsValid(made)) PDLinkAnnotSetAction(copy, made);
    }
    PDLinkAnnotBorder border;
    PDLinkAnnotGetBorder(source, &border);
    PDLinkAnnotSetBorder(copy, &border);
  }
  return AddAnnot(copy);
}

bool CAcrobatPage::AddAnnot(PDAnnot annot) {
  if (!m_pdPage) return false;
  PDPageAddAnnot(m_pdPage, -2, annot);
  return true;
}
