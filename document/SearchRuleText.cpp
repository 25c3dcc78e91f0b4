#include "document/SearchRuleText.h"

#include "document/TextSearchRule.h"
#include "foundation/StringEscaping.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrt.h"

namespace {

const char16_t* YesNo(bool value) { return value ? u"yes" : u"no"; }

void AddLine(CStringW& out, const char16_t* key, const CStringW& value) {
  out += u'\n';
  out += key;
  out += u':';
  out += value;
}

// Four numbers as "%f,%f,%f,%f" reads them: blanks allowed before a number, a comma right after each of
// the first three.
bool ReadFourNumbers(const CStringW& text, double (&values)[4]) {
  const WCHAR* p = text.GetString();
  for (int i = 0; i < 4; ++i) {
    WCHAR* end = nullptr;
    values[i] = wcstod(p, &end);
    if (end == p) return false;
    p = end;
    if (i < 3) {
      if (*p != u',') return false;
      ++p;
    }
  }
  return true;
}

}  // namespace

bool ParseYesNo(const CStringW& value, bool defaultValue) {
  if (value.CompareNoCase(u"yes") == 0 || value.CompareNoCase(u"true") == 0) return true;
  if (value.CompareNoCase(u"no") == 0 || value.CompareNoCase(u"false") == 0) return false;
  return defaultValue;
}

void WriteRuleAsText(const CTextSearchRule& rule, CStringW& out) {
  out = u"// Rule definition ---------------------------------------------------";
  AddLine(out, u"Rule", rule.Description);
  AddLine(out, u"ExecuteCode", YesNo(rule.ExecuteCode));
  AddLine(out, u"UseRegExp", YesNo(rule.UseRegExp));
  AddLine(out, u"MatchCase", YesNo(rule.MatchCase));
  AddLine(out, u"WholeWords", YesNo(rule.WholeWords));
  AddLine(out, u"CopyFile", YesNo(rule.CopyFile));
  AddLine(out, u"CountLineEnds", YesNo(rule.CountLineEnds));
  AddLine(out, u"StopSearchOnMatch", YesNo(rule.StopSearchOnMatch));
  AddLine(out, u"UseArea", YesNo(rule.UseArea));
  AddLine(out, u"RegExp", rule.RegExp);
  AddLine(out, u"Format", rule.Format);
  CStringW code = rule.ActionCode;
  XmlEscapeInPlaceW(code);
  AddLine(out, u"ActionCode", code);
  AddLine(out, u"CopyFolder", rule.CopyFolder);
  AddLine(out, u"Suffix", rule.Suffix);
  AddLine(out, u"Prefix", rule.Prefix);
  CStringW area;
  area.Format(u"%f,%f,%f,%f", static_cast<double>(ASFixedToFloat(rule.Area.left)),
              static_cast<double>(ASFixedToFloat(rule.Area.right)),
              static_cast<double>(ASFixedToFloat(rule.Area.bottom)),
              static_cast<double>(ASFixedToFloat(rule.Area.top)));
  AddLine(out, u"Area", area);
  out += u'\n';
}

bool ReadRuleFromPairs(CTextSearchRule& rule, const CMapStringWToStringW& pairs) {
  struct Flag {
    const char16_t* key;
    bool CTextSearchRule::*field;
  };
  static const Flag kFlags[] = {{u"ExecuteCode", &CTextSearchRule::ExecuteCode},
                                {u"UseRegExp", &CTextSearchRule::UseRegExp},
                                {u"MatchCase", &CTextSearchRule::MatchCase},
                                {u"WholeWords", &CTextSearchRule::WholeWords},
                                {u"CountLineEnds", &CTextSearchRule::CountLineEnds},
                                {u"CopyFile", &CTextSearchRule::CopyFile},
                                {u"StopSearchOnMatch", &CTextSearchRule::StopSearchOnMatch},
                                {u"UseArea", &CTextSearchRule::UseArea}};
  struct Text {
    const char16_t* key;
    CStringW CTextSearchRule::*field;
  };
  static const Text kTexts[] = {{u"rule", &CTextSearchRule::Description}, {u"RegExp", &CTextSearchRule::RegExp},
                                {u"Format", &CTextSearchRule::Format},    {u"CopyFolder", &CTextSearchRule::CopyFolder},
                                {u"Suffix", &CTextSearchRule::Suffix},    {u"Prefix", &CTextSearchRule::Prefix}};
  for (const CMapStringWToStringW::CPair* pair = pairs.PGetFirstAssoc(); pair; pair = pairs.PGetNextAssoc(pair)) {
    const CStringW& key = pair->key;
    const CStringW& value = pair->value;
    for (const Flag& flag : kFlags) {
      if (key.CompareNoCase(flag.key) == 0) rule.*flag.field = ParseYesNo(value, false);
    }
    for (const Text& text : kTexts) {
      if (key.CompareNoCase(text.key) == 0) rule.*text.field = value;
    }
    if (key.CompareNoCase(u"ActionCode") == 0) {
      CStringW code = value;
      DecodeNumericEntitiesW(code);
      XmlUnescapeInPlaceW(code);
      rule.ActionCode = code;
    } else if (key.CompareNoCase(u"Area") == 0) {
      double numbers[4];
      if (ReadFourNumbers(value, numbers)) {
        rule.Area.left = FloatToASFixed(numbers[0]);
        rule.Area.right = FloatToASFixed(numbers[1]);
        rule.Area.bottom = FloatToASFixed(numbers[2]);
        rule.Area.top = FloatToASFixed(numbers[3]);
      }
    }
  }
  return true;
}
