// CTextStamp: its face name and font description, and its preview drawn with GDI text on a device
// context (screen or memory bitmap).
#include <cmath>

#include "foundation/StampFonts.h"
#include "page/TextStamp.h"
#include "platform/mfc/ui/CDC.h"

namespace {

// The stamp's preview font selected into the device context for the lifetime of the object; Ok() is
// false when GDI could not create it.
class PreviewFont {
 public:
  PreviewFont(const CTextStamp& stamp, CDC& dc, double scale) : m_dc(dc) {
    CString face;
    stamp.GetFaceName(face);
    const int weight = face.Find("Bold") >= 0 ? 700 : 0;
    const DWORD italic = (face.Find("Italic") >= 0 || face.Find("Oblique") >= 0) ? 1 : 0;
    const int height = -static_cast<int>(std::trunc(stamp.FontSize * scale));
    HFONT handle = ::CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0,
                                 PROOF_QUALITY, 0, face);
    if (!handle) return;
    m_font.Attach(handle);
    m_previous = m_dc.SelectObject(&m_font);
  }
  ~PreviewFont() {
    if (m_font.m_hObject) m_dc.SelectObject(m_previous);
  }
  PreviewFont(const PreviewFont&) = delete;
  PreviewFont& operator=(const PreviewFont&) = delete;
  bool Ok() const { return m_font.m_hObject != nullptr; }

 private:
  CDC& m_dc;
  CFont m_font;  // deletes the font
  CFont* m_previous = nullptr;
};

COLORREF FillColorRef(const CColorValue& color) {
  COLORREF value = 0;
  color.ToColorRefTruncated(value);
  return value;
}

}  // namespace

void CTextStamp::GetFaceName(CString& face) const {
  if (!FontNameString.IsEmpty()) {
    face = FontNameString;
    return;
  }
  const char* name = GetWindowsFontName(FontName);
  face = name ? name : "";
}

void CTextStamp::GetFontDescription(CString& description) const {
  CString face;
  GetFaceName(face);
  description.Format("%s, %d pt", face.GetString(), FontSize);
}

void CTextStamp::DrawPreview(CDC* dc, int x, int y, double scale, RECT* textRect) {
  DrawPreviewAligned(dc, x, y, scale, 0, textRect);
}

void CTextStamp::DrawPreviewAligned(CDC* dc, int x, int y, double scale, UINT textAlign, RECT* textRect) {
  if (!dc || IsTextEmpty()) return;
  PreviewFont font(*this, *dc, scale);
  if (!font.Ok()) return;
  dc->SetTextAlign(textAlign);
  const CString text(GetTextA());
  RECT measured{x, y, x, y};
  dc->DrawText(text, &measured, DT_CALCRECT);
  if (textRect) *textRect = measured;
  dc->SetTextColor(FillColorRef(FillColor));
  dc->TextOut(x, y, text);
}

void CTextStamp::DrawPreviewInRect(CDC* dc, double scale, UINT textAlign, const RECT* rect) {
  if (!dc || !rect || IsTextEmpty()) return;
  PreviewFont font(*this, *dc, scale);
  if (!font.Ok()) return;
  dc->SetTextAlign(textAlign);
  dc->SetTextColor(FillColorRef(FillColor));
  const CString text(GetTextA());
  ::ExtTextOutA(dc->GetSafeHdc(), rect->left, rect->top, ETO_CLIPPED, rect, text.GetString(),
                static_cast<UINT>(text.GetLength()), nullptr);
}
