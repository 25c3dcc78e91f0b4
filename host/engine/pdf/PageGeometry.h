// Pages: acquiring a page by index, its number, its boxes (with the PDF defaults and inheritance) and
// its rotation (inherited, normalised to 0, 90, 180, 270).
#pragma once

#include <string>

#include "platform/hostapi/PDTypes.h"

namespace host {

struct Box {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

PDPage AcquirePage(PDDoc doc, ASInt32 index);
ASInt32 PageNumber(PDPage page);
// "MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox": the box in force (CropBox defaults to the
// media box, the other three to the crop box), normalised so that ll < ur and clipped to the media box.
// False for an unknown name.
bool PageBox(PDPage page, const std::string& name, Box& box);
void SetPageBox(PDPage page, const std::string& name, const Box& box);
ASInt32 PageRotate(PDPage page);
void SetPageRotate(PDPage page, ASInt32 degrees);

// A 16.16 value from a number, clamped.
ASFixed ToFixed(double value);
double FromFixed(ASFixed value);
ASFixedRect ToFixedRect(const Box& box);

}  // namespace host
