// Types of the bookmarks part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/tables/PDModel.Annots.h"

// A bookmark: an item of the document's outline (its dictionary), of the same shape as CosObj; the
// null bookmark is {0, 0}. Items of the file are indirect objects, so one item keeps one handle.
struct PDBookmark {
  ASUns32 a;
  ASUns32 b;
};

// Bookmark colours take the annotations' colour record (PDModel.Annots.h): the space and 1, 3 or 4
// components from 0 to fixed 1.0; the host stores RGB and answers in RGB.
