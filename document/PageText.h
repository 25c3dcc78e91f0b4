// Records of the page-text operations of a document (CAcrobatDoc::FindTextMatches,
// CAcrobatDoc::LabelPagesFromText) and the free functions beside them.
#pragma once

#include "document/PageRanges.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// A search term: a regular expression with its options, and a value carried into the results.
struct CSearchString {
  CStringW Text;
  bool MatchCase = false;
  bool WholeWords = false;
  ULONGLONG UserData = 0;
};
typedef CArray<CSearchString, const CSearchString&> CSearchStringArray;

// A text selection on a page: its quadrilateral, top-left, top-right, bottom-left, bottom-right.
struct CPageTextSelection {
  int Page = -1;
  ASFixedPoint TopLeft{};
  ASFixedPoint TopRight{};
  ASFixedPoint BottomLeft{};
  ASFixedPoint BottomRight{};
};

// How LabelPagesFromText labels pages: the first match of the pattern in the area (when UseArea is
// positive; else the whole page) between the prefix and the suffix.
struct CPageLabelRule {
  CStringW Pattern;
  bool MatchCase = false;
  bool WholeWords = false;
  ASFixedRect Area{};  // view space
  int UseArea = 0;
  CStringW Prefix;
  CStringW Suffix;
  bool RemoveSpaces = false;
  bool KeepExistingLabels = false;
};

// Opens the file and answers whether its document may be modified; false when it does not open.
bool CanModifyDocumentFile(const CStringW& path);
// Two selections on one line (or in one column) become one from a's start to b's end.
bool MergePageTextSelections(const CPageTextSelection& a, const CPageTextSelection& b, CPageTextSelection& merged);
// Adds the pages first..last to the output document whose "SearchText" is the text (with joinSameText),
// else to a new one. The text may be a string resource id (below 65536).
bool AddSearchTextPageRange(CGroupOfPageRangesArray& groups, int firstPage, int lastPage, int pageCount,
                            const char* searchText, bool joinSameText);
