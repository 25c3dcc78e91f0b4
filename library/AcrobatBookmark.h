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

  PDBookmark m_bookmark;
};
