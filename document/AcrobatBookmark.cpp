/*
 * Reads a document's outline through the host: where a bookmark stands, its title in several
 * encodings, its path, and where its action leads. The callback walks all run through PreOrder or
 * PostOrder, which carry one visited set down the recursion, and the title search and
 * OpenDescendants are callbacks on top of them. Title getters start from the stored bytes; the
 * wide form goes through a host text object, the narrow one through the host encoding, and paths
 * and file names build on these. Destination queries first fetch the action through GoToActionOf
 * and then hand it, with the bookmark's document, to CAcrobatAction.
 */
#include "document/AcrobatBookmark.h"

#include <vector>

#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/CosWalkGuard.h"
#include "foundation/RegularExpression.h"
#include "foundation/SafeFileNames.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinCrt.h"

namespace {

// Bookmarks one walk has visited, by their objects: a second visit means the tree changed under the walk
// into a loop. The guard raises past its budget.
typedef CCosWalkGuard VisitedSet;

bool FirstVisit(VisitedSet& visited, PDBookmark bookmark) { return visited.Enter(PDBookmarkGetCosObj(bookmark)); }

// False means that proc stopped the walk, and it passes up through every level. A refusal by
// descend gives true instead, so the siblings of that bookmark are still walked. skipStart is not
// handed down: it spares only the bookmark the walk began with.
bool PreOrder(PDBookmark start, BookmarkWalkProc proc, BookmarkWalkProc descend, void* data, bool skipStart,
              VisitedSet& visited) {
  if (!skipStart && !proc(start, data)) return false;
  // proc has already run on this bookmark and may have destroyed it, so it is tested again before
  // its children are read.
  if (!CAcrobatBookmark::IsNotNull(start) || !PDBookmarkIsValid(start)) return true;
  if (descend != nullptr && !descend(start, data)) return true;
  if (!PDBookmarkHasChildren(start)) return true;
  for (PDBookmark child = PDBookmarkGetFirstChild(start); CAcrobatBookmark::IsNotNull(child);) {
    const PDBookmark next = PDBookmarkGetNext(child);
    // A repeated child ends this sibling chain, because what follows it has been walked or is
    // being walked. The walk still counts as complete and returns true.
    if (!FirstVisit(visited, child)) break;
    if (!PreOrder(child, proc, descend, data, false, visited)) return false;
    child = next;
  }
  return true;
}

// Children come before their parent, and the parent is not touched after proc, so proc may destroy
// it. Unlike in PreOrder, an invalid bookmark never reaches proc.
bool PostOrder(PDBookmark start, BookmarkWalkProc proc, void* data, bool skipStart, VisitedSet& visited) {
  if (!PDBookmarkIsValid(start)) return true;
  for (PDBookmark child = PDBookmarkGetFirstChild(start); CAcrobatBookmark::IsNotNull(child);) {
    const PDBookmark next = PDBookmarkGetNext(child);
    if (!FirstVisit(visited, child)) break;
    if (!PostOrder(child, proc, data, false, visited)) return false;
    child = next;
  }
  return skipStart || proc(start, data);
}

// The stored title bytes: n + 4 zeroed bytes holding at most n + 3 of them; empty when the host gives none.
// A title shorter than the first buffer takes one call instead of asking its length first.
std::vector<char> RawTitle(PDBookmark bookmark, ASInt32& got) {
  const ASInt32 first = 124;
  std::vector<char> buffer(first + 4, 0);
  got = PDBookmarkGetTitle(bookmark, buffer.data(), first);
  // A count below 124 shows that the title fitted whole. At 124 it may have been cut, so the
  // length is asked and the title read again: for 200 bytes the buffer becomes 204 and the host is
  // offered 203.
  if (got < first) return buffer;
  const ASInt32 n = PDBookmarkGetTitle(bookmark, nullptr, 0);
  buffer.assign(static_cast<size_t>(n) + 4, 0);
  got = PDBookmarkGetTitle(bookmark, buffer.data(), n + 3);
  return buffer;
}

// The bookmark's action when it is a valid GoTo action (asked once: each asking hands out a new handle).
bool GoToActionOf(PDBookmark bookmark, PDAction& action) {
  // An invalid bookmark leaves action unset, and a valid one sets it even when the answer is
  // false, so callers use it only after true.
  if (!PDBookmarkIsValid(bookmark)) return false;
  action = PDBookmarkGetAction(bookmark);
  return PDActionIsValid(action) && PDActionGetSubtype(action) == ASAtomFromString("GoTo");
}

bool SetOpenProc(PDBookmark bookmark, void* data) {
  PDBookmarkSetOpen(bookmark, *static_cast<bool*>(data));
  return true;
}

struct TitleSearch {
  CStringW text;
  bool caseSensitive = false;
  PDBookmark found = NullBookmark();
  CRegularExpression expression;
  bool useExpression = false;
};

// Returns false on a match to stop the walk at the first hit, leaving the handle in found; true
// means keep looking.
bool MatchTitleProc(PDBookmark bookmark, void* data) {
  auto* search = static_cast<TitleSearch*>(data);
  CStringW title;
  CAcrobatBookmark(bookmark).GetTitleW(title, false);
  bool match;
  if (search->useExpression) {
    match = search->expression.IsCompiled() && search->expression.MatchW(title, 0);
  } else {
    match = search->caseSensitive ? title == search->text : _wcsicmp(title, search->text) == 0;
  }
  if (!match) return true;
  search->found = bookmark;
  return false;
}

}  // namespace

PDBookmark NullBookmark() { return PDBookmark{0, 0}; }

CAcrobatBookmark CAcrobatBookmark::GetRootOfView(AVDoc view) {
  CAcrobatDoc doc(view);
  PDBookmark root = NullBookmark();
  return CAcrobatBookmark(doc.GetBookmarkRoot(root));
}

bool CAcrobatBookmark::IsNotNull(PDBookmark bookmark) {
  return !CosObjEqual(PDBookmarkGetCosObj(bookmark), CosNewNull());
}

bool CAcrobatBookmark::IsValid() const { return PDBookmarkIsValid(m_bookmark) != 0; }

PDDoc CAcrobatBookmark::GetDocument() const { return PDDocFromCosDoc(CosObjGetDoc(PDBookmarkGetCosObj(m_bookmark))); }

int CAcrobatBookmark::GetDepth() const {
  if (!IsValid()) return 0;
  int depth = 0;
  for (PDBookmark at = PDBookmarkGetParent(m_bookmark); IsNotNull(at); at = PDBookmarkGetParent(at)) ++depth;
  return depth;
}

int CAcrobatBookmark::GetPosition() const {
  if (!IsValid()) return 0;
  int position = 1;
  for (PDBookmark at = PDBookmarkGetPrev(m_bookmark); IsNotNull(at); at = PDBookmarkGetPrev(at)) ++position;
  return position;
}

int CAcrobatBookmark::GetObjectNumber() const {
  if (!IsValid()) return 0;
  const CosObj obj = PDBookmarkGetCosObj(m_bookmark);
  // Only an indirect object has an ID of its own, so a direct one is reported as 0.
  return CosObjIsIndirect(obj) ? static_cast<int>(CosObjGetID(obj)) : 0;
}

// The number is not checked against the outline here; test the result with IsValid before relying
// on it.
PDBookmark CAcrobatBookmark::FromObjectNumber(PDDoc doc, int number) {
  return PDBookmarkFromCosObj(CosDocGetObjByID(PDDocGetCosDoc(doc), static_cast<CosID>(number)));
}

// False has two meanings: there was nothing to walk (null proc or null start), or proc stopped the
// walk.
bool CAcrobatBookmark::EnumDescendants(PDBookmark start, BookmarkWalkProc proc, void* data, bool skipStart) {
  if (proc == nullptr || !IsNotNull(start)) return false;
  VisitedSet visited;
  // The start is entered before its children, so a chain that leads back to it is recognised as a
  // repeat.
  FirstVisit(visited, start);
  return PreOrder(start, proc, nullptr, data, skipStart, visited);
}

bool CAcrobatBookmark::EnumDescendantsPostOrder(PDBookmark start, BookmarkWalkProc proc, void* data, bool skipStart) {
  if (proc == nullptr || !IsNotNull(start)) return false;
  VisitedSet visited;
  FirstVisit(visited, start);
  return PostOrder(start, proc, data, skipStart, visited);
}

bool CAcrobatBookmark::EnumDescendantsFiltered(PDBookmark start, BookmarkWalkProc proc, BookmarkWalkProc descend,
                                               void* data, bool skipStart) {
  if (proc == nullptr || !IsNotNull(start)) return false;
  VisitedSet visited;
  FirstVisit(visited, start);
  return PreOrder(start, proc, descend, data, skipStart, visited);
}

// Appends to the array without emptying it. Each child is added before its own subtree, which
// gives pre-order, and GetNthDescendant relies on that order.
bool CAcrobatBookmark::CollectDescendants(CPDBookmarkArray& bookmarks) const {
  if (!IsValid()) return false;
  for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); PDBookmarkIsValid(child);
       child = PDBookmarkGetNext(child)) {
    bookmarks.Add(child);
    CAcrobatBookmark(child).CollectDescendants(bookmarks);
  }
  return true;
}

bool CAcrobatBookmark::CollectChildren(CPDBookmarkArray& bookmarks) const {
  if (!IsValid()) return false;
  for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); PDBookmarkIsValid(child);
       child = PDBookmarkGetNext(child)) {
    bookmarks.Add(child);
  }
  return true;
}

// Counter is the pre-order index of the current child. If the first child has 3 descendants, n = 0
// is that child, n = 2 is below[1], and the counter then moves to 4 for the second child. A
// negative n finds nothing. For an invalid bookmark found is left as it was.
bool CAcrobatBookmark::GetNthDescendant(int n, PDBookmark& found) const {
  if (!IsValid()) return false;
  int counter = 0;
  for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); PDBookmarkIsValid(child);
       child = PDBookmarkGetNext(child)) {
    if (n == counter) {
      found = child;
      return true;
    }
    CPDBookmarkArray below;
    CAcrobatBookmark(child).CollectDescendants(below);
    const int count = static_cast<int>(below.GetSize());
    if (n >= counter + 1 && n < counter + 1 + count) {
      found = below[n - counter - 1];
      return true;
    }
    counter += 1 + count;
  }
  found = PDBookmarkFromCosObj(CosNewNull());
  return false;
}

// The callback reads the flag through the address of this parameter, which is good only because
// the walk ends before the method returns.
bool CAcrobatBookmark::OpenDescendants(bool open) { return EnumDescendants(m_bookmark, SetOpenProc, &open, true); }

CString& CAcrobatBookmark::GetTitleUntrimmed(CString& title, bool replaceControlChars) const {
  title.Empty();
  if (!IsValid()) return title;
  ASInt32 got = 0;
  const std::vector<char> raw = RawTitle(m_bookmark, got);
  if (got < 1) return title;
  // Room for four host bytes per stored byte, plus a margin. The last byte is kept from the
  // converter so that the text stays terminated: 10 stored bytes give 56, of which 55 are offered.
  std::vector<char> host(4 * (static_cast<size_t>(got) + 4), 0);
  PDXlateToHostEx(raw.data(), static_cast<ASUns32>(got), host.data(), static_cast<ASUns32>(host.size() - 1));
  title = host.data();
  if (replaceControlChars) {
    for (int i = 0; i < title.GetLength(); ++i) {
      // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
      // would be blanked as control characters.
      const auto c = static_cast<unsigned char>(title[i]);
      if (c < 0x20 || c == 0x7F) title.SetAt(i, ' ');
    }
  }
  return title;
}

CString& CAcrobatBookmark::GetTitle(CString& title, bool replaceControlChars) const {
  GetTitleUntrimmed(title, replaceControlChars);
  // Trimming comes after the replacement, so control characters at either end, now blanks, go too.
  title.Trim();
  return title;
}

ASText CAcrobatBookmark::GetTitleASText() const {
  if (!IsValid()) return nullptr;
  ASInt32 got = 0;
  const std::vector<char> raw = RawTitle(m_bookmark, got);
  // An empty title gives an empty text rather than null, and a negative count is taken as 0.
  return ASTextFromSizedPDText(raw.data(), got < 0 ? 0 : got);
}

CStringW& CAcrobatBookmark::GetTitleW(CStringW& title, bool) const {
  title.Empty();
  if (!IsValid()) return title;
  ASText text = GetTitleASText();
  if (text == nullptr) return title;
  // The characters belong to the host text, so they are copied into title before the text is
  // destroyed.
  title = reinterpret_cast<const WCHAR*>(ASTextGetUnicode(text));
  ASTextDestroy(text);
  return title;
}

char* CAcrobatBookmark::GetTitlePDText(int& length) const {
  length = 0;
  if (!IsValid()) return nullptr;
  const ASInt32 n = PDBookmarkGetTitle(m_bookmark, nullptr, 0);
  auto* buffer = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(n) + 4));
  memset(buffer, 0, static_cast<size_t>(n) + 4);
  length = PDBookmarkGetTitle(m_bookmark, buffer, n + 3);
  return buffer;
}

// Climbs from the parent and puts each title in front: for B under A under R with '/', the path
// grows "A/", "R/A/", "R/A/B". The outline root counts as an ancestor, and an empty title still
// adds its separator.
void CAcrobatBookmark::GetPath(CString& path, char separator) const {
  path.Empty();
  if (!IsValid()) return;
  for (PDBookmark at = PDBookmarkGetParent(m_bookmark); IsNotNull(at); at = PDBookmarkGetParent(at)) {
    CString title;
    CAcrobatBookmark(at).GetTitle(title, true);
    path = title + separator + path;
  }
  CString own;
  path += GetTitle(own, true);
}

// Built as in GetPath, but GetTitleW neither trims nor replaces control characters, so the two
// paths can differ in more than encoding.
void CAcrobatBookmark::GetPathW(CStringW& path, WCHAR separator) const {
  path.Empty();
  if (!IsValid()) return;
  for (PDBookmark at = PDBookmarkGetParent(m_bookmark); IsNotNull(at); at = PDBookmarkGetParent(at)) {
    CStringW title;
    CAcrobatBookmark(at).GetTitleW(title, true);
    path = title + separator + path;
  }
  CStringW own;
  path += GetTitleW(own, true);
}

CString& CAcrobatBookmark::GetFileNameFromTitle(CString& name, bool& isFolder) const {
  CString title;
  GetTitle(title, true);
  isFolder = false;
  // The group needs at least one character, so a title such as "<>" does not match and is used
  // whole.
  if (!RegexGetGroup("<(.+)>", title, 1, name)) name = title;
  // Tested before the name is made safe, since a safe name component could no longer carry the
  // backslash. "Part <ch1\>" gives "ch1" with isFolder true; only one backslash is removed.
  if (!name.IsEmpty() && name[name.GetLength() - 1] == '\\') {
    name.Delete(name.GetLength() - 1);
    isFolder = true;
  }
  // A title is outside input: ".." or "<..>" must not become a name that leaves the caller's folder.
  CStringW safe(name);
  MakeSafeFileNameW(safe, 240, u"_");
  name = CString(safe);
  return name;
}

PDBookmark& CAcrobatBookmark::FindByTitle(PDBookmark& found, const CStringW& text, bool caseSensitive,
                                          bool useRegex) const {
  TitleSearch search;
  search.text = text;
  search.caseSensitive = caseSensitive;
  // If the expression cannot be built, the search falls back to comparing titles with the text
  // itself.
  search.useExpression = useRegex && search.expression.CreateForSearchW(text, true, caseSensitive, false);
  // The result is ignored because false stands both for a hit and for a null start; search.found
  // tells them apart.
  EnumDescendants(m_bookmark, MatchTitleProc, &search, false);
  found = search.found;
  return found;
}

PDBookmark& CAcrobatBookmark::FindByTitle(PDBookmark& found, const CString& text, bool caseSensitive,
                                          bool useRegex) const {
  return FindByTitle(found, CStringW(text), caseSensitive, useRegex);
}

bool CAcrobatBookmark::IsGoToAction() const {
  PDAction action;
  return GoToActionOf(m_bookmark, action);
}

bool CAcrobatBookmark::IsGoToRAction() const {
  if (!IsValid()) return false;
  const PDAction action = PDBookmarkGetAction(m_bookmark);
  return PDActionIsValid(action) && PDActionGetSubtype(action) == ASAtomFromString("GoToR");
}

// ASAtomNull accepts a valid action of any subtype. The bookmark's own action is tested first,
// then the children depth first, ending at the first hit.
bool CAcrobatBookmark::HasActionOfType(ASAtom subtype, bool includeDescendants) const {
  if (!IsValid()) return false;
  const PDAction action = PDBookmarkGetAction(m_bookmark);
  if (PDActionIsValid(action) && (subtype == ASAtomNull || PDActionGetSubtype(action) == subtype)) return true;
  if (!includeDescendants) return false;
  for (PDBookmark child = PDBookmarkGetFirstChild(m_bookmark); IsNotNull(child); child = PDBookmarkGetNext(child)) {
    if (CAcrobatBookmark(child).HasActionOfType(subtype, true)) return true;
  }
  return false;
}

bool CAcrobatBookmark::HasAction(bool includeDescendants) const { return HasActionOfType(ASAtomNull, includeDescendants); }

// page is -1 when the bookmark has no valid GoTo action, GoToR included. The document goes along
// with the action for the target page to be looked up.
bool CAcrobatBookmark::GetDestPageNum(int& page) const {
  page = -1;
  PDAction goTo;
  if (!GoToActionOf(m_bookmark, goTo)) return false;
  CAcrobatAction action(goTo, GetDocument());
  return action.GetTargetPage(&page);
}

bool CAcrobatBookmark::GetDestPageLabel(CStringW& label) const {
  label.Empty();
  PDAction goTo;
  if (!GoToActionOf(m_bookmark, goTo)) return false;
  CAcrobatAction action(goTo, GetDocument());
  return action.GetTargetPageLabel(label);
}

// Without a valid GoTo action only page is reset; fitType, rect and zoom keep the caller's values,
// so read them only after true.
bool CAcrobatBookmark::GetDestinationView(int& page, ASAtom& fitType, ASFixedRect& rect, ASFixed& zoom) const {
  page = -1;
  PDAction goTo;
  if (!GoToActionOf(m_bookmark, goTo)) return false;
  CAcrobatAction action(goTo, GetDocument());
  return action.GetDestinationView(&page, &fitType, &rect, &zoom);
}
