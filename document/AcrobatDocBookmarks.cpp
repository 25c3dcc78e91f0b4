// Bookmarks of a document: the page a bookmark leads to, the root, counts and the top-level list.
#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/BookmarkWalks.h"
#include "platform/hostapi/HostCalls.h"

// Finds the page a bookmark leads to and walks the bookmark tree from its root. Without a document
// GetBookmarkRoot yields the null bookmark, so the methods that use the root test it with
// PDBookmarkIsValid before they count or list anything. The two helpers at the end follow last
// children.
int ParsePageNumScript(const char* script, int& page) { return GetJavaScriptPageNumber(script, &page) ? 1 : 0; }

bool CountBookmarkProc(PDBookmark, void* data) {
  if (data != nullptr) ++*static_cast<int*>(data);
  return true;
}

bool CAcrobatDoc::GetBookmarkPage(PDBookmark bookmark, int& page) const {
  if (!m_pdDoc || !PDBookmarkIsValid(bookmark)) return false;
  const PDAction action = PDBookmarkGetAction(bookmark);
  if (!PDActionIsValid(action)) return false;
  // Only a GoTo and a script that sets the page lead to a page of this document.
  const ASAtom subtype = PDActionGetSubtype(action);
  if (subtype != ASAtomFromString("GoTo") && subtype != ASAtomFromString("JavaScript")) return false;
  // The target goes to a local first, so page keeps the caller's value on failure.
  int target = -1;
  if (!CAcrobatAction(action, m_pdDoc).GetTargetPage(&target)) return false;
  page = target;
  return true;
}

PDBookmark& CAcrobatDoc::GetBookmarkRoot(PDBookmark& root) const {
  root = m_pdDoc ? PDDocGetBookmarkRoot(m_pdDoc) : NullBookmark();
  return root;
}

bool CAcrobatDoc::HasBookmarks() const {
  PDBookmark root = NullBookmark();
  GetBookmarkRoot(root);
  return PDBookmarkIsValid(root) && PDBookmarkHasChildren(root);
}

bool CAcrobatDoc::GetBookmarkCount(int& count) const {
  count = 0;
  PDBookmark root = NullBookmark();
  if (!PDBookmarkIsValid(GetBookmarkRoot(root))) return false;
  CAcrobatBookmark::EnumDescendants(root, CountBookmarkProc, &count, true);
  return true;
}

bool CAcrobatDoc::GetBookmarks(CArray<PDBookmark, const PDBookmark&>& bookmarks) const {
  bookmarks.RemoveAll();
  PDBookmark root = NullBookmark();
  // No valid root counts as an empty list, not a failure, whereas GetBookmarkCount answers false.
  if (!PDBookmarkIsValid(GetBookmarkRoot(root))) return true;
  return CAcrobatBookmark(root).CollectChildren(bookmarks);
}

PDBookmark LastChildBookmark(PDBookmark parent) {
  PDBookmark child = PDBookmarkGetFirstChild(parent);
  if (!PDBookmarkIsValid(child)) return child;
  for (PDBookmark next = PDBookmarkGetNext(child); PDBookmarkIsValid(next); next = PDBookmarkGetNext(next)) {
    child = next;
  }
  return child;
}

// Goes down through last children at most depth times and stops early at a bookmark without any:
// depth 2 under a root with one childless child gives that child, depth 0 the parent itself.
PDBookmark LastBookmarkAtDepth(PDBookmark parent, int depth) {
  for (int i = 0; i < depth && PDBookmarkHasChildren(parent); ++i) {
    PDBookmark last = LastChildBookmark(parent);
    if (!PDBookmarkIsValid(last)) break;
    parent = last;
  }
  return parent;
}
