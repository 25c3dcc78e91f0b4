// Removing text markups (by kind, colour and covered text), comments, and finding the last annotated page.
#include "document/AcrobatDoc.h"
#include "document/FeatureSettings.h"
#include "document/PageSelection.h"
#include "foundation/ColorValue.h"
#include "foundation/RegularExpression.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Deletes annotations by kind and finds the last page carrying one, with each page walk run in a
// host exception frame that turns a raise into false or -1. DeleteAllHighlights hands a
// whole-document selection to DeleteHighlights, which fills the settings for
// DeleteMarkupAnnotations, where name sets, colour and expression are ready before the first page
// is opened. DeleteComments and GetLastAnnotatedPage share a walker that takes pages upwards and
// the annotations of a page downwards. Removals made before a raise are not undone here.
void AddName(CAnnotNameSet& set, bool wanted, const char16_t* name) {
  if (wanted) set.SetAt(CStringW(name), 1);
}

// Every valid annotation of every page, from each page's last one down, inside a host exception frame;
// `visit` (page, annotation, index) returns false to leave that page. False when the host raised.
template <typename Visit>
bool ForEachAnnotFromLast(const CAcrobatDoc& doc, Visit visit) {
  bool completed = true;
  DURING
    const int count = doc.GetNumPages();
    for (int p = 0; p < count; ++p) {
      CAcrobatPage page;
      if (!doc.GetPage(page, p)) continue;
      // Counting down lets the visitor remove annotation i: only higher indexes, already visited,
      // can shift.
      for (int i = page.GetNumAnnots() - 1; i >= 0; --i) {
        PDAnnot annot;
        page.GetAnnot(annot, i);
        if (!visit(page, annot, i)) break;
      }
    }
  HANDLER
    completed = false;
  END_HANDLER
  return completed;
}

}  // namespace

bool CAcrobatDoc::DeleteMarkupAnnotations(const CAnnotDeletionSettings& settings, UINT& count) {
  count = 0;
  if (!m_pdDoc) return false;
  CAnnotNameSet subtypes, intents;
  const CAnnotIdSet ids;
  AddName(subtypes, settings.DeleteHighlights, u"Highlight");
  AddName(subtypes, settings.DeleteCrossouts, u"StrikeOut");
  AddName(subtypes, settings.DeleteSquggly, u"Squiggly");
  AddName(subtypes, settings.DeleteUnderlines, u"Underline");
  AddName(subtypes, settings.DeleteLinks, u"Link");
  // Ink highlights are told by intent, not subtype, so this one switch fills both sets.
  AddName(intents, settings.DeleteHighlights, u"InkHighlight");
  CPageSelection selection(settings.PageRange);
  int first = 0, last = -1;
  selection.GetPageRange(m_pdDoc, first, last);
  // A negative last page means through the end: with 12 pages it becomes 11.
  if (last < 0) last = GetNumPages() - 1;
  CAnnotColorArray colors;
  // With ProcessAllColors the array stays empty; otherwise it holds the single chosen colour.
  if (!settings.ProcessAllColors) {
    CColorValue color;
    color.SetFromColorRef(static_cast<COLORREF>(settings.Color));
    colors.Add(color.ToPDColorValue());
  }
  CRegularExpression pattern;
  // An expression that does not compile must not read as "nothing matched, all done".
  if (settings.MatchRegex && !pattern.CompileW(settings.Regex, 0)) return false;
  bool completed = true;
  DURING
    for (int p = first; p <= last; ++p) {
      if (!selection.IsPageIncluded(p)) continue;
      CAcrobatPage page;
      if (!GetPage(page, p)) continue;
      const int before = page.GetNumAnnots();
      page.RemoveMatchingAnnots(subtypes, intents, ids, 1, colors, settings.MatchRegex, &pattern);
      const int after = page.GetNumAnnots();
      // Counted as the drop in the page's annotation total: 9 before and 6 after add 3. If a page
      // raises, it adds nothing, but earlier pages stay counted.
      if (before > after) count += static_cast<UINT>(before - after);
    }
  HANDLER
    completed = false;
  END_HANDLER
  return completed;
}

bool CAcrobatDoc::DeleteHighlights(const CPageSelection& pages, UINT& count) {
  CAnnotDeletionSettings settings;
  settings.PageRange = pages;
  settings.DeleteHighlights = true;
  settings.ProcessAllColors = true;
  return DeleteMarkupAnnotations(settings, count);
}

bool CAcrobatDoc::DeleteAllHighlights() {
  CPageSelection all;
  all.FirstPage = 0;
  all.LastPage = -1;
  all.FirstPageExpression.Empty();
  all.LastPageExpression.Empty();
  all.PageSubset = 0;
  all.PageSelection = 0;
  all.Valid = true;
  UINT count = 0;
  return DeleteHighlights(all, count);
}

bool CAcrobatDoc::DeleteComments() {
  const ASAtom text = ASAtomFromString("Text"), popup = ASAtomFromString("Popup"),
               freeText = ASAtomFromString("FreeText");
  return ForEachAnnotFromLast(*this, [&](CAcrobatPage& page, PDAnnot annot, int index) {
    if (!PDAnnotIsValid(annot)) return true;
    const ASAtom subtype = PDAnnotGetSubtype(annot);
    if (subtype == text || subtype == popup || subtype == freeText) page.RemoveAnnot(index);
    return true;
  });
}

int CAcrobatDoc::GetLastAnnotatedPage() {
  int result = -1;
  const bool completed = ForEachAnnotFromLast(*this, [&](CAcrobatPage& page, PDAnnot annot, int) {
    if (PDPageGetAnnotIndex(page.GetPage(), annot) < 0) return true;
    // Pages come in ascending order, so each annotated page overwrites the one before: annotations
    // on pages 2 and 7 leave 7. Returning false ends only the current page's walk.
    result = page.GetPageNumber();
    return false;
  });
  return completed ? result : -1;
}
