// Page queries of output documents: ranges that name their pages by text conditions or page features are
// replaced by ranges of the pages found.
#include <memory>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "foundation/KeyTextTable.h"
#include "foundation/RegularExpression.h"
#include "page/AcrobatPage.h"
#include "page/PageTests.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Turns page ranges that carry a query into plain ranges of the pages the query finds.
// ResolvePageQueries serves all groups in one pass over the pages: it compiles the expressions,
// collects page numbers in each query's Pages, then rebuilds the groups from them.
// ExpandPageQueries instead takes the ranges one at a time, running EvaluatePageQuery over the
// whole document for each and editing the group in place. Feature queries need a census of the
// page to hold every wanted kind, while text queries match an expression against the page's text.
// In both routes a query that finds nothing loses its range, and a group left without ranges is
// dropped.
const int kEveryPage = RANGE_ODD_PAGES | RANGE_EVEN_PAGES;
const double kLineTolerance = 0.5;

enum QueryTarget { kFirstMatch = 0, kEveryMatch = 1, kFeatures = 2, kSpans = 3 };

bool QueryCounts(const CRangeOfPages& range) { return range.Query.Enable && range.Query.IsDefined(); }

// The span inside 0..n-1; false when the first page lies beyond the document.
bool ClampSpan(int pageCount, int& firstPage, int& lastPage) {
  // In a document of 10 pages, -1 to -1 becomes 0 to 9, and 3 to 50 becomes 3 to 9.
  if (firstPage < 0) firstPage = 0;
  if (lastPage < 0 || lastPage >= pageCount) lastPage = pageCount - 1;
  return firstPage <= pageCount;
}

// All kinds must be present, so an empty list is true of any page; FindPagesWithAttributes returns
// before its scan in that case.
bool HasEveryKind(const CDWordArray& census, const CDWordArray& kinds) {
  for (INT_PTR k = 0; k < kinds.GetSize(); ++k) {
    if (GetElementKindCount(census, kinds[k]) == 0) return false;
  }
  return true;
}

// One page's Unicode text per distinct area, read when a condition first needs it: conditions with
// different areas each test the text of their own area.
class PageTexts {
 public:
  PageTexts(CAcrobatPage& page, PDWordFinder finder) : m_page(page), m_finder(finder) {}
  // Conditions without an area filter share one entry whatever their Area holds; filtered ones
  // share only when all four edges are equal. The returned reference is good until the next call,
  // because adding an entry may move the others.
  const CStringW& For(const CTextMatchCondition& condition) {
    const bool useArea = condition.UseAreaFilter;
    for (const Entry& entry : m_entries) {
      if (entry.useArea == useArea && (!useArea || SameRect(entry.area, condition.Area))) return entry.text;
    }
    m_entries.push_back(Entry{condition.Area, useArea, CStringW()});
    m_page.GetTextW(m_finder, condition.Area, useArea, m_entries.back().text, true, kLineTolerance);
    return m_entries.back().text;
  }

 private:
  struct Entry {
    ASFixedRect area;
    bool useArea;
    CStringW text;
  };
  static bool SameRect(const ASFixedRect& a, const ASFixedRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  CAcrobatPage& m_page;
  PDWordFinder m_finder;
  std::vector<Entry> m_entries;
};

// The wide expressions of one query, compiled once for the pass; null where a condition does not compile.
struct CompiledQuery {
  // Points into the caller's groups, so no range may be added or removed there while the scan
  // writes page numbers through it.
  CRangeOfPages* range = nullptr;
  std::unique_ptr<CRegularExpression> first;
  std::unique_ptr<CRegularExpression> last;
};

std::unique_ptr<CRegularExpression> CompileWide(const CTextMatchCondition& condition) {
  auto expression = std::make_unique<CRegularExpression>();
  if (!expression->CreateForSearchTermW(condition)) expression.reset();
  return expression;
}

// The ranges that replace a resolved query range.
void AppendFoundRanges(const CRangeOfPages& queryRange, CGroupOfPageRanges& copy) {
  const CPageQuery& query = queryRange.Query;
  const CDWordArray& found = query.Pages;
  if (query.Target == kSpans) {
    // Pairs of span start and end; a start without an end is dropped.
    for (INT_PTR k = 1; k < found.GetSize(); k += 2) {
      const int start = static_cast<int>(found[k - 1]);
      // With Pages 2, 5, 8 the first pair gives start 2 and count 5 - 2 + 1 = 4, or 3 with
      // ExcludeLastPage; the 8 has no partner.
      const int count = static_cast<int>(found[k]) - start + (query.ExcludeLastPage ? 0 : 1);
      if (count <= 0) continue;
      copy.AddRange(start, count, kEveryPage);
      copy.Ranges[copy.Ranges.GetSize() - 1].PadToEvenNumberOfPages = queryRange.PadToEvenNumberOfPages;
    }
    return;
  }
  for (INT_PTR k = 0; k < found.GetSize(); ++k) copy.AddRange(static_cast<int>(found[k]), 1, kEveryPage);
  // Each range here is a single page, so padding is decided by the number found: with 3 pages the
  // last range gets the flag, with 4 none does. Spans above carry the flag on each range instead.
  if (copy.Ranges.GetSize() > 0 && queryRange.PadToEvenNumberOfPages && found.GetSize() % 2 == 1) {
    copy.Ranges[copy.Ranges.GetSize() - 1].PadToEvenNumberOfPages = true;
  }
}

}  // namespace

// The groups are replaced only after the scan and rebuild complete, so a host raise leaves their
// ranges in place, though the Pages lists of enabled queries have already been cleared. Returns
// true without a scan when no query is enabled.
bool CAcrobatDoc::ResolvePageQueries(CGroupOfPageRangesArray& groups, int firstPage, int lastPage) {
  if (!m_pdDoc || groups.GetSize() == 0) return false;
  std::vector<CompiledQuery> queries;
  bool anyEnabled = false;
  for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
    for (INT_PTR r = 0; r < groups[g].Ranges.GetSize(); ++r) {
      CRangeOfPages& range = groups[g].Ranges[r];
      if (range.Query.Enable) {
        anyEnabled = true;
        range.Query.Pages.RemoveAll();
      }
      // An enabled query that is not defined gets no entry here. Its Pages list stays empty, so
      // the rebuild drops its range.
      if (!QueryCounts(range)) continue;
      CompiledQuery query;
      query.range = &range;
      if (range.Query.Target != kFeatures) query.first = CompileWide(range.Query.FirstPageQuery);
      if (range.Query.Target == kSpans) query.last = CompileWide(range.Query.LastPageQuery);
      queries.push_back(std::move(query));
    }
  }
  if (!anyEnabled) return true;
  const int n = GetNumPages();
  if (!ClampSpan(n, firstPage, lastPage)) return true;

  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, n,
                             GetTableString("IDS_SEARCHING_PAGES_", ""));
  const ScopedWordFinder finder(NewUnicodeWordFinder(m_pdDoc));
  CGroupOfPageRangesArray rebuilt;
  DURING
    for (int p = firstPage; p <= lastPage; ++p) {
      progress.Step(p);
      CAcrobatPage page;
      if (!GetPage(page, p)) continue;
      PageTexts texts(page, finder.Get());
      CDWordArray census;
      // Queries on the same page share one census, and the failed state keeps a page whose census
      // fails from being asked again by the next query.
      int censusState = 0;  // 0 not taken, 1 taken, -1 failed
      auto matches = [&](const std::unique_ptr<CRegularExpression>& expression, const CTextMatchCondition& condition) {
        // An expression that did not compile is null and matches no page, so its range disappears
        // without making the whole call fail.
        return expression && expression->MatchW(texts.For(condition), 0);
      };
      for (CompiledQuery& compiled : queries) {
        CPageQuery& query = compiled.range->Query;
        switch (query.Target) {
          case kFirstMatch:
          case kEveryMatch:
            // Checked before matching, so a query that has its page reads no more text. The page
            // loop still runs on for the other queries.
            if (query.Target == kFirstMatch && query.Pages.GetSize() > 0) break;
            if (matches(compiled.first, query.FirstPageQuery)) query.Pages.Add(static_cast<DWORD>(p));
            break;
          case kFeatures:
            if (censusState == 0) {
              ClearFeatureCensus(census);
              censusState = page.GetFeatureCensus(census) ? 1 : -1;
            }
            if (censusState == 1 && HasEveryKind(census, query.PageAttributeArray)) query.Pages.Add(static_cast<DWORD>(p));
            break;
          case kSpans: {
            // The parity of Pages is the state: after page 3 is stored the size is 1 and the end
            // is sought; storing 6 makes it 2 and a new start is sought from page 7. One entry at
            // most is added per page, so an end is looked for from the page after the start.
            const bool lookingForEnd = query.Pages.GetSize() % 2 == 1;
            const bool hit = lookingForEnd ? matches(compiled.last, query.LastPageQuery)
                                           : matches(compiled.first, query.FirstPageQuery);
            if (hit) query.Pages.Add(static_cast<DWORD>(p));
            break;
          }
          default:
            break;
        }
      }
    }
    for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
      // Copying the group and emptying its ranges keeps the group's other settings for the rebuilt
      // one.
      CGroupOfPageRanges copy(groups[g]);
      copy.Ranges.RemoveAll();
      for (INT_PTR r = 0; r < groups[g].Ranges.GetSize(); ++r) {
        const CRangeOfPages& range = groups[g].Ranges[r];
        if (!range.Query.Enable) {
          copy.Ranges.Add(range);
        } else {
          AppendFoundRanges(range, copy);
        }
      }
      if (copy.Ranges.GetSize() > 0) rebuilt.Add(copy);
    }
  HANDLER
    RERAISE();
  END_HANDLER
  groups.Copy(rebuilt);
  return true;
}

// Adds to the group without clearing it, and returns true when nothing is found; false means the
// query is undefined or disabled, or an expression failed to compile.
bool CAcrobatDoc::EvaluatePageQuery(const CPageQuery& query, CGroupOfPageRanges& group, int firstPage, int lastPage) {
  if (!m_pdDoc || !query.IsDefined() || !query.Enable) return false;
  const int n = GetNumPages();
  if (!ClampSpan(n, firstPage, lastPage)) return true;
  if (query.Target == kFeatures) return FindPagesWithAttributes(query.PageAttributeArray, group, firstPage, lastPage);
  CRegularExpression first, last;
  if (!first.CreateForSearchTerm(query.FirstPageQuery)) return false;
  if (query.Target == kSpans && !last.CreateForSearchTerm(query.LastPageQuery)) return false;

  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, n,
                             GetTableString("IDS_SEARCHING_PAGES_", ""));
  int start = -1;  // the open span's first page; -1 while looking for a start
  DURING
    for (int p = firstPage; p <= lastPage; ++p) {
      progress.Step(p);
      CAcrobatPage page;
      if (!GetPage(page, p)) continue;
      CString text;
      page.GetLayoutText(false, query.FirstPageQuery.Area, query.FirstPageQuery.UseAreaFilter, text, true);
      if (query.Target != kSpans) {
        if (!first.Match(text, 0)) continue;
        group.AddRange(p, 1, kEveryPage);
        if (query.Target == kFirstMatch) break;
        continue;
      }
      if (start < 0) {
        if (!first.Match(text, 0)) continue;
        start = p;
      }
      // The opening page is tested against the end condition too.
      if (!last.Match(text, 0)) continue;
      // With ExcludeLastPage, an end found on the opening page gives count 0 and the span stays
      // open: start 4 with an end on 4 adds nothing, and a later end on 7 gives 3, pages 4 to 6. A
      // span still open after the last page adds no range.
      const int count = p - start + (query.ExcludeLastPage ? 0 : 1);
      if (count > 0) {
        group.AddRange(start, count, kEveryPage);
        start = -1;
      }
    }
  HANDLER
    RERAISE();
  END_HANDLER
  return true;
}

bool CAcrobatDoc::FindPagesWithAttributes(const CDWordArray& kinds, CGroupOfPageRanges& group, int firstPage,
                                          int lastPage) {
  if (!m_pdDoc) return false;
  if (kinds.GetSize() == 0) return true;
  const int n = GetNumPages();
  if (!ClampSpan(n, firstPage, lastPage)) return true;
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, n,
                             GetTableString("IDS_SEARCHING_PAGES_", ""));
  CDWordArray census;
  DURING
    for (int p = firstPage; p <= lastPage; ++p) {
      progress.Step(p);
      CAcrobatPage page;
      // Zeroed for every page: a count must come from the page itself.
      ClearFeatureCensus(census);
      if (GetPage(page, p) && page.GetFeatureCensus(census) && HasEveryKind(census, kinds)) {
        group.AddRange(p, 1, kEveryPage);
      }
    }
  HANDLER
    RERAISE();
  END_HANDLER
  return true;
}

bool CAcrobatDoc::ExpandGroupPageQueries(CGroupOfPageRanges& group) {
  INT_PTR i = 0;
  while (i < group.Ranges.GetSize()) {
    if (!group.Ranges[i].Query.Enable) {
      ++i;
      continue;
    }
    // A copy, because the next call removes the element and the query is still needed. The index
    // is not advanced afterwards: the loop next examines whatever stands at i, so ranges put there
    // must not have an enabled query, or they would be evaluated in turn.
    const CRangeOfPages queryRange = group.Ranges[i];
    group.RemoveRange(static_cast<int>(i));
    CGroupOfPageRanges found;
    if (EvaluatePageQuery(queryRange.Query, found, 0, -1) && found.Ranges.GetSize() > 0) {
      group.SetRange(static_cast<int>(i), found.Ranges);
    }
  }
  return true;
}

bool CAcrobatDoc::ExpandPageQueries(CGroupOfPageRangesArray& groups) {
  for (INT_PTR g = 0; g < groups.GetSize(); ++g) ExpandGroupPageQueries(groups[g]);
  // Runs backwards so that RemoveAt does not shift groups still to be checked.
  for (INT_PTR g = groups.GetSize() - 1; g >= 0; --g) {
    if (groups[g].Ranges.GetSize() == 0) groups.RemoveAt(g);
  }
  return true;
}
