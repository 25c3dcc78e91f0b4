// CAcrobatAction: the action text form, read into parse records and written from host actions.
//
// Free text is escaped so that it reads back as written: "&" first (twice in the items the parser
// decodes twice: "@", "jscript:", "tooltip:" and "gotoattachment:"), then the separator and, in scripts,
// line feed, tab and carriage return, then white space at its end, each as a numeric character reference.
#include "document/AcrobatAction.h"
#include "platform/hostapi/HostCalls.h"

#include <climits>

#include "document/AcrobatDoc.h"
#include "foundation/CosWalkGuard.h"
#include "foundation/StringEscaping.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The lowest 32-bit fixed value marks a side that has no coordinate. A plain 0 could not do that,
// since 0 is a real position on a page.
const ASFixed kNotGiven = static_cast<ASFixed>(0x80000000);

bool IsDigit(WCHAR c) { return c >= '0' && c <= '9'; }

// The leading decimal digits of the text (an optional sign first when `signed`), clamped to the int
// range; 0 when there are none.
int LeadingInteger(const CStringW& text, bool allowSign) {
  // "12abc" gives 12, and "-3" gives -3 with allowSign but 0 without it, because the sign then
  // ends the digits before they begin.
  int i = 0;
  bool negative = false;
  if (allowSign && i < text.GetLength() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.GetLength() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps value at or below INT_MAX, so the next value * 10 + 9 fits
    // in 64 bits however many digits follow.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// Adds in 64 bits and clamps, because both operands may already sit at the edge of the int range
// after LeadingInteger: INT_MAX - 1 plus 5 gives INT_MAX instead of wrapping to a negative page.
int AddClamped(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// Sets the view fields together, so a keyword that follows an explicit view leaves none of its
// rectangle behind.
void SetViewKeyword(CActionParseResult& record, int viewMode) {
  record.ViewMode = viewMode;
  record.FitType = GetFitTypeForViewMode(viewMode, &record.Zoom);
  record.Rect = ASFixedRect{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
}

// The non-empty fields between the ";"s of a view item as written; the ";" that ends a numeric character
// reference belongs to its field.
void SplitViewFields(const CStringW& body, CStringWArray& fields) {
  const int length = body.GetLength();
  CStringW field;
  // The loop runs one step past the last character so that the end of the text closes the final
  // field just as a ";" does. "XYZ;0;;5" gives three fields, since the empty one is dropped.
  for (int i = 0; i <= length; ++i) {
    if (i < length && body[i] == u'&' && i + 1 < length && body[i + 1] == u'#') {
      int end = i + 2;
      while (end < length && IsDigit(body[end])) ++end;
      // At least one digit and the closing ";" are needed. "A&#59;B;1" splits into "A&#59;B" and
      // "1", while in "&#;" the ";" still ends the field.
      if (end > i + 2 && end < length && body[end] == u';') {
        field += body.Mid(i, end - i + 1);
        i = end;
        continue;
      }
    }
    if (i < length && body[i] != u';') {
      field += body[i];
    } else if (!field.IsEmpty()) {
      fields.Add(field);
      field.Empty();
    }
  }
}

// `item` as written, its references not yet decoded: a ";" or brace written as one belongs to the fit
// type's name.
bool ReadExplicitView(const CStringW& item, CActionParseResult& record) {
  CStringW body = item;
  body.Remove('{');
  body.Remove('}');
  CStringWArray fields;
  SplitViewFields(body, fields);
  // The expected order is fit type, left, right, top, bottom, zoom. Empty fields were dropped by
  // the split, so a view with one value left blank counts five and is refused before the record is
  // touched.
  if (fields.GetSize() != 6) return false;
  // Decoding has to wait until the fields are apart; done earlier, a ";" written as a reference
  // would split the name.
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) DecodeNumericEntitiesW(fields[i]);
  record.FitType = ASAtomFromString(CStringA(fields[0]));
  ASFixed* const targets[] = {&record.Rect.left, &record.Rect.right, &record.Rect.top, &record.Rect.bottom,
                              &record.Zoom};
  for (int i = 0; i < 5; ++i) {
    CString field(fields[i + 1]);
    *targets[i] = ParseFixedText(field);
  }
  record.ViewMode = 6;
  return true;
}

void DecideKind(CActionParseResult& r, bool toolTip) {
  // The order of these tests sets the precedence. A URI comes before a destination or file, a
  // script replaces either, a menu item counts only when nothing else was found, and an attachment
  // overrides them all. A path with page index 0 gives 2, the path alone 3, the page alone 1; a
  // negative index is no page.
  r.Kind = 0;
  if (!r.Uri.IsEmpty()) r.Kind = 7;
  const bool hasTarget = r.PageIndex >= 0 || !r.DestName.IsEmpty();
  if (!r.FilePath.IsEmpty() && hasTarget && r.Kind == 0) r.Kind = 2;
  if (!r.FilePath.IsEmpty() && !hasTarget && r.Kind == 0) r.Kind = 3;
  if (r.FilePath.IsEmpty() && hasTarget && r.Kind == 0) r.Kind = 1;
  if (!r.Script.IsEmpty()) r.Kind = toolTip ? 14 : 10;
  if (!r.MenuItem.IsEmpty() && r.Kind == 0) r.Kind = 11;
  if (!r.Attachment.IsEmpty()) r.Kind = 12;
}

// Matches on the lower-case copy but cuts the rest out of the original item, so paths, names and
// scripts keep their case. The prefix must be given in lower case, and rest is written only on a
// match.
bool StartsWith(const CStringW& lower, const WCHAR* prefix, CStringW& rest, const CStringW& item) {
  const CStringW p(prefix);
  if (lower.Left(p.GetLength()) != p) return false;
  rest = item.Mid(p.GetLength());
  return true;
}

// Second decoding for the values written with times = 2. A "&" goes out as "&#38;#38;", the
// parser's general decoding makes it "&#38;", and this one returns "&".
CStringW DecodedAgain(const CStringW& text) {
  CStringW decoded = text;
  DecodeNumericEntitiesW(decoded);
  return decoded;
}

CStringW Escaped(const CStringW& value, int times, WCHAR separator, bool script) {
  CStringW text = value;
  // A zero ends the list, so outside scripts the second entry cuts it short after the separator,
  // and the tab and carriage return behind it are not reached.
  const WCHAR chars[] = {separator, script ? u'\n' : u'\0', u'\t', u'\r', u'\0'};
  EscapeActionTextW(text, times, chars);
  return text;
}

CStringW ViewItem(int page, WCHAR separator, ASAtom fitType, const ASFixedRect& rect, ASFixed zoom) {
  CStringW item;
  // Pages are counted from 0 inside and from 1 in the text: index 4 is written as "5", and
  // ParseActionText subtracts the 1 again.
  item.Format(u"%d", page + 1);
  item += separator;
  item += ExplicitViewText(fitType, rect, zoom, separator);
  return item;
}

// The item of one action (without its following actions); false when it has none.
bool WriteActionItem(CAcrobatAction& action, CStringW& text, bool resolveFile, bool preferView, WCHAR separator) {
  const int kind = action.GetType();
  CStringW name;
  const bool hasName = CAcrobatAction::GetDestinationNameW(action.m_action, name);
  name = Escaped(name, 2, separator, false);
  CStringW file;
  CStringW message;
  if (resolveFile)
    action.GetDestinationFile(file, message);
  else
    action.GetFileSpecTextW(file);
  file = Escaped(file, 1, separator, false);
  int page = -1;
  ASAtom fitType = ASAtomNull;
  ASFixedRect rect{kNotGiven, kNotGiven, kNotGiven, kNotGiven};
  ASFixed zoom = 0;
  switch (kind) {
    case 1:
      // preferView asks for the view behind a local name instead of the name itself. It has no
      // effect on kind 2, where an existing name is always the one written.
      if (hasName && !preferView) {
        text = u"@" + name;
        return true;
      }
      if (!action.GetDestinationView(&page, &fitType, &rect, &zoom)) return false;
      text = ViewItem(page, separator, fitType, rect, zoom);
      return true;
    case 2:
      if (hasName)
        text = u"@" + name;
      else if (action.GetDestinationView(&page, &fitType, &rect, &zoom))
        text = ViewItem(page, separator, fitType, rect, zoom);
      else
        text = u"1";
      text += separator;
      text += u"file://" + file;
      break;
    case 3: text = u"file://" + file; break;
    case 7: {
      CStringW uri;
      if (!action.GetFullURI(uri)) return false;
      uri.Trim();
      text = u"uri:" + Escaped(uri, 1, separator, false);
      return true;
    }
    case 10: {
      CStringW script;
      action.GetJavaScript(script, false);
      text = u"jscript:" + Escaped(script, 2, separator, true);
      return true;
    }
    case 11: {
      const char* menu = GetCosNameOrStringText(action.GetDictValue("N"));
      if (menu == nullptr) return false;
      text = u"menu:" + Escaped(CStringW(menu), 1, separator, false);
      return true;
    }
    case 12: {
      CStringA xml;
      action.GetEmbeddedTargetXml(xml);
      text = u"gotoattachment:" + Escaped(CStringW(xml), 2, separator, false);
      return true;
    }
    // These kinds are written as a bare word without their data. ParseActionText has no branch for
    // the words, so reading one back fills no field of the record.
    case 4: text = u"thread:"; return true;
    case 5: text = u"sound:"; return true;
    case 6: text = u"movie:"; return true;
    case 8: text = u"hidefield:"; return true;
    case 9: text = u"importdata:"; return true;
    case 13: text = u"resetform:"; return true;
    default: return false;
  }
  // Reached only by kinds 2 and 3, the cases that break; the others have returned. When
  // GetNewWindow reports no setting, no item is written, which keeps "not set" distinct from
  // "NewWindowNo".
  int newWindow = 0;
  if (action.GetNewWindow(&newWindow)) {
    text += separator;
    text += newWindow == 1 ? u"NewWindowYes" : u"NewWindowNo";
  }
  return true;
}

// The action and its following actions; each action dictionary is written once, so that a "Next" entry
// that leads back to one already written ends there and one shared at every level costs what its
// objects cost. The guard raises past its budget or depth.
bool WriteActionChain(CAcrobatAction& action, CStringW& text, bool resolveFile, bool preferView, WCHAR separator,
                      CCosWalkGuard& guard) {
  // Works depth first: an action A followed by B and C, where B is followed by D, is written as A,
  // B, D, C. The caller must already have entered this action's dictionary in the guard, because
  // only the followers are entered here.
  text.Empty();
  if (!action.IsValid() || action.m_document == nullptr) return false;
  // The level is opened outside the DURING block below, so a raise for too much depth travels up
  // to GetDescriptionW and is not mistaken for one action that could not be written.
  CCosWalkGuard::Level level(guard);
  bool written = false;
  DURING
    written = WriteActionItem(action, text, resolveFile, preferView, separator);
  HANDLER
    written = false;
  END_HANDLER
  if (!written) {
    text.Empty();
    return false;
  }
  CPDActionArray next;
  CAcrobatAction::GetNextActions(action.m_action, next);
  for (INT_PTR i = 0; i < next.GetSize(); ++i) {
    if (!guard.Enter(PDActionGetCosObj(next[i]))) continue;
    CAcrobatAction following(next[i], action.m_document);
    CStringW item;
    // A follower without text is left out together with its own followers, but its siblings are
    // still written.
    if (!WriteActionChain(following, item, resolveFile, preferView, separator, guard)) continue;
    text += separator;
    text += u"next:";
    text += separator;
    text += item;
  }
  return true;
}

}  // namespace

// Splits at the separator, fills one record and adds it to the list at each "next:" and at the
// end. Items that match nothing are ignored; false is returned only for blank text, and records is
// then empty.
bool CAcrobatAction::ParseActionText(const CStringW& source, CActionParseResultArray& records, WCHAR separator) {
  records.RemoveAll();
  CStringW text = source;
  text.TrimRight();
  if (text.IsEmpty()) return false;

  CActionParseResult record;
  int counter = 0;
  int offset = 0;
  bool toolTip = false;
  // The offset is added when the record is complete, so "+2" may stand before or after the page it
  // moves: "5,+2" gives index 4 + 2 = 6.
  auto finish = [&]() {
    record.PageIndex = AddClamped(record.PageIndex, offset);
    records.Add(record);
  };

  int start = 0;
  const int length = text.GetLength();
  while (start < length) {
    int end = start;
    while (end < length && text[end] != separator) ++end;
    if (end == start) {
      start = end + 1;
      continue;
    }
    CStringW item = text.Mid(start, end - start);
    start = end + 1;
    item.Trim();
    // An item of white space alone ends the reading, whereas two separators side by side are
    // merely skipped. What was read up to that point is still added below.
    if (item.IsEmpty()) break;
    // The undecoded form is kept for ReadExplicitView, which must tell a written ";" from one
    // given as a reference.
    const CStringW written = item;
    DecodeNumericEntitiesW(item);
    // Only an action's first item can be a page number; later digits are ignored. "1" gives index
    // 0, and "0" gives -1, which DecideKind takes as no page.
    if (counter == 0 && IsDigit(item[0])) {
      record.PageIndex = LeadingInteger(item, false) - 1;
      ++counter;
      continue;
    }
    CStringW lower = item;
    MakeLowerInvariant(lower);
    CStringW rest;
    if (lower == u"inheritzoom") SetViewKeyword(record, 0);
    if (lower == u"fitwidth") SetViewKeyword(record, 2);
    if (lower == u"fitvisible") SetViewKeyword(record, 3);
    if (lower == u"actualsize") SetViewKeyword(record, 4);
    if (lower == u"fitpage") SetViewKeyword(record, 1);
    if (lower == u"newwindowyes") record.NewWindow = 1;
    if (lower == u"newwindowno") record.NewWindow = 2;

    if (StartsWith(lower, u"plabel:", rest, item)) {
      rest.Trim();
      int page = -1;
      if (record.FilePath.IsEmpty()) {
        CAcrobatDoc doc(m_document, true);
        if (m_document && doc.FindPageByLabelW(rest, page)) record.PageIndex = page;
      } else if (m_document) {
        CAcrobatDoc doc(m_document, true);
        CAcrobatDoc target;
        if (doc.OpenRelativeDocument(record.FilePath, target)) {
          record.PageIndex = target.FindPageByLabelW(rest, page) ? page : 0;
          target.Close();
        }
      }
    } else if (StartsWith(lower, u"@", rest, item)) {
      record.DestName = DecodedAgain(rest);
    } else if (StartsWith(lower, u"+", rest, item)) {
      offset = LeadingInteger(rest, true);
    } else if (lower.Left(1) == u"{" && item.GetLength() < 255) {
      // The result is not needed: a malformed view leaves the record as it was, and reading goes
      // on with the next item.
      ReadExplicitView(written, record);
    } else if (StartsWith(lower, u"next:", rest, item)) {
      // Clearing the counter lets the following action start with a page number of its own, and
      // clearing the offset keeps this action's "+" from moving that page.
      finish();
      record = CActionParseResult();
      counter = 0;
      offset = 0;
      continue;
    } else if (StartsWith(lower, u"menu:", rest, item)) {
      record.MenuItem = rest;
    } else if (StartsWith(lower, u"uri:", rest, item)) {
      record.Uri = rest;
    } else if (lower.Left(7) == u"http://" || lower.Left(8) == u"https://") {
      record.Uri = item;
    } else if (StartsWith(lower, u"jscript:", rest, item)) {
      record.Script = DecodedAgain(rest);
    } else if (StartsWith(lower, u"tooltip:", rest, item)) {
      record.Script = DecodedAgain(rest);
      toolTip = true;
    } else if (StartsWith(lower, u"gotoattachment:", rest, item)) {
      record.Attachment = DecodedAgain(rest);
    } else if (StartsWith(lower, u"file://", rest, item)) {
      record.FilePath = rest;
    }
    ++counter;
  }
  finish();
  // Kinds wait until all items are read, since the path, target and script may arrive in any
  // order.
  for (INT_PTR i = 0; i < records.GetSize(); ++i) DecideKind(records[i], toolTip);
  return true;
}

bool CAcrobatAction::ParseSingleActionText(const CStringW& text, CActionParseResult& record, WCHAR separator) {
  CActionParseResultArray records;
  const bool parsed = ParseActionText(text, records, separator);
  // Only the first action is handed out; followers are dropped. With blank text there is no
  // record, and the caller's one stays untouched.
  if (records.GetSize() > 0) record = records[0];
  return parsed;
}

bool CAcrobatAction::ParseSingleActionTextA(const char* text, CActionParseResult& record, char separator) {
  // Going through unsigned char stops sign extension: a separator of 0xA7 becomes 0x00A7, not
  // 0xFFA7, which would match nothing in the text.
  return ParseSingleActionText(CStringW(text), record, static_cast<WCHAR>(static_cast<unsigned char>(separator)));
}

bool CAcrobatAction::GetDescriptionW(CStringW& text, bool resolveFile, bool preferView, WCHAR separator) {
  bool written = false;
  DURING
    CCosWalkGuard guard;
    // The starting action is entered before the walk, so a "Next" entry leading back to it is
    // recognised as already written.
    if (IsValid()) guard.Enter(PDActionGetCosObj(m_action));
    written = WriteActionChain(*this, text, resolveFile, preferView, separator, guard);
  HANDLER
    // A chain past the walk's budget has no description: a part of it would be rebuilt as the whole.
    text.Empty();
    written = false;
  END_HANDLER
  return written;
}

bool CAcrobatAction::GetDescription(CStringA& text, bool resolveFile, bool preferView, char separator) {
  CStringW wide;
  const bool written = GetDescriptionW(wide, resolveFile, preferView, static_cast<WCHAR>(static_cast<unsigned char>(separator)));
  text = CStringA(wide);
  return written;
}
