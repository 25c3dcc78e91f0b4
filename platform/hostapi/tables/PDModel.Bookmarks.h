// Types of the bookmarks part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// A bookmark: an item of the document's outline (its dictionary), of the same shape as CosObj; the
// null bookmark is {0, 0}. Items of the file are indirect objects, so one item keeps one handle.
struct PDBookmark {
  ASUns32 a;
  ASUns32 b;
};
