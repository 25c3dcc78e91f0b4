#include "page/TextStamp.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/ExtensionIdentifier.h"
#include "foundation/StampFonts.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinCodePage.h"

namespace {

const double kStampPi = 3.14;  // the stamp's own angle conversion
const ASUns32 kStampStateSet = 0x8EC;

ASFixed ToFixed(double v) { return FloatToASFixed(v); }

// Text matrix of a baseline origin (x, y), turned by theta, at the size: translation with rotation
// first, the scale last.
ASFixedMatrix StampMatrix(ASFixed x, ASFixed y, double theta, int size) {
  const ASFixedMatrix scale{size * fixedOne, 0, 0, size * fixedOne, 0, 0};
  const ASFixedMatrix turn{ToFixed(std::cos(theta)), ToFixed(std::sin(theta)), ToFixed(-std::sin(theta)),
                           ToFixed(std::cos(theta)), x, y};
  ASFixedMatrix m;
  ASFixedMatrixConcat(&m, &turn, &scale);
  return m;
}

PDEText RunOf(const CString& bytes, PDEFont font, int fontSize, const PDEGraphicState& gs) {
  PDEText text = PDETextCreate();
  const ASFixedMatrix m{fontSize * fixedOne, 0, 0, fontSize * fixedOne, 0, 0};
  PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(bytes.GetString()), bytes.GetLength(), font, &gs,
             sizeof(gs), nullptr, 0, &m, nullptr);
  return text;
}

PDEFont StandardFont(int index, PDEFontAttrs& attrs) {
  std::memset(&attrs, 0, sizeof(attrs));
  const char* name = GetBase14FontName(index);
  attrs.name = ASAtomFromString(name ? name : "Helvetica");
  attrs.type = ASAtomFromString("Type1");
  attrs.encoding = ASAtomFromString("WinAnsiEncoding");
  return PDEFontCreate(&attrs, sizeof(attrs), 0, 255, nullptr, nullptr, ASAtomFromString("WinAnsiEncoding"), nullptr,
                       0, 0, 0);
}

CString ToWinAnsi(const CStringW& wide) {
  CString out;
  if (wide.IsEmpty()) return out;
  const int size = wide.GetLength() + 1;
  char* p = out.GetBuffer(size);
  const int n = WideCharToMultiByte(1252, 0, wide.GetString(), wide.GetLength(), p, size, "?", nullptr);
  out.ReleaseBuffer(n > 0 ? n : 0);
  return out;
}

}  // namespace

void GetStampTextBBox(const CString& winAnsiText, PDEFont font, int fontSize, const PDEGraphicState& gs,
                      ASFixedRect& box) {
  PDEText text = RunOf(winAnsiText, font, fontSize, gs);
  PDETextGetBBox(text, kPDETextRun, 0, &box);
  PDERelease(text);
}

void GetStampCentreOffset(ASText text, PDEFont font, int fontSize, double angle, const PDEGraphicState& graphicState,
                          int& dx, int& dy) {
  CStringW wide;
  if (text) ASTextToStringW(wide, text);
  ASFixedRect box;
  GetStampTextBBox(ToWinAnsi(wide), font, fontSize, graphicState, box);
  const double w = ASFixedToFloat(box.right - box.left), h = ASFixedToFloat(box.top - box.bottom);
  const double phi = std::atan2(h, w) + angle, d = std::sqrt(w * w + h * h);
  dx = static_cast<int>(std::cos(phi) * d * 0.5);
  dy = static_cast<int>(std::sin(phi) * d * 0.5);
}

CTextStamp::CTextStamp() : Text(nullptr) {
  Init(96);
  m_text = m_colorSpace = m_font = m_extGState = m_sysEncoding = nullptr;
  m_doc = nullptr;
  ReleaseHostObjects();
}

CTextStamp::CTextStamp(int fontSize) : CTextStamp() { Init(fontSize); }

CTextStamp::CTextStamp(const CTextStamp& other) : CTextStamp() {
  Text = ASTextNew();
  CopyFrom(other);
}

CTextStamp::~CTextStamp() {
  ReleaseHostObjects();
  if (Text) ASTextDestroy(Text);
}

void CTextStamp::Init(int fontSize) {
  FillOpacity = StrokeOpacity = 1.0;
  FillColor.SetRGB(0, 0, 0);
  StrokeColor.SetRGB(0, 0, 0);
  RenderMode = 1;
  Angle = 45;
  FontSize = fontSize;
  FontName = 0;
  FontNameString.Empty();
  BehindText = false;
  StrokeLineWidth = fixedOne;
  PosX = PosY = 10 * fixedOne;
  PosOrigin = 1;
  AlignH = 0;
  AlignV = 1;
  StartOnNewPage = false;
  LineSpacing = LineSpacingAfterItem = 0;
  MCTag = "Watermark";
  Flags = 0;
}

void CTextStamp::CopyFrom(const CTextStamp& other) {
  EnsureText();
  if (other.Text) ASTextCopy(Text, other.Text);
  else ASTextMakeEmpty(Text);
  FillOpacity = other.FillOpacity;
  StrokeOpacity = other.StrokeOpacity;
  FillColor = other.FillColor;
  StrokeColor = other.StrokeColor;
  RenderMode = other.RenderMode;
  Angle = other.Angle;
  FontSize = other.FontSize;
  FontName = other.FontName;
  FontNameString = other.FontNameString;
  BehindText = other.BehindText;
  StrokeLineWidth = other.StrokeLineWidth;
  PosX = other.PosX;
  PosY = other.PosY;
  PosOrigin = other.PosOrigin;
  AlignH = other.AlignH;
  AlignV = other.AlignV;
  StartOnNewPage = other.StartOnNewPage;
  LineSpacing = other.LineSpacing;
  LineSpacingAfterItem = other.LineSpacingAfterItem;
  MCTag = other.MCTag;
  Flags = other.Flags;
  m_fontCreateFlags = other.m_fontCreateFlags;
  m_doc = other.m_doc;
}

void CTextStamp::SetText(const char* text) {
  if (!text) {
    if (Text) ASTextMakeEmpty(Text);
    return;
  }
  CStringW wide;
  Utf8ToWide(text, static_cast<int>(std::strlen(text)), wide);
  SetTextW(wide);
}

void CTextStamp::SetTextW(const CStringW& text) {
  ASText made = StringToASTextW(text);
  if (Text) ASTextDestroy(Text);
  Text = made;
}

bool CTextStamp::IsTextEmpty() const { return !Text || ASTextIsEmpty(Text); }

void CTextStamp::GetTextW(CStringW& out) const {
  out.Empty();
  if (!IsTextEmpty()) ASTextToStringW(out, Text);
}

const char* CTextStamp::GetTextA() const { return IsTextEmpty() ? nullptr : ASTextToString(Text); }

void CTextStamp::EnsureText() {
  if (!Text) Text = ASTextNew();
}

bool CTextStamp::SaveToCab(ASCab cab) {
  if (!cab) return false;
  EnsureText();
  ASCabPutInt(cab, "Flags", Flags);
  ASCabPutDouble(cab, "FillOpacity", FillOpacity);
  ASCabPutDouble(cab, "StrokeOpacity", StrokeOpacity);
  FillColor.SaveToSubCab("FillColor", cab);
  StrokeColor.SaveToSubCab("StrokeColor", cab);
  ASCabPutInt(cab, "RenderMode", RenderMode);
  ASCabPutInt(cab, "Angle", Angle);
  ASCabPutInt(cab, "FontSize", FontSize);
  ASCabPutInt(cab, "FontName", FontName);
  ASCabPutBool(cab, "BehindText", BehindText);
  ASCabPutBool(cab, "StartOnNewPage", StartOnNewPage);
  ASCabPutInt(cab, "LineSpacing", LineSpacing);
  ASCabPutInt(cab, "LineSpacingAfterItem", LineSpacingAfterItem);
  ASCabPutDouble(cab, "StrokeLineWidth", ASFixedToFloat(StrokeLineWidth));
  ASCabPutText(cab, "Text", ASTextDup(Text));
  ASCabPutDouble(cab, "PosX", ASFixedToFloat(PosX));
  ASCabPutDouble(cab, "PosY", ASFixedToFloat(PosY));
  ASCabPutInt(cab, "PosOrigin", PosOrigin);
  ASCabPutInt(cab, "AlignH", AlignH);
  ASCabPutInt(cab, "AlignV", AlignV);
  ASCabPutText(cab, "MCTag", StringToASText(MCTag.GetString()));
  ASCabPutText(cab, "FontNameString", StringToASText(FontNameString.GetString()));
  return true;
}

bool CTextStamp::LoadFromCab(ASCab cab) {
  if (!cab) return false;
  Flags = ASCabGetInt(cab, "Flags", 0);
  FillOpacity = ASCabGetDouble(cab, "FillOpacity", 1.0);
  StrokeOpacity = ASCabGetDouble(cab, "StrokeOpacity", 1.0);
  FillColor.Init();
  FillColor.LoadFromSubCab("FillColor", cab);
  StrokeColor.Init();
  StrokeColor.LoadFromSubCab("StrokeColor", cab);
  RenderMode = ASCabGetInt(cab, "RenderMode", 1);
  Angle = ASCabGetInt(cab, "Angle", 0);
  FontSize = ASCabGetInt(cab, "FontSize", 70);
  FontName = ASCabGetInt(cab, "FontName", 0);
  BehindText = ASCabGetBool(cab, "BehindText", false) != 0;
  StartOnNewPage = ASCabGetBool(cab, "StartOnNewPage", false) != 0;
  LineSpacing = ASCabGetInt(cab, "LineSpacing", 0);
  LineSpacingAfterItem = ASCabGetInt(cab, "LineSpacingAfterItem", 0);
  StrokeLineWidth = FloatToASFixed(ASCabGetDouble(cab, "StrokeLineWidth", 1.0));
  ASText text = ASCabGetText(cab, "Text");
  if (Text) ASTextDestroy(Text);
  Text = text ? ASTextDup(text) : ASTextNew();
  PosX = FloatToASFixed(ASCabGetDouble(cab, "PosX", 0.0));
  PosY = FloatToASFixed(ASCabGetDouble(cab, "PosY", 0.0));
  PosOrigin = ASCabGetInt(cab, "PosOrigin", 0);
  AlignH = ASCabGetInt(cab, "AlignH", 0);
  AlignV = ASCabGetInt(cab, "AlignV", 1);
  ASText tag = ASCabGetText(cab, "MCTag");
  MCTag = tag ? ASTextToString(tag) : "Watermark";
  ASText face = ASCabGetText(cab, "FontNameString");
  FontNameString = face ? ASTextToString(face) : "";
  return true;
}

bool CTextStamp::SaveToSubCab(const char* key, ASCab parent) {
  if (!parent) return false;
  ASCab sub = ASCabNew();
  if (!SaveToCab(sub)) {
    ASCabDestroy(sub);
    return false;
  }
  ASCabPutCab(parent, key, sub);
  return true;
}

bool CTextStamp::LoadFromSubCab(const char* key, ASCab parent) {
  return parent && LoadFromCab(ASCabGetCab(parent, key));
}

void CTextStamp::ClampOpacities() {
  for (double* o : {&FillOpacity, &StrokeOpacity}) {
    if (*o < 0) *o = 0;
    if (*o > 0.999) *o = 1.0;
  }
}

PDEColorSpace CTextStamp::MakeColorSpace() const {
  return PDEColorSpaceCreateFromName(ASAtomFromString(FillColor.m_space == 1 ? "DeviceRGB" : "DeviceGray"));
}

PDEExtGState CTextStamp::MakeExtGState(PDDoc doc) const {
  PDEExtGState gs = PDEExtGStateCreateNew(PDDocGetCosDoc(doc));
  PDEExtGStateSetOpacityFill(gs, FloatToASFixed(FillOpacity));
  PDEExtGStateSetOpacityStroke(gs, FloatToASFixed(StrokeOpacity));
  return gs;
}

void CTextStamp::FillStates(PDEColorSpace space, PDEExtGState gs, PDEGraphicState& g, PDETextState& t) const {
  std::memset(&g, 0, sizeof(g));
  g.wasSetFlags = kStampStateSet;
  g.fillColorSpec.space = g.strokeColorSpec.space = space;
  for (int i = 0; i < 3; ++i) {
    g.fillColorSpec.value.color[i] = FillColor.m_components[i];
    g.strokeColorSpec.value.color[i] = StrokeColor.m_components[i];
  }
  g.lineWidth = StrokeLineWidth;
  g.miterLimit = 10 * fixedOne;
  g.flatness = fixedOne;
  g.extGState = gs;
  if (gs) g.wasSetFlags |= kPDEExtGStateWasSet;
  std::memset(&t, 0, sizeof(t));
  t.wasSetFlags = 4;
  t.renderMode = RenderMode;
  t.fontSize = fixedOne;
  t.hScale = 100 * fixedOne;
}

CString CTextStamp::WinAnsiBytes() const {
  CStringW wide;
  GetTextW(wide);
  return ToWinAnsi(wide);
}

bool CTextStamp::DrawOnPage(PDDoc doc, int pageNumber, bool allPages) {
  if (IsTextEmpty()) return true;
  ClampOpacities();
  PDPage page = PDDocAcquirePage(doc, pageNumber);
  ASFixedRect crop;
  PDPageGetCropBox(page, &crop);
  const ASInt32 rotation = PDPageGetRotate(page);
  PDPageRelease(page);
  PDEFontAttrs attrs;
  PDEFont font = nullptr;
  DURING
    font = StandardFont(FontName, attrs);
  HANDLER
    return false;
  END_HANDLER
  PDEColorSpace space = MakeColorSpace();
  PDEExtGState gs = nullptr;
  DURING
    gs = MakeExtGState(doc);
  HANDLER
    gs = nullptr;
  END_HANDLER
  PDEGraphicState g;
  PDETextState t;
  FillStates(space, gs, g, t);
  const double theta = (Angle + rotation) * kStampPi / 180.0;
  const CString bytes = WinAnsiBytes();
  int dx = 0, dy = 0;
  GetStampCentreOffset(Text, font, FontSize, theta, g, dx, dy);
  const ASFixed h = crop.left + (crop.right - crop.left) / 2 - dx * fixedOne;
  const ASFixed v = crop.bottom + (crop.top - crop.bottom) / 2 - dy * fixedOne;
  const ASFixedMatrix matrix = StampMatrix(h, v, theta, FontSize);
  PDEText text = nullptr;
  bool ok = true;
  DURING
    text = PDETextCreate();
    PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(bytes.GetString()), bytes.GetLength(), font, &g,
               sizeof(g), &t, sizeof(t), &matrix, nullptr);
    const int count = PDDocGetNumPages(doc);
    if (!allPages && MCTag.IsEmpty()) MCTag = "Watermark";
    for (int i = allPages ? 0 : pageNumber; i < (allPages ? count : pageNumber + 1); ++i) {
      PDPage target = PDDocAcquirePage(doc, i);
      PDEContent content = PDPageAcquirePDEContent(target, gExtensionID);
      PDEContent inner = PDEContentCreate();
      PDEContentAddElem(inner, InsertIndex(), text);
      PDEContainer container = PDEContainerCreate(ASAtomFromString(MCTag.GetString()), nullptr, true);
      PDEContainerSetContent(container, inner);
      PDEContentAddElem(content, InsertIndex(), container);
      PDPageSetPDEContent(target, gExtensionID);
      PDPageReleasePDEContent(target, gExtensionID);
      PDPageNotifyContentsDidChange(target);
      PDPageRelease(target);
      PDERelease(inner);
      PDERelease(container);
    }
  HANDLER
    ok = false;
  END_HANDLER
  for (PDEObject o : {text, space, font, gs})
    if (o) PDERelease(o);
  return ok;
}

bool CTextStamp::BeginStamping(PDDoc doc, bool unicodeFont) {
  ReleaseHostObjects();
  m_doc = doc;
  ClampOpacities();
  bool made = false;
  DURING
    if (unicodeFont) {
      std::memset(&m_fontAttrs, 0, sizeof(m_fontAttrs));
      m_fontAttrs.name = ASAtomFromString("Arial");
      m_fontAttrs.type = ASAtomFromString("Type0");
      PDSysFont sysFont = PDFindSysFont(&m_fontAttrs, sizeof(m_fontAttrs), 2);
      if (sysFont) {
        m_fontCreateFlags = 0x5C;
        m_sysEncoding = PDSysEncodingCreateFromCMapName(ASAtomFromString("Identity-H"));
        m_font = PDEFontCreateFromSysFontAndEncoding(sysFont, m_sysEncoding, ASAtomFromString("Arial"), m_fontCreateFlags);
      }
    } else {
      m_font = StandardFont(FontName, m_fontAttrs);
    }
    made = m_font != nullptr;
  HANDLER
    made = false;
  END_HANDLER
  if (!made) return false;
  m_colorSpace = MakeColorSpace();
  m_extGState = MakeExtGState(doc);
  FillStates(m_colorSpace, m_extGState, m_graphicState, m_textState);
  SetTextMatrix(0, 0);
  m_text = PDETextCreate();
  return true;
}

void CTextStamp::SetTextMatrix(ASFixed x, ASFixed y) { m_textMatrix = StampMatrix(x, y, Angle * kStampPi / 180.0, FontSize); }

bool CTextStamp::ReleaseHostObjects() {
  for (PDEObject* o : {&m_text, &m_colorSpace, &m_font, &m_extGState, &m_sysEncoding}) {
    if (*o) PDERelease(*o);
    *o = nullptr;
  }
  m_fontCreateFlags = 4;
  m_doc = nullptr;
  std::memset(&m_fontAttrs, 0, sizeof(m_fontAttrs));
  std::memset(&m_textState, 0, sizeof(m_textState));
  std::memset(&m_graphicState, 0, sizeof(m_graphicState));
  m_textMatrix = ASFixedMatrix{fixedOne, 0, 0, fixedOne, 0, 0};
  return true;
}

void CTextStamp::FinishFont() {
  if (!m_font || !m_doc) return;
  DURING
    if ((m_fontCreateFlags & 3) == 3) PDEFontSubsetNow(m_font, PDDocGetCosDoc(m_doc));
    else if (m_fontCreateFlags & 1) PDEFontEmbedNow(m_font, PDDocGetCosDoc(m_doc));
  HANDLER
  END_HANDLER
}

bool CTextStamp::DrawAt(PDDoc doc, PDEContent content, ASFixed x, ASFixed y, bool wrapInMarkedContent) {
  if (IsTextEmpty()) return true;
  bool ok = false;
  DURING
    if (BeginStamping(doc, false)) {
      SetTextMatrix(x, y);
      const CString bytes = WinAnsiBytes();
      PDETextAdd(m_text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(bytes.GetString()), bytes.GetLength(), m_font,
                 &m_graphicState, sizeof(m_graphicState), &m_textState, sizeof(m_textState), &m_textMatrix, nullptr);
      if (!wrapInMarkedContent) {
        PDEContentAddElem(content, InsertIndex(), m_text);
      } else {
        PDEContent inner = PDEContentCreate();
        PDEContentAddElem(inner, InsertIndex(), m_text);
        PDEContainer container = PDEContainerCreate(ASAtomFromString(MCTag.GetString()), nullptr, true);
        PDEContainerSetContent(container, inner);
        PDEContentAddElem(content, InsertIndex(), container);
        PDERelease(inner);
        PDERelease(container);
      }
      ok = true;
    }
  HANDLER
    ok = false;
  END_HANDLER
  ReleaseHostObjects();
  return ok;
}

bool CTextStamp::DrawAligned(PDDoc doc, PDEContent content, ASFixed x, ASFixed y, int alignH, int alignV,
                             bool wrapInMarkedContent) {
  ASFixedRect box{0, 0, 0, 0};
  MeasureAt(doc, x, y, box);
  const double w = ASFixedToFloat(box.right - box.left), h = ASFixedToFloat(box.top - box.bottom);
  const double theta = Angle * 3.14159 / 180.0;
  const double d = alignH == 1 ? w / 2 : alignH == 2 ? w : 0;
  x -= FloatToASFixed(std::cos(theta) * d);
  y -= FloatToASFixed(std::sin(theta) * d);
  const double e = alignV == 0 ? h : alignV == 2 ? h / 2 : 0;
  x += FloatToASFixed(std::sin(theta) * e);
  y -= FloatToASFixed(std::cos(theta) * e);
  return DrawAt(doc, content, x, y, wrapInMarkedContent);
}

bool CTextStamp::MeasureAt(PDDoc doc, ASFixed x, ASFixed y, ASFixedRect& box) {
  const bool made = BeginStamping(doc, false);
  if (made) {
    GetStampTextBBox(WinAnsiBytes(), m_font, FontSize, m_graphicState, box);
    box.left += x, box.right += x, box.top += y, box.bottom += y;
  }
  ReleaseHostObjects();
  return made;
}

template <typename Line>
bool CTextStamp::DrawRuns(PDDoc doc, PDPage page, PDEContent content, ASFixed x, ASFixed y, ASFixed lineStep, INT_PTR count,
                          bool unicodeFont, Line line) {
  EnsureText();
  bool ok = false;
  DURING
    if (BeginStamping(doc, unicodeFont)) {
      for (INT_PTR i = 0; i < count; ++i) {
        SetTextMatrix(x, y - static_cast<ASFixed>(i) * lineStep);
        const std::string bytes = line(i);
        PDETextAdd(m_text, kPDETextRun, static_cast<ASInt32>(i), reinterpret_cast<const ASUns8*>(bytes.data()),
                   static_cast<ASInt32>(bytes.size()), m_font, &m_graphicState, sizeof(m_graphicState), &m_textState,
                   sizeof(m_textState), &m_textMatrix, nullptr);
      }
      PDEContentAddElem(content, InsertIndex(), m_text);
      PDPageSetPDEContent(page, gExtensionID);
      if (unicodeFont) FinishFont();
      PDPageNotifyContentsDidChange(page);
      ok = true;
    }
  HANDLER
    ok = false;
  END_HANDLER
  ReleaseHostObjects();
  return ok;
}

bool CTextStamp::DrawLines(PDDoc doc, PDPage page, PDEContent content, ASFixed x, ASFixed y, ASFixed lineStep,
                           const CStringArray& lines) {
  // Narrow lines are UTF-8: WinAnsiEncoding codes for the standard font.
  return DrawRuns(doc, page, content, x, y, lineStep, lines.GetSize(), false, [&](INT_PTR i) {
    CStringW wide;
    Utf8ToWide(lines[i].GetString(), lines[i].GetLength(), wide);
    const CString bytes = ToWinAnsi(wide);
    return std::string(bytes.GetString(), static_cast<size_t>(bytes.GetLength()));
  });
}

bool CTextStamp::DrawLinesW(PDDoc doc, PDPage page, PDEContent content, ASFixed x, ASFixed y, ASFixed lineStep,
                            const CStringWArray& lines) {
  // The UTF-16 code units as they lie in memory, two bytes each.
  return DrawRuns(doc, page, content, x, y, lineStep, lines.GetSize(), true, [&](INT_PTR i) {
    return std::string(reinterpret_cast<const char*>(lines[i].GetString()), static_cast<size_t>(lines[i].GetLength()) * 2);
  });
}
