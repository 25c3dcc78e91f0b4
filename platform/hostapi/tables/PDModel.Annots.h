// Types of the annotation part of the PDModel table.
#pragma once

#include "platform/hostapi/ASTypes.h"

// An annotation's colour: the space (0 gray, 1 RGB, 2 CMYK) and up to four components.
#define PDDeviceGray 0
#define PDDeviceRGB 1
#define PDDeviceCMYK 2
struct PDColorValueRec {
  ASInt16 space;
  ASFixed value[4];
};
typedef PDColorValueRec* PDColorValue;

// A link's border: corner radii, width and up to ten dash values ("Border" array).
#define PDAnnotMaxDashes 10
struct PDLinkAnnotBorder {
  ASInt32 hCornerRadius;
  ASInt32 vCornerRadius;
  ASInt32 width;
  ASInt32 dashArrayLen;
  ASFixed dashArray[PDAnnotMaxDashes];
};
