// Bookmarks carried from one document into another (a whole tree to a depth, or the part that leads into
// chosen pages), a top-level bookmark added at a position, and pages inserted, replaced and deleted by
// lists of requests.
#include "document/AcrobatDoc.h"

#include "document/PageInsertionList.h"
#include "foundation/HostErrorText.h"
#include "library/AcrobatAction.h"
#include "library/AcrobatBookmark.h"
#include "library/MergeSettings.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// A copy of one bookmark as the parent's last child in the target: title, style, open state, and its
// action; a GoTo leads to its page moved by the offset (no action when that page is not the target's),
// other actions are copied as they are.
PDBookmark ImportBookmarkShifted(PDBookmark bookmark, PDBookmark parent, int offset, CAcrobatDoc& target) {
  PDBookmark copy = PDBookmarkAddNewChild(parent, "");
  CAcrobatBookmark made(copy);
  const CAcrobatBookmark from(bookmark);
  made.CopyTitleFrom(bookmark);
  PDColorValueRec color{};
  bool bold = false, italic = false;
  if (from.GetStyle(&color, bold, italic)) made.SetStyle(&color, bold, italic);
  PDBookmarkSetOpen(copy, PDBookmarkIsOpen(bookmark));
  int page = -1;
  ASAtom fitType = 0;
  ASFixedRect rect{};
  ASFixed zoom = 0;
  if (from.IsGoToAction()) {
    if (from.GetDestinationView(page, fitType, rect, zoom) && page + offset >= 0 &&
        page + offset < target.GetNumPages()) {
      made.SetGoTo(page + offset, fitType, &rect, zoom);
    }
  } else {
    const ASAtom key = ASAtomFromString("A");
    CosObj dict = PDBookmarkGetCosObj(bookmark);
    if (CosDictKnown(dict, key)) {
      CosDictPut(PDBookmarkGetCosObj(copy), key, CosObjCopy(CosDictGet(dict, key), target.GetCosDoc(), true));
    }
  }
  return copy;
}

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
  if (context.options.BookmarksCopyToLevel > 0 && depth > context.options.BookmarksCopyToLevel) return true;
  PDBookmark copy = parent;
  if (!skip) copy = ImportBookmarkShifted(bookmark, parent, context.offset, context.target);
  if (PDBookmarkHasChildren(bookmark)) {
    for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);) {
      const PDBookmark next = PDBookmarkGetNext(child);
      CopyBookmarkTreeNode(child, copy, context, false, depth + 1);
      child = next;
    }
  }
  if (!skip) PDBookmarkSetOpen(copy, PDBookmarkIsOpen(bookmark));
  return true;
}

}  // namespace

void CAcrobatDoc::CopyBookmarks(CAcrobatDoc& source, PDBookmark parent, int offset, const CMergeOptions& options) {
  if (!m_pdDoc || !source.m_pdDoc || !source.HasBookmarks()) return;
  BookmarkCopyContext context{source, *this, offset, options};
  PDBookmark root;
  DURING
    CopyBookmarkTreeNode(source.GetBookmarkRoot(root), parent, context, true, 0);
  HANDLER
  END_HANDLER
}

bool CAcrobatDoc::CopyBookmarkSubtree(CAcrobatDoc& targetDoc, CMap<int, int, int, int>& pageMap,
                                      PDBookmark targetParent, PDBookmark sourceParent) {
  for (PDBookmark child = PDBookmarkGetFirstChild(sourceParent);
       CosObjGetType(PDBookmarkGetCosObj(child)) != CosNull;) {
    const PDBookmark next = PDBookmarkGetNext(child);
    int page = -1;
    if (GetBookmarkPage(child, page)) {
      int mapped = 0;
      if (pageMap.Lookup(page, mapped)) {
        PDBookmark copy = ImportBookmarkShifted(child, targetParent, mapped - page, targetDoc);
        if (CAcrobatBookmark::IsNotNull(copy) && PDBookmarkHasChildren(child)) {
          CopyBookmarkSubtree(targetDoc, pageMap, copy, child);
        }
      }
    } else if (PDBookmarkHasChildren(child)) {
      PDBookmark copy = ImportBookmarkShifted(child, targetParent, 0, targetDoc);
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
  const PDBookmark firstBefore = PDBookmarkGetFirstChild(root);
  PDBookmark added;
  CAcrobatBookmark parent(root);
  if (!parent.AddChild(u" ", page, added, false)) return false;
  CAcrobatBookmark made(added);
  made.SetTitle(title);
  if (!made.SetDestinationXYZ()) return false;
  if (position < 0) return true;
  PDBookmark found;
  if (PDBookmarkIsValid(firstBefore) && parent.GetNthDescendant(position, found)) {
    PDBookmarkUnlink(added);
    PDBookmarkAddPrev(found, added);
  }
  return true;
}

bool CAcrobatDoc::AddBookmark(int page, const CStringA& title, int position) {
  return AddBookmark(page, CStringW(title), position);
}

bool CAcrobatDoc::InsertOrReplacePages(CPageInsertionList& list, CStringArray& messages, ASProgressMonitor) {
  if (!m_pdDoc) return false;
  list.Messages.RemoveAll();
  auto fail = [&](const CString& message) {
    messages.Add(message);
    list.Messages.Add(message);
    return false;
  };
  bool result = false;
  CString failure;
  DURING
    CUIntArray map;  // position now -> page before the requests (0xFFFFFFFF: inserted)
    for (int i = 0, n = GetNumPages(); i < n; ++i) map.Add(static_cast<UINT>(i));
    CUIntArray deleted;
    result = true;
    for (INT_PTR r = 0; r < list.Items.GetSize() && result; ++r) {
      const CPageInsertionItem& item = list.Items[r];
      if (item.Kind == CPageInsertionItem::kDelete) {
        for (int k = 0; k < item.DeleteCount; ++k) deleted.Add(static_cast<UINT>(item.TargetPage + k));
        continue;
      }
      if (item.PageCount <= 0 || item.FirstSourcePage < 0) continue;
      const int position = FindUIntInArray(map, static_cast<UINT>(item.TargetPage));
      if (position < 0) {
        failure.Format("Invalid insertion page number %d (from %s)", item.TargetPage, item.Path.GetString());
        result = false;
      } else if (item.Kind == CPageInsertionItem::kReplace) {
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
      for (INT_PTR p = map.GetSize() - 1; p >= 0; --p) {
        if (map[p] != 0xFFFFFFFFu && FindUIntInArray(deleted, map[p]) >= 0) {
          PDDocDeletePages(m_pdDoc, static_cast<ASInt32>(p), static_cast<ASInt32>(p), nullptr, nullptr);
        }
      }
    }
  HANDLER
    GetHostErrorText(failure);
    result = false;
  END_HANDLER
  return result || fail(failure);
}
