// One page cut into several by rectangles or halves, and a page's content shifted as a whole.
#include "document/AcrobatDoc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/FixedGeometry.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The crop box in halves (mode 1) or quarters (mode 2), cut along the stored box and put in reading order
// as the page is displayed: a page shown upright reads its halves from top to bottom and each from left
// to right; a landscape page reads its halves from left to right and each from top to bottom.
void SplitIntoHalves(const CAcrobatPage& page, const ASFixedRect& crop, bool quarters, CArray<ASFixedRect>& parts) {
  ASFixedRect halves[2] = {};
  SplitFixedRect(crop, halves[0], halves[1]);
  std::vector<ASFixedRect> cut;
  for (const ASFixedRect& half : halves) {
    if (!quarters) {
      cut.push_back(half);
      continue;
    }
    ASFixedRect x{}, y{};
    SplitFixedRect(half, x, y);
    cut.push_back(x);
    cut.push_back(y);
  }
  // Top left corner of each part as displayed (y down).
  const bool landscape = page.IsLandscape();
  auto key = [&](const ASFixedRect& part) {
    ASFixedRect view = part;
    page.PageToViewRect(part, view);
    const ASFixed left = std::min(view.left, view.right), top = std::min(view.top, view.bottom);
    return landscape ? std::make_pair(left, top) : std::make_pair(top, left);
  };
  std::stable_sort(cut.begin(), cut.end(), [&](const ASFixedRect& a, const ASFixedRect& b) { return key(a) < key(b); });
  for (const ASFixedRect& part : cut) parts.Add(part);
}

}  // namespace

bool CAcrobatDoc::SplitPage(int page, int after, const CArray<ASFixedRect>& rects, int mode) {
  if (!m_pdDoc || page < 0 || page >= GetNumPages()) return false;
  // Halves and quarters come from the crop box: only explicit rectangles need a list.
  if (rects.IsEmpty() && mode <= 0) return false;
  if (mode > 2) return false;
  CAcrobatPage source;
  if (!GetPage(source, page)) return false;
  ASFixedRect crop{}, media{};
  source.GetCropBox(crop);
  source.GetMediaBox(media);
  CArray<ASFixedRect> parts;
  bool ok = false;
  DURING
    if (mode <= 0) {
      ASFixedMatrix matrix, inverse;
      PDPageGetDefaultMatrix(source.GetPage(), &matrix);
      ASFixedMatrixInvert(&inverse, &matrix);
      for (INT_PTR k = 0; k < rects.GetSize(); ++k) {
        ASFixedRect part{};
        TransformFixedRect(rects[k], part, inverse);
        parts.Add(part);
      }
    } else {
      SplitIntoHalves(source, crop, mode == 2, parts);
    }
    ok = true;
    for (INT_PTR k = 1; k < parts.GetSize() && ok; ++k) {
      CAcrobatPage made;
      ok = CreatePage(made, after + static_cast<int>(k) - 1, media);
      if (!ok) break;
      made.SetRotate(source.GetRotate());
      if (source.HasTransition()) made.SetTransition(source.GetTransition());
      made.SetDuration(source.GetDuration());
      ok = made.SetAllBoxes(parts[k]) && made.CopyContentFrom(source);
    }
    if (ok) ok = source.SetAllBoxes(parts[0]);
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::MovePageContent(int page, ASFixed dx, ASFixed dy) {
  if (!m_pdDoc) return false;
  CAcrobatPage target;
  if (!GetPage(target, page) || !target.AcquireContent()) return false;
  bool ok = false;
  DURING
    const PDEContent content = target.GetContent();
    const ASInt32 count = PDEContentGetNumElems(content);
    for (ASInt32 i = 0; i < count; ++i) CAcrobatElement(PDEContentGetElem(content, i)).Move(dx, dy);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  target.CommitContent();
  return ok;
}
