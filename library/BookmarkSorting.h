// Putting the children of bookmarks in order (by title, by the page and place they lead to, or by a date
// in their titles) and the sort's settings record with its cabinet form. Each level sorted is gathered
// once into records, sorted stably, and its children unlinked and linked again in the new order.
#pragma once

#include "document/AcrobatBookmark.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// Sort types.
enum BookmarkSortType {
  kSortByTitle = 0,
  kSortByPage = 1,
  kSortByDateMonthFirst = 2,  // month/day/year
  kSortByDateDayFirst = 3,    // day/month/year
};

struct CBookmarkSortingRecord {
  // Two-digit years: below 30 in the 2000s, from 30 in the 1900s.
  void ExpandYear();

  PDBookmark Bookmark{0, 0};
  CStringW Title;
  int Page = -1;  // 0-based; -1 without a destination
  ASFixedRect DestRect{static_cast<ASFixed>(0x80000000u), static_cast<ASFixed>(0x80000000u),
                       static_cast<ASFixed>(0x80000000u), static_cast<ASFixed>(0x80000000u)};
  int Year = 0;
  int Day = 0;
  int Month = 0;
};
typedef CArray<CBookmarkSortingRecord, const CBookmarkSortingRecord&> CBookmarkSortingRecordArray;

class CBookmarkSortSettings {
 public:
  // False, and the record set to its no-cabinet values, when the parent holds no sub-cabinet under the key.
  bool LoadFromCab(const char* key, ASCab parent);
  bool SaveToCab(const char* key, ASCab parent) const;

  int Type = kSortByTitle;
  bool InverseOrder = false;
  bool SortChildren = true;
  bool IgnoreCase = false;
  bool UseNameFilter = false;
  bool UsePageNumbers = false;  // older form of type 1
  bool UseLogicalCompare = true;
  CStringW Title;  // parent title required by UseNameFilter
  int Level = 0;   // depth of the bookmarks whose children are sorted (root 0)
};

int CompareBookmarkTitles(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
int CompareBookmarkTitlesLogical(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
// Page, then higher on the page, then further left; records without a page after all others.
int CompareBookmarksByPage(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
int CompareBookmarksByDate(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
