// Stamps drawn on top of a page's content in a form XObject of their own: Bates numbers.
#pragma once

#include <string>

#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

struct BatesStamp {
  std::string text;            // WinAnsiEncoding codes
  std::string fontName;        // a standard font; Helvetica when it names none
  double size = 10;
  double rgb[3] = {0, 0, 0};
  int alignment = 0;           // 0 left, 1 centre, 2 right
  bool footer = true;          // at the bottom margin; false: at the top one
  double top = 36, bottom = 36, left = 36, right = 36;  // margins in points from the crop box
};

// Draws the stamp on the page in a form marked /PieceInfo /ADBE_CompoundType /Private /BatesN.
void StampBates(Document& doc, int pageIndex, const BatesStamp& stamp);

}  // namespace pdf
}  // namespace host
