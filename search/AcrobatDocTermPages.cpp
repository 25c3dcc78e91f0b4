// Pages where any of a list of terms occurs, through one text search rule per term.
#include <algorithm>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/PageAnchors.h"
#include "foundation/TextSplitting.h"
#include "search/TextSearchRule.h"

namespace {

bool MakeTermRules(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords, bool ignoreLineEnds,
                   bool stopOnMatch, CTextSearchRuleArray& rules) {
  CStringWArray parts;
  if (!SplitStringW(terms, u"\r\n", parts)) return false;
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CTextSearchRule rule;
    rule.Reset();
    rule.RegExp = parts[i];
    rule.UseRegExp = useRegExp;
    rule.MatchCase = matchCase;
    rule.WholeWords = wholeWords;
    rule.CountLineEnds = !ignoreLineEnds;
    rule.StopSearchOnMatch = stopOnMatch;
    rules.Add(rule);
  }
  return !rules.IsEmpty();
}

// The distinct pages of the rules' matches, ascending.
void CollectPages(const CTextSearchRuleArray& rules, int pageCount, CDWordArray* matchPages, CDWordArray& pages) {
  std::vector<bool> found(static_cast<size_t>(std::max(pageCount, 0)), false);
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
    const CFindTextEntryWArray& matches = rules[r].Matches;
    for (INT_PTR m = 0; m < matches.GetSize(); ++m) {
      const int page = matches[m].Page;
      if (matchPages) matchPages->Add(static_cast<DWORD>(page));
      if (page >= 0 && page < pageCount) found[static_cast<size_t>(page)] = true;
    }
  }
  for (int p = 0; p < pageCount; ++p) {
    if (found[static_cast<size_t>(p)]) pages.Add(static_cast<DWORD>(p));
  }
}

}  // namespace

bool CAcrobatDoc::FindTermMatchPages(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords,
                                     bool ignoreLineEnds, CDWordArray& matchPages, CDWordArray& pages) {
  CTextSearchRuleArray rules;
  if (!MakeTermRules(terms, useRegExp, matchCase, wholeWords, ignoreLineEnds, false, rules)) return false;
  matchPages.RemoveAll();
  pages.RemoveAll();
  if (!SearchText(rules, rules[0].CountLineEnds)) return false;
  CollectPages(rules, GetNumPages(), &matchPages, pages);
  return true;
}

bool CAcrobatDoc::FindTermPages(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords,
                                bool ignoreLineEnds, CDWordArray& pages) {
  CTextSearchRuleArray rules;
  if (!MakeTermRules(terms, useRegExp, matchCase, wholeWords, ignoreLineEnds, true, rules)) return false;
  pages.RemoveAll();
  if (!SearchText(rules, rules[0].CountLineEnds)) return false;
  CollectPages(rules, GetNumPages(), nullptr, pages);
  return true;
}

bool CAcrobatDoc::FindQueryPages(const CPageTextQuery& query, CDWordArray& pages) {
  return FindTermPages(query.Terms, query.UseRegExp, query.MatchCase, query.WholeWords, query.IgnoreLineEnds, pages);
}
