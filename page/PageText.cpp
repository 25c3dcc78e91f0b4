// CAcrobatPage: the page's text as the host's word finder sees it, in areas, quadrilaterals and markup,
// and the text that annotations carry.
#include "page/AcrobatPage.h"

#include "foundation/FixedGeometry.h"
#include "foundation/TextEncoding.h"
#include "page/AnnotHelpers.h"
#include "page/ContentWalkCallbacks.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASFixedRect kNoArea{0, 0, 0, 0};
// Page text carries the words of free-text boxes too: the word finder does not see annotations, and the
// readers of page text (splitting, queries, fingerprints) expect what the page shows.
const bool kSkipFreeText = false;

CString ToAnsi(const CStringW& text) {
  CString out;
  if (!text.IsEmpty()) WideToAnsi(text.GetString(), text.GetLength(), out);
  return out;
}

// "Subj" and then "Contents" of the annotation, each a string, as lines of the text.
void AppendAnnotEntries(PDAnnot annot, CString& text) {
  const CosObj dict = PDAnnotGetCosObj(annot);
  for (const char* key : {"Subj", "Contents"}) {
    const ASAtom atom = ASAtomFromString(key);
    if (!CosDictKnown(dict, atom)) continue;
    const CosObj value = CosDictGet(dict, atom);
    if (CosObjGetType(value) != CosString) continue;
    CString entry;
    GetCosStringText(value, entry, true, true);
    if (entry.IsEmpty()) continue;
    if (!text.IsEmpty()) text += "\r\n";
    text += entry;
  }
}

// The annotation's rectangle meets the page-space area.
bool AnnotInArea(PDAnnot annot, const ASFixedRect& area) {
  ASFixedRect r;
  PDAnnotGetRect(annot, &r);
  return FixedRectsIntersect(r, area);
}

}  // namespace

bool CAcrobatPage::GetTextW(PDWordFinder wordFinder, const ASFixedRect& viewArea, bool useArea, CStringW& text,
                            bool includeAnnotText, double threshold) {
  text.Empty();
  if (!wordFinder) return false;
  CWordCollector collector;
  if (useArea) {
    ASFixedRect area;
    if (ViewToPageRect(viewArea, area)) collector.m_areas.Add(area);
  }
  collector.m_useArea = useArea;
  collector.m_threshold = threshold;
  bool result = false;
  DURING
    result = PDWordFinderEnumWords(wordFinder, GetPageNumber(), CollectPageWordsProc, &collector) != 0;
    text = collector.m_text;
    if (includeAnnotText) {
      if (!text.IsEmpty()) text += u"\r\n";
      CString annots;
      if (GetAnnotText(annots, viewArea, useArea, kSkipFreeText)) text += CStringW(annots);
    }
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

bool CAcrobatPage::GetText(PDWordFinder wordFinder, const ASFixedRect& viewArea, bool useArea, CString& text,
                           bool includeAnnotText) {
  CStringW wide;
  const bool result = GetTextW(wordFinder, viewArea, useArea, wide, includeAnnotText, 0.5);
  text = ToAnsi(wide);
  return result;
}

bool CAcrobatPage::GetTextInRectW(PDWordFinder wordFinder, const CFixedRectArray& viewRects, bool useArea,
                                  CStringW& text, bool includeAnnotText, double threshold) {
  text.Empty();
  if (!wordFinder) return false;
  CWordCollector collector;
  if (useArea) {
    for (INT_PTR i = 0; i < viewRects.GetSize(); ++i) {
      ASFixedRect area;
      if (ViewToPageRect(viewRects[i], area)) collector.m_areas.Add(area);
    }
  }
  collector.m_useArea = useArea;
  collector.m_threshold = threshold;
  const bool result = PDWordFinderEnumWords(wordFinder, GetPageNumber(), CollectPageWordsProc, &collector) != 0;
  text = collector.m_text;
  if (includeAnnotText) {
    if (!text.IsEmpty()) text += u"\r\n";
    for (INT_PTR i = 0; i < viewRects.GetSize(); ++i) {
      CString annots;
      if (GetAnnotText(annots, viewRects[i], useArea, kSkipFreeText)) text += CStringW(annots);
    }
  }
  return result;
}

bool CAcrobatPage::GetTextInRect(PDWordFinder wordFinder, const CFixedRectArray& viewRects, bool useArea,
                                 CString& text, bool includeAnnotText) {
  CStringW wide;
  const bool result = GetTextInRectW(wordFinder, viewRects, useArea, wide, includeAnnotText, 0.5);
  text = ToAnsi(wide);
  return result;
}

bool CAcrobatPage::GetTextInRects(PDWordFinder wordFinder, const CFixedRectArray& viewRects, CStringArray& texts,
                                  bool includeAnnotText) {
  texts.RemoveAll();
  if (viewRects.IsEmpty()) return false;
  texts.SetSize(viewRects.GetSize());
  if (!wordFinder) return false;
  WordsPerRectData words;
  for (INT_PTR i = 0; i < viewRects.GetSize(); ++i) {
    ASFixedRect area = viewRects[i];
    ViewToPageRect(viewRects[i], area);
    words.rects.Add(area);
  }
  words.texts.SetSize(viewRects.GetSize());
  const bool result = PDWordFinderEnumWords(wordFinder, GetPageNumber(), CollectWordsPerRectProc, &words) != 0;
  for (INT_PTR i = 0; i < viewRects.GetSize(); ++i) {
    texts[i] = ToAnsi(words.texts[i]);
    if (includeAnnotText) {
      CString annots;
      if (GetAnnotText(annots, viewRects[i], true, kSkipFreeText)) texts[i] += annots;
    }
  }
  return result;
}

bool CAcrobatPage::GetTextInQuads(PDWordFinder wordFinder, const CFixedArray& numbers, CStringW& text,
                                  double threshold) {
  text.Empty();
  if (!wordFinder) return false;
  if (numbers.GetSize() < 8 || numbers.GetSize() % 8 != 0) return false;
  CWordCollector collector;
  for (INT_PTR q = 0; q < numbers.GetSize(); q += 8) {
    const ASFixedQuad quad{{numbers[q], numbers[q + 1]}, {numbers[q + 2], numbers[q + 3]},
                           {numbers[q + 4], numbers[q + 5]}, {numbers[q + 6], numbers[q + 7]}};
    ASFixedRect area;
    GetQuadBoundingFixedRect(quad, area);
    collector.m_areas.Add(area);
  }
  collector.m_useArea = true;
  collector.m_threshold = threshold;
  const bool result = PDWordFinderEnumWords(wordFinder, GetPageNumber(), CollectPageWordsProc, &collector) != 0;
  text = collector.m_text;
  return result;
}

bool CAcrobatPage::GetMarkupAnnotText(PDAnnot annot, PDWordFinder wordFinder, CStringW& text) {
  text.Empty();
  if (!m_pdPage || !PDAnnotIsValid(annot)) return false;
  CFixedRectArray rects;
  if (!GetAnnotRects(annot, rects)) return false;
  for (INT_PTR i = 0; i < rects.GetSize(); ++i) {
    ASFixedRect view;
    PageToViewRect(rects[i], view);
    CStringW part;
    GetTextW(wordFinder, view, true, part, false, 0.5);
    part.Trim();
    if (!text.IsEmpty()) text += u' ';
    text += part;
  }
  return true;
}

bool CAcrobatPage::HasText(PDWordFinder wordFinder) {
  if (!wordFinder) return false;
  BYTE found = 0;
  PDWordFinderEnumWords(wordFinder, GetPageNumber(), HasWordProc, &found);
  if (found) return true;
  CString annots;
  return GetAnnotText(annots, kNoArea, false, kSkipFreeText) && !annots.IsEmpty();
}

template <typename Wanted>
bool CAcrobatPage::CollectAnnotText(CString& text, const ASFixedRect& viewArea, bool useArea, Wanted wanted) {
  text.Empty();
  if (!m_pdPage) return false;
  ASFixedRect area = kNoArea;
  if (useArea) ViewToPageRect(viewArea, area);
  const ASInt32 count = PDPageGetNumAnnots(m_pdPage);
  for (ASInt32 i = 0; i < count; ++i) {
    const PDAnnot annot = PDPageGetAnnot(m_pdPage, i);
    if (!PDAnnotIsValid(annot) || !wanted(PDAnnotGetSubtype(annot))) continue;
    if (useArea && !AnnotInArea(annot, area)) continue;
    AppendAnnotEntries(annot, text);
  }
  return !text.IsEmpty();
}

bool CAcrobatPage::GetAnnotText(CString& text, const ASFixedRect& viewArea, bool useArea, bool skipFreeText) {
  const ASAtom freeText = ASAtomFromString("FreeText");
  return CollectAnnotText(text, viewArea, useArea,
                          [&](ASAtom subtype) { return !skipFreeText || subtype != freeText; });
}

bool CAcrobatPage::GetAnnotTextBySubtype(CString& text, const ASFixedRect& viewArea, bool useArea,
                                         const CWordArray& subtypes) {
  return CollectAnnotText(text, viewArea, useArea, [&](ASAtom subtype) {
    for (INT_PTR k = 0; k < subtypes.GetSize(); ++k)
      if (subtypes[k] == subtype) return true;
    return false;
  });
}
