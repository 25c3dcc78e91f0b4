// Types of the page facts and drawing part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/PDTypes.h"

// A page's transition: an object of the document (its /Trans dictionary), of the same shape as CosObj;
// PDTransNull is {0, 0}.
struct PDTrans {
  ASUns32 a;
  ASUns32 b;
};

// Flags of PDPageDrawContentsToWindowEx: none is needed; every value draws the same.
#define kPDPageDrawDefault 0

// Fired by PDPageNotifyContentsDidChange(Ex) for the page whose content was written back.
#define PDPageContentsDidChangeNSEL 60
typedef void (*PDPageContentsDidChangeNPROTO)(PDPage page, void* clientData);
