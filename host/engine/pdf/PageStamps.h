// Stamps drawn on a page in a form XObject of their own: Bates numbers, and pages of other documents.
#pragma once

#include <memory>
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

// A page of another document as a form XObject of `doc`, copied once for any number of stamps; `box`
// gets the form's extent in its user space (its bounding box through its matrix). The source stays
// readable for as long as `doc` lives. Throws pdErrBadFile for a page the source does not have.
QPDFObjectHandle PageAsForm(Document& doc, const std::shared_ptr<QPDF>& source, int sourcePage,
                            QPDFObjectHandle::Rectangle& box);

// Draws the form with the matrix (a b c d e f) on the page, in a /Watermark marked-content sequence, at the
// opacity; behind the page's content or on top of it. The page's own content is kept whole in q/Q.
void StampForm(Document& doc, int pageIndex, QPDFObjectHandle form, const double matrix[6], bool behind,
               double opacity);

}  // namespace pdf
}  // namespace host
