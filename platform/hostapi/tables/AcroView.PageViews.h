// Types of the page views part of the AcroView table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// A rectangle in a page view's device space: pixels at the view's zoom, origin at the top left of the
// displayed crop box, y downwards.
struct AVDevRect {
  ASInt32 left;
  ASInt32 top;
  ASInt32 right;
  ASInt32 bottom;
};

// How a page view is zoomed: AVZoomNoVary shows it at the scale given (16.16, 1.0 is 100 %); the other
// types fit the page to the view's window.
typedef ASInt16 AVZoomType;
#define AVZoomNoVary 0
