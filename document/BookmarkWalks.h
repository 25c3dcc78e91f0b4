// Bookmark work on documents that callers hand to the bookmark walks (CAcrobatBookmark::EnumDescendants).
#pragma once

#include "platform/hostapi/HostTypes.h"

// 1 when the script assigns a page number to this.pageNum (read into `page`, 0-based as scripts have
// it), else 0.
int ParsePageNumScript(const char* script, int& page);
// Adds one to the int the data points to (when it does); always goes on.
bool CountBookmarkProc(PDBookmark bookmark, void* data);
// Adds the title of a valid bookmark to the CTextFingerprint the data points to; always goes on.
bool AddBookmarkTitleProc(PDBookmark bookmark, void* data);
// The bookmark `depth` levels down the last children of `parent` (fewer where the tree ends); the last
// child of a bookmark, or the null bookmark.
PDBookmark LastBookmarkAtDepth(PDBookmark parent, int depth);
PDBookmark LastChildBookmark(PDBookmark parent);
// Unlinks a bookmark that is not valid, or that leads to no page and holds no child; always goes on.
bool RemoveDeadBookmarkProc(PDBookmark bookmark, void* data);

// The bookmark split's switches and counters (CollectBookmarkSections): title tokens "<name>" and group
// heads "<name\\>" are read only when BookmarkTitleTokens is on; both counters restart with each
// GetOutputDocumentsFromBookmarks.
extern bool BookmarkTitleTokens;
extern int BookmarkSerialCounter;
extern int BookmarkGroupCounter;
