// Inputs of the host's "BatesCmd" and "WatermarkCmd" as CAcrobatDoc::AddBatesNumbers and
// CAcrobatDoc::ApplyWatermark hand them over.
#pragma once

#include "document/PageSelection.h"
#include "foundation/ColorValue.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

struct CBatesSettings {
  CStringW Prefix;
  CStringW Suffix;
  ASInt32 StartNumber = 0;
  ASInt32 NumDigits = 0;
  ASInt32 StartPage = 0;  // in the host command's page numbering
  ASInt32 EndPage = 0;
  double BottomMargin = 0;
  double TopMargin = 0;
  double LeftMargin = 0;
  double RightMargin = 0;
  ASInt16 Alignment = 0;  // 0 left, 1 centre, 2 right; anything else: no Bates field
  ASInt16 InFooter = 0;   // 0 header
  ASFixed Color[4] = {0, 0, 0, 0};
  double FontSize = 0;
  CString FontName;
  CString FontType;
  bool Underline = false;
  bool Replace = false;
};

struct CWatermarkSettings {
  CStringW SourceFile;  // empty: the text is stamped
  CPageSelection Pages;  // FirstPage and LastPage only
  ASInt32 Rotation = 0;
  double Scale = 1.0;
  double Opacity = 1.0;
  ASInt32 HorizAlign = 0;
  double HorizValue = 0.0;
  ASInt32 VertAlign = 0;
  double VertValue = 0.0;
  bool IsWatermark = true;  // false: a background
  ASInt32 SourcePage = 0;
  CStringW Text;
  CColorValue TextColor;
  CColorValue Color2;
  CColorValue Color3;
  CString FontName;
  CString FontType;
  CString FontEncoding;
  double FontSize = 20.0;
};
