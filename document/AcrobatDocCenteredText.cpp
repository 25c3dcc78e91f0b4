// A line of text centred on a page, as the stamp of page/TextStamp.h draws it.
#include "document/AcrobatDoc.h"
#include "page/TextStamp.h"
#include "platform/hostapi/HostFrame.h"

bool CAcrobatDoc::AddCenteredPageText(bool allPages, int pageIndex, const char* text, int fontSize, int angleDegrees,
                                      int colour, float opacity, bool behind) {
  if (!text || !*text) return true;
  CTextStamp stamp(fontSize);
  stamp.SetText(text);
  stamp.FontName = 0;  // Times-Roman
  stamp.Angle = angleDegrees;
  stamp.FillOpacity = opacity;
  stamp.StrokeOpacity = 1.0;
  stamp.BehindText = behind;
  if (colour >= 1 && colour <= 3) {
    double rgb[3] = {0, 0, 0};
    rgb[colour - 1] = 0.9;
    stamp.FillColor.SetRGB(rgb[0], rgb[1], rgb[2]);
  } else {
    stamp.FillColor.SetGray(0);
  }
  stamp.StrokeColor = stamp.FillColor;
  // A failure is the caller's to report: false, no alert.
  bool ok = false;
  DURING
    ok = m_pdDoc && stamp.DrawOnPage(m_pdDoc, pageIndex, allPages);
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}
