// Bookmarks carried from one document into another (a whole tree to a depth, or the part that leads into
// chosen pages), GoTo links copied from another document or moved, a top-level bookmark added at a
// position, and pages inserted, replaced and deleted by lists of requests.
#include "document/AcrobatDoc.h"

#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/MergeSettings.h"
#include "document/PageInsertionList.h"
#include "document/PageSelection.h"
#include "foundation/HostErrorText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// A copy of one bookmark as the parent's last child in the target, GoTo pages of the whole source moved
// by the offset.
PDBookmark ImportBookmarkShifted(PDBookmark bookmark, PDBookmark parent, int offset, CAcrobatDoc& source,
                                 CAcrobatDoc& target) {
  // The window covers the whole source, pages 0 to count - 1, so no page lies outside it. `copy`
  // starts empty, which lets callers test whether a bookmark was made.
  CMergeOptions options;
  options.StartPage = 0;
  options.LastPage = source.GetNumPages() - 1;
  PDBookmark copy{};
  target.ImportBookmarkInWindow(copy, parent, bookmark, source, offset, options, false, false);
  return copy;
}

// Holds what stays the same at every level of the walk. It keeps references, so it must not
// outlive the CopyBookmarks call that builds it.
struct BookmarkCopyContext {
  CAcrobatDoc& source;
  CAcrobatDoc& target;
  int offset;
  const CMergeOptions& options;
};

// The bookmark (unless skip) and its children below the parent; `depth` is the bookmark's level below
// the root.
bool CopyBookmarkTreeNode(PDBookmark bookmark, PDBookmark parent, BookmarkCopyContext& context, bool skip,
                          int depth) {
  if (!PDBookmarkIsValid(bookmark)) return true;
  // Zero or less means no limit. The root has depth 0, so a limit of 2 copies its children and
  // grandchildren and stops at depth 3.
  if (context.options.BookmarksCopyToLevel > 0 && depth > context.options.BookmarksCopyToLevel) return true;
  // With `skip` set no copy is made, and the children hang directly below the given parent. That
  // is how the source's root is passed over.
  PDBookmark copy = parent;
  if (!skip) {
    context.target.ImportBookmarkInWindow(copy, parent, bookmark, context.source, context.offset, context.options,
                                          false, false);
  }
  if (PDBookmarkHasChildren(bookmark)) {
    for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);) {
      // Taken before the child is copied, so the walk does not depend on what copying does to it.
      const PDBookmark next = PDBookmarkGetNext(child);
      CopyBookmarkTreeNode(child, copy, context, false, depth + 1);
      child = next;
    }
  }
  // Set after the children are in place, since the open state is about showing them.
  if (!skip) PDBookmarkSetOpen(copy, PDBookmarkIsOpen(bookmark));
  return true;
}

}  // namespace

// A host error ends the copying quietly; bookmarks copied before it stay in this document.
void CAcrobatDoc::CopyBookmarks(CAcrobatDoc& source, PDBookmark parent, int offset, const CMergeOptions& options) {
  if (!m_pdDoc || !source.m_pdDoc || !source.HasBookmarks()) return;
  BookmarkCopyContext context{source, *this, offset, options};
  PDBookmark root;
  DURING
    CopyBookmarkTreeNode(source.GetBookmarkRoot(root), parent, context, true, 0);
  HANDLER
  END_HANDLER
}

// Here this document is the source and `targetDoc` receives the copies. `pageMap` leads from a
// source page to its page in the target. A bookmark whose page isn't in the map is dropped with
// everything below it.
bool CAcrobatDoc::CopyBookmarkSubtree(CAcrobatDoc& targetDoc, CMap<int, int, int, int>& pageMap,
                                      PDBookmark targetParent, PDBookmark sourceParent) {
  for (PDBookmark child = PDBookmarkGetFirstChild(sourceParent);
       CosObjGetType(PDBookmarkGetCosObj(child)) != CosNull;) {
    const PDBookmark next = PDBookmarkGetNext(child);
    int page = -1;
    if (GetBookmarkPage(child, page)) {
      int mapped = 0;
      if (pageMap.Lookup(page, mapped)) {
        // The import takes a shift and not a page, so the difference is passed: page 7 mapped to 2
        // gives -5, and 7 - 5 is 2.
        PDBookmark copy = ImportBookmarkShifted(child, targetParent, mapped - page, *this, targetDoc);
        if (CAcrobatBookmark::IsNotNull(copy) && PDBookmarkHasChildren(child)) {
          CopyBookmarkSubtree(targetDoc, pageMap, copy, child);
        }
      }
    } else if (PDBookmarkHasChildren(child)) {
      // A bookmark without a page but with children is kept as a heading, and its children are
      // then tested one by one. Without children it is dropped.
      PDBookmark copy = ImportBookmarkShifted(child, targetParent, 0, *this, targetDoc);
      if (CAcrobatBookmark::IsNotNull(copy)) CopyBookmarkSubtree(targetDoc, pageMap, copy, child);
    }
    child = next;
  }
  return true;
}

bool CAcrobatDoc::AddBookmark(int page, const CStringW& title, int position) {
  if (!m_pdDoc) return false;
  PDBookmark root;
  GetBookmarkRoot(root);
  // Read before the new bookmark is added; afterwards the root would have a first child in any
  // case, and an empty tree could no longer be told apart.
  const PDBookmark firstBefore = PDBookmarkGetFirstChild(root);
  PDBookmark added;
  CAcrobatBookmark parent(root);
  // The bookmark is made with a blank title, and SetTitle then gives it the Unicode one.
  if (!parent.AddChild(u" ", page, added, false)) return false;
  CAcrobatBookmark made(added);
  made.SetTitle(title);
  if (!made.SetDestinationXYZ()) return false;
  // A negative position leaves the bookmark where AddChild put it.
  if (position < 0) return true;
  PDBookmark found;
  if (PDBookmarkIsValid(firstBefore) && parent.GetNthDescendant(position, found)) {
    // Taken out of its first place before being linked ahead of `found`, so it never stands in two
    // places of the tree.
    PDBookmarkUnlink(added);
    PDBookmarkAddPrev(found, added);
  }
  return true;
}

bool CAcrobatDoc::AddBookmark(int page, const CStringA& title, int position) {
  return AddBookmark(page, CStringW(title), position);
}

void CAcrobatDoc::CopyLinks(CAcrobatDoc& source, const CPageSelection& selection, int offset) {
  if (!m_pdDoc || !source.m_pdDoc) return;
  // `selection` picks pages of the source, while the last page number comes from this document,
  // where the links are going.
  CLinkCopyContext context{offset, GetNumPages() - 1, m_pdDoc, source.m_pdDoc};
  DURING
    source.ProcessLinks(selection, &CopyLinkProc, nullptr, &context);
  HANDLER
  END_HANDLER
}

// Works like CopyLinks but within this one document, so a single document is enough for the
// context.
void CAcrobatDoc::OffsetGoToLinks(const CPageSelection& selection, int offset) {
  if (!m_pdDoc) return;
  CLinkShiftContext context{offset, GetNumPages() - 1, m_pdDoc};
  DURING
    ProcessLinks(selection, &ShiftLinkProc, nullptr, &context);
  HANDLER
  END_HANDLER
}

// The requests name pages by their numbers before any change. They run in list order and stop at
// the first failure; nothing here takes back the ones already done.
bool CAcrobatDoc::InsertOrReplacePages(CPageInsertionList& list, CStringArray& messages, ASProgressMonitor) {
  if (!m_pdDoc) return false;
  list.Messages.RemoveAll();
  // The message goes both to the caller's list and to the request list's own, which was emptied at
  // the start.
  auto fail = [&](const CString& message) {
    messages.Add(message);
    list.Messages.Add(message);
    return false;
  };
  bool result = false;
  CString failure;
  DURING
    CUIntArray map;  // position now -> page before the requests (0xFFFFFFFF: inserted)
    // With 5 pages the map starts as 0 1 2 3 4. Two pages inserted at page 3 make it 0 1 2 x x 3
    // 4, so a later request for page 3 finds it at position 5.
    for (int i = 0, n = GetNumPages(); i < n; ++i) map.Add(static_cast<UINT>(i));
    CUIntArray deleted;
    result = true;
    for (INT_PTR r = 0; r < list.Items.GetSize() && result; ++r) {
      const CPageInsertionItem& item = list.Items[r];
      if (item.Kind == CPageInsertionItem::kDelete) {
        // Deletions are only noted here: a page to be deleted can still serve as the target of a
        // later request. Page 4 with a count of 3 notes 4, 5 and 6.
        for (int k = 0; k < item.DeleteCount; ++k) deleted.Add(static_cast<UINT>(item.TargetPage + k));
        continue;
      }
      if (item.PageCount <= 0 || item.FirstSourcePage < 0) continue;
      const int position = FindUIntInArray(map, static_cast<UINT>(item.TargetPage));
      if (position < 0) {
        failure.Format("Invalid insertion page number %d (from %s)", item.TargetPage, item.Path.GetString());
        result = false;
      } else if (item.Kind == CPageInsertionItem::kReplace) {
        // Replacing keeps the number of pages, so the map needs no change.
        if (!ReplacePagesFromFile(item.Path, position, item.FirstSourcePage, item.PageCount)) {
          failure.Format("An error occuring while replacing pages from %s", item.Path.GetString());
          result = false;
        }
      } else if (!InsertFile(item.Path, position - 1, item.FirstSourcePage, item.PageCount)) {
        failure.Format("An error occuring while inserting pages from %s", item.Path.GetString());
        result = false;
      } else if (!InsertUIntPlaceholders(map, position, item.PageCount)) {
        failure.Format("Invalid insertion page number %d (from %s)", item.TargetPage, item.Path.GetString());
        result = false;
      }
    }
    if (result) {
      // Goes from the back, so deleting a page doesn't move the ones still to be checked. Inserted
      // pages carry the marker value and are kept. Nothing is deleted unless every request
      // succeeded.
      for (INT_PTR p = map.GetSize() - 1; p >= 0; --p) {
        if (map[p] != 0xFFFFFFFFu && FindUIntInArray(deleted, map[p]) >= 0) {
          PDDocDeletePages(m_pdDoc, static_cast<ASInt32>(p), static_cast<ASInt32>(p), nullptr, nullptr);
        }
      }
    }
  // A host error is reported with the host's own text, through the same `fail` as the other
  // messages.
  HANDLER
    GetHostErrorText(failure);
    result = false;
  END_HANDLER
  return result || fail(failure);
}
