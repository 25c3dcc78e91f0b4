// CAcrobatAnnot: a wrapper of one host annotation (owned by its page), with what links need: action,
// highlight mode, border, appearance and the one-line link text form
//   page,highlight,border style,border width,flags,colour,left,right,top,bottom,text colour,change text
//   colour[,action text]
// in which the colours are COLORREF integers and the page is 1-based.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatPage;
class CLinkAppearance;

class CAcrobatAnnot {
 public:
  CAcrobatAnnot();
  explicit CAcrobatAnnot(PDAnnot annot);

  bool Attach(PDAnnot annot);
  bool IsValid() const;
  PDAnnot GetAnnot() const { return m_annot; }

  // The handle is not tested first.
  PDAction& GetAction(PDAction& action) const;
  bool SetAction(PDAction action);
  // Removes both "A" and "Dest".
  bool RemoveAction();
  PDDoc GetDocument() const;
  bool SetTitle(const char* title);

  // 'I' without an "H" entry.
  int GetHighlightMode() const;
  // Letters other than 'I', 'N', 'O' and 'P' write /N.
  bool SetHighlightMode(int mode);
  // 'S' without a "BS" style.
  int GetBorderStyle() const;
  // Style 'D' also dashes the border 5 on, 5 off; unknown styles write /U.
  bool SetBorder(int style, int width);

  // The text colour keeps its value; the other fields not read from the link keep their reset values.
  bool GetLinkAppearance(CLinkAppearance& appearance) const;
  // Flags, colour, highlight and border; with ChangeTextColor the page text under the link takes the text
  // colour (the page's content stays held for its wrapper to write back).
  bool ApplyLinkAppearance(CAcrobatPage& page, const CLinkAppearance& appearance);
  // Without the page text.
  bool ApplyLinkAppearanceEx(const CLinkAppearance& appearance);
  bool ApplyLinkAppearanceToPage(PDPage page, const CLinkAppearance& appearance);

  // The link text form without the page field.
  bool GetLinkDescription(CStringW& text) const;

 private:
  PDAnnot m_annot;
  bool m_valid;
};

// Some valid annotation (a link unless anySubtype), in page order, overlaps the rectangle by at least the
// ratio.
bool FindLinkInRect(PDPage page, const ASFixedRect* rect, bool anySubtype, double minRatio);
// A new link over the rectangle, dated now and appended; false when skipIfCovered and a link covers 95 %
// of the rectangle, or when the host raises.
bool FindOrCreateLink(CAcrobatAnnot& link, PDPage page, const ASFixedRect* rect, bool skipIfCovered);
// A link made from one line of the link text form on the page (1-based) plus the offset; a line that names
// no page of the document or has too few fields makes nothing. An action text that does not build
// leaves the link without an action.
bool CreateLinkFromText(PDDoc doc, int pageOffset, const WCHAR* text, CAcrobatAnnot& link, int* pageIndex);
