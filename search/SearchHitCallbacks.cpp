#include "search/SearchHitCallbacks.h"

#include <cmath>

#include "foundation/FixedGeometry.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextSplitting.h"
#include "search/TextMarkup.h"

namespace {

// Boxes closer than this (points) on both edges of a side share a line or a column.
const double kMergeTolerance = 2.0;

// Boxes this far apart (points) on both sides are separate occurrences on one line.
const double kButtonGap = 10.0;

double Points(ASFixed value) { return value / 65536.0; }

bool Near(ASFixed a, ASFixed b) { return std::fabs(Points(a - b)) < kMergeTolerance; }

// The bounding boxes of the hit's quadrilaterals in order, each folded into the current box while
// `joins(current, next)` says so; emit(box) for every box that results.
template <typename Joins, typename Emit>
void ForEachMergedBox(const CSearchHit& hit, Joins joins, Emit emit) {
  if (hit.Quads.GetSize() == 0) return;
  ASFixedRect current;
  GetQuadBoundingFixedRect(hit.Quads[0], current);
  for (INT_PTR i = 1; i < hit.Quads.GetSize(); ++i) {
    ASFixedRect next;
    GetQuadBoundingFixedRect(hit.Quads[i], next);
    if (joins(current, next)) {
      UnionFixedRect(current, next, current);
    } else {
      emit(current);
      current = next;
    }
  }
  emit(current);
}

// The leading decimal digits (with a sign) of the text; 0 without any.
long LeadingNumber(const CStringW& text) {
  long value = 0;
  int i = 0;
  const bool negative = text.GetLength() > 0 && text[0] == u'-';
  if (negative) ++i;
  for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

CStringW DecodedField(const CStringW& field) {
  CStringW text = field;
  text.Trim();
  DecodeNumericEntitiesW(text);
  return text;
}

}  // namespace

bool CollectMatchTextProc(CAcrobatPage&, CSearchHit&, LPCWSTR hitText, LPCWSTR, const CStringW&, void* clientData) {
  if (clientData) static_cast<CStringWArray*>(clientData)->Add(hitText ? CStringW(hitText) : CStringW());
  return false;
}

bool AddTermButtonsProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR, LPCWSTR code, const CStringW&,
                        void* clientData) {
  auto* counter = static_cast<UINT*>(clientData);
  if (!counter) return false;
  const CStringW caption = code ? CStringW(code) : CStringW();
  ForEachMergedBox(
      hit,
      [](const ASFixedRect& current, const ASFixedRect& next) {
        const double a = Points(next.left - current.right), b = Points(current.left - next.right);
        const double c = Points(current.bottom - next.bottom), d = Points(current.top - next.top);
        const bool otherLine = std::fabs(c) >= kMergeTolerance || std::fabs(d) >= kMergeTolerance;
        const bool apart = std::fabs(a) >= kButtonGap && std::fabs(b) >= kButtonGap;
        return !otherLine && !apart;
      },
      [&](const ASFixedRect& box) {
        if (page.AddTooltipButton(box, caption)) ++*counter;
      });
  return true;
}

bool AddTermMarkupProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR code, const CStringW&,
                       void* clientData) {
  auto* context = static_cast<CMarkupHitContext*>(clientData);
  if (!context || hit.Quads.GetSize() == 0) return false;
  COLORREF color = 255;
  CStringW note = context->AddComments && hitText ? CStringW(hitText) : CStringW();
  CStringW author, subject;
  CStringWArray fields;
  if (code && SplitDelimitedLine(CStringW(code), u',', fields, true) && fields.GetSize() > 0) {
    color = static_cast<COLORREF>(LeadingNumber(fields[0]));
    if (fields.GetSize() >= 2) {
      CStringWArray pages;
      SplitStringW(fields[1], u";", pages);
      bool onPage = false;
      for (INT_PTR i = 0; i < pages.GetSize() && !onPage; ++i) {
        const long value = LeadingNumber(pages[i].Trim());
        onPage = value < 0 || value == page.GetPageNumber();
      }
      if (!onPage) return false;
    }
    if (fields.GetSize() >= 3 && !fields[2].IsEmpty()) note = DecodedField(fields[2]);
    if (fields.GetSize() >= 4) author = DecodedField(fields[3]);
    if (fields.GetSize() >= 5) subject = DecodedField(fields[4]);
  }
  auto emit = [&](const ASFixedRect& box) {
    if (AddTextMarkupAnnot(page, author, color, &box, subject, note, static_cast<int>(context->Type))) {
      ++context->Count;
    }
  };
  ForEachMergedBox(
      hit,
      [](const ASFixedRect& current, const ASFixedRect& next) {
        const bool sameColumn = Near(next.left, current.left) && Near(next.right, current.right);
        const bool sameLine = Near(next.top, current.top) && Near(next.bottom, current.bottom);
        return sameColumn || sameLine;
      },
      emit);
  return false;
}
