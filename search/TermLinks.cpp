// Links over found text: every occurrence of the terms in a page range gets links over its words, each
// leading where the term's action says.
#include "search/TermLinks.h"

#include <cmath>

#include "document/AcrobatAction.h"
#include "document/AcrobatAnnot.h"
#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "foundation/FixedGeometry.h"
#include "foundation/MachineFacts.h"
#include "foundation/ProgressPump.h"
#include "page/AcrobatPage.h"
#include "search/TextMarkup.h"

namespace {

const ASUns16 kLinkWordFlags = 2;
// Boxes of one hit further apart than this (points) are linked apart.
const double kLinkGap = 10.0;
// Boxes whose edges differ by less than this (points) share a line or a column.
const double kSameEdge = 2.0;

bool Near(ASFixed a, ASFixed b) { return std::fabs(ASFixedToFloat(a) - ASFixedToFloat(b)) < kSameEdge; }

}  // namespace

bool AddPageLinkFromText(PDDoc doc, int pageIndex, const ASFixedRect& rect, const char* actionText,
                         const CLinkAppearance& appearance, bool reuseLink) {
  CAcrobatDoc wrapper;
  wrapper.Attach(doc, true);
  CAcrobatPage page;
  if (!actionText || !wrapper.GetPage(page, pageIndex)) return false;
  CAcrobatAction action;
  if (!action.CreateFromText(doc, CString(actionText), ',')) return false;
  CAcrobatAnnot link;
  if (!FindOrCreateLink(link, page.GetPage(), &rect, reuseLink)) return false;
  link.ApplyLinkAppearance(page, appearance);
  return link.SetAction(action.m_action);
}

bool AddTermLinksProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR, LPCWSTR code, const CStringW&,
                      void* clientData) {
  auto* context = static_cast<CTermLinkContext*>(clientData);
  if (!context || !code || hit.Quads.GetSize() == 0) return true;
  const CString action(code);
  auto emit = [&](const ASFixedRect& rect) {
    if (AddPageLinkFromText(page.GetDoc(), page.GetPageNumber(), rect, action, context->Appearance, false)) {
      ++context->LinkCount;
    }
  };
  ASFixedRect current;
  GetQuadBoundingFixedRect(hit.Quads[0], current);
  for (INT_PTR i = 1; i < hit.Quads.GetSize(); ++i) {
    ASFixedRect next;
    GetQuadBoundingFixedRect(hit.Quads[i], next);
    const double v = GetVerticalGap(current, next), h = GetHorizontalGap(current, next);
    const bool sameColumn = Near(current.left, next.left) && Near(current.right, next.right);
    const bool sameLine = Near(current.top, next.top) && Near(current.bottom, next.bottom);
    if (std::fabs(v) >= kLinkGap || std::fabs(h) >= kLinkGap || (!sameLine && !sameColumn)) {
      emit(current);
      current = next;
    } else {
      UnionFixedRect(current, next, current);
    }
  }
  ASFixedRect area;
  if (context->RestrictToArea && page.ViewToPageRect(context->Area, area) && !FixedRectsIntersect(area, current)) {
    return true;
  }
  emit(current);
  return true;
}

void CAcrobatDoc::LinkSearchTerms(const CTermActionArray& terms, const CLinkAppearance& appearance, int firstPage,
                                  int lastPage, bool matchCase, bool wholeWords, int& linkCount) {
  linkCount = 0;
  if (!m_pdDoc || terms.GetSize() == 0 || lastPage < firstPage) return;
  CTextSearcher searcher;
  searcher.MatchCase = matchCase;
  searcher.WholeWords = wholeWords;
  searcher.NewlineAtLineEnd = false;
  SetAnnotationAuthor(CStringW(GetUserNameString()));
  for (INT_PTR i = 0; i < terms.GetSize(); ++i) {
    CStringW term = terms[i].Term;
    term.Trim();
    if (!term.IsEmpty() && !searcher.HasTerm(term)) searcher.AddTerm(term, terms[i].Action);
  }
  if (!searcher.BeginSearch(m_pdDoc, kLinkWordFlags)) return;
  {
    ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, lastPage - firstPage + 1,
                               "Searching document...");
    void* cancelData = nullptr;
    const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
    for (int p = firstPage; p <= lastPage; ++p) {
      progress.Step(p - firstPage);
      if (cancel != nullptr && cancel(cancelData)) break;
      PumpWaitingMessages(nullptr);
      CTermLinkContext context;
      context.Appearance = appearance;
      searcher.SearchDocument(p, AddTermLinksProc, &context);
      linkCount += context.LinkCount;
    }
  }
  searcher.EndSearch();
}
