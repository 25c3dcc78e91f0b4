// Types of the actions part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// An action: an object of the document (its action dictionary), of the same shape as CosObj; the null
// action is {0, 0}.
struct PDAction {
  ASUns32 a;
  ASUns32 b;
};
