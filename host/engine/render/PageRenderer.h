// Drawing pages into pixels through poppler. A document is handed to poppler as the file it was read
// from while it is unchanged and unencrypted, otherwise as its bytes serialised in memory; either is
// kept and reused until the document changes again (its revision moves on).
//
// Linux deviations: the drawing matrix may scale, mirror and turn by quarter turns, nothing else; the
// page is drawn on white paper, with the appearances of its annotations as poppler shows them.
#pragma once

#include <cstdint>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/content/Matrix.h"
#include "host/engine/pdf/Document.h"

namespace host {
namespace render {

// Pixels B, G, R, A (A is 255), rows top-down, `stride` bytes apart.
struct Pixels {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> bytes;
};

// A rectangle of device pixels, right and bottom excluded.
struct DeviceArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Throws pdErrBadDrawMatrix for a matrix that skews or turns by other than quarter turns.
void CheckDrawMatrix(const content::Matrix& pageToDevice);
// The device pixels that the page's crop box covers under `pageToDevice`.
DeviceArea CropBoxArea(QPDFObjectHandle page, const content::Matrix& pageToDevice);
// Draws `area` of the device plane: pixel (0, 0) of `out` is device pixel (area.left, area.top); pixels
// outside the crop box are white. Throws pdErrBadDrawMatrix for a matrix that skews or turns by other
// than quarter turns, pdErrCannotDraw when poppler cannot read the document or the page.
// `page` is the dictionary of page `pageIndex` of the document.
void DrawPage(const pdf::Document& doc, QPDFObjectHandle page, int pageIndex, const content::Matrix& pageToDevice,
              const DeviceArea& area, Pixels& out);
// The same into the caller's pixels: rows of the area's width, top-down, `stride` bytes apart.
void DrawPage(const pdf::Document& doc, QPDFObjectHandle page, int pageIndex, const content::Matrix& pageToDevice,
              const DeviceArea& area, uint8_t* pixels, size_t stride);
// Forgets the documents kept for drawing.
void ForgetDocuments();

}  // namespace render
}  // namespace host
