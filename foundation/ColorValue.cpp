/*
 * Converts one colour value between its fixed-point components and Windows colour references, HTML
 * text, host colour records and cabinets. The space code decides how ToColorRef reads the
 * components, and the setters change code and components together. HTML text goes through the
 * colour reference in both directions, so it carries eight bits per channel. Cabinets store the
 * components as doubles, while the annotation colour record takes the fixed-point values directly.
 */
#include "foundation/ColorValue.h"

#include <cstdio>

#include "platform/hostapi/HostFrame.h"

namespace {

double ToDouble(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

// One channel of a colour reference: only the low eight bits count.
DWORD Channel(double value) { return static_cast<DWORD>(static_cast<long long>(value)) & 0xFF; }

DWORD Rounded(double component) { return Channel(component * 255.0 + 0.5); }

COLORREF MakeColorRef(DWORD red, DWORD green, DWORD blue) { return red | (green << 8) | (blue << 16); }

}  // namespace

CColorValue::CColorValue() { Init(); }

CColorValue::~CColorValue() = default;

void CColorValue::Init() {
  m_space = kRGB;
  for (ASFixed& c : m_components) c = 0;
}

bool CColorValue::IsEqual(const CColorValue& other) const {
  if (m_space != other.m_space) return false;
  for (int i = 0; i < 4; ++i)
    if (m_components[i] != other.m_components[i]) return false;
  return true;
}

COLORREF CColorValue::ToColorRef() const {
  switch (m_space) {
    case kGray: {
      const DWORD g = Rounded(ToDouble(m_components[0]));
      return MakeColorRef(g, g, g);
    }
    case kRGB:
      return MakeColorRef(Rounded(ToDouble(m_components[0])), Rounded(ToDouble(m_components[1])),
                          Rounded(ToDouble(m_components[2])));
    case kCMYK:
      return CmykToColorRef(ToDouble(m_components[0]), ToDouble(m_components[1]), ToDouble(m_components[2]),
                            ToDouble(m_components[3]));
    // Space codes from cabinets and colour records are stored unchecked, so an unknown code can
    // arrive here; it gives black.
    default:
      return 0;
  }
}

void CColorValue::ToColorRefTruncated(COLORREF& color) const {
  color = MakeColorRef(Channel(ToDouble(m_components[0]) * 255.0), Channel(ToDouble(m_components[1]) * 255.0),
                       Channel(ToDouble(m_components[2]) * 255.0));
}

void CColorValue::GetComponents(double components[4]) const {
  for (int i = 0; i < 4; ++i) components[i] = ToDouble(m_components[i]);
}

void CColorValue::CopyComponentsTo(PDEColorSpec& colorSpec) const {
  for (int i = 0; i < 4; ++i) colorSpec.value.color[i] = m_components[i];
}

void CColorValue::ToHtmlColor(CString& text) const {
  const COLORREF c = ToColorRef();
  // A colour reference keeps red in the low byte, but HTML writes red first, so the outer bytes
  // trade places: pure red 0x0000FF becomes 0xFF0000 and prints as "#ff0000".
  const DWORD swapped = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  text.Format("#%06x", static_cast<unsigned>(swapped));
}

void CColorValue::SetFromHtmlColor(const CStringW& text) {
  CStringW hex = text;
  // The %x conversion accepts a "0x" prefix but not "#". Digits without any prefix are read as
  // well.
  hex.Replace(u"#", u"0x");
  unsigned value = 0;
  if (std::sscanf(CString(hex).GetString(), "%x", &value) != 1) return;
  // The same swap in reverse: "#336699" reads as 0x336699 and becomes 0x996633, with red 0x33 in
  // the low byte.
  SetFromColorRef(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

void CColorValue::SetFromColorRef(COLORREF color) {
  SetRGB((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

void CColorValue::SetGray(double gray) {
  m_space = kGray;
  m_components[0] = FloatToASFixed(gray);
}

void CColorValue::SetRGB(double red, double green, double blue) {
  m_space = kRGB;
  m_components[0] = FloatToASFixed(red);
  m_components[1] = FloatToASFixed(green);
  m_components[2] = FloatToASFixed(blue);
  // IsEqual compares all four components, so a black value left from an earlier CMYK colour would
  // make equal RGB colours differ.
  m_components[3] = 0;
}

void CColorValue::SetCMYK(double cyan, double magenta, double yellow, double black) {
  m_space = kCMYK;
  m_components[0] = FloatToASFixed(cyan);
  m_components[1] = FloatToASFixed(magenta);
  m_components[2] = FloatToASFixed(yellow);
  m_components[3] = FloatToASFixed(black);
}

void CColorValue::SetFromPDEColorSpec(const PDEColorSpec& colorSpec) {
  // The host may raise while it examines the colour space. The breaks leave only the switch, so
  // control still reaches the end of the frame, which a return from inside would skip.
  DURING
    const ASFixed* v = colorSpec.value.color;
    switch (PDEColorSpaceGetNumComps(colorSpec.space)) {
      case 1: SetGray(ToDouble(v[0])); break;
      case 3: SetRGB(ToDouble(v[0]), ToDouble(v[1]), ToDouble(v[2])); break;
      case 4: SetCMYK(ToDouble(v[0]), ToDouble(v[1]), ToDouble(v[2]), ToDouble(v[3])); break;
      default: break;
    }
  HANDLER
    Init();
  END_HANDLER
}

bool CColorValue::LoadFromSubCab(const char* key, ASCab cab) {
  // A null cabinet or an absent key is not a failure: the colour becomes the default and the
  // answer is still true.
  const ASCab sub = cab ? ASCabGetCab(cab, key) : nullptr;
  if (!sub) {
    Init();
    return true;
  }
  // Inside an existing sub-cabinet a missing "Space" means gray, and missing items read as 0.0.
  m_space = static_cast<ASInt16>(ASCabGetInt(sub, "Space", 0));
  const char* items[4] = {"Item0", "Item1", "Item2", "Item3"};
  for (int i = 0; i < 4; ++i) m_components[i] = FloatToASFixed(ASCabGetDouble(sub, items[i], 0.0));
  return true;
}

bool CColorValue::SaveToSubCab(const char* key, ASCab cab) const {
  const ASCab sub = ASCabNew();
  if (!sub) return false;
  ASCabPutInt(sub, "Space", m_space);
  const char* items[4] = {"Item0", "Item1", "Item2", "Item3"};
  for (int i = 0; i < 4; ++i) ASCabPutDouble(sub, items[i], ToDouble(m_components[i]));
  // The sub-cabinet belongs to `cab` from here on, so it must not be destroyed here.
  ASCabPutCab(cab, key, sub);
  return true;
}

COLORREF CmykToColorRef(double cyan, double magenta, double yellow, double black) {
  double r, g, b;
  CmykToRgb(cyan, magenta, yellow, black, r, g, b);
  // Truncates, unlike the gray and RGB conversions: a red of 0.5 gives 127 here, where Rounded
  // gives 128.
  return MakeColorRef(Channel(r * 255.0), Channel(g * 255.0), Channel(b * 255.0));
}

void CmykToRgb(double cyan, double magenta, double yellow, double black, double& red, double& green, double& blue) {
  // Equal to (1 - cyan) * (1 - black): with both at 0.5, 1 - (0.25 + 0.5) = 0.25. Full black gives
  // 0 whatever the ink.
  red = 1.0 - (cyan * (1.0 - black) + black);
  green = 1.0 - (magenta * (1.0 - black) + black);
  blue = 1.0 - (yellow * (1.0 - black) + black);
}

bool PDEColorSpacesEqual(const PDEColorSpec& a, const PDEColorSpec& b) {
  return PDEColorSpaceGetName(a.space) == PDEColorSpaceGetName(b.space);
}

bool PDEColorSpecsEqual(const PDEColorSpec& a, const PDEColorSpec& b) {
  if (!PDEColorSpacesEqual(a, b)) return false;
  const ASInt32 n = PDEColorSpaceGetNumComps(a.space);
  // One family can have spaces of different sizes, such as ICC-based ones with three or four
  // components, so equal names do not settle the count.
  if (n != PDEColorSpaceGetNumComps(b.space)) return false;
  for (ASInt32 i = 0; i < n && i < kPDEMaxColorComps; ++i)
    if (a.value.color[i] != b.value.color[i]) return false;
  return true;
}

PDColorValueRec CColorValue::ToPDColorValue() const {
  PDColorValueRec color;
  color.space = m_space;
  for (int i = 0; i < 4; ++i) color.value[i] = m_components[i];
  return color;
}

void CColorValue::SetFromPDColorValue(const PDColorValueRec& color) {
  m_space = color.space;
  for (int i = 0; i < 4; ++i) m_components[i] = color.value[i];
}
