// Bookmarks and actions copied into the output documents of a split or merge, each GoTo pointed where its
// page now lives; moving what leads to one page onto another; the catalog's "Perms" from another file.
#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/MergeSettings.h"
#include "document/NamedDestinations.h"
#include "document/OperationScopes.h"
#include "foundation/CosWalkGuard.h"
#include "foundation/FileNames.h"
#include "foundation/KeyTextTable.h"
#include "foundation/RegularExpression.h"
#include "foundation/UniqueNames.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinCrt.h"

namespace {

// Objects one copy has met: a "Next" chain or an outline that leads back to itself, or shares an action
// at every level, is followed once; the guard raises past its budget or depth.
typedef CCosWalkGuard SeenSet;

bool FirstMeeting(SeenSet& seen, CosObj obj) { return seen.Enter(obj); }
bool FirstMeeting(SeenSet& seen, PDBookmark bm) { return FirstMeeting(seen, PDBookmarkGetCosObj(bm)); }

ASAtom GoToAtom() { return ASAtomFromString("GoTo"); }

// The source GoTo's view; when it has none, result is an action of its subtype without destination.
bool ResolveSourceView(CAcrobatDoc& doc, PDAction& result, PDAction source, CAcrobatDoc& sourceDoc,
                       PDViewDestination& dest, CGoToView& view) {
  result = PDAction{};
  if (ResolveGoToView(source, sourceDoc.m_pdDoc, dest, view)) return true;
  result = PDActionNew(doc.m_pdDoc, PDActionGetSubtype(source));
  return false;
}

PDAction ActionOf(CAcrobatAction& made, bool ok) { return ok ? made.m_action : PDAction{}; }

// The remote action a GoTo gets when its page is in no output document: into the source file at the
// named destination, else at the unshifted source page; or an empty GoTo when nothing remote is wanted.
PDAction NowhereAction(CAcrobatDoc& doc, CAcrobatDoc& sourceDoc, PDViewDestination dest, const CGoToView& view,
                       bool hasName, const CString& name, bool makeRemote, int newWindow) {
  if (!makeRemote) return PDActionNew(doc.m_pdDoc, GoToAtom());
  const CStringW file = sourceDoc.GetFilePathText();
  CAcrobatAction made;
  const bool ok = hasName && !name.IsEmpty()
                      ? made.CreateFileAction(doc.m_pdDoc, file, CStringW(name))
                      : made.CreateGoToRemoteView(file, doc.GetPathName(), doc.m_pdDoc, dest, view.page);
  if (ok && newWindow >= 0) made.SetNewWindow(newWindow);
  return ActionOf(made, ok);
}

// Puts the file path of a copied file action again for its new document.
void FixFileLink(PDAction copy, PDDoc doc, PDAction source, PDDoc sourceDoc) {
  CStringW file, message;
  if (CAcrobatAction(source, sourceDoc).GetDestinationFile(file, message)) CAcrobatAction(copy, doc).SetFilePath(file);
}

PDAction CopyActionInto(CAcrobatDoc& doc, PDAction source, CAcrobatDoc& sourceDoc, bool fixFileLinks) {
  const CosObj copy = CosObjCopy(PDActionGetCosObj(source), doc.GetCosDoc(), true);
  const PDAction result = PDActionFromCosObj(copy);
  if (fixFileLinks) FixFileLink(result, doc.m_pdDoc, source, sourceDoc.m_pdDoc);
  return result;
}

struct ImportArgs {
  CAcrobatDoc& sourceDoc;
  int docIndex;
  CGroupOfPageRangesArray& groups;
  bool fixFileLinks;
  bool makeRemote;
  int pageOffset;
};

PDAction ImportChain(CAcrobatDoc& doc, PDAction source, const ImportArgs& args, SeenSet& seen) {
  PDAction result{};
  if (!PDActionIsValid(source)) return result;
  CCosWalkGuard::Level level(seen);
  FirstMeeting(seen, PDActionGetCosObj(source));
  if (PDActionGetSubtype(source) == GoToAtom()) {
    doc.ImportGoToAction(result, source, args.sourceDoc, args.docIndex, args.groups, args.makeRemote, 2,
                         args.pageOffset);
  } else {
    result = CopyActionInto(doc, source, args.sourceDoc, args.fixFileLinks);
    const CosObj dict = PDActionGetCosObj(result);
    if (CosDictKnown(dict, ASAtomFromString("Next"))) CosDictRemove(dict, ASAtomFromString("Next"));
  }
  CPDActionArray next;
  if (!PDActionIsValid(result) || !CAcrobatAction::GetNextActions(source, next)) return result;
  const CosObj array = CosNewArray(doc.GetCosDoc(), false, static_cast<ASTArraySize>(next.GetSize()));
  ASTArraySize n = 0;
  for (INT_PTR i = 0; i < next.GetSize(); ++i) {
    if (!FirstMeeting(seen, PDActionGetCosObj(next[i]))) continue;
    const PDAction copy = ImportChain(doc, next[i], args, seen);
    if (PDActionIsValid(copy)) CosArrayInsert(array, n++, PDActionGetCosObj(copy));
  }
  CosDictPut(PDActionGetCosObj(result), ASAtomFromString("Next"), array);
  return result;
}

void CopyBookmarkLook(PDBookmark target, PDBookmark source) {
  CAcrobatBookmark(target).CopyTitleFrom(source);
  PDBookmarkSetFlags(target, PDBookmarkGetFlags(source));
  PDBookmarkSetOpen(target, PDBookmarkIsOpen(source));
  PDColorValueRec color{};
  PDBookmarkGetColor(source, &color);
  PDBookmarkSetColor(target, &color);
}

PDBookmark NewChild(PDBookmark parent) { return PDBookmarkAddNewChild(parent, ""); }

bool LeadsIntoGroup(const CAcrobatDoc& doc, PDBookmark bm, const CGroupOfPageRanges& group, bool withDescendants,
                    SeenSet& seen) {
  int page = -1;
  if (doc.GetBookmarkPage(bm, page)) {
    for (INT_PTR i = 0; i < group.Ranges.GetSize(); ++i) {
      if (group.Ranges[i].FirstPage <= page && page <= group.Ranges[i].LastPage) return true;
    }
  }
  if (!withDescendants || !PDBookmarkHasChildren(bm)) return false;
  for (PDBookmark child = PDBookmarkGetFirstChild(bm); PDBookmarkIsValid(child); child = PDBookmarkGetNext(child)) {
    if (!FirstMeeting(seen, child)) break;
    if (LeadsIntoGroup(doc, child, group, true, seen)) return true;
  }
  return false;
}

}  // namespace

bool ResolveGoToView(PDAction action, PDDoc doc, PDViewDestination& dest, CGoToView& view) {
  dest = PDViewDestResolve(PDActionGetDest(action), doc);
  if (!PDViewDestIsValid(dest)) return false;
  PDViewDestGetAttr(dest, &view.page, &view.fit, &view.rect, &view.zoom);
  return true;
}

bool CAcrobatDoc::BookmarkLeadsIntoGroup(PDBookmark bm, const CGroupOfPageRanges& group, bool withDescendants) const {
  SeenSet seen;
  FirstMeeting(seen, bm);
  return LeadsIntoGroup(*this, bm, group, withDescendants, seen);
}

PDAction& CAcrobatDoc::ImportGoToAction(PDAction& result, PDAction source, CAcrobatDoc& sourceDoc, int docIndex,
                                        CGroupOfPageRangesArray& groups, bool makeRemote, int newWindow,
                                        int pageOffset) {
  PDViewDestination dest{};
  CGoToView view;
  if (!ResolveSourceView(*this, result, source, sourceDoc, dest, view)) return result;
  CString name;
  const bool hasName = CAcrobatAction::GetDestinationName(source, name);
  int target = docIndex;
  int position = -1;
  const bool found = FindOutputDocumentForPage(groups, view.page + pageOffset, GetNumPages(), position, target);
  CAcrobatAction made;
  if (found && target == docIndex) {
    bool ok;
    if (hasName && !name.IsEmpty()) {
      const CStringW wide(name);
      if (!FindNamedDestination(m_pdDoc, wide, true)) {
        const PDViewDestination local = CreateViewDestination(m_pdDoc, position, view.fit, &view.rect, view.zoom);
        AddNamedDestination(m_pdDoc, wide, &local, false);
      }
      ok = made.CreateGoToDest(m_pdDoc, wide);
    } else {
      ok = made.CreateGoToPage(m_pdDoc, position, view.fit, &view.rect, view.zoom);
    }
    result = ActionOf(made, ok);
  } else if (found) {
    const bool ok = made.CreateGoToRemoteView(groups[target].Filename, GetPathName(), m_pdDoc, dest, position);
    if (ok) made.SetNewWindow(newWindow);
    result = ActionOf(made, ok);
  } else {
    result = NowhereAction(*this, sourceDoc, dest, view, hasName, name, makeRemote, newWindow);
  }
  return result;
}

PDAction& CAcrobatDoc::ImportGoToActionInWindow(PDAction& result, PDAction source, CAcrobatDoc& sourceDoc,
                                                int pageOffset, int windowFirst, int windowLast, bool makeRemote) {
  PDViewDestination dest{};
  CGoToView view;
  if (!ResolveSourceView(*this, result, source, sourceDoc, dest, view)) return result;
  if (windowFirst <= view.page && view.page <= windowLast) {
    CAcrobatAction made;
    result = ActionOf(made, made.CreateGoToPage(m_pdDoc, view.page + pageOffset, view.fit, &view.rect, view.zoom));
    return result;
  }
  CString name;
  const bool hasName = CAcrobatAction::GetDestinationName(source, name);
  result = NowhereAction(*this, sourceDoc, dest, view, hasName, name, makeRemote, -1);
  return result;
}

PDAction& CAcrobatDoc::ImportAction(PDAction& result, PDAction source, CAcrobatDoc& sourceDoc, int docIndex,
                                    CGroupOfPageRangesArray& groups, bool fixFileLinks, bool makeRemote,
                                    int pageOffset) {
  result = PDAction{};
  DURING
    SeenSet seen;
    result = ImportChain(*this, source, ImportArgs{sourceDoc, docIndex, groups, fixFileLinks, makeRemote, pageOffset},
                         seen);
  HANDLER
    // A chain past the walk's budget is not copied in part: the copy gets no action and the log says why.
    result = PDAction{};
    if (!sourceDoc.NoteWalkFailure(ERRORCODE)) RERAISE();
  END_HANDLER
  return result;
}

PDBookmark& CAcrobatDoc::ImportBookmark(PDBookmark& result, PDBookmark parent, PDBookmark source,
                                        CAcrobatDoc& sourceDoc, int docIndex, CGroupOfPageRangesArray& groups,
                                        bool makeRemote, bool fixFileLinks, int pageOffset) {
  result = NewChild(parent);
  CopyBookmarkLook(result, source);
  PDAction action{};
  ImportAction(action, PDBookmarkGetAction(source), sourceDoc, docIndex, groups, fixFileLinks, makeRemote, pageOffset);
  // An action that could not be made leaves the copy without one.
  if (PDActionIsValid(action)) PDBookmarkSetAction(result, action);
  return result;
}

void CAcrobatDoc::ImportBookmarkInWindow(PDBookmark& result, PDBookmark parent, PDBookmark source,
                                         CAcrobatDoc& sourceDoc, int pageOffset, const CMergeOptions& options,
                                         bool makeRemote, bool fixFileLinks) {
  result = NewChild(parent);
  CopyBookmarkLook(result, source);
  const PDAction action = PDBookmarkGetAction(source);
  if (!PDActionIsValid(action)) return;
  PDAction copy{};
  if (PDActionGetSubtype(action) == GoToAtom()) {
    ImportGoToActionInWindow(copy, action, sourceDoc, pageOffset, options.StartPage, options.LastPage, makeRemote);
  } else {
    copy = CopyActionInto(*this, action, sourceDoc, fixFileLinks);
  }
  if (PDActionIsValid(copy)) PDBookmarkSetAction(result, copy);
}

namespace {

struct SubtreeArgs {
  CAcrobatDoc& sourceDoc;
  int docIndex;
  CGroupOfPageRangesArray& groups;
  bool makeRemote;
  bool fixFileLinks;
  int pageOffset;
};

bool ImportSubtree(CAcrobatDoc& doc, PDBookmark parent, PDBookmark source, const SubtreeArgs& args, SeenSet& seen) {
  if (!PDBookmarkIsValid(source)) return false;
  const ASBool open = PDBookmarkIsOpen(source);
  PDBookmark copy{};
  doc.ImportBookmark(copy, parent, source, args.sourceDoc, args.docIndex, args.groups, args.makeRemote,
                     args.fixFileLinks, args.pageOffset);
  if (!PDBookmarkHasChildren(source)) return true;
  for (PDBookmark child = PDBookmarkGetFirstChild(source); PDBookmarkIsValid(child);
       child = PDBookmarkGetNext(child)) {
    if (!FirstMeeting(seen, child)) break;
    ImportSubtree(doc, copy, child, args, seen);
  }
  PDBookmarkSetOpen(copy, open);
  return true;
}

bool ImportMarked(CAcrobatDoc& doc, bool inSubtree, PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc,
                  int docIndex, CGroupOfPageRangesArray& groups, SeenSet& seen) {
  if (!PDBookmarkIsValid(source)) return false;
  const bool hasChildren = PDBookmarkHasChildren(source) != 0;
  const auto leads = [&] { return sourceDoc.BookmarkLeadsIntoGroup(source, groups[docIndex], true); };
  if (inSubtree) {
    if (leads()) doc.ImportBookmark(parent, parent, source, sourceDoc, docIndex, groups, true, true, 0);
  } else {
    CString title;
    CAcrobatBookmark(source).GetTitle(title, false);
    CString group;
    bool marked = false;
    if (!title.IsEmpty() && RegexGetGroup("<(.+)\\\\>", title, 1, group)) {
      CStringW name(group);
      MakeValidFileNameW(name);
      name.Trim();
      marked = _wcsicmp(GetFileTitleW(doc.m_strPathName), GetFileTitleW(name)) == 0;
    }
    if (marked && leads()) {
      doc.ImportBookmark(parent, parent, source, sourceDoc, docIndex, groups, true, true, 0);
      inSubtree = true;
    }
  }
  if (!hasChildren) return true;
  for (PDBookmark child = PDBookmarkGetFirstChild(source); PDBookmarkIsValid(child);
       child = PDBookmarkGetNext(child)) {
    if (!FirstMeeting(seen, child)) break;
    ImportMarked(doc, inSubtree, parent, child, sourceDoc, docIndex, groups, seen);
  }
  return true;
}

void AdjustSubtree(CAcrobatDoc& doc, CAcrobatDoc& outputDoc, PDBookmark bm, int docIndex,
                   CGroupOfPageRangesArray& groups, SeenSet& seen) {
  doc.AdjustBookmarkAction(outputDoc, bm, docIndex, groups);
  DURING
    if (PDBookmarkHasChildren(bm)) {
      for (PDBookmark child = PDBookmarkGetFirstChild(bm); CAcrobatBookmark::IsNotNull(child);
           child = PDBookmarkGetNext(child)) {
        if (!FirstMeeting(seen, child)) break;
        AdjustSubtree(doc, outputDoc, child, docIndex, groups, seen);
      }
    }
  HANDLER
  END_HANDLER
}

}  // namespace

bool CAcrobatDoc::ImportBookmarkSubtree(PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc, int docIndex,
                                        CGroupOfPageRangesArray& groups, bool makeRemote, bool fixFileLinks,
                                        int pageOffset) {
  SeenSet seen;
  FirstMeeting(seen, source);
  return ImportSubtree(*this, parent, source,
                       SubtreeArgs{sourceDoc, docIndex, groups, makeRemote, fixFileLinks, pageOffset}, seen);
}

bool CAcrobatDoc::ImportBookmarks(CAcrobatDoc& sourceDoc, int docIndex, CGroupOfPageRangesArray& groups,
                                  bool makeRemote, bool fixFileLinks, int pageOffset) {
  bool ok = true;
  DURING
    PDBookmark root{}, sourceRoot{};
    GetBookmarkRoot(root);
    sourceDoc.GetBookmarkRoot(sourceRoot);
    if (PDBookmarkIsValid(sourceRoot) && PDBookmarkHasChildren(sourceRoot)) {
      SeenSet seen;
      const SubtreeArgs args{sourceDoc, docIndex, groups, makeRemote, fixFileLinks, pageOffset};
      for (PDBookmark top = PDBookmarkGetFirstChild(sourceRoot); PDBookmarkIsValid(top);
           top = PDBookmarkGetNext(top)) {
        if (!FirstMeeting(seen, top)) break;
        ImportSubtree(*this, root, top, args, seen);
      }
    }
    PDBookmarkSetOpen(root, PDBookmarkIsOpen(sourceRoot));
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::ImportMarkedBookmarks(bool inSubtree, PDBookmark parent, PDBookmark source, CAcrobatDoc& sourceDoc,
                                        int docIndex, CGroupOfPageRangesArray& groups) {
  SeenSet seen;
  FirstMeeting(seen, source);
  return ImportMarked(*this, inSubtree, parent, source, sourceDoc, docIndex, groups, seen);
}

bool CAcrobatDoc::ImportBookmarkTree(CAcrobatDoc& sourceDoc, int docIndex, CGroupOfPageRangesArray& groups) {
  bool ok = true;
  DURING
    PDBookmark root{}, sourceRoot{};
    GetBookmarkRoot(root);
    sourceDoc.GetBookmarkRoot(sourceRoot);
    PDBookmarkSetOpen(root, PDBookmarkIsOpen(sourceRoot));
    if (PDBookmarkIsValid(sourceRoot) && PDBookmarkHasChildren(sourceRoot)) {
      SeenSet seen;
      for (PDBookmark top = PDBookmarkGetFirstChild(sourceRoot); PDBookmarkIsValid(top);
           top = PDBookmarkGetNext(top)) {
        if (!FirstMeeting(seen, top)) break;
        ImportMarked(*this, false, root, top, sourceDoc, docIndex, groups, seen);
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

PDAnnot& CAcrobatDoc::CopyAnnotation(PDAnnot& result, PDAnnot source, int pageIndex) {
  result = PDAnnotFromCosObj(CosObjCopy(PDAnnotGetCosObj(source), GetCosDoc(), false));
  CAcrobatPage page;
  if (GetPage(page, pageIndex)) PDPageAddAnnot(page.GetPage(), -2, result);
  return result;
}

void CAcrobatDoc::AdjustBookmarks(CAcrobatDoc& outputDoc, int docIndex, CGroupOfPageRangesArray& groups) {
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, 2,
                             GetTableString("IDS_ADJUSTING_BOOKMARKS", ""));
  progress.Step(1);
  PDBookmark root{};
  outputDoc.GetBookmarkRoot(root);
  SeenSet seen;
  FirstMeeting(seen, root);
  AdjustSubtree(*this, outputDoc, root, docIndex, groups, seen);
}

void CAcrobatDoc::AdjustBookmarkSubtree(CAcrobatDoc& outputDoc, PDBookmark bm, int docIndex,
                                        CGroupOfPageRangesArray& groups) {
  SeenSet seen;
  FirstMeeting(seen, bm);
  AdjustSubtree(*this, outputDoc, bm, docIndex, groups, seen);
}

void CAcrobatDoc::AdjustBookmarkAction(CAcrobatDoc& outputDoc, PDBookmark bm, int docIndex,
                                       CGroupOfPageRangesArray& groups) {
  if (!PDBookmarkIsValid(bm)) return;
  const PDAction action = PDBookmarkGetAction(bm);
  if (!PDActionIsValid(action) || PDActionGetSubtype(action) != GoToAtom()) return;
  PDViewDestination dest{};
  CGoToView view;
  bool resolved = false;
  // A destination of another document does not resolve here.
  DURING
    resolved = ResolveGoToView(action, m_pdDoc, dest, view);
  HANDLER
    resolved = false;
  END_HANDLER
  if (!resolved) return;
  CString name;
  const bool hasName = CAcrobatAction::GetDestinationName(action, name) && !name.IsEmpty();
  int target = docIndex;
  int position = -1;
  if (!FindOutputDocumentForPage(groups, view.page, GetNumPages(), position, target)) {
    const CStringW file = GetFilePathText();
    if (hasName) {
      outputDoc.SetBookmarkGoToRemoteNamed(file, bm, CStringW(name));
    } else {
      outputDoc.SetBookmarkGoToRemotePage(file, bm, dest, view.page);
    }
  } else if (target != docIndex) {
    outputDoc.SetBookmarkGoToRemoteView(groups[target].Filename, bm, dest, position);
  } else {
    outputDoc.SetBookmarkGoToPage(bm, position + 1, view.fit, &view.rect, view.zoom);
  }
}

bool RetargetBookmarkProc(PDBookmark bm, void* context) {
  if (context == nullptr) return true;
  const auto* retarget = static_cast<const CRetargetContext*>(context);
  DURING
    CAcrobatAction action(PDBookmarkGetAction(bm), retarget->Doc);
    int page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    if (action.GetType() == 1 && action.GetDestinationView(&page, &fit, &rect, &zoom) && page == retarget->OldPage) {
      CAcrobatAction moved;
      if (moved.CreateGoToPage(retarget->Doc, retarget->NewPage, fit, &rect, zoom)) {
        CAcrobatBookmark(bm).SetAction(moved.m_action);
      }
    }
  HANDLER
  END_HANDLER
  return true;
}

ASBool RetargetNamedDestProc(CosObj key, CosObj value, void* context) {
  if (context == nullptr) return true;
  const auto* retarget = static_cast<const CRetargetContext*>(context);
  DURING
    CosObj array = value;
    if (CosObjGetType(value) == CosDict) array = CosDictGet(value, ASAtomFromString("D"));
    if (CosObjGetType(array) == CosArray) {
      const PDViewDestination view = PDViewDestFromCosObj(array);
      ASInt32 page = -1;
      ASAtom fit = ASAtomNull;
      ASFixedRect rect{PDViewDestNULL, PDViewDestNULL, PDViewDestNULL, PDViewDestNULL};
      ASFixed zoom = 0;
      PDViewDestGetAttr(view, &page, &fit, &rect, &zoom);
      const PDNameTree tree = PDDocGetNameTree(retarget->Doc, ASAtomFromString("Dests"));
      if (page == retarget->OldPage && PDNameTreeIsValid(tree)) {
        const PDPage target = PDDocAcquirePage(retarget->Doc, retarget->NewPage);
        const PDViewDestination moved = PDViewDestCreate(retarget->Doc, target, fit, &rect, zoom);
        PDPageRelease(target);
        PDNameTreePut(tree, key, PDViewDestGetCosObj(moved));
      }
    }
  HANDLER
  END_HANDLER
  return true;
}

bool CAcrobatDoc::RetargetPage(int newPage, int oldPage) {
  if (!m_pdDoc) return false;
  CRetargetContext context{oldPage, newPage, m_pdDoc};
  PDBookmark root{};
  GetBookmarkRoot(root);
  CAcrobatBookmark::EnumDescendants(root, RetargetBookmarkProc, &context, true);
  ReplaceNamedDestination(m_pdDoc, RetargetNamedDestProc, &context);
  return true;
}

bool CAcrobatDoc::CopyPermsFrom(const char* path) {
  if (path == nullptr || !m_pdDoc) return false;
  CAcrobatDoc source;
  if (!source.Open(path)) return false;
  bool ok = true;
  DURING
    const ASAtom perms = ASAtomFromString("Perms");
    const CosObj sourceCatalog = source.GetCatalog();
    if (CosDictKnown(sourceCatalog, perms)) {
      CosDictPut(GetCatalog(), perms, CosObjCopy(CosDictGet(sourceCatalog, perms), GetCosDoc(), true));
      PDDocSetFlags(m_pdDoc, 3);
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}
