// Helpers over a host annotation.
#pragma once

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostTypes.h"

// The page-space rectangles an annotation covers: one per quadrilateral of "QuadPoints" for the text
// markup subtypes (none without the entry), the annotation's rectangle for every other subtype.
bool GetAnnotRects(PDAnnot annot, CFixedRectArray& rects);
