#include "document/TextSearchRule.h"

#include "document/AcrobatDoc.h"
#include "foundation/CabinetAccess.h"
#include "foundation/FixedGeometry.h"
#include "foundation/MeasureUnits.h"
#include "foundation/StringEscaping.h"
#include "platform/hostapi/HostCalls.h"

namespace {

const WCHAR kVerticalTab = 0x000B;

}  // namespace

CTextSearchRule::CTextSearchRule() : CustomFields(nullptr) { Reset(); }

CTextSearchRule::CTextSearchRule(const CTextSearchRule& other) : CustomFields(nullptr) {
  Reset();
  *this = other;
}

CTextSearchRule::~CTextSearchRule() { DestroyCustomFields(); }

void CTextSearchRule::DestroyCustomFields() {
  if (CustomFields) ASCabDestroy(CustomFields);
  CustomFields = nullptr;
}

void CTextSearchRule::Reset() {
  MatchCase = false;
  WholeWords = false;
  CountLineEnds = false;
  UseRegExp = true;
  PageRange.Reset();
  RegExp.Empty();
  Format.Empty();
  UserData = 0;
  Description.Empty();
  FontFilter.Reset();
  ClearFixedRect(Area);
  UseArea = false;
  ActionCode.Empty();
  ExecuteCode = false;
  StopSearchOnMatch = false;
  CopyFile = false;
  CopyFolder.Empty();
  Suffix.Empty();
  Prefix.Empty();
  DestroyCustomFields();
}

CTextSearchRule& CTextSearchRule::operator=(const CTextSearchRule& other) {
  if (&other == this) return *this;
  MatchCase = other.MatchCase;
  WholeWords = other.WholeWords;
  CountLineEnds = other.CountLineEnds;
  UseRegExp = other.UseRegExp;
  PageRange = other.PageRange;
  RegExp = other.RegExp;
  Format = other.Format;
  UserData = other.UserData;
  Description = other.Description;
  FontFilter = other.FontFilter;
  Area = other.Area;
  UseArea = other.UseArea;
  ActionCode = other.ActionCode;
  ExecuteCode = other.ExecuteCode;
  CopyFile = other.CopyFile;
  CopyFolder = other.CopyFolder;
  Suffix = other.Suffix;
  Prefix = other.Prefix;
  StopSearchOnMatch = other.StopSearchOnMatch;
  Matches.Copy(other.Matches);
  DestroyCustomFields();
  if (other.CustomFields) CustomFields = ASCabDup(other.CustomFields);
  // Two rules never share a compiled pattern.
  Expression.Free();
  Expression.SetEscapeCommas(other.Expression.GetEscapeCommas());
  return *this;
}

bool CTextSearchRule::SaveToCab(ASCab cab) const {
  ASCabPutBool(cab, "ExecuteCode", ExecuteCode);
  ASCabPutBool(cab, "UseRegExp", UseRegExp);
  ASCabPutBool(cab, "MatchCase", MatchCase);
  ASCabPutBool(cab, "WholeWords", WholeWords);
  ASCabPutBool(cab, "CountLineEnds", CountLineEnds);
  PageRange.SaveToSubCab("PageRange", cab);
  PutCabStringW("RegExp", cab, RegExp);
  PutCabStringW("Format", cab, Format);
  CStringW code = ActionCode;
  code.Replace(kVerticalTab, u' ');
  XmlEscapeInPlaceW(code);
  PutCabStringW("ActionCode", cab, code);
  ASCabPutInt(cab, "UserData", UserData);
  PutCabStringW("Description", cab, Description);
  FontFilter.SaveToSubCab("FontFilter", cab);
  PutCabRect("Area", cab, Area);
  ASCabPutBool(cab, "UseArea", UseArea);
  ASCabPutBool(cab, "CopyFile", CopyFile);
  PutCabStringW("CopyFolder", cab, CopyFolder);
  PutCabStringW("Suffix", cab, Suffix);
  PutCabStringW("Prefix", cab, Prefix);
  ASCabPutBool(cab, "StopSearchOnMatch", StopSearchOnMatch);
  if (CustomFields) {
    ASCabPutCab(cab, "CustomFields", ASCabDup(CustomFields));
  } else {
    ASCabRemove(cab, "CustomFields");
  }
  return true;
}

bool CTextSearchRule::LoadFromCab(ASCab cab) {
  ExecuteCode = ASCabGetBool(cab, "ExecuteCode", false) != 0;
  UseRegExp = ASCabGetBool(cab, "UseRegExp", true) != 0;
  MatchCase = ASCabGetBool(cab, "MatchCase", false) != 0;
  WholeWords = ASCabGetBool(cab, "WholeWords", false) != 0;
  CountLineEnds = ASCabGetBool(cab, "CountLineEnds", false) != 0;
  PageRange.LoadFromSubCab("PageRange", cab);  // absent: the selection the rule held
  RegExp = GetCabStringW("RegExp", cab, CStringW());
  Format = GetCabStringW("Format", cab, CStringW());
  ActionCode = GetCabStringW("ActionCode", cab, CStringW());
  DecodeNumericEntitiesW(ActionCode);
  ActionCode.Replace(kVerticalTab, u' ');
  XmlUnescapeInPlaceW(ActionCode);
  UserData = ASCabGetInt(cab, "UserData", 0);
  Description = GetCabStringW("Description", cab, CStringW());
  FontFilter.LoadFromSubCab("FontFilter", cab);
  ClearFixedRect(Area);
  GetCabRect("Area", cab, Area);
  UseArea = ASCabGetBool(cab, "UseArea", false) != 0;
  CopyFile = ASCabGetBool(cab, "CopyFile", false) != 0;
  CopyFolder = GetCabStringW("CopyFolder", cab, CStringW());
  Suffix = GetCabStringW("Suffix", cab, CStringW());
  Prefix = GetCabStringW("Prefix", cab, CStringW());
  StopSearchOnMatch = ASCabGetBool(cab, "StopSearchOnMatch", false) != 0;
  DestroyCustomFields();
  if (ASCabGetType(cab, "CustomFields") == kASValueCabinet) CustomFields = ASCabDup(ASCabGetCab(cab, "CustomFields"));
  return true;
}

bool CTextSearchRule::SaveToSubCab(const char* key, ASCab parent) const {
  const ASCab cab = ASCabNew();
  if (!cab) return false;
  SaveToCab(cab);
  ASCabPutCab(parent, key, cab);
  return true;
}

bool CTextSearchRule::LoadFromSubCab(const char* key, ASCab parent) {
  const ASCab cab = parent && ASCabGetType(parent, key) == kASValueCabinet ? ASCabGetCab(parent, key) : nullptr;
  if (!cab) {
    Reset();
    return false;
  }
  return LoadFromCab(cab);
}

void CTextSearchRule::ResolvePageRange(const CAcrobatDoc& doc) {
  if (PageRange.PageSelection == 0) PageRange.Reset();
  PageRange.ResolveExpressions(doc.m_pdDoc);
}

void CTextSearchRule::GetAreaDescription(CString& text) const {
  if (!UseArea || IsFixedRectEmpty(Area)) {
    text = "Search Whole Page For Text";
    return;
  }
  const int unit = GetCurrentMeasureUnit();
  auto edge = [unit](ASFixed value) { return PointsToUnit(ASFixedToFloat(value), unit); };
  text.Format("Left: %4.1f, Right: %4.1f, Top: %4.1f, Bottom: %4.1f %s", edge(Area.left), edge(Area.right),
              edge(Area.top), edge(Area.bottom), GetUnitAbbreviation(unit).GetString());
}
