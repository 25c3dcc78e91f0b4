// CAcrobatBookmark: a plain value around one host bookmark handle (an outline item of a document, or the
// outline's root). It owns nothing. The null bookmark is the handle 0; a bookmark is null when its
// object is the null object and valid when the host finds it in its document's outline.
//
// Walks read a bookmark's next sibling before they visit it, so a callback may unlink, move or destroy
// the bookmark it is given; each walk also passes over a bookmark it has visited already, so it ends
// even when callbacks rearrange the tree under it. None of these operations opens a host exception
// frame: host exceptions reach the caller's frame.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

typedef CArray<PDBookmark, const PDBookmark&> CPDBookmarkArray;
// A walk callback: false stops the walk.
typedef bool (*BookmarkWalkProc)(PDBookmark bookmark, void* data);

class CBookmarkSortSettings;
struct CBookmarkSortingRecord;
// Negative, 0 or positive, as for qsort.
typedef int (*BookmarkRecordCompare)(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);

PDBookmark NullBookmark();

class CAcrobatBookmark {
 public:
  CAcrobatBookmark() : m_bookmark(NullBookmark()) {}
  explicit CAcrobatBookmark(PDBookmark bookmark) : m_bookmark(bookmark) {}

  // --- identity and place ---
  // The bookmark root of the view's document.
  static CAcrobatBookmark GetRootOfView(AVDoc view);
  static bool IsNotNull(PDBookmark bookmark);
  bool IsValid() const;
  PDDoc GetDocument() const;
  // Non-null ancestors: root 0, top level 1; 0 for an invalid bookmark.
  int GetDepth() const;
  // 1 + the number of previous siblings; 0 for an invalid bookmark.
  int GetPosition() const;
  // The dictionary's object number; 0 when invalid or direct.
  int GetObjectNumber() const;
  static PDBookmark FromObjectNumber(PDDoc doc, int number);

  // --- walks (see above) ---
  static bool EnumDescendants(PDBookmark start, BookmarkWalkProc proc, void* data, bool skipStart);
  static bool EnumDescendantsPostOrder(PDBookmark start, BookmarkWalkProc proc, void* data, bool skipStart);
  // Children are visited only where `descend` (when given) answers true; it is asked also for a skipped start.
  static bool EnumDescendantsFiltered(PDBookmark start, BookmarkWalkProc proc, BookmarkWalkProc descend, void* data,
                                      bool skipStart);
  // The subtree below this bookmark in pre-order / the children; false for an invalid bookmark.
  bool CollectDescendants(CPDBookmarkArray& bookmarks) const;
  bool CollectChildren(CPDBookmarkArray& bookmarks) const;
  // The n-th descendant in pre-order from 0; false (and the null bookmark) past the last.
  bool GetNthDescendant(int n, PDBookmark& found) const;
  // Opens or closes every descendant (not this bookmark).
  bool OpenDescendants(bool open);

  // --- titles and paths ---
  // In the host encoding; control characters as blanks when asked; trimmed (GetTitle) or not.
  CString& GetTitle(CString& title, bool replaceControlChars) const;
  CString& GetTitleUntrimmed(CString& title, bool replaceControlChars) const;
  // The title as stored, decoded; the flag is accepted and changes nothing.
  CStringW& GetTitleW(CStringW& title, bool replaceControlChars) const;
  // New host text (ASTextDestroy) / new host buffer (ASfree) of the stored bytes; null when invalid.
  ASText GetTitleASText() const;
  char* GetTitlePDText(int& length) const;
  // The titles from the root down, each followed by the separator, then this bookmark's title.
  void GetPath(CString& path, char separator) const;
  void GetPathW(CStringW& path, WCHAR separator) const;
  // A file name from the title: the text between the first "<" and the last ">" when there are such,
  // a trailing backslash marking a folder, made one safe file-name component (SafeFileNames.h).
  CString& GetFileNameFromTitle(CString& name, bool& isFolder) const;

  // --- search and actions ---
  // The first bookmark in pre-order from this one (itself included) whose title equals the text (or, with
  // useRegex, matches it as an expression); the null bookmark when none does.
  PDBookmark& FindByTitle(PDBookmark& found, const CStringW& text, bool caseSensitive, bool useRegex) const;
  PDBookmark& FindByTitle(PDBookmark& found, const CString& text, bool caseSensitive, bool useRegex) const;
  bool IsGoToAction() const;
  bool IsGoToRAction() const;
  bool HasAction(bool includeDescendants) const;
  bool HasActionOfType(ASAtom subtype, bool includeDescendants) const;
  bool GetDestPageNum(int& page) const;
  bool GetDestPageLabel(CStringW& label) const;
  bool GetDestinationView(int& page, ASAtom& fitType, ASFixedRect& rect, ASFixed& zoom) const;

  // --- checks (BookmarkRecords.cpp); flags as ValidateAction's ---
  // The problems of this bookmark: title, action and the action's own checks; false when any.
  bool Check(CStringArray& messages, int flags) const;

  // --- actions (AcrobatBookmarkActions.cpp); every one answers false for an invalid bookmark ---
  // Sets a valid action; the previous one is left to whoever else may use it.
  bool SetAction(PDAction action);
  bool SetGoToFit(int page);
  bool SetGoTo(int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom);
  bool SetGoToRemote(const CStringW& path, int page, const CStringW& fitType, const ASFixedRect* rect, ASFixed zoom);
  bool SetGoToRemote(const char* path, int page, const char* fitType, const ASFixedRect* rect, ASFixed zoom);
  bool SetGoToRemoteFit(const char* path, int page);
  bool SetGoToRemoteNamedW(const CStringW& path, const CStringW& destination);
  bool SetGoToRemoteNamed(const char* path, const char* destination);
  bool SetJavaScript(const CStringW& script);
  bool SetJavaScript(const char* script);
  bool SetLaunch(const CStringW& path);
  bool SetNamedAction(const CStringW& menuItem);
  bool SetNamedAction(const char* menuItem);
  bool SetUri(const CStringW& uri);
  bool SetUri(const char* uri);
  // The "D" of the action (a new GoTo action when there is none).
  bool SetNamedDestination(ASText name);
  bool SetNamedDestination(const char* name, bool unicode);
  bool SetNamedDestination(const WCHAR* name, bool keepWide);
  bool SetNewWindow(int mode);
  bool RemoveAction(bool includeDescendants);
  // The action rebuilt from its text form; false, action kept, for kinds or values that form cannot carry.
  bool RebuildAction();
  // The destination moved by `offset` pages, view kept; false when it leaves the document.
  bool ShiftDestPage(int offset, bool removeWhenOutside);
  // A new view; a named destination is redefined in the document's tree only with `updateNamedDest`.
  bool SetDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom, bool keepPosition,
                          bool updateNamedDest);
  bool SetRemoteDestinationView(const char* fitType, const ASFixedRect* rect, ASFixed zoom, bool keepPosition);
  bool SetViewXYZ(const ASFixedRect* rect);
  bool SetViewFit(const ASFixedRect* rect);
  bool SetViewFitH(const ASFixedRect* rect);
  bool SetViewFitBH(const ASFixedRect* rect);
  bool SetViewXYZInheritZoom(const ASFixedRect* rect);
  bool SetViewToPageCropBox(PDPage page);
  bool SetDestinationXYZ();
  bool SetTitle(const CStringW& title);
  bool SetTitleFromHostText(const char* text, bool useUnicode);
  bool CopyTitleFrom(PDBookmark source);
  // Unlinks the bookmark and puts it back at the same place.
  void Relink();

  // --- style and sorting (BookmarkSorting.cpp) ---
  bool GetStyle(PDColorValue color, bool& bold, bool& italic) const;
  bool SetStyle(PDColorValue color, bool bold, bool italic);
  bool Sort(const CBookmarkSortSettings& settings);
  bool SortBookmarks(const CBookmarkSortSettings& settings, BookmarkRecordCompare compare);
  bool SortByDate(const CBookmarkSortSettings& settings);
  bool SortByPage(const CBookmarkSortSettings& settings);

  // --- tree editing and private data (AcrobatBookmarkEdits.cpp) ---
  bool CreateChild(const char* title, PDBookmark& child, bool asFirst);
  // A child leading to the page (0-based, view "Fit"); `child` holds it even when its action failed.
  bool AddChild(const CStringW& title, int page, PDBookmark& child, bool asFirst);
  bool AddChild(const char* title, int page, PDBookmark& child, bool asFirst);
  // The bookmark of the last segment of a path of titles separated by "\\" or "/", found one level at a
  // time or made (closed; the callback is told of each one made).
  static PDBookmark CreatePath(PDBookmark parent, const WCHAR* path, BookmarkWalkProc created, void* data);
  static PDBookmark CreatePath(PDBookmark parent, const CStringW& path, BookmarkWalkProc created, void* data);
  static PDBookmark CreatePath(PDBookmark parent, const char* path, BookmarkWalkProc created, void* data);
  static PDBookmark CreatePath(PDBookmark parent, const CString& path, BookmarkWalkProc created, void* data);
  // An unlinked copy with title, style, colour, open state and, when asked, action and subtree.
  PDBookmark& Duplicate(PDBookmark& copy, bool recursive, bool copyAction) const;
  bool DeleteChildren();
  bool Promote();
  bool PromoteChildren();
  bool Demote(bool asFirstChild);
  bool ClearStructureElement();
  bool HasPrivateData() const;
  CosObj& GetPrivateDict(CosObj& dict);
  bool SetPrivateString(ASAtom key, const CString& value);
  bool GetPrivateString(ASAtom key, CString& value) const;

  PDBookmark m_bookmark;
};

// Destroys the bookmarks and their subtrees, each once, leaves first.
void DeleteBookmarks(const CPDBookmarkArray& bookmarks);
// Brings equal handles together (and drops repeats when asked); the order means nothing else.
void SortBookmarkHandles(CPDBookmarkArray& bookmarks, bool removeDuplicates);
int CompareBookmarkHandles(const PDBookmark& a, const PDBookmark& b);
