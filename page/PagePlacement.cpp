// CAcrobatPage: putting the content of a source page on this (target) page: content copies, placements
// as form XObjects, imposition into a cell and a step-and-repeat grid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/FixedGeometry.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "page/FixedMatrix.h"
#include "page/PathObjects.h"
#include "page/ReadingOrder.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Turns the source content into an XObject (form) or a page content stream with its resources in the
// target's object document; with a box, that box becomes the form's bounding box.
void ContentToCos(CAcrobatPage& source, CosDoc target, ASUns32 flags, const ASFixedRect* box, CosObj& stream,
                  CosObj& resources) {
  PDEContentAttrs attrs;
  PDEContentGetAttrs(source.GetContent(), &attrs, sizeof(attrs));
  if (box) attrs.formBBox = *box;
  stream = CosNewNull();
  resources = CosNewNull();
  PDEContentToCosObj(source.GetContent(), flags, &attrs, sizeof(attrs), target, nullptr, &stream, &resources);
}

// Appends a form of the XObject with the matrix, clipped to the rectangle.
void AddClippedForm(CAcrobatPage& target, const CosObj& xobject, const CosObj& resources, const ASFixedMatrix& matrix,
                    ASFixed x, ASFixed y, ASFixed width, ASFixed height) {
  PDEForm form = PDEFormCreateFromCosObj(&xobject, &resources, &matrix);
  CAcrobatElement element(form);
  target.AddElement(kPDEAfterLast, element);
  PDEClip clip = PDEClipCreate();
  PDEPath path = PDEPathCreate();
  PDEPathAddSegment(path, kPDERect, x, y, width, height, 0, 0);
  PDEClipAddElem(clip, kPDEAfterLast, path);
  PDEElementSetClip(form, clip);
  PDERelease(path);
  PDERelease(clip);
  PDERelease(form);
}

void NormalizeRect(ASFixedRect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.bottom > r.top) std::swap(r.bottom, r.top);
}

ASFixed Half(ASFixed a, ASFixed b) { return a + ASFixedDiv(b - a, 2 * fixedOne); }

}  // namespace

bool FixedRectsOverlap(const ASFixedRect& a, const ASFixedRect& b) {
  if (a.right < b.left || a.left > b.right || a.top < b.bottom) return false;
  return a.bottom <= b.top;
}

namespace {

// The source's content as this page's "Contents" and "Resources", made in this page's document.
void PutContentCopy(CAcrobatPage& target, CAcrobatPage& source) {
  CosObj stream, resources;
  const CosDoc doc = PDDocGetCosDoc(PDPageGetDoc(target.GetPage()));
  ContentToCos(source, doc, kPDEContentToPage, nullptr, stream, resources);
  // The objects were just made for this copy: a shallow copy is independent of the source already.
  CosObj page = PDPageGetCosObj(target.GetPage());
  CosDictPut(page, ASAtomFromString("Contents"), CosObjCopy(stream, doc, false));
  CosDictPut(page, ASAtomFromString("Resources"), CosObjCopy(resources, doc, false));
}

}  // namespace

bool CAcrobatPage::CopyContentFrom(CAcrobatPage& source) {
  if (!m_pdPage || !source.AcquireContent()) return false;
  PutContentCopy(*this, source);
  AcquireContent();
  ReleaseContent();
  source.ReleaseContent();
  CommitContent();
  return true;
}

bool CAcrobatPage::CopyContentAndAnnotsFrom(CAcrobatPage& source, const ASFixedRect& rect, bool adaptCropBox) {
  if (!m_pdPage || !source.AcquireContent()) return false;
  ASFixedRect M;
  source.GetMediaBox(M);
  const ASFixed dx = M.left - rect.left, dy = M.bottom - rect.bottom;
  PutContentCopy(*this, source);
  AcquireContent();
  ASFixedRect T;
  GetMediaBox(T);
  if (adaptCropBox) {
    ASFixedRect C;
    source.GetCropBox(C);
    SetCropBox(ASFixedRect{T.left - M.left + C.left, T.top - M.top + C.top, T.right - M.right + C.right,
                           T.bottom - M.bottom + C.bottom});
  }
  MoveContent(dx, dy, rect, false);
  ReleaseContent();
  source.ReleaseContent();
  const int count = source.GetNumAnnots();
  for (int i = 0; i < count; ++i) {
    const PDAnnot annot = PDPageGetAnnot(source.GetPage(), i);
    if (!PDAnnotIsValid(annot)) continue;
    ASFixedRect r;
    PDAnnotGetRect(annot, &r);
    OffsetFixedRect(r, dx, dy);
    if (FixedRectsOverlap(r, T)) CopyAnnot(annot, dx, dy);
  }
  CommitContent();
  return true;
}

bool CAcrobatPage::PlacePageAsForm(CAcrobatPage& source) {
  if (!m_pdPage || !source.GetPage()) return false;
  ASFixedMatrix identity;
  InitIdentityMatrix(identity);
  ASFixedRect crop;
  source.GetCropBox(crop);
  return PlacePageAsFormInRect(source, identity, crop);
}

bool CAcrobatPage::PlacePageAsFormWithMatrix(CAcrobatPage& source, const ASFixedMatrix& matrix) {
  if (!m_pdPage || !source.GetPage()) return false;
  ASFixedMatrix defaultMatrix, form;
  PDPageGetDefaultMatrix(source.GetPage(), &defaultMatrix);
  ConcatMatrix(matrix, defaultMatrix, form);
  ASFixedRect crop, clip;
  source.GetCropBox(crop);
  TransformRect(crop, clip, form);
  return PlacePageAsFormInRect(source, matrix, clip);
}

bool CAcrobatPage::PlacePageAsFormInRect(CAcrobatPage& source, const ASFixedMatrix& matrix, const ASFixedRect& clip) {
  if (!m_pdPage || !source.GetPage() || !source.AcquireContent()) return false;
  ASFixedRect crop;
  source.GetCropBox(crop);
  CosObj xobject, resources;
  ContentToCos(source, GetCosDoc(), kPDEContentToForm, &crop, xobject, resources);
  ASFixedMatrix defaultMatrix, form;
  PDPageGetDefaultMatrix(source.GetPage(), &defaultMatrix);
  ConcatMatrix(matrix, defaultMatrix, form);
  AddClippedForm(*this, xobject, resources, form, clip.left, clip.bottom, clip.right - clip.left, clip.top - clip.bottom);
  CommitContent();
  return true;
}

void CAcrobatPage::ImposePageInCell(CAcrobatPage& source, const CImpositionPage& cell) {
  if (!m_pdPage || !source.GetPage()) return;
  ASFixedMatrix D;
  PDPageGetDefaultMatrix(source.GetPage(), &D);
  ASFixedRect raw, bleed;
  source.GetCropBox(raw);
  bleed = raw;
  if (cell.trim) {
    ASFixedRect box;
    if (source.GetTrimBox(box)) raw = box;
    if (source.GetBleedBox(box)) bleed = box;
  }
  ASFixedRect B, bleedB;
  TransformRect(raw, B, D);
  TransformRect(bleed, bleedB, D);
  NormalizeRect(B);
  NormalizeRect(bleedB);
  const ASFixedRect& c = cell.cell;
  ASFixed xc = c.left, yc = c.bottom, xb = B.left, yb = B.bottom;
  switch (AdjustAlignmentForRotation(source.GetRotate(), cell.alignment)) {
    case 1:
      xc = Half(c.left, c.right), yc = Half(c.bottom, c.top);
      xb = Half(B.left, B.right), yb = Half(B.bottom, B.top);
      break;
    case 3:
    case 9: xc = c.right, yc = c.bottom, xb = B.right, yb = B.bottom; break;
    case 4:
    case 10: xc = c.left, yc = c.top, xb = B.left, yb = B.top; break;
    case 5: xc = c.right, yc = c.top, xb = B.right, yb = B.top; break;
    case 6: xc = Half(c.left, c.right), xb = Half(B.left, B.right); break;
    case 7: yc = Half(c.bottom, c.top), yb = Half(B.bottom, B.top); break;
    default: break;
  }
  ASFixedRect targetCrop;
  GetCropBox(targetCrop);
  const double tx = ASFixedToFloat(cell.offsetX - xb + targetCrop.left + xc);
  const double ty = ASFixedToFloat(cell.offsetY - yb + targetCrop.bottom + yc);
  const double bw = ASFixedToFloat(B.right - B.left), bh = ASFixedToFloat(B.top - B.bottom);
  ASFixedMatrix m;
  InitIdentityMatrix(m);
  switch (cell.rotation) {
    case 90: RotateMatrix(m, 90), TranslateMatrix(m, bh, 0); break;
    case 180: RotateMatrix(m, 180), TranslateMatrix(m, bw, bh); break;
    case 270: RotateMatrix(m, 270), TranslateMatrix(m, 0, bw); break;
    default: break;
  }
  if (cell.rotation == 0 || cell.rotation == 90 || cell.rotation == 180 || cell.rotation == 270) TranslateMatrix(m, tx, ty);
  if (cell.fit) {
    double sx = 1.0, sy = 1.0;
    source.GetFitScale(c, raw, sx, sy);
    ScaleMatrixAbout(m, std::min(sx, sy), std::min(sx, sy), xc, yc);
  }
  ASFixedRect clip = c;
  if (cell.trim) TransformRect(bleedB, clip, m);
  PlacePageAsFormInRect(source, m, clip);
  if (cell.frame) {
    CPathContainer frame;
    frame.m_tag = "PageFrame";
    frame.Add(new CPathLine(c.left, c.bottom, c.left, c.top));
    frame.Add(new CPathLine(c.left, c.top, c.right, c.top));
    frame.Add(new CPathLine(c.right, c.top, c.right, c.bottom));
    frame.Add(new CPathLine(c.right, c.bottom, c.left, c.bottom));
    AddPathObject(frame);
  }
}

bool CAcrobatPage::GetFitScale(const ASFixedRect& destination, const ASFixedRect& source, double& sx, double& sy) {
  sx = sy = 1.0;
  const double sw = ASFixedToFloat(source.right - source.left), sh = ASFixedToFloat(source.top - source.bottom);
  if (!m_pdPage || sw < 1.0 || sh < 1.0) return false;
  const double dw = ASFixedToFloat(destination.right - destination.left);
  const double dh = ASFixedToFloat(destination.top - destination.bottom);
  switch (GetRotate()) {
    case 0:
    case 180: sx = dw / sw, sy = dh / sh; break;
    case 90:
    case 270: sx = dw / sh, sy = dh / sw; break;
    default: break;
  }
  return true;
}

bool CAcrobatPage::PlacePageInGrid(CAcrobatPage& source, double scale, double x0, double y0, double gapX, double gapY,
                                   int rows, int columns, bool cropMarks, double markLength) {
  if (!m_pdPage || !source.GetPage()) return false;
  const bool scaled = std::fabs(scale - 1.0) > 0.000001;
  ASFixedRect box;
  source.AcquireContent();
  source.GetCropBox(box);
  if (scaled) ScaleFixedRect(box, scale, scale);
  const ASInt16 sourceRotation = source.GetRotate();
  CosObj xobject = CosNewNull(), resources = CosNewNull();
  if (source.GetContent()) ContentToCos(source, GetCosDoc(), kPDEContentToForm, nullptr, xobject, resources);
  const double bw = ASFixedToFloat(box.right - box.left), bh = ASFixedToFloat(box.top - box.bottom);
  double cw = bw, ch = bh;
  if (sourceRotation == 90 || sourceRotation == 270) std::swap(cw, ch);
  ASFixedMatrix D;
  PDPageGetDefaultMatrix(source.GetPage(), &D);
  if (scaled) ScaleMatrix(D, scale, scale);
  const ASInt16 targetRotation = GetRotate();
  const bool turned = targetRotation == 90 || targetRotation == 270;
  ASFixedRect media;
  GetMediaBox(media);
  const double mw = ASFixedToFloat(media.right - media.left);
  std::vector<double> edgesX, edgesY;
  if (rows > 0 && columns > 0 && source.GetContent() && AcquireContent()) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const double xc = x0 + c * (cw + gapX), yr = y0 + r * (ch + gapY);
        ASFixedMatrix P = D;
        double px = xc, py = yr;
        if (!turned) {
          TranslateMatrix(P, xc, yr);
        } else {
          ASFixedMatrix M;
          InitIdentityMatrix(M);
          RotateMatrix(M, 90);
          TranslateMatrix(M, ch, 0);
          TranslateMatrix(M, mw - ch - yr, xc);
          ConcatMatrix(M, D, P);
          px = mw - ch - yr;
          py = xc;
        }
        AddClippedForm(*this, xobject, resources, P, FloatToASFixed(px), FloatToASFixed(py), box.right - box.left,
                       box.top - box.bottom);
        if (r == 0) edgesX.push_back(px), edgesX.push_back(px + bw);
        if (c == 0) edgesY.push_back(py), edgesY.push_back(py + bh);
      }
    }
  }
  if (cropMarks && !edgesX.empty() && !edgesY.empty()) {
    const double xmin = std::min(edgesX.front(), edgesX.back()), xmax = std::max(edgesX.front(), edgesX.back());
    const double ymin = std::min(edgesY.front(), edgesY.back()), ymax = std::max(edgesY.front(), edgesY.back());
    const double gap = 9.0, n = markLength;
    CPathContainer marks;
    marks.m_tag = "CropMarks";
    for (double x : edgesX) {
      marks.Add(new CPathLine(x, ymax + gap, x, ymax + gap + n));
      marks.Add(new CPathLine(x, ymin - gap, x, ymin - gap - n));
    }
    for (double y : edgesY) {
      marks.Add(new CPathLine(xmin - gap, y, xmin - gap - n, y));
      marks.Add(new CPathLine(xmax + gap, y, xmax + gap + n, y));
    }
    AddPathObject(marks);
    marks.RemoveAll();
  }
  CommitContent();
  return true;
}
