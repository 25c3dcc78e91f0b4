#include "tools/TextSelections.h"

#include "platform/hostapi/HostCalls.h"

namespace {

// The view's selection when it is text; null otherwise.
PDTextSelect ViewTextSelection(AVDoc view) {
  if (!view || AVDocGetSelectionType(view) != ASAtomFromString("Text")) return nullptr;
  return static_cast<PDTextSelect>(AVDocGetSelection(view));
}

}  // namespace

ASBool CollectSelectionQuadProc(void* procObj, ASInt32 page, ASFixedQuad quad) {
  if (!procObj) return false;
  CPageTextSelection record;
  record.Page = page;
  record.TopLeft = quad.tl;
  record.TopRight = quad.tr;
  record.BottomLeft = quad.bl;
  record.BottomRight = quad.br;
  static_cast<CPageTextSelectionArray*>(procObj)->Add(record);
  return true;
}

bool GetTextSelectQuads(AVDoc view, PDTextSelect selection, CPageTextSelectionArray& quads) {
  quads.RemoveAll();
  if (!view || !selection) return false;
  PDTextSelectEnumQuads(selection, CollectSelectionQuadProc, &quads);
  return true;
}

bool GetViewSelectionQuads(AVDoc view, CPageTextSelectionArray& quads) {
  const PDTextSelect selection = ViewTextSelection(view);
  if (!selection) {
    quads.RemoveAll();
    return false;
  }
  return GetTextSelectQuads(view, selection, quads);
}

bool GetTextSelectionBounds(AVDoc view, int& page, ASFixedRect& rect) {
  const PDTextSelect selection = ViewTextSelection(view);
  if (!selection) return false;
  page = PDTextSelectGetPage(selection);
  PDTextSelectGetBoundingRect(selection, &rect);
  return true;
}

void MergeSelectionQuads(CPageTextSelectionArray& quads) {
  if (quads.GetSize() < 2) return;
  CPageTextSelectionArray merged;
  CPageTextSelection current = quads[0];
  for (INT_PTR i = 1; i < quads.GetSize(); ++i) {
    CPageTextSelection joined;
    if (MergePageTextSelections(current, quads[i], joined)) {
      current = joined;
    } else {
      merged.Add(current);
      current = quads[i];
    }
  }
  merged.Add(current);
  quads.Copy(merged);
}
