#include "page/AcrobatElement.h"

#include <algorithm>
#include <functional>

#include "foundation/FixedGeometry.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const int kNoElementType = 18;

typedef std::function<void(ASFixedMatrix&)> MatrixChange;

// The shared pattern of the four geometric operations on a non-text element.
bool ChangeElement(PDEElement element, int type, const MatrixChange& change,
                   const std::function<bool(CPDEText&)>& onText) {
  bool ok = true;
  DURING
    if (type == kPDEText) {
      CPDEText text;
      text.Attach(element);
      onText(text);
    } else if (type != kPDEContainer && type != kPDEGroup) {
      ASFixedMatrix m;
      PDEElementGetMatrix(element, &m);
      change(m);
      PDEElementSetMatrix(element, &m);
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

// The same change on the text matrix of every run.
bool ChangeRuns(PDEText text, int runs, const MatrixChange& change) {
  bool ok = true;
  DURING
    for (int i = 0; i < runs; ++i) {
      ASFixedMatrix m;
      PDETextGetTextMatrix(text, kPDETextRun, i, &m);
      change(m);
      PDETextRunSetTextMatrix(text, i, &m);
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

MatrixChange MoveBy(ASFixed dx, ASFixed dy) {
  return [dx, dy](ASFixedMatrix& m) {
    m.h += dx;
    m.v += dy;
  };
}
MatrixChange ScaleBy(double sx, double sy) {
  return [sx, sy](ASFixedMatrix& m) { ScaleMatrix(m, sx, sy); };
}
MatrixChange PlaceAt(ASFixed x, ASFixed y) {
  return [x, y](ASFixedMatrix& m) {
    m.h = x;
    m.v = y;
  };
}
MatrixChange TransformBy(const ASFixedMatrix& matrix) {
  return [matrix](ASFixedMatrix& m) { ConcatMatrix(matrix, m, m); };
}

}  // namespace

CAcrobatElement::CAcrobatElement() : m_element(nullptr), m_owned(false) {}

CAcrobatElement::CAcrobatElement(PDEElement element) : m_element(element), m_owned(false) {}

CAcrobatElement::~CAcrobatElement() { Release(); }

void CAcrobatElement::Release() {
  if (!m_owned) return;
  if (m_element) PDERelease(m_element);
  m_element = nullptr;
  m_owned = false;
}

void CAcrobatElement::Attach(PDEElement element) {
  Release();
  m_element = element;
  m_owned = false;
}

void CAcrobatElement::AttachCopy(PDEElement element) {
  Release();
  m_element = PDEElementCopy(element, 1);
  m_owned = true;
}

int CAcrobatElement::GetType() const { return m_element ? PDEObjectGetType(m_element) : kNoElementType; }

bool CAcrobatElement::GetTextRunsBBox(ASFixedRect* box) const {
  const ASInt32 runs = PDETextGetNumRuns(m_element);
  bool found = false;
  for (ASInt32 i = 0; i < runs; ++i) {
    if (PDETextRunGetNumChars(m_element, i) < 1) continue;
    ASFixedRect r;
    PDETextGetBBox(m_element, kPDETextRun, i, &r);
    if (r.left == r.right || r.top == r.bottom) continue;
    if (found) {
      UnionFixedRect(*box, r, *box);
    } else {
      *box = r;
      found = true;
    }
  }
  return found;
}

bool CAcrobatElement::GetBBox(ASFixedRect* box, const ASFixedMatrix* matrix) const {
  if (!m_element || !box) return false;
  *box = ASFixedRect{0, 0, 0, 0};
  bool ok = true;
  DURING
    if (GetType() == kPDEText) {
      ok = GetTextRunsBBox(box);
    } else {
      PDEElementGetBBox(m_element, box);
    }
    if (ok && matrix) {
      ASFixedRect t;
      TransformRect(*box, t, *matrix);
      box->left = std::min(t.left, t.right);
      box->right = std::max(t.left, t.right);
      box->bottom = std::min(t.bottom, t.top);
      box->top = std::max(t.bottom, t.top);
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok && IsFixedRectValid(*box);
}

bool CAcrobatElement::IntersectsRect(const ASFixedRect& rect, const ASFixedMatrix* matrix) const {
  ASFixedRect box;
  return GetBBox(&box, matrix) && FixedRectsIntersect(box, rect);
}

bool CAcrobatElement::IsAtPoint(ASFixedPoint point) const {
  if (!m_element) return false;
  bool at = false;
  DURING
    at = PDEElementIsAtPoint(m_element, point) != 0;
  HANDLER
    at = false;
  END_HANDLER
  return at;
}

bool CAcrobatElement::IsAtRect(ASFixedRect rect) const {
  if (!m_element) return false;
  bool at = false;
  DURING
    at = PDEElementIsAtRect(m_element, rect) != 0;
  HANDLER
    at = false;
  END_HANDLER
  return at;
}

bool CAcrobatElement::RemoveClip() {
  if (!m_element) return false;
  PDEClip clip = PDEElementGetClip(m_element);
  if (clip) PDEClipRemoveElems(clip, 0, PDEClipGetNumElems(clip));
  return true;
}

bool CAcrobatElement::Move(ASFixed dx, ASFixed dy) {
  if (!m_element) return false;
  return ChangeElement(m_element, GetType(), MoveBy(dx, dy), [&](CPDEText& t) { return t.Move(dx, dy); });
}

bool CAcrobatElement::Scale(double sx, double sy) {
  if (!m_element) return false;
  return ChangeElement(m_element, GetType(), ScaleBy(sx, sy), [&](CPDEText& t) { return t.Scale(sx, sy); });
}

bool CAcrobatElement::SetPosition(ASFixed x, ASFixed y) {
  if (!m_element) return false;
  return ChangeElement(m_element, GetType(), PlaceAt(x, y), [&](CPDEText& t) { return t.SetPosition(x, y); });
}

bool CAcrobatElement::Transform(const ASFixedMatrix& matrix) {
  if (!m_element) return false;
  return ChangeElement(m_element, GetType(), TransformBy(matrix), [&](CPDEText& t) { return t.Transform(matrix); });
}

CPDEText::CPDEText() = default;

CPDEText::~CPDEText() = default;

int CPDEText::GetNumRuns() const { return m_element ? PDETextGetNumRuns(m_element) : 0; }

bool CPDEText::Move(ASFixed dx, ASFixed dy) { return ChangeRuns(m_element, GetNumRuns(), MoveBy(dx, dy)); }

bool CPDEText::Scale(double sx, double sy) { return ChangeRuns(m_element, GetNumRuns(), ScaleBy(sx, sy)); }

bool CPDEText::SetPosition(ASFixed x, ASFixed y) { return ChangeRuns(m_element, GetNumRuns(), PlaceAt(x, y)); }

bool CPDEText::Transform(const ASFixedMatrix& matrix) {
  return ChangeRuns(m_element, GetNumRuns(), TransformBy(matrix));
}
