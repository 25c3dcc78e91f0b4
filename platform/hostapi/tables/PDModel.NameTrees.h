// Types of the name trees part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/CosTypes.h"

// A name tree: the root dictionary of one of the catalog's /Names entries, of the same shape as
// CosObj; the null tree is {0, 0}.
struct PDNameTree {
  ASUns32 a;
  ASUns32 b;
};

// Called with each key (a string) and value of a tree in order; false stops the enumeration.
typedef ASBool (*PDNameTreeEnumProc)(CosObj key, CosObj value, void* clientData);
