// A new page ruled like writing paper: rules as path content, not annotations.
#include <cmath>

#include "document/AcrobatDoc.h"
#include "foundation/ColorValue.h"
#include "foundation/FixedGeometry.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Distance of the margin rule from the left edge, points.
const double kMarginOffset = 100.0;
// Most rules in one direction: far more than ruled paper has, and few enough to count.
const double kMaxRulesAcross = 10000.0;

void DrawRule(CAcrobatPage& page, const CColorValue& color, double lineWidth, ASFixed x1, ASFixed y1, ASFixed x2,
              ASFixed y2) {
  CFixedPointArray points;
  points.Add(ASFixedPoint{x1, y1});
  points.Add(ASFixedPoint{x2, y2});
  page.DrawPolyline("Line", color, lineWidth, points, 0, FloatToASFixed(1.0));
}

}  // namespace

void CAcrobatDoc::AddRuledPage(ASUns32 after, const ASFixedRect& mediaBox, double lineWidth, COLORREF backgroundColor,
                               COLORREF ruleColor, COLORREF marginColor, bool fillBackground, bool drawRules,
                               bool drawVerticalRules, double spacing) {
  CAcrobatPage page;
  if (!CreatePage(page, static_cast<int>(after), mediaBox)) return;
  if (fillBackground) {
    CColorValue background;
    background.SetFromColorRef(backgroundColor);
    page.FillBackground(background);
  }
  if (!drawRules) return;
  const double height = ASFixedToFloat(GetFixedRectHeight(mediaBox));
  const double width = ASFixedToFloat(GetFixedRectWidth(mediaBox));
  // A spacing that is not a positive number would never end the rules, and one too small for the page
  // would draw more of them than can be counted: the page then stays unruled, and the log says why.
  if (!std::isfinite(spacing) || spacing <= 0) {
    LogMessageW(u"The new page was not ruled: the rule spacing must be a positive number of points.");
    return;
  }
  if (height / spacing > kMaxRulesAcross || (drawVerticalRules && width / spacing > kMaxRulesAcross)) {
    CStringW message;
    message.Format(u"The new page was not ruled: a rule spacing of %g points gives more than %d rules.", spacing,
                   static_cast<int>(kMaxRulesAcross));
    LogMessageW(message);
    return;
  }
  CColorValue rule, margin;
  rule.SetFromColorRef(ruleColor);
  margin.SetFromColorRef(marginColor);
  // Offsets counted, not summed, so no rounding drift moves the last rule off the edge.
  for (int i = 0; i * spacing <= height; ++i) {
    const ASFixed y = mediaBox.bottom + FloatToASFixed(i * spacing);
    DrawRule(page, rule, lineWidth, mediaBox.left, y, mediaBox.right, y);
  }
  if (drawVerticalRules) {
    for (int i = 0; i * spacing <= width; ++i) {
      const ASFixed x = mediaBox.left + FloatToASFixed(i * spacing);
      DrawRule(page, rule, lineWidth, x, mediaBox.bottom, x, mediaBox.top);
    }
  }
  const ASFixed x = mediaBox.left + FloatToASFixed(kMarginOffset);
  DrawRule(page, margin, lineWidth, x, mediaBox.bottom, x, mediaBox.top);
}
