// Records of the page model: a collected text run (CPageElementItem), the visit record of a content walk
// (CElementPosition) with the callback type of the walks, one part of an assembled page text
// (CPageTextElement) and the map of clipping-path elements.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// One collected text run; the element is borrowed from the page content.
struct CPageElementItem {
  PDEElement element = nullptr;
  ASInt32 kind = 0;
  ASFixedRect box{0, 0, 0, 0};  // page space, left <= right and bottom <= top
  ASFixedMatrix matrix{fixedOne, 0, 0, fixedOne, 0, 0};  // of the content holding the element
  ASInt32 run = -1;
  ASInt32 order = 0;  // the text element's number in the walk that collected it
};
typedef CArray<CPageElementItem, const CPageElementItem&> CPageElementItemArray;

// Where a walk met an element: the content holding it, its index there and the matrix in force for
// that content (the form's matrix inside a form, identity at the top level).
struct CElementPosition {
  PDEContent content = nullptr;
  ASInt32 index = kPDEAfterLast;
  ASFixedMatrix matrix{fixedOne, 0, 0, fixedOne, 0, 0};
  PDEElement element = nullptr;
};

// A walk's callback: (visit record, element, element kind, caller's data). What the result means is the
// walk's (forward and shallow walks: false ends the current content; backward removal walk: false
// removes the element; modifying walk: true reports a change).
typedef bool (*ElementWalkProc)(const CElementPosition& position, PDEElement element, ASInt32 kind, void* data);

// One part of a page text: a separator, or the text of one collected run.
struct CPageTextElement {
  CString text;
  ASInt32 length = 0;
  BYTE hasElement = 0;
  CPageElementItem item;
};
typedef CList<CPageTextElement, const CPageTextElement&> PageTextParts;

// Elements of clipping paths (value 1), keyed by handle.
typedef CMap<PDEElement, PDEElement, int, int> CClipElementMap;
