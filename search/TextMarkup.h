// Text-markup annotations over found text: the kinds, the process-wide author that annotations without a
// title of their own get, and the one call that adds a markup over a rectangle.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatPage;

// Markup kinds; any other value is a highlight.
enum MarkupKind { kMarkupHighlight = 0, kMarkupUnderline = 1, kMarkupStrikeOut = 2, kMarkupSquiggly = 3 };

// "Highlight", "Underline", "StrikeOut" or "Squiggly".
const char* MarkupKindSubtype(int kind);

// The author of annotations made without a title; each search run sets it.
void SetAnnotationAuthor(const CStringW& author);
const CStringW& GetAnnotationAuthor();

// One markup of the kind over the page-space rectangle, coloured by the COLORREF, titled by `title` or
// else the process-wide author. Nothing is added (false) where an annotation of the same subtype already
// covers the rectangle, or without a rectangle.
bool AddTextMarkupAnnot(CAcrobatPage& page, const CStringW& title, COLORREF color, const ASFixedRect* rect,
                        const CStringW& subject, const CStringW& contents, int kind);
