// Types of the name-tree part of the PDModel table.
#pragma once

#include "platform/hostapi/CosTypes.h"

// A name tree of a document: the handle of its root dictionary, of the same shape as CosObj; a tree
// that is not there is {0, 0}.
struct PDNameTree {
  ASUns32 a;
  ASUns32 b;
};
