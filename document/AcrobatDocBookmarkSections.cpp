// The bookmark tree turned into page sections and output documents for splitting by bookmarks, and
// bookmarks that lead nowhere removed.
#include <algorithm>

#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/BookmarkInfo.h"
#include "document/BookmarkRecords.h"
#include "document/BookmarkWalks.h"
#include "foundation/RegularExpression.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostFrame.h"

// Cuts a document into page ranges along its bookmarks. One route flattens the tree into a list
// with CollectBookmarkSections, after which GetOutputDocumentsFromBookmarks works out end pages
// and gathers grouped sections under their head. The other builds a map keyed by bookmark with
// BuildBookmarkInfo, from which AddBookmarkRanges gathers a bookmark and its descendants. The two
// counters are shared by the recursive calls, so the first route resets them before its walk.
// RemoveDeadBookmarks stands apart and changes the tree itself.
bool BookmarkTitleTokens = false;
int BookmarkSerialCounter = 0;
int BookmarkGroupCounter = 0;

namespace {

// Children of a bookmark, the next sibling read before the child is handled; the walk ends at a child
// whose object is null.
template <class Visit>
void ForEachChild(PDBookmark bookmark, Visit visit) {
  if (!PDBookmarkHasChildren(bookmark)) return;
  for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); CosObjGetType(PDBookmarkGetCosObj(child)) != CosNull;) {
    const PDBookmark next = PDBookmarkGetNext(child);
    visit(child);
    child = next;
  }
}

void AddSection(CGroupOfPageRanges& group, const CBookmarkInfo& section) {
  // Both page numbers are inclusive: 3 to 5 adds 3 pages from 3. A negative page or an end before
  // the start adds nothing.
  if (section.StartPage >= 0 && section.EndPage >= 0 && section.EndPage - section.StartPage + 1 >= 1) {
    group.AddRange(section.StartPage, section.EndPage - section.StartPage + 1, 3);
  }
}

bool AddBookmarkRangesAt(CAcrobatDoc& doc, PDBookmark bookmark, CBookmarkInfoCollection& collection,
                         CGroupOfPageRanges& group, bool outermost) {
  CBookmarkInfo info;
  // A bookmark absent from the collection ends its branch here: its children are not looked at,
  // even if they have entries of their own. The call one level up ignores that false and goes on
  // with the next sibling.
  if (!LookupBookmarkInfo(collection, bookmark, info)) return false;
  group.AddRange(info.StartPage, info.EndPage - info.StartPage + 1, 0);
  if (outermost) {
    CString title;
    CAcrobatBookmark(bookmark).GetTitle(title, false);
    group.Filename = CStringW(title);
    MakeValidFileNameW(group.Filename);
  }
  ForEachChild(bookmark, [&](PDBookmark child) { AddBookmarkRangesAt(doc, child, collection, group, false); });
  group.SortRanges();
  return true;
}

}  // namespace

bool RemoveDeadBookmarkProc(PDBookmark bookmark, void*) {
  if (!PDBookmarkIsValid(bookmark)) {
    PDBookmarkUnlink(bookmark);
    return true;
  }
  CAcrobatBookmark wrapper(bookmark);
  // Only a GoTo action with a page of 0 or more keeps a bookmark on its own account; one with
  // another action survives only through its children.
  if (wrapper.IsGoToAction()) {
    CAcrobatAction action(PDBookmarkGetAction(bookmark), wrapper.GetDocument());
    int page = -1;
    if (action.GetTargetPage(&page) && page >= 0) return true;
  }
  // The post-order walk has already dealt with the children, so a parent left without any goes
  // too.
  if (PDBookmarkHasChildren(bookmark) && CAcrobatBookmark::IsNotNull(PDBookmarkGetFirstChild(bookmark))) return true;
  PDBookmarkUnlink(bookmark);
  return true;
}

bool CAcrobatDoc::RemoveDeadBookmarks() {
  if (!m_pdDoc) return false;
  bool ok = false;
  DURING
    PDBookmark root = PDDocGetBookmarkRoot(m_pdDoc);
    if (PDBookmarkIsValid(root)) {
      CAcrobatBookmark::EnumDescendantsPostOrder(root, &RemoveDeadBookmarkProc, nullptr, true);
      ok = true;
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::CollectBookmarkInfo(PDBookmark bookmark, int level, CBookmarkInfoCollection& collection,
                                      int levelFrom, int levelTo) {
  if (level > levelTo) return false;
  int page = -1;
  // Level 0 is the root, which gets no entry. A bookmark above levelFrom or without a page is
  // passed over, yet its children are still visited.
  if (levelFrom <= level && level != 0 && GetBookmarkPage(bookmark, page)) {
    CBookmarkInfo info;
    info.StartPage = page;
    info.Level = level;
    collection.Map.SetAt(bookmark, info);
  }
  bool ok = false;
  DURING
    ForEachChild(bookmark, [&](PDBookmark child) { CollectBookmarkInfo(child, level + 1, collection, levelFrom, levelTo); });
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::BuildBookmarkInfo(CBookmarkInfoCollection& collection, int levelFrom, int levelTo) {
  const int count = GetNumPages();
  if (count == 0) return false;
  if (levelFrom < 1) levelFrom = 1;
  if (levelTo < 1) levelTo = 1;
  // Levels count from 1 and may come in either order: 3 and 0 become 3 and 1, then 1 to 3.
  if (levelFrom > levelTo) std::swap(levelFrom, levelTo);
  PDBookmark root;
  if (!CollectBookmarkInfo(GetBookmarkRoot(root), 0, collection, levelFrom, levelTo)) return false;
  return SetBookmarkEndPages(collection, count);
}

bool CAcrobatDoc::CollectBookmarkSections(const CStringW& prefix, PDBookmark bookmark, CList<CBookmarkInfo>& sections,
                                          int level, int maxLevel, bool inGroup, bool nestedPaths) {
  CBookmarkInfo record;
  record.StartPage = 0;
  record.Level = level;
  record.Serial = BookmarkSerialCounter++;
  record.InGroup = inGroup;
  // Each bookmark outside a group opens a new number; the walk is depth-first, so grouped
  // descendants take the number of their head.
  if (!inGroup) ++BookmarkGroupCounter;
  record.GroupIndex = BookmarkGroupCounter;
  bool childInGroup = inGroup;
  CStringW path;
  if (!prefix.IsEmpty() && nestedPaths) {
    path = prefix;
    path.Replace(u".", u"_");
    path.Trim();
    path += u"\\";
  }
  CStringW title;
  CAcrobatBookmark(bookmark).GetTitleW(title, false);
  record.Title = title;
  if (!inGroup && BookmarkTitleTokens) {
    CStringW token;
    // With the title "Part <Intro\>" the token is "Intro\": the backslash puts the descendants in
    // this bookmark's group, and "Intro" becomes the name. record.Title keeps the full title.
    if (RegexGetGroupW(u"<(.+)>", title, 1, token)) {
      title = token;
      if (!title.IsEmpty() && title.Right(1) == u"\\") {
        childInGroup = true;
        title = title.Left(title.GetLength() - 1);
      }
    }
  }
  CStringW name = title;
  MakeValidFileNameW(name);
  path += name;
  path.Trim();
  bool added = false;
  int page = -1;
  if (GetBookmarkPage(bookmark, page)) {
    record.StartPage = page;
    if (path.IsEmpty()) path = u"Untitled";
    record.Path = path;
    sections.AddTail(record);
    added = true;
  }
  // At the head of a group or inside it, a bookmark without a page stops the descent; elsewhere it
  // is only left out of the list and its children are still read.
  if (level < maxLevel && (added || !childInGroup)) {
    bool ok = false;
    DURING
      ForEachChild(bookmark, [&](PDBookmark child) {
        CollectBookmarkSections(path, child, sections, level + 1, maxLevel, childInGroup, nestedPaths);
      });
      ok = true;
    HANDLER
      ok = false;
    END_HANDLER
    return ok;
  }
  return true;
}

bool CAcrobatDoc::GetOutputDocumentsFromBookmarks(int levelFrom, int levelTo, CGroupOfPageRangesArray& groups,
                                                  bool nestedPaths) {
  if (levelFrom < 0 || levelTo < 0) return false;
  const int lo = levelFrom < levelTo ? levelFrom : levelTo;
  const int hi = levelFrom < levelTo ? levelTo : levelFrom;
  CList<CBookmarkInfo> list(128);
  BookmarkGroupCounter = 0;
  BookmarkSerialCounter = 0;
  if (!CollectBookmarkSections(CStringW(), PDDocGetBookmarkRoot(m_pdDoc), list, 0, hi, false, nestedPaths)) {
    return false;
  }
  const int n = static_cast<int>(list.GetCount());
  if (n < 1) return true;
  CArray<CBookmarkInfo> sections;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) sections.Add(list.GetNext(pos));
  list.RemoveAll();
  // One pair out of order is enough to sort the whole list, because each end page is taken from
  // the entry that follows.
  for (int i = 1; i < n; ++i) {
    if (sections[i].StartPage < sections[i - 1].StartPage) {
      std::sort(sections.GetData(), sections.GetData() + n, [](const CBookmarkInfo& a, const CBookmarkInfo& b) {
        return CompareBookmarkInfoByPage(a, b) < 0;
      });
      break;
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    const int next = i == n - 1 ? GetNumPages() : sections[i + 1].StartPage;
    // In a 10-page document, starts 0, 4 and 4 give ends 3, 4 and 9: a section sharing its start
    // with the next keeps that one page. The next entry counts whatever its level, so a parent's
    // section can stop where its child starts.
    sections[i].EndPage = sections[i].StartPage != next ? next - 1 : next;
  }
  for (int i = 0; i < n; ++i) {
    CBookmarkInfo& head = sections[i];
    if (head.InGroup || head.Level < lo || head.Level > hi) continue;
    CGroupOfPageRanges document;
    if (head.StartPage >= 0 && head.EndPage >= 0 && head.EndPage - head.StartPage + 1 >= 1) {
      AddSection(document, head);
    } else {
      head.StartPage = -1;
    }
    document.Filename = head.Path;
    document.Title = head.Title;
    // Sorting may have moved members away from their head, so the whole list is searched; their
    // level is not checked against lo.
    for (int k = 0; k < n; ++k) {
      if (sections[k].InGroup && sections[k].GroupIndex == head.GroupIndex) AddSection(document, sections[k]);
    }
    if (document.Ranges.GetSize() > 0) groups.Add(document);
  }
  return true;
}

bool CAcrobatDoc::AddBookmarkRanges(PDBookmark bookmark, CBookmarkInfoCollection& collection,
                                    CGroupOfPageRanges& group) {
  return AddBookmarkRangesAt(*this, bookmark, collection, group, true);
}

bool CAcrobatDoc::GetOutputDocumentsForLevel(int level, int levelFrom, int levelTo, CGroupOfPageRangesArray& groups) {
  // The limits are not swapped here, so a reversed range is refused for every level.
  if (level < levelFrom || level > levelTo) return false;
  CBookmarkInfoCollection collection;
  if (!BuildBookmarkInfo(collection, levelFrom, levelTo)) return false;
  // The map decides the order of the documents, which need not be that of the bookmarks.
  for (POSITION pos = collection.Map.GetStartPosition(); pos != nullptr;) {
    PDBookmark bookmark;
    CBookmarkInfo info;
    collection.Map.GetNextAssoc(pos, bookmark, info);
    if (info.Level != level) continue;
    CGroupOfPageRanges document;
    if (AddBookmarkRanges(bookmark, collection, document)) groups.Add(document);
  }
  return true;
}
