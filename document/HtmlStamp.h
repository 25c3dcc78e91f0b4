// CHtmlStamp: the template of an HTML stamp. Its HTML declares named values as CSS custom properties
// ("--ink: #003366;", optionally followed by a /* comment */, grouped by "--Group--: name;" lines) and
// uses them as var(--ink); the values can be listed and changed, written back into the declarations or
// expanded into the HTML. Template, placement and pages are kept in host cabinets: "HTML", "PageRange"
// and "Position" with the eight placement keys.
#pragma once

#include "document/PageSelection.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CHtmlStamp {
 public:
  CHtmlStamp();

  // False (template unchanged) when the file cannot be read.
  bool LoadFromFile(const CStringW& path);
  // Keeps the text and reads its declarations; group and comment entries of earlier templates stay.
  bool ParseHtml(const CStringW& html);
  // The stored template with every var(--name) replaced by the current value.
  void GetHtml(CStringW& html) const;
  void ExpandVariables(CStringW& html) const;

  void GetPropertyNames(CStringWArray& names, bool sort) const;
  void GetProperties(CStringWArray& names, CStringWArray& values) const;
  // Each group once, sorted logically.
  void GetGroups(CStringWArray& groups) const;

  // The template with the current values written into its declarations ("--name:" without a space
  // before the colon) in place of exactly the values read, as UTF-8 with mark; a template saved unchanged
  // reads back with the same values, groups and comments.
  bool SaveToFile(const CStringW& path) const;
  bool SaveExpandedToFile(const CStringW& path) const;

  bool SaveToCab(ASCab cab) const;
  bool SaveToSubCab(const char* key, ASCab parent) const;
  bool SavePosition(ASCab cab) const;
  bool SavePositionToSubCab(const char* key, ASCab parent) const;
  bool LoadFromCab(ASCab cab);
  bool LoadFromSubCab(const char* key, ASCab parent);
  bool LoadPosition(ASCab cab);
  bool LoadPositionFromSubCab(const char* key, ASCab parent);

  ASInt32 Rotation;
  double Scale;
  double Opacity;
  ASInt32 HorizAlign;
  double HorizValue;
  ASInt32 VertAlign;
  double VertValue;
  bool ShowOnTopOfThePage;
  CPageSelection PageSelection;
  CMapStringWToStringW Values;
  CMapStringWToStringW Groups;
  CMapStringWToStringW Comments;
  CStringW Html;
};
