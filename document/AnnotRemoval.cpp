// CAcrobatPage: taking annotations by index, removing them by selection or area with their pop-ups,
// testing what covers a rectangle, and switching the hidden and locked flags.
#include "document/AcrobatAnnot.h"
#include "foundation/ColorValue.h"
#include "foundation/FixedGeometry.h"
#include "foundation/RegularExpression.h"
#include "page/AcrobatPage.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

bool SameColor(const PDColorValueRec& a, const PDColorValueRec& b) {
  if (a.space != b.space) return false;
  for (int i = 0; i < 4; ++i)
    if (a.value[i] != b.value[i]) return false;
  return true;
}

bool InColorList(PDAnnot annot, const CAnnotColorArray& colors) {
  PDColorValueRec color = {};
  if (!PDAnnotGetColor(annot, &color)) return false;
  for (INT_PTR i = 0; i < colors.GetSize(); ++i)
    if (SameColor(color, colors[i])) return true;
  return false;
}

}  // namespace

void CAcrobatPage::GetAnnot(PDAnnot& annot, int index) const { annot = PDPageGetAnnot(m_pdPage, index); }

bool CAcrobatPage::RemoveAnnot(int index) {
  if (!m_pdPage) return false;
  PDPageRemoveAnnot(m_pdPage, index);
  return true;
}

bool CAcrobatPage::GetPopupIndex(int index, int& popupIndex) {
  popupIndex = -1;
  if (!m_pdPage) return false;
  PDAnnot annot;
  GetAnnot(annot, index);
  if (!PDAnnotIsValid(annot)) return false;
  const CosObj popup = CosDictGet(PDAnnotGetCosObj(annot), ASAtomFromString("Popup"));
  if (CosObjGetType(popup) == CosNull) return false;
  popupIndex = PDPageGetAnnotIndex(m_pdPage, PDAnnotFromCosObj(popup));
  return true;
}

bool CAcrobatPage::RemoveMatchingAnnots(const CAnnotNameSet& subtypes, const CAnnotNameSet& intents,
                                        const CAnnotIdSet& ids, int removePopups, const CAnnotColorArray& colors,
                                        bool usePattern, CRegularExpression* pattern) {
  if (!m_pdPage) return false;
  PDWordFinder finder = usePattern ? PDDocCreateWordFinderUCS(GetDoc(), 0, 4, nullptr) : nullptr;
  CAnnotIdSet popups;
  int present = 0;
  for (int i = GetNumAnnots() - 1; i >= 0; --i) {
    PDAnnot annot;
    GetAnnot(annot, i);
    if (!PDAnnotIsValid(annot)) continue;
    const CosObj dict = PDAnnotGetCosObj(annot);
    const ASInt32 id = static_cast<ASInt32>(CosObjGetID(dict));
    const CStringW subtype(ASAtomGetString(PDAnnotGetSubtype(annot)));
    if (colors.GetSize() > 0 && !InColorList(annot, colors)) continue;
    if (usePattern && pattern) {
      CStringW text;
      if (GetMarkupAnnotText(annot, finder, text) && !pattern->MatchW(text, 0)) continue;
    }
    const CosObj popup = CosDictGet(dict, ASAtomFromString("Popup"));
    const ASInt32 popupId = CosObjGetType(popup) == CosNull ? 0 : static_cast<ASInt32>(CosObjGetID(popup));
    bool remove = ids.Lookup(id, present) != FALSE;
    if (!remove) {
      const CosObj intent = CosDictGet(dict, ASAtomFromString("IT"));
      CStringW intentText;
      remove = CosObjGetType(intent) != CosNull && GetCosObjectTextW(intent, intentText, false) &&
               intents.Lookup(intentText, present);
    }
    if (!remove) remove = subtypes.Lookup(subtype, present) != FALSE;
    if (!remove) continue;
    RemoveAnnot(i);
    if (popupId > 0) popups[popupId] = 1;
  }
  if (finder) PDWordFinderDestroy(finder);
  if (!popups.IsEmpty() && removePopups == 1) RemoveAnnotsByKeys(CAnnotNameSet(), CAnnotNameSet(), popups, 0);
  return true;
}

bool CAcrobatPage::RemoveAnnotsByKeys(const CAnnotNameSet& subtypes, const CAnnotNameSet& intents,
                                      const CAnnotIdSet& ids, int removePopups) {
  return RemoveMatchingAnnots(subtypes, intents, ids, removePopups, CAnnotColorArray(), false, nullptr);
}

void CAcrobatPage::RemoveAnnotsInRect(const ASFixedRect& rect, double threshold, const char* subtype,
                                      bool anySubtype, int& count) {
  count = 0;
  const ASAtom wanted = ASAtomFromString(subtype ? subtype : "");
  for (int i = GetNumAnnots() - 1; i >= 0; --i) {
    PDAnnot annot;
    GetAnnot(annot, i);
    if (!PDAnnotIsValid(annot)) continue;
    if (!anySubtype && PDAnnotGetSubtype(annot) != wanted) continue;
    ASFixedRect annotRect;
    PDAnnotGetRect(annot, &annotRect);
    if (GetFixedRectOverlapRatio(rect, annotRect) >= threshold) {
      ++count;
      RemoveAnnot(i);
    }
  }
}

bool CAcrobatPage::HasNoLinkOverRect(const ASFixedRect& rect) {
  const ASAtom link = ASAtomFromString("Link");
  const int count = GetNumAnnots();
  for (int i = 0; i < count; ++i) {
    PDAnnot annot;
    GetAnnot(annot, i);
    if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != link) continue;
    ASFixedRect annotRect;
    PDAnnotGetRect(annot, &annotRect);
    if (GetFixedRectOverlapRatio(rect, annotRect) > 0.95) return false;
  }
  return true;
}

bool CAcrobatPage::HasAnnotOverRect(const ASFixedRect& rect) { return FindLinkInRect(m_pdPage, &rect, true, 0.95); }

bool CAcrobatPage::GetAnnotQuadPoints(PDAnnot annot, CFixedArray& numbers) {
  numbers.RemoveAll();
  if (!PDAnnotIsValid(annot)) return false;
  bool read = false;
  DURING
    const CosObj quads = CosDictGet(PDAnnotGetCosObj(annot), ASAtomFromString("QuadPoints"));
    if (CosObjGetType(quads) == CosArray) {
      const ASTArraySize n = CosArrayLength(quads);
      for (ASTArraySize i = 0; i + 1 < n; i += 2) {
        numbers.Add(CosFixedValue(CosArrayGet(quads, i)));
        numbers.Add(CosFixedValue(CosArrayGet(quads, i + 1)));
      }
      read = true;
    }
  HANDLER
    read = false;
  END_HANDLER
  return read;
}

bool CAcrobatPage::SetAnnotVisibilityAndLock(ASAtom subtype, const CColorValue& color, int colorMode, bool visible,
                                             bool locked, bool changeVisibility, bool changeLock) {
  if (!m_pdPage) return false;
  const int count = GetNumAnnots();
  for (int i = 0; i < count; ++i) {
    PDAnnot annot;
    GetAnnot(annot, i);
    if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != subtype) continue;
    bool show = visible, lock = locked;
    if (colorMode != 0) {
      CColorValue own;
      PDColorValueRec rec;
      if (PDAnnotGetColor(annot, &rec)) own.SetFromPDColorValue(rec);
      if (!own.IsEqual(color)) {
        if (colorMode == 1) continue;
        show = !show;
        lock = !lock;
      }
    }
    ASUns32 flags = PDAnnotGetFlags(annot);
    if (changeVisibility) flags = show ? (flags & ~pdAnnotHidden) : (flags | pdAnnotHidden);
    if (changeLock) flags = lock ? (flags | pdAnnotLock) : (flags & ~pdAnnotLock);
    PDAnnotSetFlags(annot, flags);
  }
  return true;
}
