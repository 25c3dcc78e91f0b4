// CLinkAppearance: how a link looks (highlight effect, border, colours, flags) and its cabinet form, whose
// keys are the field names.
#pragma once

#include "foundation/ColorValue.h"
#include "platform/hostapi/HostTypes.h"

class CLinkAppearance {
 public:
  // Two RGB black colours, then Reset.
  CLinkAppearance();
  // Highlight 'I', underline border of width 1, flags 0, no text colour change, nothing expanded; the two
  // colours stay.
  void Reset();
  // Not invisible (flag bit 1) and at least one point wide.
  bool HasVisibleBorder() const;

  bool SaveToCab(ASCab cab) const;
  // Absent keys load 'I', 'S', width 0, flags 0, black colours, both switches off and no expansion.
  bool LoadFromCab(ASCab cab);
  bool SaveToSubCab(const char* key, ASCab parent) const;
  bool LoadFromSubCab(const char* key, ASCab parent);

  // 'N' none, 'I' invert, 'O' outline, 'P' push.
  int HighlightMode;
  // 'S' solid, 'D' dashed, 'B' beveled, 'I' inset, 'U' underline.
  int BorderStyle;
  int BorderWidth;
  CColorValue Color;
  int Flags;
  CColorValue TextColor;
  bool ChangeTextColor;
  // Kept for the callers that store them; nothing here reads them.
  ASFixedRect ExpandBy;
  bool ExpandLinkBox;
};
