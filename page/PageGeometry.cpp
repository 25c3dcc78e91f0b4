// CAcrobatPage: boxes, rotation, page facts and the conversions between page space and view space.
#include "page/AcrobatPage.h"

#include "foundation/FixedGeometry.h"
#include "page/ContentWalkCallbacks.h"
#include "platform/hostapi/HostCalls.h"

bool CAcrobatPage::GetCropBox(ASFixedRect& box) const {
  if (!m_pdPage) return false;
  PDPageGetCropBox(m_pdPage, &box);
  return true;
}

bool CAcrobatPage::GetMediaBox(ASFixedRect& box) const {
  if (!m_pdPage) return false;
  PDPageGetMediaBox(m_pdPage, &box);
  return true;
}

bool CAcrobatPage::GetBBox(ASFixedRect& box) const {
  if (!m_pdPage) return false;
  PDPageGetBBox(m_pdPage, &box);
  return true;
}

bool CAcrobatPage::GetNamedBox(const char* name, ASFixedRect& box) const {
  if (!m_pdPage) return false;
  // The host answers every box with its default; only a box the page itself holds counts here.
  if (!CosDictKnown(PDPageGetCosObj(m_pdPage), ASAtomFromString(name))) return false;
  return PDPageGetBox(m_pdPage, ASAtomFromString(name), &box) != 0;
}

bool CAcrobatPage::GetArtBox(ASFixedRect& box) const { return GetNamedBox("ArtBox", box); }

bool CAcrobatPage::GetBleedBox(ASFixedRect& box) const { return GetNamedBox("BleedBox", box); }

bool CAcrobatPage::GetTrimBox(ASFixedRect& box) const { return GetNamedBox("TrimBox", box); }

bool CAcrobatPage::GetViewCropBox(ASFixedRect& box) const {
  ASFixedRect c;
  if (!GetCropBox(c)) return false;
  switch (GetRotate()) {
    case 0: box = c; break;
    case 90: box = ASFixedRect{c.bottom, c.left, c.top, c.right}; break;
    case 180: box = ASFixedRect{c.right, c.bottom, c.left, c.top}; break;
    case 270: box = ASFixedRect{c.top, c.right, c.bottom, c.left}; break;
    default: break;
  }
  return true;
}

ASInt16 CAcrobatPage::GetRotate() const { return static_cast<ASInt16>(PDPageGetRotate(m_pdPage)); }

PDTrans CAcrobatPage::GetTransition() const { return PDPageGetTransition(m_pdPage); }

ASFixed CAcrobatPage::GetDuration() const { return PDPageGetDuration(m_pdPage); }

bool CAcrobatPage::SetMediaBox(const ASFixedRect& box) {
  if (!m_pdPage) return false;
  PDPageSetMediaBox(m_pdPage, box);
  return true;
}

namespace {

bool SetNamedBox(PDPage page, const char* name, const ASFixedRect& box) {
  if (!page) return false;
  PDPageSetBox(page, ASAtomFromString(name), box);
  return true;
}

}  // namespace

bool CAcrobatPage::SetTrimBox(const ASFixedRect& box) { return SetNamedBox(m_pdPage, "TrimBox", box); }

bool CAcrobatPage::SetArtBox(const ASFixedRect& box) { return SetNamedBox(m_pdPage, "ArtBox", box); }

bool CAcrobatPage::SetBleedBox(const ASFixedRect& box) { return SetNamedBox(m_pdPage, "BleedBox", box); }

bool CAcrobatPage::SetAllBoxes(const ASFixedRect& box) {
  return SetMediaBox(box) && SetCropBox(box) && SetTrimBox(box) && SetArtBox(box) && SetBleedBox(box);
}

void CAcrobatPage::SetRotate(ASInt16 rotation) { PDPageSetRotate(m_pdPage, rotation); }

void CAcrobatPage::SetDuration(ASFixed duration) { PDPageSetDuration(m_pdPage, duration); }

void CAcrobatPage::SetTransition(PDTrans transition) { PDPageSetTransition(m_pdPage, transition); }

bool CAcrobatPage::HasTransition() const {
  if (!m_pdPage) return false;
  return !PDTransEqual(PDPageGetTransition(m_pdPage), PDTransNull());
}

bool CAcrobatPage::IsLandscape() const {
  ASFixedRect c;
  if (!GetCropBox(c)) return false;
  const ASFixed width = GetFixedRectWidth(c);
  const ASFixed height = GetFixedRectHeight(c);
  const ASInt16 rotate = GetRotate();
  const bool quarter = rotate == 90 || rotate == 270;
  return width > height ? !quarter : quarter;
}

int CAcrobatPage::GetPageNumber() const { return m_pdPage ? PDPageGetNumber(m_pdPage) : -1; }

PDDoc CAcrobatPage::GetDoc() const { return m_pdPage ? PDPageGetDoc(m_pdPage) : nullptr; }

int CAcrobatPage::GetNumAnnots() const { return m_pdPage ? PDPageGetNumAnnots(m_pdPage) : -1; }

bool CAcrobatPage::PageToViewRect(const ASFixedRect& p, ASFixedRect& view) const {
  ASFixedRect c;
  if (!GetCropBox(c)) return false;
  const ASFixed L = c.left, T = c.top, R = c.right, B = c.bottom;
  switch (GetRotate()) {
    case 90: view = ASFixedRect{p.bottom - B, p.left - L, p.top - B, p.right - L}; break;
    case 180: view = ASFixedRect{R - p.right, p.bottom - B, R - p.left, p.top - B}; break;
    case 270: view = ASFixedRect{T - p.top, R - p.right, T - p.bottom, R - p.left}; break;
    default: view = ASFixedRect{p.left - L, T - p.top, p.right - L, T - p.bottom}; break;
  }
  return true;
}

bool CAcrobatPage::ViewToPageRect(const ASFixedRect& v, ASFixedRect& page) const {
  ASFixedRect c;
  if (!GetCropBox(c)) return false;
  const ASFixed L = c.left, T = c.top, R = c.right, B = c.bottom;
  switch (GetRotate()) {
    case 90: page = ASFixedRect{v.top + L, v.right + B, v.bottom + L, v.left + B}; break;
    case 180: page = ASFixedRect{R - v.right, v.bottom + B, R - v.left, v.top + B}; break;
    case 270: page = ASFixedRect{R - v.bottom, T - v.left, R - v.top, T - v.right}; break;
    default: page = ASFixedRect{v.left + L, T - v.top, v.right + L, T - v.bottom}; break;
  }
  return true;
}

bool CAcrobatPage::PageToViewPoint(const ASFixedPoint& p, ASFixedPoint& view) const {
  ASFixedRect c;
  if (!GetCropBox(c)) return false;
  const ASFixed L = c.left, T = c.top, R = c.right, B = c.bottom;
  switch (GetRotate()) {
    case 90: view = ASFixedPoint{p.v - B, p.h - L}; break;
    case 180: view = ASFixedPoint{R - p.h, p.v - B}; break;
    case 270: view = ASFixedPoint{T - p.v, R - p.h}; break;
    default: view = ASFixedPoint{p.h - L, T - p.v}; break;
  }
  return true;
}

bool CAcrobatPage::ViewToPagePoint(const ASFixedPoint& v, ASFixedPoint& page) const {
  ASFixedRect c;
  if (!GetCropBox(c)) return false;
  const ASFixed L = c.left, T = c.top, R = c.right, B = c.bottom;
  switch (GetRotate()) {
    case 90: page = ASFixedPoint{v.v + L, v.h + B}; break;
    case 180: page = ASFixedPoint{R - v.h, v.v + B}; break;
    case 270: page = ASFixedPoint{R - v.v, T - v.h}; break;
    default: page = ASFixedPoint{v.h + L, T - v.v}; break;
  }
  return true;
}

bool CAcrobatPage::GetContentBBox(ASFixedRect& box, bool includeAnnots) {
  if (!m_pdPage) return false;
  ContentBoxData data;
  ForEachElement(ContentBBoxProc, &data);
  if (includeAnnots) {
    const ASInt32 count = PDPageGetNumAnnots(m_pdPage);
    for (ASInt32 i = 0; i < count; ++i) {
      const PDAnnot annot = PDPageGetAnnot(m_pdPage, i);
      if (!PDAnnotIsValid(annot)) continue;
      ASFixedRect r;
      PDAnnotGetRect(annot, &r);
      if (data.found) {
        UnionFixedRect(data.box, r, data.box);
      } else {
        data.box = r;
        data.found = 1;
      }
    }
  }
  if (!data.found) return false;
  box = data.box;
  return true;
}
