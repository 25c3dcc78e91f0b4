#include "search/TextMarkup.h"

#include "foundation/ColorValue.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

namespace {

CStringW& AnnotationAuthor() {
  static CStringW author;
  return author;
}

}  // namespace

const char* MarkupKindSubtype(int kind) {
  switch (kind) {
    case kMarkupUnderline: return "Underline";
    case kMarkupStrikeOut: return "StrikeOut";
    case kMarkupSquiggly: return "Squiggly";
    default: return "Highlight";
  }
}

void SetAnnotationAuthor(const CStringW& author) { AnnotationAuthor() = author; }

const CStringW& GetAnnotationAuthor() { return AnnotationAuthor(); }

bool AddTextMarkupAnnot(CAcrobatPage& page, const CStringW& title, COLORREF color, const ASFixedRect* rect,
                        const CStringW& subject, const CStringW& contents, int kind) {
  if (!rect) return false;
  CColorValue value;
  value.SetFromColorRef(color);
  return page.AddMarkupAnnot(ASAtomFromString(MarkupKindSubtype(kind)), title.IsEmpty() ? GetAnnotationAuthor() : title,
                             subject, contents, value, 0, *rect, true);
}
