// Types of the view destinations part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// A view destination: an object of the document, of the same shape as CosObj: an explicit destination
// array [page /Fit numbers...], or a name or string that names one until it is resolved. The null
// destination is {0, 0}.
struct PDViewDestination {
  ASUns32 a;
  ASUns32 b;
};

// A rectangle side or a zoom that a destination does not give.
#define PDViewDestNULL static_cast<ASFixed>(0x80000000u)
