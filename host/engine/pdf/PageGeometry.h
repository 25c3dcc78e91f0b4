// Page geometry: a page's boxes (with the PDF defaults and inheritance) and its rotation (inherited,
// normalised to 0, 90, 180, 270).
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "platform/hostapi/ASTypes.h"

namespace host {
namespace pdf {

struct Document;

struct Box {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

// "MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox": the box in force (CropBox defaults to the
// media box, the other three to the crop box), normalised so that ll < ur and clipped to the media box.
// False for an unknown name.
bool PageBox(QPDFObjectHandle page, const std::string& name, Box& box);
// A rectangle array of four numbers, normalised so that ll < ur; false when it is none.
bool ReadBox(QPDFObjectHandle value, Box& box);
void SetPageBox(Document& doc, QPDFObjectHandle page, const std::string& name, const Box& box);
int PageRotate(QPDFObjectHandle page);
void SetPageRotate(Document& doc, QPDFObjectHandle page, int degrees);

// The page as displayed, y up: user space turned clockwise by the rotation, the displayed crop box's
// lower-left corner at the origin. Six numbers a b c d e f as in a PDF matrix.
void DefaultMatrix(QPDFObjectHandle page, double m[6]);

// Boxes in the host's fixed-point rectangles.
ASFixedRect ToFixedRect(const Box& box);
Box FromFixedRect(const ASFixedRect& rect);

}  // namespace pdf
}  // namespace host
