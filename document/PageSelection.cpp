/*
 * Turns a stored choice of pages (all, the current one, or a range, each with an odd/even subset)
 * into 0-based page numbers, display text and cabinet entries. Each end of a range has a number
 * and an expression; a non-empty expression wins and is resolved against the document.
 * ResolveExpressions writes the results back into the number fields and sets Valid, which the page
 * inclusion tests then read, so it or GetPageRange must run before those tests when expressions
 * are in use. A LastPage of -1 means an open end. ResolvePageNumberExpression works apart from
 * that state: it checks one typed page reference and explains a rejection in a message.
 */
#include "document/PageSelection.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

#include "document/AcrobatDoc.h"
#include "document/PageNumberChecks.h"
#include "foundation/CabinetAccess.h"
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostCalls.h"

namespace {

bool StartsWithNumber(const CString& text) {
  return !text.IsEmpty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '-');
}

// The leading decimal number of the text, kept inside the 32-bit range.
long long LeadingNumber(const CString& text) {
  // Parsing stops at the first non-digit, so "12abc" gives 12. Oversized input saturates in
  // strtoll and is then cut to the int limits, so callers can cast the result to int.
  const long long n = strtoll(text, nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return n;
}

CString AppendSubset(CString text, int subset) {
  if (subset == 1) text += " (Odd Pages Only)";
  if (subset == 2) text += " (Even Pages Only)";
  return text;
}

// Yields the stored number unchanged when the expression is blank, so -1 passes through as a
// successful result. Otherwise the document resolves the anchor, and page starts from -1.
bool ResolveEnd(const CString& expression, int number, int& page, PDDoc doc) {
  page = -1;
  CString trimmed = expression;
  trimmed.Trim();
  if (trimmed.IsEmpty()) {
    page = number;
    return true;
  }
  CAcrobatDoc document(doc, true);
  return document.ResolvePageAnchor(trimmed, page);
}

}  // namespace

CPageSelection::CPageSelection() { Reset(); }

void CPageSelection::Reset() {
  FirstPage = 0;
  LastPage = -1;
  FirstPageExpression.Empty();
  LastPageExpression.Empty();
  PageSubset = 0;
  PageSelection = 0;
  Valid = true;
}

// Shows an expression as typed in preference to its number, and turns 0-based numbers into 1-based
// ones: FirstPage 2 with LastPage -1 reads "Process Pages: 3 to Last Page".
void CPageSelection::Describe(CString& text) const {
  if (PageSelection == 1) {
    text = "Process Only Current Page";
  } else if (PageSelection == 2) {
    CString first = FirstPageExpression, last = LastPageExpression;
    if (first.IsEmpty()) first.Format("%d", FirstPage + 1);
    if (last.IsEmpty()) {
      if (LastPage < 0) {
        last = "Last Page";
      } else {
        last.Format("%d", LastPage + 1);
      }
    }
    text.Format("Process Pages: %s to %s", static_cast<const char*>(first), static_cast<const char*>(last));
  } else {
    text = "Process All Pages";
  }
  text = AppendSubset(text, PageSubset);
}

// Works from bare 0-based numbers, without expressions. The subset is appended for every kind of
// selection, since it also narrows "all pages".
CString DescribePageSelection(int first, int last, int selection, int subset) {
  CString text = "Process All Pages";
  if (selection == 1) {
    text = "Process Only Current Page";
  } else if (selection == 2 && last < 0) {
    text.Format("Process Pages: %d to Last Page", first + 1);
  } else if (selection == 2) {
    text.Format("Process Pages: %d to %d", first + 1, last + 1);
  }
  return AppendSubset(text, subset);
}

bool CPageSelection::ResolveFirstPage(int& page, PDDoc doc) const {
  return ResolveEnd(FirstPageExpression, FirstPage, page, doc);
}

bool CPageSelection::ResolveLastPage(int& page, PDDoc doc) const {
  return ResolveEnd(LastPageExpression, LastPage, page, doc);
}

// Overwrites FirstPage and LastPage with the resolved ends but keeps the expressions. Valid
// becomes true only when both ends resolve.
bool CPageSelection::ResolveExpressions(PDDoc doc) {
  int first = -1, last = -1;
  const bool firstOk = ResolveFirstPage(first, doc);
  FirstPage = firstOk ? first : -1;
  const bool lastOk = ResolveLastPage(last, doc);
  if (lastOk) {
    LastPage = last;
    Valid = firstOk;
    // The ends may be given in either order: first 9 and last 4 become 4 and 9. A last of -1 is
    // left alone here because it means an open end, not a page before the first.
    if (last >= 0 && last < FirstPage) std::swap(FirstPage, LastPage);
  } else {
    LastPage = -1;
    Valid = false;
  }
  if (FirstPage < 0) std::swap(FirstPage, LastPage);
  return firstOk && lastOk;
}

// The result only tells whether PageSelection is a known kind; whether the anchors resolved is
// left in Valid. Calling this changes the stored range.
bool CPageSelection::GetPageRange(PDDoc doc, int& first, int& last) {
  const int count = PDDocGetNumPages(doc);
  if (PageSelection == 0) {
    // Only the range goes: the subset still applies to all pages.
    FirstPage = 0;
    LastPage = -1;
    FirstPageExpression.Empty();
    LastPageExpression.Empty();
    Valid = true;
  }
  ResolveExpressions(doc);
  switch (PageSelection) {
    case 0:
      first = 0;
      last = count - 1;
      return true;
    case 1: {
      const AVDoc view = AVDocFromPDDoc(doc);
      // Without an open view there is no current page, so the whole document is returned instead.
      if (view != nullptr) {
        first = last = AVPageViewGetPageNum(AVDocGetPageView(view));
      } else {
        first = 0;
        last = count - 1;
      }
      return true;
    }
    case 2:
      // Here last can be -1 for an open end, and neither end is checked against the page count,
      // unlike the "all pages" case, which returns count - 1.
      last = LastPage;
      first = FirstPage < 0 ? 0 : FirstPage;
      return true;
    default:
      return false;
  }
}

bool CPageSelection::IsPageIncluded(int pageIndex) const { return IsPageIncludedWithin(pageIndex, 0, 0); }

// Widens the range by the two margins: pages 2 to 5 with margins of 1 accept 1 to 6. The subset is
// tested on the page itself, so it also filters pages in the margins.
bool CPageSelection::IsPageIncludedWithin(int pageIndex, int before, int after) const {
  if (!Valid || !IsPageInSubset(pageIndex, PageSubset)) return false;
  if (PageSelection == 1 || PageSelection == 2) {
    // The sum is made in 64 bits so that a large margin cannot overflow int.
    const long long low = FirstPage - static_cast<long long>(before);
    if (pageIndex < (low < 0 ? 0 : low)) return false;
    const long long high = LastPage + static_cast<long long>(after);
    // The stored LastPage is tested, not the widened one, so an open end stays unlimited whatever
    // the margin.
    if (LastPage >= 0 && pageIndex > (high < 0 ? 0 : high)) return false;
  }
  return true;
}

// Copies leading digits into the number fields as they stand, with no shift to 0-based. Anchors
// and negative numbers leave the fields alone, and the expressions stay in place, trimmed.
void CPageSelection::TakeNumbersFromExpressions() {
  FirstPageExpression.Trim();
  LastPageExpression.Trim();
  if (!FirstPageExpression.IsEmpty() && isdigit(static_cast<unsigned char>(FirstPageExpression[0]))) {
    FirstPage = static_cast<int>(LeadingNumber(FirstPageExpression));
  }
  if (!LastPageExpression.IsEmpty() && isdigit(static_cast<unsigned char>(LastPageExpression[0]))) {
    LastPage = static_cast<int>(LeadingNumber(LastPageExpression));
  }
}

void CPageSelection::TakeOneBasedNumbersFromExpressions() {
  FirstPageExpression.Trim();
  LastPageExpression.Trim();
  if (!FirstPageExpression.IsEmpty() && isdigit(static_cast<unsigned char>(FirstPageExpression[0]))) {
    // "5" becomes index 4, while "0" is raised to the first page.
    const long long n = LeadingNumber(FirstPageExpression) - 1;
    FirstPage = n < 0 ? 0 : static_cast<int>(n);
  }
  if (!LastPageExpression.IsEmpty() && isdigit(static_cast<unsigned char>(LastPageExpression[0]))) {
    const long long n = LeadingNumber(LastPageExpression) - 1;
    // "0" gives -1 here, which makes the end open, whereas the first end falls back to page 0.
    LastPage = n < 0 ? -1 : static_cast<int>(n);
  }
}

// Valid is not stored, and LoadFromCab leaves it as it was.
bool CPageSelection::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  ASCabPutInt(cab, "FirstPage", FirstPage);
  ASCabPutInt(cab, "LastPage", LastPage);
  ASCabPutInt(cab, "PageSelection", PageSelection);
  ASCabPutInt(cab, "PageSubset", PageSubset);
  PutCabString("FirstPageExpression", cab, FirstPageExpression);
  PutCabString("LastPageExpression", cab, LastPageExpression);
  return true;
}

bool CPageSelection::LoadFromCab(ASCab cab) {
  if (cab == nullptr) return false;
  // The defaults match Reset, so an empty cabinet loads as all pages.
  FirstPage = ASCabGetInt(cab, "FirstPage", 0);
  LastPage = ASCabGetInt(cab, "LastPage", -1);
  PageSelection = ASCabGetInt(cab, "PageSelection", 0);
  PageSubset = ASCabGetInt(cab, "PageSubset", 0);
  FirstPageExpression = GetCabString("FirstPageExpression", cab, "");
  LastPageExpression = GetCabString("LastPageExpression", cab, "");
  return true;
}

bool CPageSelection::SaveToSubCab(const char* key, ASCab parent) const {
  ASCab sub = ASCabNew();
  if (!SaveToCab(sub)) {
    ASCabDestroy(sub);
    return false;
  }
  // The parent owns the sub-cabinet from here on, so only the failure path above destroys it.
  ASCabPutCab(parent, key, sub);
  return true;
}

void CPageSelection::LoadFromSubCab(const char* key, ASCab parent) {
  ASCab sub = ASCabGetCab(parent, key);
  // A missing sub-cabinet keeps the current selection instead of resetting it.
  if (sub != nullptr) LoadFromCab(sub);
}

bool ResolvePageNumberExpression(PDDoc doc, const CString& expression, int& page, CString& error) {
  CString trimmed = expression;
  trimmed.Trim();
  error.Empty();
  page = 0;
  // Blank input fails with an empty message, so callers must look at the result and not at the
  // error text.
  if (trimmed.IsEmpty()) return false;
  if (StartsWithNumber(trimmed)) {
    CRegularExpression number;
    if (!number.Compile("^-?\\d+$") || !number.Match(expression, 0)) {
      error = "Invalid page number specified.";
      return false;
    }
    const long long n = LeadingNumber(trimmed);
    const long long count = PDDocGetNumPages(doc);
    if (n == 0) {
      error = "Invalid page number. Page numbering start with 1.";
      return false;
    }
    // Negative numbers count from the end: with 10 pages, -1 gives index 9 and -10 gives 0, while
    // -11 gives -1 and is rejected below. Positive 3 gives index 2.
    const long long index = n < 0 ? count + n : n - 1;
    if (index >= count) {
      error.Format("Page number %d is greater than a total number of pages (%d).", static_cast<int>(n),
                   static_cast<int>(count));
      // Although the call fails, page is set to the last page; a number too far below zero leaves
      // the first page instead.
      page = static_cast<int>(count - 1);
      return false;
    }
    if (index < 0) {
      error.Format("Page number resolves to a negative page index: %d.",
                   static_cast<int>(index < INT_MIN ? INT_MIN : index));
      page = 0;
      return false;
    }
    page = static_cast<int>(index);
    return true;
  }
  CRegularExpression keyword;
  // The pattern is tied only to the start of the text, so this is a first sorting by prefix;
  // ResolvePageAnchor decides whether the anchor leads to a page.
  if (!keyword.Compile("^(b:\\w+|d:\\w+|l:\\w+|last)") || !keyword.Match(trimmed, 0)) {
    error.Format("Unrecognized page reference keyword: %s", static_cast<const char*>(expression));
    return false;
  }
  CAcrobatDoc document(doc, true);
  const bool resolved = document.ResolvePageAnchor(expression, page);
  if (!resolved) error.Format("Keyword does not resolve to a valid page: %s", static_cast<const char*>(expression));
  return resolved;
}
