// Types of the bookmarks part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// A bookmark: an item of the document's outline (its dictionary), of the same shape as CosObj; the
// null bookmark is {0, 0}. Items of the file are indirect objects, so one item keeps one handle.
struct PDBookmark {
  ASUns32 a;
  ASUns32 b;
};

// A bookmark's colour as the bookmark colour calls take it: the space (PDDeviceGray, PDDeviceRGB,
// PDDeviceCMYK) and its components (1, 3 or 4 of them, 0 to fixed 1.0). The host stores RGB and
// answers in RGB.
enum { PDDeviceGray = 0, PDDeviceRGB = 1, PDDeviceCMYK = 2 };
struct PDColorValueRec {
  ASInt32 space;
  ASFixed value[4];
};
typedef PDColorValueRec* PDColorValue;
