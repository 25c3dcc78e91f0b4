// The document search with rules (CAcrobatDoc::SearchText) and its hit callback.
#pragma once

#include "document/TextSearchRule.h"
#include "search/TextSearcher.h"

// What the hit callback needs of one rule on one page.
struct CTextSearchMatchContext {
  CTextSearchRule* Rule = nullptr;
  CStringW Source;  // the document's full path
};

// Appends the hit to the rule of the context (dropped when a word fails the rule's font filter; reformatted
// by the rule's Format); false when the rule stops the search on a match.
bool SearchTextMatchProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code,
                         const CStringW& pageText, void* clientData);
