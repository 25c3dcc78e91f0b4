// Types of the file specifications part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// A file specification: an object of the document, of the same shape as CosObj: a string, or a
// dictionary with "F", "UF", "DOS", "Mac" or "Unix". The null file specification is {0, 0}.
struct PDFileSpec {
  ASUns32 a;
  ASUns32 b;
};
