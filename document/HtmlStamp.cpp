#include "document/HtmlStamp.h"

#include <map>
#include <string>
#include <vector>

#include "foundation/CabinetAccess.h"
#include "foundation/StringSorting.h"
#include "foundation/TextFile.h"
#include "platform/hostapi/HostCalls.h"

namespace {

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsAsciiWord(WCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool IsNameChar(WCHAR c) { return IsAsciiWord(c) || c == u'-'; }
bool IsCommentChar(WCHAR c) { return IsAsciiWord(c) || (c != 0 && std::char_traits<char16_t>::find(u" ,;-:.!", 7, c)); }

// One declaration of the template: "--name: value;" at the start of a line (white space before it, blank
// lines included), optionally followed by a /* comment */. The value runs from the first character after
// the colon and its white space up to the next ";", across lines; when only white space stands before the
// ";", the value is its last white-space character. Offsets are into the text.
struct Declaration {
  int start;
  int nameStart, nameEnd;
  bool colonAfterName;  // no white space between the name and the colon
  int afterColon;
  int valueStart, valueEnd;
  int commentStart, commentEnd;  // -1 without a comment
};

// Every declaration, one per line start from which one is found, in text order. A line start inside the
// white space before a declaration finds that declaration again, and one inside a value that runs over
// lines may find another inside it; the reader reads them all, later ones winning. Linear in the text.
std::vector<Declaration> FindDeclarations(const CStringW& html) {
  const int n = html.GetLength();
  const WCHAR* t = html.GetString();
  std::vector<int> spaceEnd(static_cast<size_t>(n) + 1, n), nextSemicolon(static_cast<size_t>(n) + 1, n);
  for (int i = n - 1; i >= 0; --i) {
    spaceEnd[i] = IsSpace(t[i]) ? spaceEnd[i + 1] : i;
    nextSemicolon[i] = t[i] == u';' ? i : nextSemicolon[i + 1];
  }
  std::vector<Declaration> found;
  for (int line = 0; line < n; ++line) {
    if (line > 0 && t[line - 1] != u'\n') continue;
    Declaration d{line, 0, 0, false, 0, 0, 0, -1, -1};
    int at = spaceEnd[line];
    if (at + 1 >= n || t[at] != u'-' || t[at + 1] != u'-') continue;
    d.nameStart = at + 2;
    for (at = d.nameStart; at < n && IsNameChar(t[at]);) ++at;
    d.nameEnd = at;
    if (d.nameEnd == d.nameStart) continue;
    at = spaceEnd[at];
    if (at >= n || t[at] != u':') continue;
    d.colonAfterName = at == d.nameEnd;
    d.afterColon = at + 1;
    d.valueStart = spaceEnd[d.afterColon];
    d.valueEnd = nextSemicolon[d.valueStart];
    if (d.valueEnd >= n) continue;
    if (d.valueEnd == d.valueStart) {
      if (d.valueStart == d.afterColon) continue;
      --d.valueStart;  // the value gives back one white-space character
    }
    at = spaceEnd[d.valueEnd + 1];
    if (at + 1 < n && t[at] == u'/' && t[at + 1] == u'*') {
      int end = at + 2;
      while (end < n && IsCommentChar(t[end])) ++end;
      if (end > at + 2 && end + 1 < n && t[end] == u'*' && t[end + 1] == u'/') {
        d.commentStart = at;
        d.commentEnd = end + 2;
      }
    }
    found.push_back(d);
  }
  return found;
}

CStringW Part(const CStringW& text, int from, int to) { return text.Mid(from, to - from); }

bool IsGroupLine(const CStringW& name) { return name.CompareNoCase(u"Group--") == 0; }

}  // namespace

CHtmlStamp::CHtmlStamp()
    : Rotation(0),
      Scale(1.0),
      Opacity(1.0),
      HorizAlign(0),
      HorizValue(0),
      VertAlign(0),
      VertValue(0),
      ShowOnTopOfThePage(true) {}

bool CHtmlStamp::LoadFromFile(const CStringW& path) {
  CStringW text;
  if (!ReadTextFile(path, text, 4)) return false;
  return ParseHtml(text);
}

bool CHtmlStamp::ParseHtml(const CStringW& html) {
  Html = html;
  Values.RemoveAll();
  Values.SetAt(u"Hidden_Zoom_Preview", u"100%");
  CStringW group(u"General");
  for (const Declaration& d : FindDeclarations(Html)) {
    const CStringW name = Part(Html, d.nameStart, d.nameEnd);
    const CStringW value = Part(Html, d.valueStart, d.valueEnd);
    if (IsGroupLine(name)) {
      group = value;
      continue;
    }
    Values.SetAt(name, value);
    Groups.SetAt(name, group);
    if (d.commentStart >= 0) Comments.SetAt(name, Part(Html, d.commentStart, d.commentEnd));
  }
  return true;
}

void CHtmlStamp::GetHtml(CStringW& html) const {
  html = Html;
  ExpandVariables(html);
}

void CHtmlStamp::ExpandVariables(CStringW& html) const {
  for (POSITION pos = Values.GetStartPosition(); pos;) {
    CStringW name, value;
    Values.GetNextAssoc(pos, name, value);
    html.Replace(CStringW(u"var(--") + name + u")", value);
  }
}

void CHtmlStamp::GetPropertyNames(CStringWArray& names, bool sort) const {
  names.RemoveAll();
  for (POSITION pos = Values.GetStartPosition(); pos;) {
    CStringW name, value;
    Values.GetNextAssoc(pos, name, value);
    names.Add(name);
  }
  if (sort) SortStringArrayLogical(names, 0);
}

void CHtmlStamp::GetProperties(CStringWArray& names, CStringWArray& values) const {
  names.RemoveAll();
  values.RemoveAll();
  for (POSITION pos = Values.GetStartPosition(); pos;) {
    CStringW name, value;
    Values.GetNextAssoc(pos, name, value);
    names.Add(name);
    values.Add(value);
  }
}

void CHtmlStamp::GetGroups(CStringWArray& groups) const {
  groups.RemoveAll();
  for (POSITION pos = Groups.GetStartPosition(); pos;) {
    CStringW name, group;
    Groups.GetNextAssoc(pos, name, group);
    bool known = false;
    for (INT_PTR i = 0; i < groups.GetSize() && !known; ++i) known = groups[i] == group;
    if (!known) groups.Add(group);
  }
  SortStringArrayLogical(groups, 0);
}

bool CHtmlStamp::SaveToFile(const CStringW& path) const {
  // Each declaration the reader reads gets the current value in place of exactly what was read; one found
  // inside an earlier one (its value, or the blank lines before it) is part of that one and left alone.
  const std::vector<Declaration> found = FindDeclarations(Html);
  std::map<std::u16string, int> counted;  // the value start of each name's last declaration, which the reader keeps
  for (const Declaration& d : found) counted[Part(Html, d.nameStart, d.nameEnd).Std()] = d.valueStart;
  CStringW text;
  int copied = 0, covered = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    const Declaration& d = found[i];
    if (d.start < covered) continue;
    covered = d.valueEnd;
    const CStringW name = Part(Html, d.nameStart, d.nameEnd);
    CStringW value;
    if (!d.colonAfterName || IsGroupLine(name) || !Values.Lookup(name, value)) continue;
    // An earlier declaration of the name gets the value too, but not where that would take away the
    // declarations its value holds, or put new ones (lines of the value) before the one that counts.
    bool holdsOthers = false;
    for (size_t j = i + 1; j < found.size() && found[j].start < d.valueEnd; ++j)
      holdsOthers = holdsOthers || found[j].valueStart != d.valueStart;
    if (counted[name.Std()] != d.valueStart && (holdsOthers || value.Find(u'\n') >= 0)) continue;
    text += Part(Html, copied, d.start);
    // The white space before the declaration and after its colon goes, unless a line break there puts the
    // value on a line of its own (where it may start another declaration).
    const CStringW gap = Part(Html, d.afterColon, d.valueStart);
    text += CStringW(u"--") + name + u":" + (gap.Find(u'\n') >= 0 ? gap : CStringW()) + value;
    copied = d.valueEnd;
  }
  text += Html.Mid(copied);
  return WriteTextFile(path, text);
}

bool CHtmlStamp::SaveExpandedToFile(const CStringW& path) const {
  CStringW html;
  GetHtml(html);
  return WriteTextFile(path, html);
}

bool CHtmlStamp::SaveToCab(ASCab cab) const {
  if (!cab) return false;
  PutCabStringW("HTML", cab, Html);
  PageSelection.SaveToSubCab("PageRange", cab);
  return SavePositionToSubCab("Position", cab);
}

bool CHtmlStamp::SaveToSubCab(const char* key, ASCab parent) const {
  if (!parent) return false;
  ASCab sub = ASCabNew();
  if (!SaveToCab(sub)) {
    ASCabDestroy(sub);
    return false;
  }
  ASCabPutCab(parent, key, sub);
  return true;
}

bool CHtmlStamp::SavePosition(ASCab cab) const {
  if (!cab) return false;
  ASCabPutInt(cab, "Rotation", Rotation);
  ASCabPutDouble(cab, "Scale", Scale);
  ASCabPutDouble(cab, "Opacity", Opacity);
  ASCabPutInt(cab, "HorizAlign", HorizAlign);
  ASCabPutInt(cab, "VertAlign", VertAlign);
  ASCabPutDouble(cab, "HorizValue", HorizValue);
  ASCabPutDouble(cab, "VertValue", VertValue);
  ASCabPutBool(cab, "ShowOnTopOfThePage", ShowOnTopOfThePage);
  return true;
}

bool CHtmlStamp::SavePositionToSubCab(const char* key, ASCab parent) const {
  if (!parent) return false;
  ASCab sub = ASCabNew();
  SavePosition(sub);
  ASCabPutCab(parent, key, sub);
  return true;
}

bool CHtmlStamp::LoadFromCab(ASCab cab) {
  if (!cab) return false;
  ParseHtml(GetCabStringW("HTML", cab, CStringW()));
  PageSelection.LoadFromSubCab("PageRange", cab);
  LoadPositionFromSubCab("Position", cab);
  return true;
}

bool CHtmlStamp::LoadFromSubCab(const char* key, ASCab parent) {
  if (!parent) return false;
  ASCab sub = ASCabGetCab(parent, key);
  return sub && LoadFromCab(sub);
}

bool CHtmlStamp::LoadPosition(ASCab cab) {
  if (!cab) return false;
  Rotation = ASCabGetInt(cab, "Rotation", 0);
  Scale = ASCabGetDouble(cab, "Scale", 1.0);
  Opacity = ASCabGetDouble(cab, "Opacity", 1.0);
  HorizAlign = ASCabGetInt(cab, "HorizAlign", 0);
  HorizValue = ASCabGetDouble(cab, "HorizValue", 0);
  VertAlign = ASCabGetInt(cab, "VertAlign", 0);
  VertValue = ASCabGetDouble(cab, "VertValue", 0);
  ShowOnTopOfThePage = ASCabGetBool(cab, "ShowOnTopOfThePage", true) != 0;
  return true;
}

bool CHtmlStamp::LoadPositionFromSubCab(const char* key, ASCab parent) {
  if (!parent) return false;
  ASCab sub = ASCabGetCab(parent, key);
  return sub && LoadPosition(sub);
}
