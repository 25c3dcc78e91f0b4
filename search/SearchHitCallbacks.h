// Callbacks of the text searcher's hits (SearchHitProc) shared by the operations that search documents.
#pragma once

#include "search/TextSearcher.h"

// Appends the hit's text (empty for none) to the CStringWArray the client data points to; false, which
// the searcher ignores.
bool CollectMatchTextProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code,
                          const CStringW& pageText, void* clientData);

// One tooltip button (CAcrobatPage::AddTooltipButton, the code as its tooltip) per line of the hit: its
// quadrilaterals' boxes merge unless they leave the line (top or bottom 2 points off) or stand 10 points
// or more apart on both sides. The client data is a UINT counting the buttons made; nothing without it.
bool AddTermButtonsProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code, const CStringW& pageText,
                        void* clientData);

// Client data of AddTermMarkupProc for one page search.
struct CMarkupHitContext {
  UINT Count = 0;            // annotations added
  bool AddComments = false;  // the found text becomes the contents
  UINT Type = 0;             // markup kind (TextMarkup.h)
};

// One text markup per box of the hit's quadrilaterals merged along a line or a column. The code is
// "colour[,pages[,note[,author[,subject]]]]": pages a ";" list of page indexes (-1 any page) that the hit
// must be on; commas inside the texts written as "&#44;".
bool AddTermMarkupProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code, const CStringW& pageText,
                       void* clientData);
