/*
 * Stores a rename rule in a cabinet, fills it from a numbered preset and runs it on a file name.
 * UseRegex alone decides how Apply works; RuleIndex only selects the preset and the wording of
 * DescribeCleanupRule. ApplyRenameRuleList chains rules by feeding the result of one to the next,
 * so their order matters.
 */
#include "document/FileRenameRule.h"

#include "foundation/CabinetAccess.h"
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostCalls.h"

bool CFileRenameRule::Save(ASCab cab) const {
  PutCabStringW("SearchW", cab, SearchW);
  PutCabStringW("ReplaceW", cab, ReplaceW);
  ASCabPutBool(cab, "UseRegex", UseRegex);
  ASCabPutInt(cab, "RuleIndex", RuleIndex);
  return true;
}

bool CFileRenameRule::Load(ASCab cab) {
  // The narrow "Search" key decides for both texts, so "ReplaceW" is not looked at when it is
  // present. Save writes the wide keys only.
  if (ASCabKnown(cab, "Search")) {
    SearchW = CStringW(GetCabString("Search", cab, ""));
    ReplaceW = CStringW(GetCabString("Replace", cab, ""));
  } else {
    SearchW = GetCabStringW("SearchW", cab, CStringW());
    ReplaceW = GetCabStringW("ReplaceW", cab, CStringW());
  }
  UseRegex = ASCabGetBool(cab, "UseRegex", false) != 0;
  RuleIndex = ASCabGetInt(cab, "RuleIndex", 0);
  return true;
}

void CFileRenameRule::SetCleanupRule(int n) {
  RuleIndex = n;
  UseRegex = true;
  struct Preset {
    const WCHAR* search;
    const WCHAR* replace;
  };
  // The position is the rule number less one: rule 5 takes entry 4, which turns "a___b" into
  // "a_b". The order must stay in step with the case labels of DescribeCleanupRule.
  static const Preset kPresets[] = {
      {u"\\s+", u""}, {u"\\W+", u""}, {u"\\s", u"_"}, {u"\\W", u"_"},
      {u"_{2,}", u"_"}, {u"\\s{2,}", u" "}, {u"^[^a-zA-Z0-9]+", u""},
  };
  if (n >= 1 && n <= 7) {
    SearchW = kPresets[n - 1].search;
    ReplaceW = kPresets[n - 1].replace;
  } else if (n == 8) {
    UseRegex = false;
  }
}

bool CFileRenameRule::Apply(const CStringW& name, CStringW& result) const {
  // The result is cleared before the name is read, so the two must not be the same string.
  result.Empty();
  if (UseRegex) {
    CRegularExpression re;
    if (!re.CompileW(SearchW.GetString())) return false;
    return re.ReplaceW(ReplaceW.GetString(), name.GetString(), result);
  }
  result = name;
  // An empty search text leaves the name unchanged.
  if (!SearchW.IsEmpty()) result.Replace(SearchW.GetString(), ReplaceW.GetString());
  return true;
}

CStringW DescribeCleanupRule(const CFileRenameRule& rule) {
  switch (rule.RuleIndex) {
    case 1: return u"Remove spaces";
    case 2: return u"Remove non-alphanumeric characters";
    case 3: return u"Replace spaces with underscores";
    case 4: return u"Replace non-alphanumerics with underscores";
    case 5: return u"Remove duplicate underscores";
    case 6: return u"Remove duplicate spaces";
    case 7: return u"Remove leading non-alphanumeric characters";
    case 8:
    case 9: {
      CStringW text;
      text.Format(u"Replace %s with %s", rule.SearchW.GetString(), rule.ReplaceW.GetString());
      return text;
    }
    default: return u"No rule defined";
  }
}

void ApplyRenameRuleList(const CFileRenameRuleArray& rules, CStringW& name) {
  for (INT_PTR i = 0; i < rules.GetSize(); ++i) {
    // A separate string receives the result, because Apply empties its output before it reads the
    // name.
    CStringW result;
    rules[i].Apply(name, result);
    name = result;
  }
}
