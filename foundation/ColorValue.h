// CColorValue: the colour of the drawing and marking features, a colour space code and four 16.16
// fixed-point components, with its Windows colour reference, HTML text, host colour record (PDEColorSpec) and
// cabinet forms. Components outside 0.0 to 1.0 give channels of which only the low eight bits count.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/hostapi/PDETypes.h"
#include "platform/mfc/Mfc.h"
#include "platform/win/Windows.h"

class CColorValue {
 public:
  enum Space : ASInt16 { kGray = 0, kRGB = 1, kCMYK = 2 };

  CColorValue();
  ~CColorValue();

  // RGB black.
  void Init();
  bool IsEqual(const CColorValue& other) const;
  bool operator==(const CColorValue& other) const { return IsEqual(other); }

  COLORREF ToColorRef() const;
  // Components 0 to 2 times 255 without rounding, whatever the space.
  void ToColorRefTruncated(COLORREF& color) const;
  void GetComponents(double components[4]) const;
  // Into the record's values; its colour space stays.
  void CopyComponentsTo(PDEColorSpec& colorSpec) const;
  // "#" and six lower-case hexadecimal digits, red first.
  void ToHtmlColor(CString& text) const;
  // A text without a hexadecimal number leaves the colour as it is.
  void SetFromHtmlColor(const CStringW& text);
  void SetFromColorRef(COLORREF color);
  // Components 1 to 3 keep their values.
  void SetGray(double gray);
  void SetRGB(double red, double green, double blue);
  void SetCMYK(double cyan, double magenta, double yellow, double black);
  // By the number of components of the record's space: 1 gray, 3 RGB, 4 CMYK, else unchanged;
  // the default colour when the host raises.
  void SetFromPDEColorSpec(const PDEColorSpec& colorSpec);
  // The annotation colour record has this record's layout.
  PDColorValueRec ToPDColorValue() const;
  void SetFromPDColorValue(const PDColorValueRec& color);

  // Sub-cabinet under the key: "Space", "Item0" .. "Item3".
  bool LoadFromSubCab(const char* key, ASCab cab);
  bool SaveToSubCab(const char* key, ASCab cab) const;

  ASInt16 m_space;
  ASFixed m_components[4];
};

COLORREF CmykToColorRef(double cyan, double magenta, double yellow, double black);
void CmykToRgb(double cyan, double magenta, double yellow, double black, double& red, double& green, double& blue);
// Same family name of the two colour spaces.
bool PDEColorSpacesEqual(const PDEColorSpec& a, const PDEColorSpec& b);
// Same space family, component count and component values.
bool PDEColorSpecsEqual(const PDEColorSpec& a, const PDEColorSpec& b);
