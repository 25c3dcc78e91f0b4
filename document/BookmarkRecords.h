// Bookmark data gathered in bulk: the text form of a bookmark tree (CBookmarkTextDefinition), the
// section pages of a set of bookmarks (the map of CBookmarkInfo by bookmark and SetBookmarkEndPages) and
// the check report of every bookmark of a document (CheckBookmarks).
#pragma once

#include "document/AcrobatBookmark.h"
#include "document/BookmarkInfo.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

struct CBookmarkTextDefinition;
typedef CArray<CBookmarkTextDefinition, const CBookmarkTextDefinition&> CBookmarkTextDefinitionArray;

// Title, level (0 for a top-level bookmark), action text and action kind of a bookmark and its children.
struct CBookmarkTextDefinition {
  // False for an invalid bookmark (the record cleared); the action text uses the separator.
  bool FromBookmark(PDBookmark bookmark, char separator, bool recursive);

  CStringW Title;
  CStringW Action;
  int Level = 0;
  ASAtom ActionType = 0;
  CBookmarkTextDefinitionArray Children;
};

struct CBookmarkCheckResult {
  PDBookmark Bookmark{0, 0};
  CStringArray Messages;
};
typedef CArray<CBookmarkCheckResult, const CBookmarkCheckResult&> CBookmarkCheckResultArray;

inline bool operator==(const PDBookmark& a, const PDBookmark& b) { return a.a == b.a && a.b == b.b; }
template <>
inline UINT HashKey<const PDBookmark&>(const PDBookmark& key) {
  return static_cast<UINT>(key.a + key.b) >> 4;
}

// One section record per bookmark.
class CBookmarkInfoCollection {
 public:
  CMap<PDBookmark, const PDBookmark&, CBookmarkInfo, const CBookmarkInfo&> Map;
};

// False, `info` untouched, when the collection holds no record for the bookmark.
bool LookupBookmarkInfo(const CBookmarkInfoCollection& collection, PDBookmark bookmark, CBookmarkInfo& info);
// Every section ends on the page before the next larger start page, the last on pageCount - 1; records
// without a start page keep -1. False for an empty collection.
bool SetBookmarkEndPages(CBookmarkInfoCollection& collection, int pageCount);

// Flag of CheckBookmarks besides ValidateAction's: report bookmarks leading to a page an earlier one leads to.
const int kCheckSharedPages = 0x20;
// Checks every bookmark below the root in pre-order; a record per bookmark with problems. The callback
// is told of each bookmark after its check; false from it ends the walk (and the result is false).
bool CheckBookmarks(PDDoc doc, CBookmarkCheckResultArray& results, int flags, BookmarkWalkProc callback, void* data);
