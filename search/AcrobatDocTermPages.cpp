// Pages where any of a list of terms occurs, through one text search rule per term, and those pages
// deleted or extracted to a file of their own.
#include <algorithm>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/PageAnchors.h"
#include "document/TextSearchRule.h"
#include "foundation/FileNames.h"
#include "foundation/TextSplitting.h"
#include "foundation/UniqueNames.h"

namespace {

// Searches the document for a list of terms and reports the matches or their pages, or acts on
// those pages. MakeTermRules turns the term list into search rules, the Find methods pass them to
// the matching Collect method, and that runs SearchText, which leaves its matches in the rules to
// be gathered. Two page lists come out of this: one entry per match in rule order, and the
// distinct pages in ascending order. DeletePagesWithText uses the distinct list, while
// ExtractPagesWithTextToFile copies by the first and deletes by the second.
const char kPageDeletedText[] = "This page has been deleted";

// Terms are separated by carriage returns or line feeds, and all rules get the same options, with
// CountLineEnds the opposite of ignoreLineEnds. Returns false when no rule results, so a list
// without terms makes the finders fail rather than report zero matches.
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

// The page of every match, rule by rule (when asked), and the distinct pages with a match, ascending.
void GatherPages(const CTextSearchRuleArray& rules, int pageCount, CDWordArray* matchPages, CDWordArray& pages) {
  // One flag per page removes repeats and sorts at once. Matches on 5 and 2 for the first rule and
  // 2 for the second give matchPages 5, 2, 2 and pages 2, 5.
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

bool CAcrobatDoc::CollectRuleMatches(CTextSearchRuleArray& rules, CFindTextEntryWArray& matches) {
  if (rules.IsEmpty()) return false;
  matches.RemoveAll();
  // The first rule's CountLineEnds is used for the whole search, so rules passed in together
  // should agree on it, as those from MakeTermRules do.
  if (!SearchText(rules, rules[0].CountLineEnds)) return false;
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
    for (INT_PTR m = 0; m < rules[r].Matches.GetSize(); ++m) {
      CFindTextEntryW entry = rules[r].Matches[m];
      // The rule number is set on the copy, so a caller of the flat list can tell which term
      // matched while the rule's own entry stays unchanged.
      entry.RuleIndex = static_cast<int>(r);
      matches.Add(entry);
    }
  }
  return true;
}

// Both lists are emptied before the search, so a failed search leaves them empty; an empty rule
// array returns earlier and leaves them as they were.
bool CAcrobatDoc::CollectRuleMatchPages(CTextSearchRuleArray& rules, CDWordArray& matchPages, CDWordArray& pages) {
  if (rules.IsEmpty()) return false;
  matchPages.RemoveAll();
  pages.RemoveAll();
  if (!SearchText(rules, rules[0].CountLineEnds)) return false;
  GatherPages(rules, GetNumPages(), &matchPages, pages);
  return true;
}

bool CAcrobatDoc::CollectRulePages(CTextSearchRuleArray& rules, CDWordArray& pages) {
  if (rules.IsEmpty()) return false;
  pages.RemoveAll();
  if (!SearchText(rules, rules[0].CountLineEnds)) return false;
  GatherPages(rules, GetNumPages(), nullptr, pages);
  return true;
}

bool CAcrobatDoc::FindTermMatches(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords,
                                  bool ignoreLineEnds, CFindTextEntryWArray& matches) {
  CTextSearchRuleArray rules;
  if (!MakeTermRules(terms, useRegExp, matchCase, wholeWords, ignoreLineEnds, false, rules)) return false;
  return CollectRuleMatches(rules, matches);
}

bool CAcrobatDoc::FindTermMatchPages(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords,
                                     bool ignoreLineEnds, CDWordArray& matchPages, CDWordArray& pages) {
  CTextSearchRuleArray rules;
  if (!MakeTermRules(terms, useRegExp, matchCase, wholeWords, ignoreLineEnds, false, rules)) return false;
  return CollectRuleMatchPages(rules, matchPages, pages);
}

bool CAcrobatDoc::FindTermPages(const CStringW& terms, bool useRegExp, bool matchCase, bool wholeWords,
                                bool ignoreLineEnds, CDWordArray& pages) {
  CTextSearchRuleArray rules;
  // Unlike the two finders above, this one sets StopSearchOnMatch in its rules; it hands back
  // pages, never the matches.
  if (!MakeTermRules(terms, useRegExp, matchCase, wholeWords, ignoreLineEnds, true, rules)) return false;
  return CollectRulePages(rules, pages);
}

bool CAcrobatDoc::FindQueryMatches(const CPageTextQuery& query, CFindTextEntryWArray& matches) {
  return FindTermMatches(query.Terms, query.UseRegExp, query.MatchCase, query.WholeWords, query.IgnoreLineEnds,
                         matches);
}

bool CAcrobatDoc::FindQueryPages(const CPageTextQuery& query, CDWordArray& pages) {
  return FindTermPages(query.Terms, query.UseRegExp, query.MatchCase, query.WholeWords, query.IgnoreLineEnds, pages);
}

bool CAcrobatDoc::DeletePagesWithText(const CPageTextQuery& query, int& pagesFound) {
  pagesFound = 0;
  CDWordArray pages;
  if (!FindQueryPages(query, pages)) return false;
  // Set before the deletion, so it tells how many pages were found even if DeletePageList then
  // fails.
  pagesFound = static_cast<int>(pages.GetSize());
  // Kept in a local so that the pointer from GetString stays valid during the call.
  const CStringW stubText = query.StubText.IsEmpty() ? CStringW(kPageDeletedText) : query.StubText;
  return DeletePageList(pages, false, query.ReplaceWithStub, stubText.GetString());
}

bool CAcrobatDoc::ExtractPagesWithTextToFile(const CPageTextQuery& query, int& matchCount) {
  matchCount = 0;
  CDWordArray matchPages, pages;
  if (!FindTermMatchPages(query.Terms, query.UseRegExp, query.MatchCase, query.WholeWords, query.IgnoreLineEnds,
                          matchPages, pages)) {
    return false;
  }
  // No match is a success with matchCount 0, and no file is written.
  if (matchPages.IsEmpty()) return true;
  CAcrobatDoc target;
  if (!ExtractPageList(target, matchPages, !query.KeepMatchOrder, query.AllowDuplicates, false)) {
    // Nothing copied is nothing to save; a cancel after some pages is a failure.
    return target.GetNumPages() == 0;
  }
  CStringW title;
  GetFileTitle(title, false);
  CStringW folder = query.OutputFolder.IsEmpty() ? GetFolderW(GetFilePathText()) : query.OutputFolder;
  AddTrailingBackslashW(folder);
  // Prefix "a_", title "Report" and suffix "_x" give a_Report_x.pdf in the output folder, or in
  // the source's own folder when none is set.
  CStringW path = folder + query.Prefix + title + query.Suffix + u".pdf";
  // Overwriting never reaches the source itself: its other pages would be lost.
  if (!query.OverwriteExisting || path.CompareNoCase(GetFilePathText()) == 0) MakeUniqueFileNameParenW(path);
  if (!target.SaveAsW(path)) return false;
  // Counts matches, not pages: two hits on one page add 2. It stays 0 unless the file was saved.
  matchCount = static_cast<int>(matchPages.GetSize());
  // Deletion comes only after a successful save, so a failed one leaves the source pages in place.
  // It takes the distinct list, since matchPages may name a page more than once.
  if (!query.DeleteExtractedPages) return true;
  return DeletePageList(pages, false, query.ReplaceWithStub, query.StubText.GetString());
}
