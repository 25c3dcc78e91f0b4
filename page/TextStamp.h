// A block of text with its own font, size, colours, opacity, render mode, angle and marked-content tag,
// drawn into page contents as a host text element; its settings are kept in a host cabinet. Standard
// fonts get WinAnsiEncoding codes ("?" where that encoding has none); wide lines use an Arial
// Identity-H font. The font tables by index are in StampFonts.h.
#pragma once
#include "foundation/ColorValue.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/hostapi/PDETypes.h"
#include "platform/mfc/Mfc.h"

class CDC;

class CTextStamp {
 public:
  CTextStamp();
  explicit CTextStamp(int fontSize);
  CTextStamp(const CTextStamp& other);
  CTextStamp& operator=(const CTextStamp&) = delete;
  ~CTextStamp();

  void Init(int fontSize);
  void CopyFrom(const CTextStamp& other);

  // Narrow text is UTF-8; null empties the text.
  void SetText(const char* text);
  void SetTextW(const CStringW& text);
  bool IsTextEmpty() const;
  void GetTextW(CStringW& out) const;
  // The host's narrow form, owned by the text; null when empty.
  const char* GetTextA() const;
  void EnsureText();

  bool SaveToCab(ASCab cab);
  bool LoadFromCab(ASCab cab);
  bool SaveToSubCab(const char* key, ASCab parent);
  bool LoadFromSubCab(const char* key, ASCab parent);

  // Centred on the crop box of the page (0-based), or on every page with that page's geometry.
  bool DrawOnPage(PDDoc doc, int pageNumber, bool allPages);
  // Baseline origin at (x, y) in a content the caller owns and sets back on its page.
  bool DrawAt(PDDoc doc, PDEContent content, ASFixed x, ASFixed y, bool wrapInMarkedContent);
  // (x, y) moved by the alignment (horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 baseline,
  // 2 middle) along the stamp's angle.
  bool DrawAligned(PDDoc doc, PDEContent content, ASFixed x, ASFixed y, int alignH, int alignV,
                   bool wrapInMarkedContent);
  // One run per line, each lineStep below the one before; the content is set back on the page.
  bool DrawLines(PDDoc doc, PDPage page, PDEContent content, ASFixed x, ASFixed y, ASFixed lineStep,
                 const CStringArray& lines);
  bool DrawLinesW(PDDoc doc, PDPage page, PDEContent content, ASFixed x, ASFixed y, ASFixed lineStep,
                  const CStringWArray& lines);
  // The unturned box of the text at (x, y); false when the host objects cannot be made.
  bool MeasureAt(PDDoc doc, ASFixed x, ASFixed y, ASFixedRect& box);

  // Preview (TextStampPreview.cpp): FontNameString, else the face of the font index ("" outside 0..13).
  void GetFaceName(CString& face) const;
  // "<face>, <size> pt".
  void GetFontDescription(CString& description) const;
  // The text in FillColor with its top-left corner at (x, y) (or as the GDI alignment flags say), the
  // font FontSize x scale pixels high; textRect gets the measured extent. Nothing for an empty text.
  void DrawPreview(CDC* dc, int x, int y, double scale, RECT* textRect);
  void DrawPreviewAligned(CDC* dc, int x, int y, double scale, UINT textAlign, RECT* textRect);
  // Clipped to the rectangle, from its top-left corner.
  void DrawPreviewInRect(CDC* dc, double scale, UINT textAlign, const RECT* rect);

  bool BeginStamping(PDDoc doc, bool unicodeFont);
  void SetTextMatrix(ASFixed x, ASFixed y);
  bool ReleaseHostObjects();
  void FinishFont();

  // Settings, in the order the record keeps them.
  ASText Text;
  double FillOpacity;
  double StrokeOpacity;
  CColorValue FillColor;
  CColorValue StrokeColor;
  ASInt32 RenderMode;
  ASInt32 Angle;
  ASInt32 FontSize;
  ASInt32 FontName;
  CString FontNameString;
  bool BehindText;
  ASFixed StrokeLineWidth;
  ASFixed PosX, PosY;
  ASInt32 PosOrigin;
  ASInt32 AlignH;
  ASInt32 AlignV;
  bool StartOnNewPage;
  ASInt32 LineSpacing;
  ASInt32 LineSpacingAfterItem;
  CString MCTag;
  ASInt32 Flags;

 private:
  void ClampOpacities();
  PDEColorSpace MakeColorSpace() const;
  PDEExtGState MakeExtGState(PDDoc doc) const;
  void FillStates(PDEColorSpace space, PDEExtGState gs, PDEGraphicState& g, PDETextState& t) const;
  // The text in WinAnsiEncoding codes.
  CString WinAnsiBytes() const;
  ASInt32 InsertIndex() const { return BehindText ? kPDEBeforeFirst : kPDEAfterLast; }
  // One run per line, the bytes of line i from `line`.
  template <typename Line>
  bool DrawRuns(PDDoc doc, PDPage page, PDEContent content, ASFixed x, ASFixed y, ASFixed lineStep, INT_PTR count,
                bool unicodeFont, Line line);

  PDEText m_text;
  PDEColorSpace m_colorSpace;
  PDEFont m_font;
  PDEExtGState m_extGState;
  PDDoc m_doc;
  PDEFontAttrs m_fontAttrs;
  PDETextState m_textState;
  PDEGraphicState m_graphicState;
  PDSysEncoding m_sysEncoding;
  ASFixedMatrix m_textMatrix;
  ASUns32 m_fontCreateFlags;
};

// The box of one run of the text in the font at the size, at the origin and unturned.
void GetStampTextBBox(const CString& winAnsiText, PDEFont font, int fontSize, const PDEGraphicState& gs,
                      ASFixedRect& box);
// Half the diagonal of the box of the text (as WinAnsi codes), turned by the angle (radians); whole points,
// truncated toward zero. What a rotated text is moved by to be centred on a point.
void GetStampCentreOffset(ASText text, PDEFont font, int fontSize, double angle, const PDEGraphicState& graphicState,
                          int& dx, int& dy);
