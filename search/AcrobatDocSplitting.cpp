// Splitting a document into output documents at the pages a condition finds, or every N pages.
#include <algorithm>
#include <cmath>
#include <memory>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "document/PageText.h"
#include "foundation/FixedGeometry.h"
#include "foundation/KeyTextTable.h"
#include "foundation/MeasureUnits.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextSplitting.h"
#include "page/AcrobatPage.h"
#include "search/SearchHitCallbacks.h"
#include "search/TextSearcher.h"

namespace {

// Finds the pages where a document should be split and turns them into groups of page ranges, one
// or more per output document. FindSplitPages walks the pages once and fills two parallel lists,
// page numbers in ascending order and the text found on each. SplitByCondition then cuts the
// document at those pages, with blank pages acting purely as separators and the other modes
// following the condition's separator and duplicate options. SplitEveryNPages needs no search and
// cuts at a fixed interval.
enum SplitMode : signed char {
  kBlank = 0,
  kBlankWithin = 1,
  kPattern = 2,
  kAreaTextChange = 3,
  kMatchChange = 4,
  kSizeChange = 5,
  kStampText = 6,
  kKeywords = 7,
};

const int kEveryPage = RANGE_ODD_PAGES | RANGE_EVEN_PAGES;

// The first match of the expression in the text, trimmed; empty without one.
CString TrimmedFirstMatch(CRegularExpression& expression, const CString& text) {
  // A match of nothing but white space trims to empty, so callers treat it like no match.
  CString match;
  if (text.IsEmpty() || !expression.GetGroup(text, 0, 0, match)) return CString();
  match.Trim();
  return match;
}

// Adds the range `run` times, with the texts of the split pages last-1, last-2, ... (newest first).
void AddRangeRun(CGroupOfPageRangesArray& groups, int first, int last, int pageCount, const CStringArray& texts,
                 INT_PTR lastText, int run, bool combine) {
  // With duplicates allowed, split pages 3, 3, 7 give pages 3 to 6 twice, labelled with texts[1]
  // and then texts[0].
  for (int r = 0; r < run && lastText - r >= 0; ++r) {
    AddSearchTextPageRange(groups, first, last, pageCount, texts[lastText - r], combine);
  }
}

}  // namespace

bool CAcrobatDoc::FindSplitPages(CDWordArray& pages, CStringArray& texts, signed char mode, double tolerance,
                                 const CTextMatchCondition& condition) {
  pages.RemoveAll();
  texts.RemoveAll();
  if (mode < kBlank || mode > kKeywords) return false;
  const int count = GetNumPages();
  CRegularExpression expression;
  if ((mode == kPattern || mode == kMatchChange) && !expression.CreateForSearchTerm(condition)) return false;
  // A step that rounds to nothing (or less) would divide every size by zero.
  const double sizeStep = MillimetersToUnit(tolerance * 10000.0, 3);
  // The negated comparison refuses NaN as well as zero and negative steps.
  if (mode == kSizeChange && !(sizeStep > 0)) return false;

  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, count,
                             GetTableString("IDS_SEARCHING_PAGES_", ""));
  std::unique_ptr<ScopedWordFinder> finder;
  // These are the modes whose cases below dereference finder; it stays null in the others, so a
  // new mode that reads text through it must be listed here.
  if (mode == kPattern || mode == kAreaTextChange || mode == kMatchChange) {
    finder = std::make_unique<ScopedWordFinder>(NewNarrowWordFinder(m_pdDoc));
  }
  CTextSearcher searcher;
  if (mode == kKeywords) {
    CStringWArray terms;
    SplitStringW(condition.Pattern, u"\r\n", terms);
    searcher.AddTerms(terms);
    searcher.MatchCase = condition.MatchCase;
    searcher.WholeWords = condition.WholeWords;
    searcher.NewlineAtLineEnd = false;
    // Must be paired with the EndSearch after the page loop, so nothing in between may return
    // early.
    searcher.BeginSearch(m_pdDoc, kWordFinderFlags);
  }

  // Both lists grow together, so texts[i] belongs to pages[i]; later edits must keep them in step.
  auto add = [&](int page, const CString& text) {
    pages.Add(static_cast<DWORD>(page));
    texts.Add(text);
  };
  CString lastText;
  double lastWidth = 0, lastHeight = 0;
  for (int p = 0; p < count; ++p) {
    progress.Step(p);
    if (mode == kKeywords) {
      CStringWArray hits;
      searcher.SearchDocument(p, CollectMatchTextProc, &hits);
      // One entry per hit, so a page with two hits is listed twice, until SplitByCondition removes
      // repeats when duplicates are not allowed.
      for (INT_PTR h = 0; h < hits.GetSize(); ++h) add(p, CString(hits[h]));
      continue;
    }
    CAcrobatPage page;
    if (!GetPage(page, p)) continue;
    switch (mode) {
      case kBlank:
      case kBlankWithin:
        if (mode == kBlank ? page.IsBlankDefault() : page.IsBlank(tolerance)) add(p, CString());
        break;
      case kPattern:
      case kMatchChange: {
        CString text;
        page.GetText(finder->Get(), condition.Area, condition.UseAreaFilter, text, true);
        const CString match = TrimmedFirstMatch(expression, text);
        if (match.IsEmpty()) break;
        if (mode == kPattern || p == 0 || match != lastText) add(p, match);
        // Updated only when something matched, so pages without a match do not count as a change:
        // A, none, A, B on pages 0 to 3 splits at 0 and 3 in kMatchChange.
        lastText = match;
        break;
      }
      case kAreaTextChange: {
        CString text;
        // The area applies here even if UseAreaFilter is off.
        page.GetText(finder->Get(), condition.Area, true, text, true);
        text.Trim();
        if (text.IsEmpty()) break;
        if (p == 0 || text != lastText) add(p, text);
        lastText = text;
        break;
      }
      case kSizeChange: {
        ASFixedRect box{};
        page.GetCropBox(box);
        double width = std::fabs(ASFixedToFloat(GetFixedRectWidth(box)));
        double height = std::fabs(ASFixedToFloat(GetFixedRectHeight(box)));
        const ASInt16 rotate = page.GetRotate();
        // Sizes are compared as displayed: a 612 by 792 page turned by 90 counts as 792 by 612.
        if (rotate == 90 || rotate == 270) std::swap(width, height);
        // The comparison is with the preceding page read, and the zero start values make the first
        // page a split page if either side exceeds the step. The label counts whole steps: with a
        // step of 72, 612 by 792 reads "Size 8 by 11".
        if (std::fabs(width - lastWidth) > sizeStep || std::fabs(height - lastHeight) > sizeStep) {
          CString text;
          text.Format("Size %d by %d", static_cast<int>(width / sizeStep), static_cast<int>(height / sizeStep));
          add(p, text);
        }
        lastWidth = width;
        lastHeight = height;
        break;
      }
      case kStampText: {
        CWordArray subtypes;
        subtypes.Add(static_cast<WORD>(ASAtomFromString("Stamp")));
        CString text;
        const ASFixedRect noArea{};
        if (page.GetAnnotTextBySubtype(text, noArea, false, subtypes) && !text.IsEmpty()) add(p, text);
        break;
      }
      default:
        break;
    }
  }
  if (mode == kKeywords) searcher.EndSearch();
  return true;
}

bool CAcrobatDoc::SplitByCondition(CGroupOfPageRangesArray& groups, unsigned mode, double tolerance,
                                   const CTextMatchCondition& condition, bool allowDuplicates) {
  // Checked while still unsigned: a mode of 256 would otherwise narrow to 0 and run as kBlank.
  if (mode > static_cast<unsigned>(kKeywords)) return false;
  CDWordArray pages;
  CStringArray texts;
  if (!FindSplitPages(pages, texts, static_cast<signed char>(mode), tolerance, condition)) return false;
  const int n = GetNumPages();

  if (mode == kBlank || mode == kBlankWithin) {
    // Blank pages separate the output documents and belong to none.
    int start = 0;
    for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
      const int b = static_cast<int>(pages[i]);
      // Skips empty stretches: with 6 pages and blanks at 2 and 3, the groups are pages 0 to 1 and
      // 4 to 5.
      if (b > start) {
        CGroupOfPageRanges group;
        group.AddRange(start, b - start, kEveryPage);
        groups.Add(group);
      }
      start = b + 1;
    }
    if (start <= n - 1) {
      CGroupOfPageRanges group;
      group.AddRange(start, n - start, kEveryPage);
      groups.Add(group);
    }
    return true;
  }

  if (!allowDuplicates) {
    // Pages are ascending, so repeats are neighbours. Going backwards and removing the later one
    // keeps the first entry and its text.
    for (INT_PTR i = pages.GetSize() - 1; i >= 1; --i) {
      if (pages[i] == pages[i - 1]) {
        pages.RemoveAt(i);
        texts.RemoveAt(i);
      }
    }
  }
  // Without split pages the whole document becomes one range with an empty text.
  if (pages.GetSize() == 0) {
    AddSearchTextPageRange(groups, 0, n - 1, n, "", false);
    return true;
  }
  const bool combine = condition.CombineIntoOneDocumentBasedOnText;
  auto page = [&](INT_PTR i) { return static_cast<int>(pages[i]); };
  // Split pages begin output documents, or with ExcludeSeparatorPages belong to none.
  const int skip = condition.ExcludeSeparatorPages ? 1 : 0;
  if (!condition.ExcludeSeparatorPages && condition.PrevBreakPage) {
    // A split page ends an output document; the next begins after it.
    pages.InsertAt(0, DWORD(0));
    texts.InsertAt(0, CString(texts[0]));
    // Moving each split page on by one makes it the end of its range: pages 3 and 7 of 10 become
    // 0, 4, 8, giving 0 to 3, 4 to 7 and 8 to 9.
    for (INT_PTR i = 1; i < pages.GetSize(); ++i) pages[i] += 1;
  } else if (condition.IncludePagesBeforeFirstMatch && page(0) > 0) {
    AddSearchTextPageRange(groups, 0, page(0) - 1, n, "", false);
  }
  int run = 1;
  for (INT_PTR k = 1; k < pages.GetSize(); ++k) {
    const int first = page(k - 1) + skip, last = page(k) - 1;
    if (first <= last) {
      AddRangeRun(groups, first, last, n, texts, k - 1, run, combine);
      run = 1;
    } else {
      // No pages lie between these two split pages, so the next range that has some is added once
      // more. With separators 3 and 4 excluded, the range from 5 is added for both texts.
      ++run;
    }
  }
  const INT_PTR lastEntry = pages.GetSize() - 1;
  // When the last split page leaves no pages behind it, nothing is added.
  if (page(lastEntry) + skip <= n - 1) AddRangeRun(groups, page(lastEntry) + skip, n - 1, n, texts, lastEntry, run, combine);
  return true;
}

bool CAcrobatDoc::SplitEveryNPages(CGroupOfPageRangesArray& groups, int pagesPerGroup, unsigned options) {
  if (!m_pdDoc || pagesPerGroup < 1) return false;
  groups.RemoveAll();
  const int n = GetNumPages();
  // 10 pages in groups of 4 give 0 to 3, 4 to 7 and 8 to 9; the last group takes what remains.
  for (int start = 0; start < n; start += pagesPerGroup) {
    CGroupOfPageRanges group;
    group.AddRange(start, std::min(n - start, pagesPerGroup), static_cast<int>(options));
    groups.Add(group);
  }
  return true;
}
