#include "page/ContentWalkCallbacks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/FixedGeometry.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "page/BatesText.h"
#include "page/FixedMatrix.h"
#include "page/TextRunEdits.h"
#include "page/TextRuns.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The order number of the text element that CollectTextRunsProc visits next.
ASInt32 g_textRunOrder = 0;

const ASUns16 kFollowedBySpace = 0x0800;
const ASUns16 kLastOnLine = 0x8000;
const ASUns32 kWordTextFlags = 64;

// A word's text with the separators its attributes call for.
void AppendWord(PDWord word, CStringW& text) {
  CStringW w;
  GetWordText(word, kWordTextFlags, w);
  text += w;
  const ASUns16 attr = PDWordGetAttr(word);
  if (attr & kFollowedBySpace) text += u' ';
  if (attr & kLastOnLine) text += u'\n';
}

// The larger of the two overlap ratios of the rectangles.
double Overlap(const ASFixedRect& a, const ASFixedRect& b) {
  return std::max(GetFixedRectOverlapRatio(a, b), GetFixedRectOverlapRatio(b, a));
}

ASFixedRect Normalised(const ASFixedRect& r) {
  return ASFixedRect{std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right),
                     std::min(r.top, r.bottom)};
}

}  // namespace

bool ImageCompressionProc(const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
  auto& test = *static_cast<CompressionTestData*>(data);
  if (element) ++test.visited;
  if (element && kind == kPDEImage && PDEImageIsCosObj(element)) {
    const CosObj stream = PDEImageGetCosObj(element);
    if (CosObjGetType(stream) == CosStream) {
      const ASInt32 streamLength = CosStreamLength(stream);
      const ASInt32 dataLength = PDEImageGetDataLen(element);
      if (streamLength >= 1 && dataLength >= 1 && static_cast<double>(streamLength) / dataLength < test.ratio) {
        test.result = true;
        return true;
      }
    }
  }
  test.result = false;
  return false;
}

bool ContentBBoxProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data) {
  if (kind == kPDEForm) return true;
  auto& found = *static_cast<ContentBoxData*>(data);
  ASFixedRect box;
  if (CAcrobatElement(element).GetBBox(&box, &position.matrix)) {
    if (found.found) {
      UnionFixedRect(found.box, box, found.box);
    } else {
      found.box = box;
      found.found = 1;
    }
  }
  return true;
}

bool CountImagesProc(const CElementPosition&, PDEElement, ASInt32 kind, void* data) {
  if (kind == kPDEImage) ++*static_cast<ASInt32*>(data);
  return true;
}

bool KeepInRectProc(const CElementPosition& position, PDEElement element, ASInt32, void* data) {
  ASFixedRect box;
  if (!CAcrobatElement(element).GetBBox(&box, &position.matrix)) return true;
  return FixedRectsIntersect(box, *static_cast<const ASFixedRect*>(data));
}

bool CollectClipProc(const CElementPosition&, PDEElement element, ASInt32, void* data) {
  const PDEClip clip = PDEElementGetClip(element);
  if (clip) PDEClipFlattenedEnumElems(clip, AddElementToMapProc, data);
  return true;
}

bool BatesFormProc(const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
  if (kind == kPDEForm) CollectBatesFormText(element, *static_cast<CString*>(data));
  return true;
}

bool TextRunTextProc(const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
  if (kind != kPDEText) return true;
  CString& text = *static_cast<CString*>(data);
  text.Empty();
  const ASInt32 runs = PDETextGetNumRuns(element);
  for (ASInt32 i = 0; i < runs; ++i) {
    ASInt32 length = 0;
    char* runText = GetTextRunHostText(element, i, length);
    if (!runText) continue;
    text += CString(runText, length);
    std::free(runText);
  }
  return true;
}

bool ScaleElementProc(const CElementPosition&, PDEElement element, ASInt32, void* data) {
  const auto& f = *static_cast<const ScaleFactors*>(data);
  CAcrobatElement(element).Scale(f.sx, f.sy);
  return true;
}

bool CollectTextRunsProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data) {
  if (kind != kPDEText || !data) return true;
  CAcrobatPage& page = *static_cast<CAcrobatPage*>(data);
  const ASInt32 runs = PDETextGetNumRuns(element);
  for (ASInt32 i = 0; i < runs; ++i) {
    DURING
      ASFixedRect box, mapped;
      PDETextGetBBox(element, kPDETextRun, i, &box);
      TransformRect(box, mapped, position.matrix);
      mapped = Normalised(mapped);
      if (!page.m_bClipSet || FixedRectsIntersect(mapped, page.m_clipRect)) {
        CPageElementItem item;
        item.element = element;
        item.kind = kPDEText;
        item.box = mapped;
        item.matrix = position.matrix;
        item.run = i;
        item.order = g_textRunOrder;
        // Held by the record: the runs of a form are read after the walk has let go of the form's content.
        PDEAcquire(element);
        page.m_elements.Add(item);
      }
    HANDLER
    END_HANDLER
  }
  ++g_textRunOrder;
  return true;
}

bool MoveElementProc(const CElementPosition&, PDEElement element, ASInt32, void* data) {
  const auto& d = *static_cast<const MoveDistance*>(data);
  CAcrobatElement(element).Move(d.dx, d.dy);
  return true;
}

bool SetRunColorInRectsProc(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data) {
  if (kind != kPDEText || !data) return false;
  auto& recolor = *static_cast<RunRecolorData*>(data);
  bool recolored = false;
  // Splits add runs after the current one, so the count is read again each time.
  for (ASInt32 run = 0; run < PDETextGetNumRuns(element); ++run) {
    for (INT_PTR r = 0; r < recolor.rects.GetSize(); ++r) {
      const ASFixedRect& rect = recolor.rects[r];
      bool inside = false;
      // A run the host cannot measure (no font to place its characters) keeps its colour.
      DURING
        inside = TextRunOverlapsRect(element, run, position.matrix, rect) &&
                 SplitTextRunAtRect(element, run, rect, position.matrix);
      HANDLER
        inside = false;
      END_HANDLER
      if (!inside) continue;
      SetRunColor(recolor.space, element, run, recolor.color);
      recolored = true;
      if (recolor.page && recolor.page->m_bContentAcquired) recolor.page->m_bContentChanged = true;
    }
  }
  return recolored;
}

bool SplitRunsPerCharProc(const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
  if (kind != kPDEText || !data) return true;
  DURING
    const ASInt32 chars = PDETextGetNumChars(element);
    for (ASInt32 i = 0; i < chars; ++i) PDETextSplitRunAt(element, i);
  HANDLER
  END_HANDLER
  return true;
}

bool TransformElementProc(const CElementPosition&, PDEElement element, ASInt32, void* data) {
  CAcrobatElement(element).Transform(*static_cast<const ASFixedMatrix*>(data));
  return true;
}

void ResetTextRunOrder() { g_textRunOrder = 0; }

ASBool CollectPageWordsProc(PDWordFinder, PDWord word, ASInt32, void* data) {
  CWordCollector& collector = *static_cast<CWordCollector*>(data);
  bool take = !collector.m_useArea;
  const ASInt16 quads = take ? 0 : PDWordGetNumQuads(word);
  for (ASInt16 q = 0; q < quads && !take; ++q) {
    ASFixedQuad quad;
    PDWordGetNthQuad(word, q, &quad);
    ASFixedRect box;
    GetQuadBoundingFixedRect(quad, box);
    for (INT_PTR a = 0; a < collector.m_areas.GetSize() && !take; ++a)
      take = Overlap(collector.m_areas[a], box) >= collector.m_threshold;
  }
  if (take) AppendWord(word, collector.m_text);
  return true;
}

ASBool CollectWordsPerRectProc(PDWordFinder, PDWord word, ASInt32, void* data) {
  WordsPerRectData& words = *static_cast<WordsPerRectData*>(data);
  const ASInt16 quads = PDWordGetNumQuads(word);
  for (ASInt16 q = 0; q < quads; ++q) {
    ASFixedQuad quad;
    PDWordGetNthQuad(word, q, &quad);
    ASFixedRect box;
    GetQuadBoundingFixedRect(quad, box);
    for (INT_PTR j = 0; j < words.rects.GetSize() && j < words.texts.GetSize(); ++j)
      if (Overlap(words.rects[j], box) >= 0.5) AppendWord(word, words.texts[j]);
  }
  return true;
}

ASBool HasWordProc(PDWordFinder, PDWord word, ASInt32, void* data) {
  if (PDWordGetNumQuads(word) < 1) return true;
  *static_cast<BYTE*>(data) = 1;
  return false;
}

ASBool TransformPatternProc(CosObj, CosObj value, void* data) {
  if (CosObjGetType(value) != CosDict) return true;
  const ASAtom key = ASAtomFromString("Matrix");
  ASFixedMatrix m;
  InitIdentityMatrix(m);
  if (CosDictKnown(value, key)) {
    const CosObj array = CosDictGet(value, key);
    if (CosObjGetType(array) != CosArray || CosArrayLength(array) < 6) return true;
    ASFixed* entries[6] = {&m.a, &m.b, &m.c, &m.d, &m.h, &m.v};
    for (int i = 0; i < 6; ++i) {
      const CosObj item = CosArrayGet(array, i);
      *entries[i] = CosObjGetType(item) == CosInteger ? Int32ToFixed(CosIntegerValue(item)) : CosFixedValue(item);
    }
  }
  ASFixedMatrix result;
  ConcatMatrix(*static_cast<const ASFixedMatrix*>(data), m, result);
  const CosDoc doc = CosObjGetDoc(value);
  const CosObj array = CosNewArray(doc, false, 6);
  const ASFixed values[6] = {result.a, result.b, result.c, result.d, result.h, result.v};
  for (int i = 0; i < 6; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, values[i]));
  CosDictPut(value, key, array);
  return true;
}

ASBool AddElementToMapProc(PDEElement element, void* data) {
  static_cast<CClipElementMap*>(data)->SetAt(element, 1);
  return true;
}

void SetRunColor(PDEColorSpace space, PDEText text, ASInt32 run, const CColorValue& color) {
  PDEGraphicState state;
  std::memset(&state, 0, sizeof state);
  PDETextGetGState(text, kPDETextRun, run, &state, sizeof state);
  state.fillColorSpec.space = space;
  state.strokeColorSpec.space = space;
  color.CopyComponentsTo(state.fillColorSpec);
  color.CopyComponentsTo(state.strokeColorSpec);
  state.wasSetFlags |= kPDEFillCSpaceWasSet | kPDEStrokeCSpaceWasSet | kPDEFillCValueWasSet | kPDEStrokeCValueWasSet;
  PDETextRunSetGState(text, run, &state, sizeof state);
}

bool AppendTextPart(PageTextParts& parts, const char* text) {
  CPageTextElement part;
  part.text = text;
  part.length = part.text.GetLength();
  part.hasElement = 0;
  parts.AddTail(part);
  return true;
}

bool AppendTextPartWithItem(PageTextParts& parts, const char* text, const CPageElementItem& item) {
  CPageTextElement part;
  part.text = text;
  part.length = part.text.GetLength();
  part.hasElement = 1;
  part.item = item;
  parts.AddTail(part);
  return true;
}

int CompareLinePosition(ASInt16 rotation, const ASFixedRect& a, const ASFixedRect& b) {
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return 0;
  const ASFixed ha = FloatToASFixed(GetLineHeightForRotation(rotation, a)) / 4;
  const ASFixed hb = FloatToASFixed(GetLineHeightForRotation(rotation, b)) / 4;
  switch (rotation) {
    case 0:
      if (b.top - a.bottom < hb && a.bottom - b.bottom > 2 * hb) return -1;
      if (a.top - b.bottom < ha && b.bottom - a.bottom > 2 * ha) return 1;
      break;
    case 90:
      if (a.left - b.right < hb && b.right - a.right > 2 * hb) return -1;
      if (b.left - a.right < ha && a.right - b.right > 2 * ha) return 1;
      break;
    case 180:
      // Upside down, lines follow each other up the page: a later line lies above.
      if (a.bottom - b.top < hb && b.top - a.top > 2 * hb) return -1;
      if (b.bottom - a.top < ha && a.top - b.top > 2 * ha) return 1;
      break;
    default:
      if (b.left - a.right < hb && a.right - b.right > 2 * hb) return -1;
      if (a.left - b.right < ha && b.right - a.right > 2 * ha) return 1;
      break;
  }
  return 0;
}
