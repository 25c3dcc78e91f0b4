// Text run edits: recolouring the runs inside rectangles, splitting runs at a rectangle or into single
// characters, rewriting runs whose layout text matches a pattern.
#include "page/TextRunEdits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/ColorValue.h"
#include "foundation/FixedGeometry.h"
#include "foundation/RegularExpression.h"
#include "page/AcrobatPage.h"
#include "page/ContentWalkCallbacks.h"
#include "page/FixedMatrix.h"
#include "page/LayoutText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

ASFixedRect Normalised(const ASFixedRect& r) {
  return ASFixedRect{std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right),
                     std::min(r.top, r.bottom)};
}

bool CharCentreInside(PDEText text, ASInt32 index, const ASFixedRect& rect, const ASFixedMatrix& matrix) {
  ASFixedRect box, page;
  PDETextGetBBox(text, kPDETextChar, index, &box);
  TransformRect(box, page, matrix);
  ASFixed x = 0, y = 0;
  GetFixedRectCenter(page, x, y);
  return FixedRectContainsPoint(x, y, rect);
}

// A composite (Type0) font shows codes of one or more bytes through its CMap, never single-byte PDF text.
bool HasCompositeFont(PDEText text, ASInt32 run) {
  PDEFontAttrs attrs;
  std::memset(&attrs, 0, sizeof attrs);
  PDEFontGetAttrs(PDETextGetFont(text, kPDETextRun, run), &attrs, sizeof attrs);
  return attrs.type == ASAtomFromString("Type0");
}

// The text of the element's runs, a line break where a run starts below the one before.
bool CollectRunTextsProc(const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
  if (kind != kPDEText) return true;
  CString& text = *static_cast<CString*>(data);
  ASFixedRect previous{0, 0, 0, 0};
  const ASInt32 runs = PDETextGetNumRuns(element);
  for (ASInt32 run = 0; run < runs; ++run) {
    ASFixedRect box;
    PDETextGetBBox(element, kPDETextRun, run, &box);
    if (run > 0 && std::max(box.top, box.bottom) < std::min(previous.top, previous.bottom)) text += "\n";
    previous = box;
    const ASInt32 length = PDETextGetText(element, kPDETextRun, run, nullptr);
    std::vector<ASUns8> bytes(static_cast<size_t>(std::max(length, 0)) + 1, 0);
    PDETextGetText(element, kPDETextRun, run, bytes.data());
    text += CString(reinterpret_cast<const char*>(bytes.data()), length);
  }
  return true;
}

}  // namespace

bool SplitTextRunAtRect(PDEText text, ASInt32 run, const ASFixedRect& rect, const ASFixedMatrix& matrix) {
  const ASFixedRect area = Normalised(rect);
  const ASInt32 first = PDETextRunGetCharOffset(text, run);
  const ASInt32 count = PDETextRunGetNumChars(text, run);
  std::vector<ASInt32> splits;
  bool inside = false, firstInside = false, allInside = count > 0;
  for (ASInt32 c = first; c < first + count; ++c) {
    const bool in = CharCentreInside(text, c, area, matrix);
    if (c == first) firstInside = in;
    if (!in) allInside = false;
    if (in != inside && c != 0 && c != first) splits.push_back(c);
    inside = in;
  }
  for (ASInt32 at : splits) PDETextSplitRunAt(text, at);
  return allInside || firstInside;
}

bool ReplaceRunText(const CPageTextElement& part, const char* text) {
  if (!part.item.element || part.item.run < 0) return false;
  if (HasCompositeFont(static_cast<PDEText>(part.item.element), part.item.run)) return false;
  const ASUns32 length = text ? static_cast<ASUns32>(std::strlen(text)) : 0;
  std::vector<char> buffer(2 * static_cast<size_t>(length) + 2, 0);
  const ASInt32 written = length ? PDXlateToPDFDocEncEx(false, text, length, buffer.data(),
                                                        static_cast<ASUns32>(buffer.size()))
                                 : 0;
  PDETextReplaceChars(static_cast<PDEText>(part.item.element), kPDETextRun, part.item.run,
                      reinterpret_cast<const ASUns8*>(buffer.data()), written);
  return true;
}

bool CAcrobatPage::SetTextColorInRects(const CFixedRectArray& rects, const CColorValue& color) {
  const char* spaceName = color.m_space == CColorValue::kRGB    ? "DeviceRGB"
                          : color.m_space == CColorValue::kCMYK ? "DeviceCMYK"
                                                                : "DeviceGray";
  RunRecolorData recolor;
  for (INT_PTR i = 0; i < rects.GetSize(); ++i) recolor.rects.Add(Normalised(rects[i]));
  recolor.color = color;
  recolor.page = this;
  recolor.space = PDEColorSpaceCreateFromName(ASAtomFromString(spaceName));
  bool changed = false;
  DURING
    changed = ModifyElements(SetRunColorInRectsProc, &recolor);
  HANDLER
    PDERelease(recolor.space);
    RERAISE();
  END_HANDLER
  PDERelease(recolor.space);
  return changed;
}

bool CAcrobatPage::SetTextColorInRect(const ASFixedRect& rect, const CColorValue& color) {
  CFixedRectArray rects;
  rects.Add(rect);
  return SetTextColorInRects(rects, color);
}

bool CAcrobatPage::SplitAllRunsPerChar() {
  int any = 1;
  const bool changed = ModifyElements(SplitRunsPerCharProc, &any);
  // Written back while the split content is still held: a plain release would drop the splits.
  CommitContent();
  return changed;
}

bool CAcrobatPage::RewriteRunsMatching(const char* pattern) {
  const bool held = m_bContentAcquired;
  PageTextParts parts;
  CString text;
  const ASFixedRect noArea{0, 0, 0, 0};
  GetLayoutTextParts(true, noArea, false, parts, text);
  CRegularExpression expression;
  if (!parts.IsEmpty() && expression.Compile(pattern, 0)) {
    int offset = 0, start = 0, length = 0;
    while (offset < text.GetLength() && expression.Find(text, offset, 0, start, length)) {
      int partStart = 0;
      for (POSITION pos = parts.GetHeadPosition(); pos;) {
        const CPageTextElement& part = parts.GetNext(pos);
        const bool overlaps = partStart < start + length && start < partStart + part.length;
        partStart += part.length;
        if (!overlaps || !part.hasElement) continue;
        if (ReplaceRunText(part, part.text)) m_bContentChanged = true;
      }
      // Matches are not empty, so the search moves on.
      offset = start + std::max(length, 1);
    }
  }
  // The records point into the content: they go before it is given back.
  ClearElements();
  if (!held) ReleaseContent();
  return false;
}

void CAcrobatPage::WalkRunTexts() {
  CString text;
  ForEachElement(CollectRunTextsProc, &text);
}
