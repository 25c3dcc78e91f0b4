#include "document/HtmlStamp.h"

#include "foundation/CabinetAccess.h"
#include "foundation/RegularExpression.h"
#include "foundation/StringSorting.h"
#include "foundation/TextFile.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// A value goes into a replacement template, where a backslash starts an escape ("\2" would insert a
// group, "\201C" would lose its backslash): each one is doubled to stand for itself.
CStringW AsReplacementText(const CStringW& value) {
  CStringW out;
  for (int i = 0; i < value.GetLength(); ++i) {
    if (value[i] == u'\\') out += u'\\';
    out += value[i];
  }
  return out;
}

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
  CRegularExpression re;
  if (!re.CompileW(u"^\\s*--([\\w\\-]+)\\s*[:]\\s*([^;]+);\\s*(/[*][\\w ,;\\-:.!]+[*]/)?", 0)) return true;
  int start = 0;
  int position = 0, length = 0;
  CStringW match;
  CStringWArray groups;
  while (start <= Html.GetLength() && re.FindWithGroupsW(Html, start, 0, position, length, match, groups)) {
    // Groups from 1 on; an absent comment is left out.
    if (groups.GetSize() >= 2) {
      const CStringW& name = groups[0];
      const CStringW& value = groups[1];
      if (name.CompareNoCase(u"Group--") == 0) {
        group = value;
      } else {
        Values.SetAt(name, value);
        Groups.SetAt(name, group);
        if (groups.GetSize() >= 3) Comments.SetAt(name, groups[2]);
      }
    }
    start = position + 1;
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
  CStringW text = Html;
  for (POSITION pos = Values.GetStartPosition(); pos;) {
    CStringW name, value;
    Values.GetNextAssoc(pos, name, value);
    CRegularExpression re;
    if (!re.CompileW(CStringW(u"^\\s*--") + name + u":[^;\\n]+", 0)) continue;
    CStringW replaced;
    if (re.ReplaceW(CStringW(u"--") + name + u":" + AsReplacementText(value), text, replaced)) text = replaced;
  }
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
