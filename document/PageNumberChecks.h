// Checks of page numbers that a user typed, each failure shown in a message box, and small tests of page
// selections. Library operations: no command calls them.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CPageSelection;

// A 1-based page number; with `checkDocument` also against the active document's page count (any page
// from 1 passes without an active document).
bool ValidateStartPage(int page, bool checkDocument);
bool ValidatePageRange(int first, int last, bool checkDocument);
// Resolves both expressions of the selection against the document; `messages` gets the message of each
// one that fails. True when there is none. An end without an expression needs no check.
bool ValidatePageSelectionExpressions(const CPageSelection& selection, PDDoc doc, CStringArray& messages);
// Subset 1: odd page numbers (even indexes); 2: even page numbers; anything else: every page.
bool IsPageInSubset(int pageIndex, int subset);
