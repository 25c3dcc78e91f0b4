/*
 * Reads and writes the appearance and action of link annotations, finds or creates links on a
 * page, and turns a link into a comma-separated line and back. An annotation object holds a host
 * handle and a flag saying whether one was ever attached. Appearance travels as a CLinkAppearance:
 * GetLinkAppearance fills it for GetLinkDescription, and CreateLinkFromText fills it from text and
 * applies it to a new link. The line that CreateLinkFromText reads has the fields
 * GetLinkDescription writes, with a page number in front.
 */
#include "document/AcrobatAnnot.h"

#include <cstdlib>

#include "document/AcrobatAction.h"
#include "document/LinkAppearance.h"
#include "foundation/DateTimeText.h"
#include "foundation/FixedGeometry.h"
#include "foundation/TextSplitting.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

ASAtom Atom(const char* name) { return ASAtomFromString(name); }

CosObj AnnotDict(PDAnnot annot) { return PDAnnotGetCosObj(annot); }

// The letter of a name among the choices (a name per letter), else the fallback.
int LetterOfName(CosObj name, const char* letters, int fallback) {
  if (CosObjGetType(name) != CosName) return fallback;
  const char* text = ASAtomGetString(CosNameValue(name));
  for (const char* l = letters; *l; ++l)
    if (text[0] == *l && text[1] == '\0') return *l;
  // A longer name such as "Push" also ends here, because a choice must be exactly one letter.
  return fallback;
}

}  // namespace

CAcrobatAnnot::CAcrobatAnnot() : m_annot(), m_valid(false) {}

CAcrobatAnnot::CAcrobatAnnot(PDAnnot annot) : m_annot(annot), m_valid(true) {}

// Returns whether the host accepts the handle; the handle is stored either way.
bool CAcrobatAnnot::Attach(PDAnnot annot) {
  m_annot = annot;
  m_valid = true;
  return IsValid();
}

// The flag is tested first, so the host is not asked about a handle that was never attached.
bool CAcrobatAnnot::IsValid() const { return m_valid && PDAnnotIsValid(m_annot); }

// Returns the caller's own variable, which lets the call stand inside a validity test. Neither the
// annotation nor the action is checked here, so callers test both.
PDAction& CAcrobatAnnot::GetAction(PDAction& action) const {
  action = PDLinkAnnotGetAction(m_annot);
  return action;
}

// A raise by the host is caught and reported as false, so callers need no handler of their own.
bool CAcrobatAnnot::SetAction(PDAction action) {
  if (!IsValid()) return false;
  bool done = true;
  DURING
    PDLinkAnnotSetAction(m_annot, action);
  HANDLER
    done = false;
  END_HANDLER
  return done;
}

bool CAcrobatAnnot::RemoveAction() {
  if (!IsValid()) return false;
  bool done = true;
  DURING
    PDLinkAnnotRemoveAction(m_annot);
  HANDLER
    done = false;
  END_HANDLER
  return done;
}

PDDoc CAcrobatAnnot::GetDocument() const {
  PDDoc doc = nullptr;
  DURING
    if (IsValid()) doc = PDDocFromCosDoc(CosObjGetDoc(AnnotDict(m_annot)));
  HANDLER
    doc = nullptr;
  END_HANDLER
  return doc;
}

bool CAcrobatAnnot::SetTitle(const char* title) {
  if (!IsValid()) return false;
  const CString text(title ? title : "");
  PDAnnotSetTitle(m_annot, text.GetString(), text.GetLength());
  return true;
}

// A missing or unknown "H" entry reads as 'I', the default PDF gives it.
int CAcrobatAnnot::GetHighlightMode() const {
  if (!IsValid()) return 'I';
  return LetterOfName(CosDictGet(AnnotDict(m_annot), Atom("H")), "NIOP", 'I');
}

bool CAcrobatAnnot::SetHighlightMode(int mode) {
  if (!IsValid()) return false;
  // A mode outside the four letters is stored as "N", not as the 'I' that reading falls back to.
  const char* name = mode == 'I' ? "I" : mode == 'O' ? "O" : mode == 'P' ? "P" : "N";
  CosObj dict = AnnotDict(m_annot);
  CosDictPut(dict, Atom("H"), CosNewName(CosObjGetDoc(dict), false, Atom(name)));
  return true;
}

// 'S' is not among the letters looked for: it is the fallback, so a solid, a missing and an
// unknown style all give 'S'.
int CAcrobatAnnot::GetBorderStyle() const {
  if (!IsValid()) return 'S';
  const CosObj bs = CosDictGet(AnnotDict(m_annot), Atom("BS"));
  if (CosObjGetType(bs) != CosDict) return 'S';
  return LetterOfName(CosDictGet(bs, Atom("S")), "DBIU", 'S');
}

bool CAcrobatAnnot::SetBorder(int style, int width) {
  if (!IsValid()) return false;
  PDLinkAnnotBorder border = {};
  border.hCornerRadius = 1;
  border.vCornerRadius = 1;
  border.width = width;
  PDLinkAnnotSetBorder(m_annot, &border);
  CosObj dict = AnnotDict(m_annot);
  const CosDoc doc = CosObjGetDoc(dict);
  // Only a missing "BS" dictionary is created; an existing one keeps its other entries, since just
  // "S" and "Type" are set below.
  if (CosObjGetType(CosDictGet(dict, Atom("BS"))) == CosNull) CosDictPut(dict, Atom("BS"), CosNewDict(doc, false, 2));
  // "U" stands for style 'U' and for any value without a case below.
  const char* name = "U";
  switch (style) {
    case 'B': name = "B"; break;
    case 'D':
      name = "D";
      // The dash pattern, 5 on and 5 off, is filled in after the first PDLinkAnnotSetBorder call,
      // so the border has to be set a second time to carry it.
      border.dashArrayLen = 2;
      border.dashArray[0] = border.dashArray[1] = Int32ToFixed(5);
      PDLinkAnnotSetBorder(m_annot, &border);
      break;
    case 'I': name = "I"; break;
    case 'S': name = "S"; break;
    default: break;
  }
  CosObj bs = CosDictGet(dict, Atom("BS"));
  CosDictPut(bs, Atom("S"), CosNewName(doc, false, Atom(name)));
  CosDictPut(bs, Atom("Type"), CosNewName(doc, false, Atom("Border")));
  return true;
}

// The text colour and ChangeTextColor are not stored in the annotation, so they keep the values
// Reset gave them.
bool CAcrobatAnnot::GetLinkAppearance(CLinkAppearance& appearance) const {
  appearance.Reset();
  if (!IsValid()) return false;
  appearance.Flags = static_cast<int>(PDAnnotGetFlags(m_annot));
  PDColorValueRec color;
  if (PDAnnotGetColor(m_annot, &color)) {
    appearance.Color.SetFromPDColorValue(color);
  } else {
    // An annotation without a colour is reported as black.
    appearance.Color.SetFromColorRef(0);
  }
  appearance.HighlightMode = GetHighlightMode();
  PDLinkAnnotBorder border;
  PDLinkAnnotGetBorder(m_annot, &border);
  appearance.BorderWidth = border.width;
  appearance.BorderStyle = GetBorderStyle();
  return true;
}

bool CAcrobatAnnot::ApplyLinkAppearanceEx(const CLinkAppearance& appearance) {
  if (!IsValid()) return false;
  PDAnnotSetFlags(m_annot, static_cast<ASUns32>(appearance.Flags));
  const PDColorValueRec color = appearance.Color.ToPDColorValue();
  PDAnnotSetColor(m_annot, &color);
  SetHighlightMode(appearance.HighlightMode);
  SetBorder(appearance.BorderStyle, appearance.BorderWidth);
  return true;
}

bool CAcrobatAnnot::ApplyLinkAppearance(CAcrobatPage& page, const CLinkAppearance& appearance) {
  if (!ApplyLinkAppearanceEx(appearance)) return false;
  // Text is recoloured inside the annotation's current rectangle, so the link must be in its final
  // place before this runs.
  if (appearance.ChangeTextColor) {
    ASFixedRect rect;
    PDAnnotGetRect(m_annot, &rect);
    page.SetTextColorInRect(rect, appearance.TextColor);
  }
  return true;
}

// For callers that hold only a host page. The page is borrowed: detaching the wrapper does not
// release it, and the caller still has to.
bool CAcrobatAnnot::ApplyLinkAppearanceToPage(PDPage page, const CLinkAppearance& appearance) {
  CAcrobatPage wrapper;
  wrapper.AttachBorrowed(page);
  const bool done = ApplyLinkAppearance(wrapper, appearance);
  // Recoloured text is written back before the wrapper lets go of the page; untouched content is only released.
  wrapper.ReleaseContent();
  wrapper.Detach();
  return done;
}

bool CAcrobatAnnot::GetLinkDescription(CStringW& text) const {
  text.Empty();
  if (!IsValid()) return false;
  CLinkAppearance appearance;
  if (!GetLinkAppearance(appearance)) return false;
  ASFixedRect rect;
  PDAnnotGetRect(m_annot, &rect);
  // The sides are written left, right, top, bottom, the order CreateLinkFromText expects. A line
  // may read "I,S,1,4,255,72.000000,200.000000,700.000000,680.000000,0,0", where 255 is red as a
  // COLORREF.
  text.Format(u"%c,%c,%d,%d,%d,%f,%f,%f,%f,%d,%d", appearance.HighlightMode, appearance.BorderStyle,
              appearance.BorderWidth, appearance.Flags, static_cast<int>(appearance.Color.ToColorRef()),
              ASFixedToFloat(rect.left), ASFixedToFloat(rect.right), ASFixedToFloat(rect.top),
              ASFixedToFloat(rect.bottom), static_cast<int>(appearance.TextColor.ToColorRef()),
              appearance.ChangeTextColor ? 1 : 0);
  PDAction action;
  if (PDActionIsValid(GetAction(action))) {
    CAcrobatAction wrapped(action, GetDocument());
    CStringW actionText;
    // The action text uses the same comma and simply continues the line. If the action has no
    // description it is left out, and the call still succeeds.
    if (wrapped.GetDescriptionW(actionText, false, false, u',')) text += u"," + actionText;
  }
  return true;
}

bool FindLinkInRect(PDPage page, const ASFixedRect* rect, bool anySubtype, double minRatio) {
  const ASInt32 count = PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i) {
    const PDAnnot annot = PDPageGetAnnot(page, i);
    if (!PDAnnotIsValid(annot)) continue;
    if (!anySubtype && PDAnnotGetSubtype(annot) != Atom("Link")) continue;
    ASFixedRect annotRect;
    PDAnnotGetRect(annot, &annotRect);
    // One annotation must reach the ratio by itself; the overlaps of several are not added up.
    if (GetFixedRectOverlapRatio(*rect, annotRect) >= minRatio) return true;
  }
  return false;
}

// False means either that a link already covers the rectangle or that the host raised. In both
// cases link keeps its former annotation.
bool FindOrCreateLink(CAcrobatAnnot& link, PDPage page, const ASFixedRect* rect, bool skipIfCovered) {
  if (skipIfCovered && FindLinkInRect(page, rect, false, 0.95)) return false;
  PDAnnot made;
  bool done = true;
  // Creation has its own handler so that the second block runs only with an annotation that was
  // really made.
  DURING
    made = PDPageCreateAnnot(page, Atom("Link"), rect);
  HANDLER
    done = false;
  END_HANDLER
  if (!done) return false;
  DURING
    ASTimeRec now;
    GetCurrentTimeRec(now);
    PDAnnotSetDate(made, &now);
    PDPageAddAnnot(page, -2, made);
    PDAnnotSetRect(made, rect);
  HANDLER
    done = false;
  END_HANDLER
  if (!done) return false;
  // Attached last, so the caller never receives an annotation that failed to get onto the page.
  link.Attach(made);
  return true;
}

// Makes a link from one line of text. *pageIndex is -1 until a page number has been read, and it
// is set even when that page lies past the end, so a caller can tell the two failures apart.
bool CreateLinkFromText(PDDoc doc, int pageOffset, const WCHAR* text, CAcrobatAnnot& link, int* pageIndex) {
  *pageIndex = -1;
  if (pageOffset < 0 || !text) return false;
  CStringW line(text);
  line.Trim();
  if (line.IsEmpty()) return false;
  CStringWArray fields;
  SplitStringW(line, u",", fields);
  const INT_PTR n = fields.GetSize();
  // Ten fields reach from the page number to the bottom side and are required. The text colour and
  // its switch are optional but count only as a pair, and the action starts at the thirteenth
  // field.
  if (n < 10) return false;
  const long pageNumber = qvcrt::wcstol(fields[0], nullptr, 10);
  // Text that is not a number converts to 0 and is refused here as well.
  if (pageNumber < 1) return false;
  // The page is counted from 1 in the text: page 3 with an offset of 2 gives index 3 + 2 - 1 = 4.
  const long index = pageNumber + pageOffset - 1;
  *pageIndex = static_cast<int>(index);
  if (index >= PDDocGetNumPages(doc)) return false;

  CLinkAppearance appearance;
  appearance.HighlightMode = static_cast<unsigned char>(CString(fields[1])[0]);
  appearance.BorderStyle = static_cast<unsigned char>(CString(fields[2])[0]);
  appearance.BorderWidth = static_cast<int>(qvcrt::wcstol(fields[3], nullptr, 10));
  appearance.Flags = static_cast<int>(qvcrt::wcstol(fields[4], nullptr, 10));
  appearance.Color.SetFromColorRef(static_cast<COLORREF>(qvcrt::wcstol(fields[5], nullptr, 10)));
  // The rectangle takes left, top, right, bottom while the text gives left, right, top, bottom,
  // hence fields 6, 8, 7, 9.
  const ASFixedRect rect{FloatToASFixed(qvcrt::wcstod(fields[6], nullptr)), FloatToASFixed(qvcrt::wcstod(fields[8], nullptr)),
                         FloatToASFixed(qvcrt::wcstod(fields[7], nullptr)), FloatToASFixed(qvcrt::wcstod(fields[9], nullptr))};
  if (n >= 12) {
    appearance.TextColor.SetFromColorRef(static_cast<COLORREF>(qvcrt::wcstol(fields[10], nullptr, 10)));
    appearance.ChangeTextColor = qvcrt::wcstol(fields[11], nullptr, 10) != 0;
  }

  PDPage page = nullptr;
  bool made = false;
  DURING
    page = PDDocAcquirePage(doc, static_cast<ASInt32>(index));
    made = FindOrCreateLink(link, page, &rect, false);
  HANDLER
    made = false;
  END_HANDLER
  if (page) {
    if (made) link.ApplyLinkAppearanceToPage(page, appearance);
    PDPageRelease(page);
  }
  if (!made) return false;
  if (n > 12) {
    CStringW actionText = fields[12];
    for (INT_PTR i = 13; i < n; ++i) actionText += u"," + fields[i];
    CAcrobatAction action;
    // An action text that cannot be turned into an action leaves the link without one, and the
    // result is still true.
    if (action.CreateFromTextW(doc, actionText, u',')) link.SetAction(action.m_action);
  }
  return true;
}
