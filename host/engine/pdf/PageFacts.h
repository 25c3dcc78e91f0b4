// Facts of a page beyond its boxes: its display duration, its transition and whether it uses
// transparency (its resources, the forms and patterns they draw, and optionally its annotations'
// appearances).
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

namespace host {
namespace pdf {

// /Dur in seconds; -1 when the page has none.
double PageDuration(QPDFObjectHandle page);
// The /Trans dictionary; a null object when the page has none.
QPDFObjectHandle PageTransition(QPDFObjectHandle page);
// /Dur set to the seconds; a negative value removes it (the page shows until the user moves on).
void SetPageDuration(QPDFObjectHandle page, double seconds);
// /Trans set to the dictionary (a copy of a direct one); null removes it.
void SetPageTransition(QPDFObjectHandle page, QPDFObjectHandle transition);
// Constant alpha below 1, a soft mask, a blend mode other than Normal or Compatible, or an image with a
// soft mask, anywhere in the resources the page draws with. A transparency group alone does not count.
bool PageHasTransparency(QPDFObjectHandle page, bool includeAnnotAppearances);

}  // namespace pdf
}  // namespace host
