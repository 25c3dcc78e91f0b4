// One page cut into several by rectangles or halves, and a page's content shifted as a whole.
#include "document/AcrobatDoc.h"
#include "foundation/FixedGeometry.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The crop box in halves (mode 1) or quarters (mode 2), in reading order as the page is displayed. The
// cuts follow the stored box; a landscape page reads its halves side by side.
void SplitIntoHalves(const ASFixedRect& crop, bool landscape, bool quarters, CArray<ASFixedRect>& parts) {
  ASFixedRect a{}, b{};
  SplitFixedRect(crop, a, b);
  const ASFixedRect halves[2] = {landscape ? a : b, landscape ? b : a};
  for (const ASFixedRect& half : halves) {
    if (!quarters) {
      parts.Add(half);
      continue;
    }
    ASFixedRect x{}, y{};
    SplitFixedRect(half, x, y);
    parts.Add(landscape ? y : x);
    parts.Add(landscape ? x : y);
  }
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
      SplitIntoHalves(crop, source.IsLandscape(), mode == 2, parts);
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
