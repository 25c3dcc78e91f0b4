// CPageSelection: which pages of a document an operation applies to: all pages, the page shown in the
// document's view, or a range; in each case every page, only the odd or only the even pages (counted
// from 1). The ends of a range are 0-based numbers or expressions (page anchors, see
// CAcrobatDoc::ResolvePageAnchor) resolved against each document, so one stored selection fits
// documents of different lengths.
//
// Calling order: load or build the record, GetPageRange (or ResolveExpressions) once per document, then
// IsPageIncluded for each page of that range. Cabinet form (a sub-cabinet of the owner's): "FirstPage",
// "LastPage", "PageSelection", "PageSubset" (integers) and "FirstPageExpression", "LastPageExpression"
// (text); the valid flag is not stored.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CPageSelection {
 public:
  CPageSelection();

  // Every page, both ends plain, valid.
  void Reset();
  // "Process All Pages", "Process Only Current Page" or "Process Pages: %s to %s", then the subset.
  void Describe(CString& text) const;

  // One end as a 0-based page index of the document: its expression resolved when there is one (-1 and
  // false when it does not resolve), else the stored number.
  bool ResolveFirstPage(int& page, PDDoc doc) const;
  bool ResolveLastPage(int& page, PDDoc doc) const;
  // Both ends into FirstPage and LastPage (ordered; a negative first end becomes an open last end) and
  // the valid flag; true when both resolved.
  bool ResolveExpressions(PDDoc doc);
  // The first and last page the selection covers in the document (last may be negative: up to the end).
  bool GetPageRange(PDDoc doc, int& first, int& last);
  bool IsPageIncluded(int pageIndex) const;
  // The same with the range widened by pages before and after it.
  bool IsPageIncludedWithin(int pageIndex, int before, int after) const;

  // Plain numbers written as expressions become the ends (as 0-based numbers / as 1-based page numbers).
  void TakeNumbersFromExpressions();
  void TakeOneBasedNumbersFromExpressions();

  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASCab cab);
  // The parent takes over the new sub-cabinet.
  bool SaveToSubCab(const char* key, ASCab parent) const;
  // Unchanged when the parent holds no sub-cabinet under the key.
  void LoadFromSubCab(const char* key, ASCab parent);

  int FirstPage;
  int LastPage;  // negative: up to the last page
  CString FirstPageExpression;
  CString LastPageExpression;
  int PageSubset;     // 0 every page, 1 odd pages, 2 even pages (page numbers from 1)
  int PageSelection;  // 0 all pages, 1 the current page, 2 the range
  bool Valid;         // both ends resolved
};

CString DescribePageSelection(int first, int last, int selection, int subset);
// Checks and resolves a page number ("3", "-1" for the last page) or a keyword anchor ("last", "b:...",
// "d:...", "l:..."), leaving a message for the user in `error` when it fails.
bool ResolvePageNumberExpression(PDDoc doc, const CString& expression, int& page, CString& error);
