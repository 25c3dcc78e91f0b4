// Which pages of a source document make up an output document, and how pages are found by their text:
//   CTextMatchCondition  a text condition (pattern, match options, page area) that finds a page;
//   CPageQuery           pages selected by one or two conditions or by the kinds of content they hold;
//   CRangeOfPages        one run of source pages with odd/even/reverse options, a watermark and a query,
//                        and the pages it actually yields (derived by ComputeActualPages);
//   CGroupOfPageRanges   one output document: its ranges, file name, title and named properties.
// Plain value records, kept in arrays and written to and read from host cabinets (a writer empties its
// cabinet first; a reader takes a default for every missing key). Page numbers are 0-based source pages.
// Also the small result records CFindTextEntry and CHighlightText.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

struct CBookmarkInfo;

// Options of a range.
#define RANGE_ODD_PAGES 0x01   // page numbers counted from 1
#define RANGE_EVEN_PAGES 0x02  // odd and even together: every page
#define RANGE_REVERSE 0x04
#define RANGE_WATERMARK 0x08
#define RANGE_FROM_LAST 0x10  // counted from the last page

class CTextMatchCondition {
 public:
  CTextMatchCondition();

  bool Write(ASCab cab) const;
  bool Read(ASCab cab);

  CStringW Pattern;
  bool UseRegExp;
  bool WholeWords;
  bool MatchCase;
  bool PrevBreakPage;
  bool UseAreaFilter;
  ASFixedRect Area;  // points: AreaLeft, AreaTop, AreaRight, AreaBottom
  bool ExcludeSeparatorPages;
  bool CombineIntoOneDocumentBasedOnText;
  bool IncludePagesBeforeFirstMatch;
  bool AllowDuplicateSplitPages;
};

class CPageQuery {
 public:
  CPageQuery();

  // The query holds what its target needs.
  bool IsDefined() const;
  bool Write(ASCab cab) const;
  // False with more than 100 content kinds, or without the condition sub-cabinets.
  bool Read(ASCab cab);

  bool Enable;
  int Target;  // 0 one matching page, 1 the matching pages, 2 pages with content kinds, 3 from a match to a match
  CDWordArray Pages;  // copied with the query, never stored
  CTextMatchCondition FirstPageQuery;
  CTextMatchCondition LastPageQuery;
  bool ExcludeLastPage;
  CDWordArray PageAttributeArray;  // content kinds for target 2

  // One readable line ("Query Set of Pages Matching "x""), words from the key-to-text table
  // (PageRangeDescriptions.cpp).
  CStringW GetDescriptionW() const;
  CString GetDescription() const;
};

class CRangeOfPages {
 public:
  CRangeOfPages();

  void SetDefaults();
  void ClearPages();
  // Clears the pages, then takes the start (when not negative), the count (when positive) and the
  // options, and derives the pages.
  void SetPages(int startPage, int pageCount, int options);
  void ComputeActualPages();
  // The source page of the n-th page the range yields, or -1.
  int GetSourcePage(int position, int numPages) const;
  // The position of a source page among the pages the range yields, or -1.
  int FindPage(int page, int numPages) const;
  // This range's first or last page lies within the other's.
  bool HasEndpointWithin(const CRangeOfPages& other) const;

  bool Write(ASCab cab) const;
  bool Read(ASCab cab);
  bool WriteToCab(ASCab cab, const char* key) const;
  bool ReadFromCab(ASCab cab, const char* key);

  int StartPage;
  int NumPages;
  int Options;
  CString Watermark;
  int TransparencyLevel;
  bool WatermarkBehindText;
  int WatermarkFontSize;
  CString SubTitle;
  CPageQuery Query;
  bool PadToEvenNumberOfPages;

  // The query's description when enabled, else "All Pages from 3 to 7 (5 pages)" and the options.
  CStringW GetDescriptionW() const;
  CString GetDescription() const;
  // Derived.
  int FirstPage;
  int LastPage;
  int NumActualPages;
  int Step;
};

typedef CArray<CRangeOfPages, const CRangeOfPages&> CRangeOfPagesArray;

class CGroupOfPageRanges {
 public:
  CGroupOfPageRanges();
  CGroupOfPageRanges(const CGroupOfPageRanges& other);
  CGroupOfPageRanges& operator=(const CGroupOfPageRanges& other);
  ~CGroupOfPageRanges();

  // Ranges, file name and title go; the properties stay.
  void Reset();
  void Copy(const CGroupOfPageRanges& other);
  void AddRange(int startPage, int pageCount, int options);
  bool AppendRanges(const CRangeOfPagesArray& ranges);
  // Inserts copies before the index, or appends them when it is past the end; false for a negative index.
  bool SetRange(int index, const CRangeOfPagesArray& ranges);
  bool RemoveRange(int index);
  bool RemoveRangesTouching(const CGroupOfPageRanges& other);
  bool RemoveRangesTouching(const CRangeOfPages& range);

  int GetFirstPage() const;
  int GetLastPage() const;
  // The sum of NumPages (not of the pages the ranges yield).
  int GetTotalPages() const;
  int GetSourcePage(int position, int numPages) const;
  int FindPage(int page, int numPages) const;
  // Adjacent ranges with equal options (and watermark text) become one.
  void MergeAdjacentRanges();
  // Sorted by first then last page; of ranges with the same first page the longest stays.
  void SortRanges();
  // "From_%d_To_%d" (page numbers from 1), "NoPages" without ranges.
  CString GetPageSpanName() const;

  bool GetProperty(const char* key, CString& value) const;
  bool HasProperty(const char* key) const;
  void SetProperty(const char* key, const char* value);
  void SetCopyRequested(bool yes);
  bool IsCopyRequested() const;
  void SetOverwriteAllowed(bool yes);
  bool IsOverwriteAllowed() const;
  void SetAuthor(const char* text);
  bool GetAuthor(CString& text) const;
  void SetKeywords(const char* text);
  bool GetKeywords(CString& text) const;
  void SetSubject(const char* text);
  bool GetSubject(CString& text) const;
  void SetTitleProperty(const char* text);
  bool GetTitleProperty(CString& text) const;
  void SetEmailUIRequested(bool yes);
  bool IsEmailUIRequested() const;
  void SetEmailEnabled(bool yes);
  bool IsEmailEnabled() const;
  void SetEmailTo(const char* text);
  bool GetEmailTo(CString& text) const;
  void SetEmailCc(const char* text);
  bool GetEmailCc(CString& text) const;
  void SetEmailBcc(const char* text);
  bool GetEmailBcc(CString& text) const;
  void SetEmailOnlyTo(const char* text);
  bool GetEmailOnlyTo(CString& text) const;
  void SetEmailSubject(const char* text);
  bool GetEmailSubject(CString& text) const;
  void SetEmailBody(const char* text);
  bool GetEmailBody(CString& text) const;

  bool Write(ASCab cab) const;
  // Stops at the first missing or unreadable range (and then reads no properties); at most 10000 ranges.
  void Read(ASCab cab);
  bool WriteToCab(ASCab cab, const char* key) const;
  void ReadFromCab(ASCab cab, const char* key);

  CRangeOfPagesArray Ranges;
  CStringW Filename;
  CStringW Title;
  CMapStringToString Properties;
};

typedef CArray<CGroupOfPageRanges, const CGroupOfPageRanges&> CGroupOfPageRangesArray;

// The output document holding the source page: the preferred one (the index passed in) when it does,
// else the last that does; `position` is the page's place in it.
bool FindOutputDocumentForPage(const CGroupOfPageRangesArray& groups, int page, int numPages, int& position,
                               int& index);
int CompareRangesByPages(const CRangeOfPages& a, const CRangeOfPages& b);
int CompareBookmarkInfoByPage(const CBookmarkInfo& a, const CBookmarkInfo& b);
// Begins with "last", "b:", "d:" or "l:" (case counts), or is all decimal digits.
bool IsPageAnchorToken(const CString& text);
// "first-last" or one anchor: the ends as anchor texts (the last empty for one).
bool ParsePageRangeToken(const CString& token, CString& first, CString& last);

// A narrow found text.
struct CFindTextEntry {
  int Page = -1;
  CString Text;
  CString Source;
  int Index = -1;
};

// One highlight item; cabinet form "Text", "Note" (wide text), "PageNum" (default 0), "Color" (255).
struct CHighlightText {
  CStringW Text;
  int Color = 255;
  int PageNum = -1;
  CStringW Note;

  // Unchanged when the parent holds no sub-cabinet under the key.
  void LoadFromCab(ASCab parent, const char* key);
};

typedef CArray<CHighlightText, const CHighlightText&> CHighlightTextArray;
// Appends the items "0", "1", ... of the list cabinet under the key, up to the first missing number.
void LoadHighlightTextList(ASCab parent, const char* key, CHighlightTextArray& items);

// Page-range descriptions ("1, 3-5, 10-8, 2-6E, 4L, \"Invoice\", Regex=^Total"): the ranges are appended to
// the document as the items are parsed; a rejected item ends the parse with false and a message saying
// which item (and for empty items and stray characters why). Pages count from 1 in the text.
bool ParsePageRangeDescription(CGroupOfPageRanges& output, const CString& description, char separator,
                               CStringArray& messages);
bool ParsePageRangeItem(CGroupOfPageRanges& output, const CString& item, CStringArray& messages);
