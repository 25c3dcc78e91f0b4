// The quadrilaterals of a document view's text selection, read through the host and merged along lines.
#pragma once

#include "document/PageText.h"

typedef CArray<CPageTextSelection, const CPageTextSelection&> CPageTextSelectionArray;

// Appends one record per quadrilateral (host order) to the CPageTextSelectionArray of the client data.
ASBool CollectSelectionQuadProc(void* procObj, ASInt32 page, ASFixedQuad quad);
// The selection's quadrilaterals; false for a null view or selection.
bool GetTextSelectQuads(AVDoc view, PDTextSelect selection, CPageTextSelectionArray& quads);
// The same for the view's own selection; false unless it is of type "Text".
bool GetViewSelectionQuads(AVDoc view, CPageTextSelectionArray& quads);
// The page and page-space bounding rectangle of the view's text selection.
bool GetTextSelectionBounds(AVDoc view, int& page, ASFixedRect& rect);
// Runs of neighbouring records on one line or in one column become one record each.
void MergeSelectionQuads(CPageTextSelectionArray& quads);
