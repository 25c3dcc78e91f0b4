/*
 * Keeps a link's look and moves it to and from a host cabinet, either directly or as a sub-cabinet
 * under a key. Saving and loading must use the same keys, and loading replaces a missing plain
 * value by a fixed default.
 */
#include "document/LinkAppearance.h"

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

CLinkAppearance::CLinkAppearance() { Reset(); }

void CLinkAppearance::Reset() {
  HighlightMode = 'I';
  BorderStyle = 'U';
  BorderWidth = 1;
  Flags = 0;
  ChangeTextColor = false;
  ExpandBy = ASFixedRect{0, 0, 0, 0};
  ExpandLinkBox = false;
}

// Only the lowest flag bit hides the border: width 1 is visible with flags 4 but not with flags 5.
bool CLinkAppearance::HasVisibleBorder() const { return (Flags & 1) == 0 && BorderWidth >= 1; }

bool CLinkAppearance::SaveToCab(ASCab cab) const {
  if (!cab) return false;
  ASCabPutInt(cab, "HighlightMode", HighlightMode);
  ASCabPutInt(cab, "BorderStyle", BorderStyle);
  ASCabPutInt(cab, "BorderWidth", BorderWidth);
  Color.SaveToSubCab("Color", cab);
  ASCabPutInt(cab, "Flags", Flags);
  TextColor.SaveToSubCab("TextColor", cab);
  ASCabPutBool(cab, "ChangeTextColor", ChangeTextColor);
  ASCabPutBool(cab, "ExpandLinkBox", ExpandLinkBox);
  PutCabRect("ExpandBy", cab, ExpandBy);
  return true;
}

bool CLinkAppearance::LoadFromCab(ASCab cab) {
  if (!cab) return false;
  HighlightMode = ASCabGetInt(cab, "HighlightMode", 'I');
  // These defaults differ from Reset: a cabinet without border keys gives a solid border of width
  // 0, which HasVisibleBorder reports as not visible.
  BorderStyle = ASCabGetInt(cab, "BorderStyle", 'S');
  BorderWidth = ASCabGetInt(cab, "BorderWidth", 0);
  Color.LoadFromSubCab("Color", cab);
  Flags = ASCabGetInt(cab, "Flags", 0);
  TextColor.LoadFromSubCab("TextColor", cab);
  ChangeTextColor = ASCabGetBool(cab, "ChangeTextColor", false) != 0;
  ExpandLinkBox = ASCabGetBool(cab, "ExpandLinkBox", false) != 0;
  if (!GetCabRect("ExpandBy", cab, ExpandBy)) ExpandBy = ASFixedRect{0, 0, 0, 0};
  return true;
}

bool CLinkAppearance::SaveToSubCab(const char* key, ASCab parent) const {
  ASCab cab = ASCabNew();
  if (!cab) return false;
  SaveToCab(cab);
  ASCabPutCab(parent, key, cab);
  return true;
}

bool CLinkAppearance::LoadFromSubCab(const char* key, ASCab parent) {
  ASCab cab = ASCabGetCab(parent, key);
  // Without the sub-cabinet the fields keep their present values.
  return cab ? LoadFromCab(cab) : false;
}
