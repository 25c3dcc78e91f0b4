// Links over the words of a page: one from a rectangle and an action in its text form, and links over
// every occurrence of search terms (CAcrobatDoc::LinkSearchTerms, TermLinks.cpp).
#pragma once

#include "document/LinkAppearance.h"
#include "platform/hostapi/HostTypes.h"
#include "search/TextSearcher.h"

// A search term and the action (text form, comma-separated) of the links over it.
struct CTermAction {
  CStringW Term;
  CStringW Action;
};
typedef CArray<CTermAction, const CTermAction&> CTermActionArray;

// Client data of AddTermLinksProc for one page search. With RestrictToArea a hit's last rectangle is
// linked only when it meets the view-space area.
struct CTermLinkContext {
  CLinkAppearance Appearance;
  ASInt32 LinkCount = 0;
  BYTE RestrictToArea = 0;
  ASFixedRect Area{0, 0, 0, 0};
};

// A link over the page-space rectangle of the 0-based page with the appearance and the action; with
// reuseLink no link is made where one already covers the rectangle. True when the action was set.
bool AddPageLinkFromText(PDDoc doc, int pageIndex, const ASFixedRect& rect, const char* actionText,
                         const CLinkAppearance& appearance, bool reuseLink);
// One link per stretch of the hit on one line (or in one column), the code being the action text; the
// client data is a CTermLinkContext. Always goes on.
bool AddTermLinksProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code, const CStringW& pageText,
                      void* clientData);
