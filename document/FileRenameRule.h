// One renaming rule: a literal or regular-expression search and replace that cleans a new file name, and
// the predefined cleanup rules.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CFileRenameRule {
 public:
  bool Save(ASCab cab) const;
  // The older narrow "Search" and "Replace" win over "SearchW" and "ReplaceW".
  bool Load(ASCab cab);
  // Predefined rule n (1-7), or the custom literal (8) and regular-expression (9) kinds.
  void SetCleanupRule(int n);
  // The name with every match replaced; false (and an empty result) for a pattern that does not compile.
  bool Apply(const CStringW& name, CStringW& result) const;

  CStringW SearchW;
  CStringW ReplaceW;
  bool UseRegex = false;
  int RuleIndex = 0;  // 1-7 predefined, 8 custom literal, 9 custom regular expression, 0 none
};

typedef CArray<CFileRenameRule, const CFileRenameRule&> CFileRenameRuleArray;

CStringW DescribeCleanupRule(const CFileRenameRule& rule);
// Every rule applied in order, each to the previous result (a failing rule leaves an empty name).
void ApplyRenameRuleList(const CFileRenameRuleArray& rules, CStringW& name);
