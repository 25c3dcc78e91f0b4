// The write side of the bookmark tree: children, paths of titles, copies, removal, moves and the
// system's private dictionary in a bookmark ("ZNDK": atom keys to byte strings).
#include <algorithm>
#include <cwctype>

#include "document/AcrobatBookmark.h"
#include "foundation/HostText.h"
#include "foundation/TextSplitting.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The key under which the private dictionary is stored. Changing it would hide the entries of
// documents already written.
const char kPrivateKey[] = "ZNDK";

CosObj DictOf(PDBookmark bookmark) { return PDBookmarkGetCosObj(bookmark); }

// A copy of `obj` in the document; the indirect objects it refers to are shared.
CosObj CopyInto(CosObj obj, CosDoc doc) { return CosObjCopy(obj, doc, false); }

}  // namespace

bool CAcrobatBookmark::CreateChild(const char* title, PDBookmark& child, bool asFirst) {
  if (!IsValid()) return false;
  // The host appends a new child at the end, so asFirst needs the move that follows.
  child = PDBookmarkAddNewChild(m_bookmark, title != nullptr ? title : "");
  if (asFirst) {
    const PDBookmark first = PDBookmarkGetFirstChild(m_bookmark);
    // An only child is already the first; moving it would unlink it and then place it before
    // itself.
    if (PDBookmarkIsValid(first) && !PDBookmarkEqual(first, child)) {
      PDBookmarkUnlink(child);
      PDBookmarkAddPrev(first, child);
    }
  }
  return true;
}

// False can still leave a new bookmark behind, in `child` and in the tree, when its action could
// not be set. The answer is that of the action; the result of setting the title is not looked at.
bool CAcrobatBookmark::AddChild(const CStringW& title, int page, PDBookmark& child, bool asFirst) {
  bool result = false;
  DURING
    if (CreateChild("", child, asFirst)) {
      CAcrobatBookmark made(child);
      result = made.SetGoToFit(page);
      made.SetTitle(title);
    }
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

bool CAcrobatBookmark::AddChild(const char* title, int page, PDBookmark& child, bool asFirst) {
  bool result = false;
  DURING
    if (CreateChild(title, child, asFirst)) result = CAcrobatBookmark(child).SetGoToFit(page);
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

// Walks down from `parent` one title at a time, making what is missing, and returns the last
// bookmark reached. "Reports/ Q1 //May" visits "Reports", "Q1" and "May": segments are trimmed and
// empty ones skipped. A null or empty path gives back `parent`.
PDBookmark CAcrobatBookmark::CreatePath(PDBookmark parent, const WCHAR* path, BookmarkWalkProc created, void* data) {
  CStringWArray segments;
  SplitStringW(CStringW(path != nullptr ? path : u""), CStringW(u"\\/"), segments);
  if (!PDBookmarkIsValid(parent) || segments.GetSize() == 0) return parent;
  PDBookmark current = parent;
  for (INT_PTR i = 0; i < segments.GetSize(); ++i) {
    CStringW segment = segments[i];
    segment.Trim();
    if (segment.IsEmpty()) continue;
    const CASText text(segment);
    ASInt32 length = 0;
    char* bytes = ASTextGetPDTextCopy(text, &length);
    // The depth of 1 keeps the search from reaching grandchildren, so an equal title deeper in the
    // tree is not mistaken for this step of the path.
    PDBookmark found = PDBookmarkGetByTitle(current, bytes, length, 1);
    ASfree(bytes);
    if (!PDBookmarkIsValid(found)) {
      found = PDBookmarkAddNewChild(current, "");
      CAcrobatBookmark(found).SetTitle(segment);
      // The callback runs only for bookmarks made here, after the title is set and before the
      // bookmark is closed. It therefore sees the title, and an open state it sets does not last.
      if (created != nullptr) created(found, data);
      PDBookmarkSetOpen(found, false);
    }
    current = found;
  }
  return current;
}

PDBookmark CAcrobatBookmark::CreatePath(PDBookmark parent, const CStringW& path, BookmarkWalkProc created,
                                        void* data) {
  return CreatePath(parent, path.GetString(), created, data);
}

PDBookmark CAcrobatBookmark::CreatePath(PDBookmark parent, const char* path, BookmarkWalkProc created, void* data) {
  return CreatePath(parent, CStringW(path != nullptr ? path : ""), created, data);
}

PDBookmark CAcrobatBookmark::CreatePath(PDBookmark parent, const CString& path, BookmarkWalkProc created, void* data) {
  return CreatePath(parent, CStringW(path), created, data);
}

// The copy is returned outside the tree, and the caller has to link it. Without a parent this
// bookmark counts as unlinked, and its children and open state are then not copied.
PDBookmark& CAcrobatBookmark::Duplicate(PDBookmark& copy, bool recursive, bool copyAction) const {
  const CosDoc cosDoc = CosObjGetDoc(DictOf(m_bookmark));
  // The dictionary is made as an indirect object, since bookmarks refer to their parent and
  // neighbours by reference.
  const CosObj dict = CosNewDict(cosDoc, true, 10);
  copy = PDBookmarkFromCosObj(dict);
  int length = 0;
  char* title = GetTitlePDText(length);
  PDBookmarkSetTitle(copy, title != nullptr ? title : "", length);
  ASfree(title);
  const PDAction action = PDBookmarkGetAction(m_bookmark);
  if (copyAction && PDActionIsValid(action))
    PDBookmarkSetAction(copy, PDActionFromCosObj(CopyInto(PDActionGetCosObj(action), cosDoc)));
  if (HasPrivateData())
    CosDictPut(dict, ASAtomFromString(kPrivateKey),
               CopyInto(CosDictGet(DictOf(m_bookmark), ASAtomFromString(kPrivateKey)), cosDoc));
  // The host links and opens only bookmarks of the tree: the copy gets its children and open state
  // while it stands after this bookmark, and leaves the tree again.
  const bool linked = IsValid() && IsNotNull(PDBookmarkGetParent(m_bookmark));
  if (linked) PDBookmarkAddNext(m_bookmark, copy);
  if (linked && recursive && PDBookmarkHasChildren(m_bookmark)) {
    for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); PDBookmarkIsValid(child);
         child = PDBookmarkGetNext(child)) {
      PDBookmark childCopy{0, 0};
      // The recursive call places its copy right after `child` for a while but unlinks it before
      // returning. The loop's next step thus finds the original sibling and not the copy.
      CAcrobatBookmark(child).Duplicate(childCopy, true, copyAction);
      PDBookmarkAddChild(copy, childCopy);
    }
  }
  if (linked) PDBookmarkSetOpen(copy, PDBookmarkIsOpen(m_bookmark));
  PDColorValueRec color{};
  PDBookmarkGetColor(m_bookmark, &color);
  PDBookmarkSetColor(copy, &color);
  PDBookmarkSetFlags(copy, PDBookmarkGetFlags(m_bookmark));
  if (linked) PDBookmarkUnlink(copy);
  return copy;
}

// Orders handles descending by `a`, then by `b`, both compared as signed 32-bit values: a handle
// with `a` 12 comes before one with 7. The order says nothing about the position in the tree; it
// serves to bring equal handles together.
int CompareBookmarkHandles(const PDBookmark& a, const PDBookmark& b) {
  if (PDBookmarkEqual(a, b)) return 0;
  const ASInt32 a1 = static_cast<ASInt32>(a.a), b1 = static_cast<ASInt32>(b.a);
  if (a1 != b1) return a1 > b1 ? -1 : 1;
  return static_cast<ASInt32>(a.b) > static_cast<ASInt32>(b.b) ? -1 : 1;
}

void SortBookmarkHandles(CPDBookmarkArray& bookmarks, bool removeDuplicates) {
  std::sort(bookmarks.GetData(), bookmarks.GetData() + bookmarks.GetSize(),
            [](const PDBookmark& a, const PDBookmark& b) { return CompareBookmarkHandles(a, b) < 0; });
  if (!removeDuplicates) return;
  // Equal handles are neighbours after sorting, so one comparison each is enough. Going from the
  // end, a removal shifts only entries already visited.
  for (INT_PTR i = bookmarks.GetSize() - 1; i >= 1; --i) {
    if (PDBookmarkEqual(bookmarks[i], bookmarks[i - 1])) bookmarks.RemoveAt(i);
  }
}

// Collects the bookmarks with all their descendants, then destroys them from the leaves upward.
// Duplicates are removed first, as a bookmark may be listed itself and also lie below another
// listed one.
void DeleteBookmarks(const CPDBookmarkArray& bookmarks) {
  CPDBookmarkArray work;
  for (INT_PTR i = 0; i < bookmarks.GetSize(); ++i) {
    const CAcrobatBookmark bm(bookmarks[i]);
    if (bm.IsValid()) {
      CPDBookmarkArray below;
      bm.CollectDescendants(below);
      work.Append(below);
    }
    work.Add(bookmarks[i]);
  }
  SortBookmarkHandles(work, true);
  bool destroyed = true;
  // Each pass destroys what has no children at that moment. A parent met before its child is left
  // for the next pass, when the child is gone. A pass that destroys nothing ends the loop, so
  // bookmarks that cannot become leaves do not keep it running forever.
  while (work.GetSize() > 0 && destroyed) {
    destroyed = false;
    for (INT_PTR i = work.GetSize() - 1; i >= 0; --i) {
      const PDBookmark bookmark = work[i];
      if (!PDBookmarkIsValid(bookmark)) {
        work.RemoveAt(i);
      } else if (!PDBookmarkHasChildren(bookmark)) {
        PDBookmarkUnlink(bookmark);
        PDBookmarkDestroy(bookmark);
        work.RemoveAt(i);
        destroyed = true;
      }
    }
  }
}

bool CAcrobatBookmark::DeleteChildren() {
  if (!IsValid()) return false;
  if (!PDBookmarkHasChildren(m_bookmark)) return true;
  for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); PDBookmarkIsValid(child);) {
    // The next sibling is read first because a destroyed bookmark can no longer be asked for it.
    const PDBookmark next = PDBookmarkGetNext(child);
    PDBookmarkDestroy(child);
    child = next;
  }
  return true;
}

// Removes the bookmark's link to a structure element. The bookmark is relinked only when there was
// an entry; otherwise nothing changes and the answer is still true.
bool CAcrobatBookmark::ClearStructureElement() {
  if (!IsValid()) return false;
  const CosObj dict = DictOf(m_bookmark);
  if (CosDictKnown(dict, ASAtomFromString("SE"))) {
    CosDictRemove(dict, ASAtomFromString("SE"));
    Relink();
  }
  return true;
}

// Moves the bookmark one level up, directly behind its former parent. The parent is read before
// the unlinking, after which the bookmark no longer has one.
bool CAcrobatBookmark::Promote() {
  if (!IsValid() || PDBookmarkGetIndent(m_bookmark) < 1) return false;
  const PDBookmark parent = PDBookmarkGetParent(m_bookmark);
  if (!PDBookmarkIsValid(parent)) return false;
  PDBookmarkUnlink(m_bookmark);
  PDBookmarkAddNext(parent, m_bookmark);
  return true;
}

bool CAcrobatBookmark::PromoteChildren() {
  if (!IsValid()) return false;
  CPDBookmarkArray children;
  CollectChildren(children);
  // Each promoted child lands directly behind this bookmark, so the last goes first to keep their
  // order. With children A, B, C the siblings behind it become C, then B, C, then A, B, C.
  for (INT_PTR i = children.GetSize() - 1; i >= 0; --i) CAcrobatBookmark(children[i]).Promote();
  return true;
}

// The bookmark becomes a child of the sibling before it, so the first one on its level cannot be
// demoted. It is added as the last child unless asFirstChild is set and that sibling already has
// children.
bool CAcrobatBookmark::Demote(bool asFirstChild) {
  if (!IsValid()) return false;
  const PDBookmark prev = PDBookmarkGetPrev(m_bookmark);
  if (!PDBookmarkIsValid(prev)) return false;
  PDBookmarkUnlink(m_bookmark);
  const PDBookmark first = PDBookmarkGetFirstChild(prev);
  if (asFirstChild && PDBookmarkIsValid(first))
    PDBookmarkAddPrev(first, m_bookmark);
  else
    PDBookmarkAddChild(prev, m_bookmark);
  return true;
}

bool CAcrobatBookmark::HasPrivateData() const {
  return CosDictKnown(DictOf(m_bookmark), ASAtomFromString(kPrivateKey)) != 0;
}

// Makes the dictionary when it is missing, so calling this changes the document. Code that only
// reads asks HasPrivateData first, as GetPrivateString does.
CosObj& CAcrobatBookmark::GetPrivateDict(CosObj& dict) {
  const CosObj bookmark = DictOf(m_bookmark);
  const ASAtom key = ASAtomFromString(kPrivateKey);
  if (CosDictKnown(bookmark, key)) {
    dict = CosDictGet(bookmark, key);
  } else {
    dict = CosNewDict(CosObjGetDoc(bookmark), true, 2);
    CosDictPut(bookmark, key, dict);
  }
  return dict;
}

bool CAcrobatBookmark::SetPrivateString(ASAtom key, const CString& value) {
  CosObj dict = CosNewNull();
  GetPrivateDict(dict);
  if (CosObjGetType(dict) == CosNull) return false;
  // An empty value removes the key instead of storing an empty string, and removing an absent key
  // succeeds. The dictionary itself stays, even when it has become empty.
  if (value.IsEmpty()) {
    if (CosDictKnown(dict, key)) CosDictRemove(dict, key);
    return true;
  }
  // The length is passed along, so zero bytes inside the value are stored too; GetPrivateString
  // reads them back by length as well.
  CosDictPut(dict, key,
             CosNewString(CosObjGetDoc(dict), false, value.GetString(), static_cast<ASTArraySize>(value.GetLength())));
  return true;
}

bool CAcrobatBookmark::GetPrivateString(ASAtom key, CString& value) const {
  // Emptied before any test, so a caller does not find an old value after a false answer.
  value.Empty();
  if (!HasPrivateData()) return false;
  const CosObj dict = CosDictGet(DictOf(m_bookmark), ASAtomFromString(kPrivateKey));
  if (CosObjGetType(dict) == CosNull || !CosDictKnown(dict, key)) return false;
  const CosObj string = CosDictGet(dict, key);
  if (CosObjGetType(string) != CosString) return false;
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(string, &length);
  value = CString(bytes, static_cast<int>(length));
  return true;
}
