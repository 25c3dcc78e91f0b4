/*
 * Writes one parsed action record out as text, either as a comma-joined list form meant to be
 * parsed again or as a summary for people. The list form sends free text through ListValue and
 * EscapeActionTextW and then adds the new-window and view suffixes, while the summaries take the
 * raw fields. Kind decides which fields count, and a PageIndex below zero means the target is
 * DestName. ExplicitViewText and ParseFixedText share one convention for coordinates: the
 * not-given value 0x80000000 is written as -32768.000000 and is read back as not given.
 */
#include "document/ActionParseResult.h"

#include <cmath>

#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrt.h"

namespace {

const ASFixed kFixedOne = 0x10000;
const ASFixed kNotGiven = static_cast<ASFixed>(0x80000000);

// The view suffix of the list form.
void AppendViewSuffix(const CActionParseResult& r, CStringW& text) {
  // The index is the ViewMode itself, so the order must stay that of modes 0 to 4.
  static const WCHAR* const kKeywords[] = {u",InheritZoom", u",FitPage", u",FitWidth", u",FitVisible", u",ActualSize"};
  if (r.ViewMode >= 0 && r.ViewMode <= 4) {
    text += kKeywords[r.ViewMode];
    return;
  }
  // A mode outside 0 to 4, such as 6, is spelled out from the record's own fit type, rectangle and
  // zoom.
  text += u",";
  text += ExplicitViewText(r.FitType, r.Rect, r.Zoom, u',');
}

// A null `chars` counts as an empty set, so callers may pass it when nothing but ampersands and
// trailing white space needs escaping.
bool IsOneOf(WCHAR c, const WCHAR* chars) {
  for (const WCHAR* p = chars; p != nullptr && *p; ++p)
    if (*p == c) return true;
  return false;
}

// Any value other than 1 or 2 adds nothing, which leaves the choice of window unstated in the
// text.
void AppendNewWindowSuffix(const CActionParseResult& r, CStringW& text) {
  if (r.NewWindow == 1) text += u",NewWindowYes";
  if (r.NewWindow == 2) text += u",NewWindowNo";
}

// Free text of the list form; `times` as the parser decodes the item.
CStringW ListValue(const CStringW& value, int times, bool script) {
  CStringW text = value;
  EscapeActionTextW(text, times, u",");
  // This runs after the escaping above; done earlier, the ampersands of these references would be
  // escaped themselves. A line break at the very end has already become a reference there, so
  // these calls meet the inner ones.
  if (script) {
    text.Replace(u"\n", u"&#10;");
    text.Replace(u"\r", u"&#13;");
    text.Replace(u"\t", u"&#09;");
  }
  return text;
}

}  // namespace

// The -1 makes a fresh record refer to a named destination rather than to the first page, which is
// index 0.
CActionParseResult::CActionParseResult()
    : Kind(0), PageIndex(-1), ViewMode(0), Rect{0, 0, 0, 0}, Zoom(kFixedOne), FitType(ASAtomFromString("XYZ")),
      NewWindow(0) {}

CActionParseResult::~CActionParseResult() {}

// Copies field by field, and Reset relies on it: a field added to the class but not here would
// keep its old value through both assignment and Reset.
CActionParseResult& CActionParseResult::operator=(const CActionParseResult& other) {
  if (this == &other) return *this;
  Kind = other.Kind;
  PageIndex = other.PageIndex;
  ViewMode = other.ViewMode;
  Rect = other.Rect;
  Zoom = other.Zoom;
  FitType = other.FitType;
  Uri = other.Uri;
  FilePath = other.FilePath;
  DestName = other.DestName;
  Reserved = other.Reserved;
  MenuItem = other.MenuItem;
  Script = other.Script;
  Attachment = other.Attachment;
  NewWindow = other.NewWindow;
  return *this;
}

void CActionParseResult::Reset() { *this = CActionParseResult(); }

// Modes 1 and unknown ones keep the starting values, "Fit" with zoom 0. Modes 0, 4 and 6 share
// "XYZ" and differ in the zoom: 1.0 for mode 4, 0 for the other two. `zoom` may be null when the
// caller needs the fit type alone.
ASAtom GetFitTypeForViewMode(int viewMode, ASFixed* zoom) {
  const char* fit = "Fit";
  ASFixed z = 0;
  switch (viewMode) {
    case 0: fit = "XYZ"; break;
    case 2: fit = "FitH"; z = kFixedOne; break;
    case 3: fit = "FitBH"; z = kFixedOne; break;
    case 4: fit = "XYZ"; z = kFixedOne; break;
    case 6: fit = "XYZ"; break;
    default: break;
  }
  if (zoom) *zoom = z;
  return ASAtomFromString(fit);
}

// Text after the leading number is ignored: "12.5pt" is cut to "12.5" and gives 12.5 * 65536 =
// 819200. Text with no number at its start gives 0, which is a real coordinate and not the
// not-given value.
ASFixed ParseFixedText(CString& text) {
  text.Trim();
  if (text.CompareNoCase("NULL") == 0) return kNotGiven;
  // Only a plain decimal number is read (no hexadecimal, exponent, infinity or NaN): the span of signs,
  // digits and points at the start, as strtol would have stopped at anything else.
  CStringW wide(text);
  int end = 0;
  while (end < wide.GetLength() && (wide[end] == '+' || wide[end] == '-' || wide[end] == '.' ||
                                    (wide[end] >= '0' && wide[end] <= '9')))
    ++end;
  const CStringW number = wide.Left(end);
  const double value = qvcrt::wcstod(number, nullptr);
  if (!std::isfinite(value)) return 0;
  // The bounds keep the product below within 32 bits: 32767 * 65536 is 2147418112, which still
  // fits. They also turn a written -32768 back into not given.
  if (value < -32767.0) return kNotGiven;
  if (value > 32767.0) return 0x7FFFFFFF;
  return static_cast<ASFixed>(std::lround(value * 65536.0));
}

// With "," in `chars` and `times` 1, the text "a,b& " becomes "a&#44;b&#38;&#32;". A `times` of 0
// leaves ampersands as they are.
void EscapeActionTextW(CStringW& text, int times, const WCHAR* chars) {
  CStringW ampersand(u"&");
  // Each round escapes the ampersand of the round before: one gives "&#38;", two give "&#38;#38;",
  // which decodes first to "&#38;" and then to "&".
  for (int i = 0; i < times; ++i) ampersand.Replace(u"&", u"&#38;");
  // The parser trims each item: white space at the end of the text would be lost.
  CStringW trimmed = text;
  // Only the length of this copy is used: positions at or beyond it are the trailing white space
  // that has to be written as references.
  trimmed.TrimRight();
  // One pass, so that no reference written here is escaped again.
  CStringW out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text[i];
    if (c == u'&') {
      out += ampersand;
    } else if (i >= trimmed.GetLength() || IsOneOf(c, chars)) {
      out.AppendFormat(u"&#%u;", static_cast<unsigned int>(c));
    } else {
      out += c;
    }
  }
  text = out;
}

// The sides go out as left, right, top, bottom, which is not the order of the rectangle's members.
// A top of 792 with the other sides 0 and zoom 1.0 gives
// "{XYZ;0.000000;0.000000;792.000000;0.000000;1.000000}".
CStringW ExplicitViewText(ASAtom fitType, const ASFixedRect& rect, ASFixed zoom, WCHAR separator) {
  CStringW fit(fitType == ASAtomNull ? "" : ASAtomGetString(fitType));
  // The closing zero ends the scan in IsOneOf, so it must stay last.
  const WCHAR chars[] = {u';', u'{', u'}', separator, u'\0'};
  EscapeActionTextW(fit, 1, chars);
  CStringW text;
  text.Format(u"{%s;%f;%f;%f;%f;%f}", fit.GetString(), ASFixedToFloat(rect.left), ASFixedToFloat(rect.right),
              ASFixedToFloat(rect.top), ASFixedToFloat(rect.bottom), ASFixedToFloat(zoom));
  return text;
}

bool CActionParseResult::GetListDescription(CStringW& text) const {
  text.Empty();
  const CStringW dest = ListValue(DestName, 2, false);
  const CStringW file = ListValue(FilePath, 1, false);
  const CStringW attachment = ListValue(Attachment, 2, false);
  switch (Kind) {
    case 1:
      if (PageIndex < 0) {
        text.Format(u"@%s", static_cast<LPCWSTR>(dest));
      } else {
        text.Format(u"%d", PageIndex + 1);
        AppendViewSuffix(*this, text);
      }
      return true;
    case 2:
    case 12: {
      const CStringW& target = Kind == 2 ? file : attachment;
      const WCHAR* item = Kind == 2 ? u"file://" : u"gotoattachment:";
      if (PageIndex < 0) {
        text.Format(u"@%s,%s%s", static_cast<LPCWSTR>(dest), item, static_cast<LPCWSTR>(target));
        AppendNewWindowSuffix(*this, text);
      } else {
        text.Format(u"%d,%s%s", PageIndex + 1, item, static_cast<LPCWSTR>(target));
        AppendNewWindowSuffix(*this, text);
        AppendViewSuffix(*this, text);
      }
      return true;
    }
    case 3:
      text.Format(u"file://%s", static_cast<LPCWSTR>(file));
      AppendNewWindowSuffix(*this, text);
      return true;
    // The temporary from ListValue lives until the end of the full statement, so the pointer taken
    // from it is still valid inside Format.
    case 7: text.Format(u"uri:%s", static_cast<LPCWSTR>(ListValue(Uri, 1, false))); return true;
    case 10: text.Format(u"jscript:%s", static_cast<LPCWSTR>(ListValue(Script, 2, true))); return true;
    case 11: text.Format(u"menu:%s", static_cast<LPCWSTR>(ListValue(MenuItem, 1, false))); return true;
    case 14: text.Format(u"tooltip:%s", static_cast<LPCWSTR>(ListValue(Script, 2, true))); return true;
    default: return false;
  }
}

bool CActionParseResult::GetListDescriptionA(CStringA& text) const {
  CStringW wide;
  const bool ok = GetListDescription(wide);
  text = CStringA(wide);
  return ok;
}

// The fields go in unescaped, so this text is for display and cannot stand in for the list form.
// `target` is built for every kind but used by the page jumps alone: 1, 2 and 12.
bool CActionParseResult::GetSummary(CStringW& kindText, CStringW& detail) const {
  kindText.Empty();
  detail.Empty();
  CStringW target;
  if (PageIndex < 0)
    target.Format(u"Go to named destination: %s", static_cast<LPCWSTR>(DestName));
  else
    target.Format(u"Page: %d", PageIndex + 1);
  switch (Kind) {
    case 1: kindText = u"Go to a page view"; detail = target; return true;
    case 2:
      kindText = u"Go to a page in another file";
      detail.Format(u"%s, File: %s", static_cast<LPCWSTR>(target), static_cast<LPCWSTR>(FilePath));
      return true;
    case 3: kindText = u"Open a file"; detail = FilePath; return true;
    case 7: kindText = u"Open a web page"; detail = Uri; return true;
    case 10: kindText = u"Execute a JavaScript"; detail = Script; return true;
    case 11: kindText = u"Execute a menu item"; detail = MenuItem; return true;
    case 12:
      kindText = u"Go to a page in attachment";
      detail.Format(u"%s, Attachment: %s", static_cast<LPCWSTR>(target), static_cast<LPCWSTR>(Attachment));
      return true;
    case 14: kindText = u"Show a tooltip"; detail = Script; return true;
    default: kindText = u"Unknown"; detail = u"Undefined"; return false;
  }
}

bool CActionParseResult::GetSummaryA(CStringA& kindText, CStringA& detail) const {
  CStringW kind, text;
  const bool ok = GetSummary(kind, text);
  kindText = CStringA(kind);
  detail = CStringA(text);
  return ok;
}

// A success adds exactly one entry, and for kinds 2 and 12 that entry holds a line break between
// target and file. Kind 14 is not described here and returns false with `lines` empty.
bool CActionParseResult::GetSummaryLines(CStringA& kindText, CStringArray& lines) const {
  kindText.Empty();
  lines.RemoveAll();
  CStringA target;
  if (PageIndex < 0)
    target.Format("Go to named destination: %s", static_cast<LPCSTR>(CStringA(DestName)));
  else
    target.Format("Page: %d", PageIndex + 1);
  CStringA line;
  switch (Kind) {
    case 1: kindText = "Go to a page view"; line = target; break;
    case 2:
      kindText = "Go to a page in another file";
      line.Format("%s\nFile: %s", static_cast<LPCSTR>(target), static_cast<LPCSTR>(CStringA(FilePath)));
      break;
    case 3: kindText = "Open a file"; line = CStringA(FilePath); break;
    case 7: kindText = "Open a web page"; line = CStringA(Uri); break;
    case 10: kindText = "Execute JavaScript"; line = CStringA(Script); break;
    case 11: kindText = "Execute a menu item"; line = CStringA(MenuItem); break;
    case 12:
      kindText = "Go to a page in attachment";
      line.Format("%s\nAttachment: %s", static_cast<LPCSTR>(target), static_cast<LPCSTR>(CStringA(Attachment)));
      break;
    default: kindText = "Unknown"; return false;
  }
  lines.Add(line);
  return true;
}
