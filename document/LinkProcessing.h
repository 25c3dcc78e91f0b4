// Links (Link and, for the walk, Widget annotations) and the callbacks handed to CAcrobatDoc::ProcessLinks,
// with the records that the link operations fill. The walks here end on a cycle: a bookmark or action
// met a second time is not followed again.
#pragma once

#include "page/AcrobatPage.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

#include <memory>
#include <vector>

// One file or address that a link or bookmark points to.
struct CExternalReference {
  CStringW File;            // GoToR and Launch target path, or a URI's file link
  int Index = 0;            // the link's index among its page's annotations; -1 for a bookmark
  int Kind = 0;             // CAcrobatAction kind: 2 GoToR, 3 Launch, 7 URI
  CStringW Description;     // the action text form
  int AppendedAtPage = -1;  // page where the file was appended into the document; -1 when it was not
};
typedef CArray<CExternalReference, const CExternalReference&> CExternalReferenceArray;

// What ConvertLinksToNamedDests did.
struct LinkNameCounts {
  int Links = 0;         // GoTo links seen
  int Converted = 0;     // links given a named destination
  int AlreadyNamed = 0;  // GoTo links that used one already
};

// false stops the walk; firstOnPage marks the first annotation visited on a page (its last one).
typedef bool (*LinkProc)(int pageIndex, int annotIndex, bool firstOnPage, PDAnnot annot, void* clientData);
// false skips the page.
typedef bool (*PageFilterProc)(int pageIndex, void* clientData);

// The resolved view of a GoTo destination; sides the destination does not give are PDViewDestNULL.
struct CGoToView {
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{PDViewDestNULL, PDViewDestNULL, PDViewDestNULL, PDViewDestNULL};
  ASFixed zoom = 0;
};
// The action's destination resolved in the document and its view; false when it does not resolve.
bool ResolveGoToView(PDAction action, PDDoc doc, PDViewDestination& dest, CGoToView& view);

// Lower-cased file paths to the page where that file now begins.
typedef CMap<CStringW, const WCHAR*, int, int> CAppendedFileMap;

// A GoTo to the page where the file of a GoToR, Launch or file URI action was appended (plus the remote
// page of a GoToR); false when the action names no appended file.
bool RedirectAction(PDDoc doc, PDAction action, const CAppendedFileMap& appended, PDAction& result);
// Fills the reference for a GoToR, Launch or file-URI action; false (unchanged) otherwise.
bool GetExternalReference(PDDoc doc, PDAction action, int index, CExternalReference& reference);

// Bookmark-walk callbacks; always go on.
struct CRedirectContext {
  const CAppendedFileMap* Appended;
  int Count;
};
bool RedirectBookmarkProc(PDBookmark bm, void* context);            // CRedirectContext
bool ExternalReferenceBookmarkProc(PDBookmark bm, void* context);   // CExternalReferenceArray
struct CRetargetContext {
  int OldPage;
  int NewPage;
  PDDoc Doc;
};
bool RetargetBookmarkProc(PDBookmark bm, void* context);            // CRetargetContext
ASBool RetargetNamedDestProc(CosObj key, CosObj value, void* context);

// Link callbacks for ProcessLinks; all go on.
struct CLinkNamingContext {
  PDWordFinder WordFinder;
  PDDoc Doc;
  LinkNameCounts Counts;
};
bool NameLinkDestinationProc(int pageIndex, int annotIndex, bool firstOnPage, PDAnnot annot, void* context);
// Context: the document (PDDoc*). A URI ending in "aaaa" and a bookmark's object number takes that
// bookmark's action.
bool ResolvePlaceholderLinkProc(int pageIndex, int annotIndex, bool firstOnPage, PDAnnot annot, void* context);
struct CLinkCopyContext {
  int Offset;
  int LastPage;
  PDDoc Target;
  PDDoc Source;
  // The target page the last link went to, held while links go to it: its content is read once for
  // all of them, not once per link (a page of a manual's index can carry hundreds).
  std::shared_ptr<CAcrobatPage> Page = nullptr;
  int PageIndex = -1;
  // The rectangles of that page's annotations, in their order: each link compares its rectangle with
  // all of them, so they are read once per page, not once per link.
  std::vector<ASFixedRect> PageRects = {};
};
bool CopyLinkProc(int pageIndex, int annotIndex, bool firstOnPage, PDAnnot annot, void* context);
struct CLinkShiftContext {
  int Offset;
  int LastPage;
  PDDoc Doc;
};
bool ShiftLinkProc(int pageIndex, int annotIndex, bool firstOnPage, PDAnnot annot, void* context);
