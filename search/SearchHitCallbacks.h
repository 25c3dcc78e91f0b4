// Callbacks of the text searcher's hits (SearchHitProc) shared by the operations that search documents.
#pragma once

#include "search/TextSearcher.h"

// Appends the hit's text (empty for none) to the CStringWArray the client data points to; false, which
// the searcher ignores.
bool CollectMatchTextProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code,
                          const CStringW& pageText, void* clientData);
