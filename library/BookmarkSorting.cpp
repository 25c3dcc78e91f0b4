#include "library/BookmarkSorting.h"

#include <algorithm>

#include "document/AcrobatAction.h"
#include "foundation/CabinetAccess.h"
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinString.h"

namespace {

const char kDatePattern[] = "\\b(\\d{1,2})[/\\-.](\\d{1,2})[/\\-.](\\d{2,4})\\b";

int ToNumber(const CStringW& digits) { return static_cast<int>(wcstol(digits, nullptr, 10)); }

void ReadTitleDate(CRegularExpression& pattern, int type, CBookmarkSortingRecord& record) {
  CStringWArray groups;
  if (!pattern.GetGroupsW(record.Title, 0, groups)) return;
  if (groups.GetSize() == 3) {
    record.Year = ToNumber(groups[2]);
    const int first = ToNumber(groups[0]);
    const int second = ToNumber(groups[1]);
    record.Month = type == kSortByDateMonthFirst ? first : second;
    record.Day = type == kSortByDateMonthFirst ? second : first;
  }
  record.ExpandYear();
}

}  // namespace

void CBookmarkSortingRecord::ExpandYear() {
  if (Year < 100) Year += Year < 30 ? 2000 : 1900;
}

bool CBookmarkSortSettings::LoadFromCab(const char* key, ASCab parent) {
  const ASCab cab = ASCabGetCab(parent, key);
  if (cab == nullptr) {
    Type = kSortByTitle;
    InverseOrder = SortChildren = IgnoreCase = UseNameFilter = UsePageNumbers = false;
    UseLogicalCompare = true;
    Title.Empty();
    Level = 0;
    return false;
  }
  Type = ASCabGetInt(cab, "Type", kSortByTitle);
  InverseOrder = ASCabGetBool(cab, "InverseOrder", false) != 0;
  SortChildren = ASCabGetBool(cab, "SortChildren", true) != 0;
  IgnoreCase = ASCabGetBool(cab, "IgnoreCase", false) != 0;
  UseNameFilter = ASCabGetBool(cab, "UseNameFilter", false) != 0;
  UsePageNumbers = ASCabGetBool(cab, "UsePageNumbers", false) != 0;
  Level = ASCabGetInt(cab, "Level", 0);
  Title = GetCabStringW("Title", cab, CStringW());
  if (UsePageNumbers && Type == kSortByTitle) Type = kSortByPage;
  return true;
}

bool CBookmarkSortSettings::SaveToCab(const char* key, ASCab parent) const {
  ASCab cab = ASCabNew();
  if (cab == nullptr) return false;
  ASCabPutInt(cab, "Type", Type);
  ASCabPutBool(cab, "InverseOrder", InverseOrder);
  ASCabPutBool(cab, "SortChildren", SortChildren);
  ASCabPutBool(cab, "IgnoreCase", IgnoreCase);
  ASCabPutBool(cab, "UseNameFilter", UseNameFilter);
  ASCabPutBool(cab, "UsePageNumbers", UsePageNumbers);
  ASCabPutInt(cab, "Level", Level);
  PutCabStringW("Title", cab, Title);
  ASCabPutCab(parent, key, cab);
  return true;
}

int CompareBookmarkTitles(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  return wcscoll(a.Title, b.Title);
}

int CompareBookmarkTitlesLogical(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  return StrCmpLogicalW(a.Title, b.Title);
}

int CompareBookmarksByPage(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  // Records without a page go last; answering "equal" for them would leave the order undefined.
  if (a.Page < 0 || b.Page < 0) return (a.Page < 0 ? 1 : 0) - (b.Page < 0 ? 1 : 0);
  if (a.Page != b.Page) return a.Page < b.Page ? -1 : 1;
  if (a.DestRect.top != b.DestRect.top) return a.DestRect.top > b.DestRect.top ? -1 : 1;
  if (a.DestRect.left != b.DestRect.left) return a.DestRect.left < b.DestRect.left ? -1 : 1;
  return 0;
}

int CompareBookmarksByDate(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  if (a.Year != b.Year) return a.Year < b.Year ? -1 : 1;
  if (a.Month != b.Month) return a.Month < b.Month ? -1 : 1;
  if (a.Day != b.Day) return a.Day < b.Day ? -1 : 1;
  return StrCmpLogicalW(a.Title, b.Title);
}

bool CAcrobatBookmark::GetStyle(PDColorValue color, bool& bold, bool& italic) const {
  if (!IsValid()) return false;
  const ASInt32 flags = PDBookmarkGetFlags(m_bookmark);
  italic = (flags & 1) != 0;
  bold = (flags & 2) != 0;
  PDBookmarkGetColor(m_bookmark, color);
  return true;
}

bool CAcrobatBookmark::SetStyle(PDColorValue color, bool bold, bool italic) {
  if (!IsValid()) return false;
  PDBookmarkSetFlags(m_bookmark, (italic ? 1 : 0) + (bold ? 2 : 0));
  PDBookmarkSetColor(m_bookmark, color);
  return true;
}

bool CAcrobatBookmark::Sort(const CBookmarkSortSettings& settings) {
  switch (settings.Type) {
    case kSortByTitle:
      return SortBookmarks(settings,
                           settings.UseLogicalCompare ? CompareBookmarkTitlesLogical : CompareBookmarkTitles);
    case kSortByPage:
      return SortByPage(settings);
    case kSortByDateMonthFirst:
    case kSortByDateDayFirst:
      return SortByDate(settings);
    default:
      return false;
  }
}

bool CAcrobatBookmark::SortByDate(const CBookmarkSortSettings& settings) {
  SortBookmarks(settings, CompareBookmarksByDate);
  return true;
}

bool CAcrobatBookmark::SortByPage(const CBookmarkSortSettings& settings) {
  SortBookmarks(settings, CompareBookmarksByPage);
  return true;
}

bool CAcrobatBookmark::SortBookmarks(const CBookmarkSortSettings& settings, BookmarkRecordCompare compare) {
  if (!IsValid()) return false;
  CRegularExpression datePattern;
  if (!datePattern.Compile(kDatePattern)) return false;
  if (!PDBookmarkHasChildren(m_bookmark)) return true;
  bool excluded = false;
  if (settings.UseNameFilter) {
    CStringW title;
    excluded = GetTitleW(title, false) != settings.Title;
  }
  const bool open = PDBookmarkIsOpen(m_bookmark) != 0;
  const PDDoc doc = GetDocument();

  CBookmarkSortingRecordArray records;
  for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); IsNotNull(child); child = PDBookmarkGetNext(child)) {
    CBookmarkSortingRecord record;
    record.Bookmark = child;
    const CAcrobatBookmark bm(child);
    bm.GetTitleW(record.Title, false);
    if (settings.IgnoreCase) record.Title.MakeLower();
    if (settings.Type == kSortByPage) {
      if (bm.IsGoToAction()) {
        CAcrobatAction action(PDBookmarkGetAction(child), doc);
        if (action.IsValid()) action.GetTargetPageEx(&record.Page, &record.DestRect);
      }
    } else if (settings.Type == kSortByDateMonthFirst || settings.Type == kSortByDateDayFirst) {
      ReadTitleDate(datePattern, settings.Type, record);
    }
    records.Add(record);
  }

  const int depth = GetDepth();
  const bool sortLevel =
      !excluded && (depth == settings.Level || (depth > settings.Level && settings.SortChildren));
  if (sortLevel) {
    // Stable, so that records that compare equal keep the order they had.
    std::stable_sort(records.GetData(), records.GetData() + records.GetSize(),
                     [compare](const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
                       return compare(a, b) < 0;
                     });
    for (INT_PTR i = 0; i < records.GetSize(); ++i) PDBookmarkUnlink(records[i].Bookmark);
    if (settings.InverseOrder) std::reverse(records.GetData(), records.GetData() + records.GetSize());
    if (records.GetSize() > 0) PDBookmarkAddChild(m_bookmark, records[0].Bookmark);
    for (INT_PTR i = 1; i < records.GetSize(); ++i) PDBookmarkAddNext(records[i - 1].Bookmark, records[i].Bookmark);
    PDBookmarkSetOpen(m_bookmark, open);
  }
  for (INT_PTR i = 0; i < records.GetSize(); ++i)
    CAcrobatBookmark(records[i].Bookmark).SortBookmarks(settings, compare);
  PDBookmarkSetOpen(m_bookmark, open);
  return true;
}
