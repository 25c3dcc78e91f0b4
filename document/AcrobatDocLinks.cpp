// Links of a document: the walk over them with a callback, their actions rewritten for the output documents
// of a split, redirected to files appended into the document, listed as external references, named after
// the text under them, and removed.
#include "document/AcrobatAction.h"
#include "document/AcrobatAnnot.h"
#include "document/AcrobatBookmark.h"
#include "document/AcrobatDoc.h"
#include "document/LinkAppearance.h"
#include "document/NamedDestinations.h"
#include "document/OperationScopes.h"
#include "document/PageNumberChecks.h"
#include "document/PageSelection.h"
#include "foundation/FileNames.h"
#include "foundation/FixedGeometry.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextCleaning.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinCrt.h"

#include <algorithm>
#include <vector>

namespace {

ASAtom LinkAtom() { return ASAtomFromString("Link"); }

bool IsLinkOrWidget(PDAnnot annot) {
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  return subtype == LinkAtom() || subtype == ASAtomFromString("Widget");
}

bool IsValidLink(PDAnnot annot) { return PDAnnotIsValid(annot) && PDAnnotGetSubtype(annot) == LinkAtom(); }

bool IsActionOf(PDAction action, const char* subtype) {
  return PDActionIsValid(action) && PDActionGetSubtype(action) == ASAtomFromString(subtype);
}

// Calls `visit` for each valid annotation of every page that can be had, in page and index order.
template <typename Visit>
void ForEachAnnot(const CAcrobatDoc& doc, Visit visit) {
  for (int p = 0; p < doc.GetNumPages(); ++p) {
    CAcrobatPage page;
    if (!doc.GetPage(page, p)) continue;
    for (int i = 0; i < page.GetNumAnnots(); ++i) {
      PDAnnot annot{};
      page.GetAnnot(annot, i);
      if (PDAnnotIsValid(annot)) visit(p, i, annot);
    }
  }
}

bool ResolveGoTo(PDAction action, PDDoc doc, PDViewDestination& dest, CGoToView& view) {
  return IsActionOf(action, "GoTo") && ResolveGoToView(action, doc, dest, view);
}

CStringW LowerFile(CStringW file) {
  file.MakeLower();
  return file;
}

CStringW DocumentFolder(PDDoc doc) { return GetFolderWithSlashW(CAcrobatDoc(doc, true).GetFilePathText()); }

}  // namespace

bool CAcrobatDoc::ProcessLinks(const CPageSelection& selection, LinkProc linkProc, PageFilterProc pageFilter,
                               void* clientData) {
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  int first = selection.FirstPage >= 0 ? selection.FirstPage : 0;
  int last = selection.LastPage;
  if (selection.PageSelection == 0) {
    first = 0;
    last = count - 1;
  } else if (selection.PageSelection == 1) {
    const AVDoc view = AVDocFromPDDoc(m_pdDoc);
    if (view) {
      first = last = AVPageViewGetPageNum(AVDocGetPageView(view));
    } else {
      first = 0;
      last = count - 1;
    }
  }
  if (first >= count) return false;
  if (last >= count || last < 0) last = count - 1;
  const int n = last - first + 1 > 1 ? last - first + 1 : 1;
  const ASProgressMonitor monitor = GetProgressMonitor();
  ProgressOperation progress(monitor, m_pProgressClientData, n, "Processing links...");
  bool ok = true;
  DURING
    bool going = true;
    for (int p = first; going && p <= last; ++p) {
      if (p % 4 == 0) {
        if (monitor && monitor->setText) {
          CString text;
          text.Format("Processing page: %d out of %d", p - first + 1, n);
          ASText host = StringToASText(text);
          monitor->setText(host, m_pProgressClientData);
          ASTextDestroy(host);
        }
        progress.Step(p - first + 1);
      }
      if (!IsPageInSubset(p, selection.PageSubset) || (pageFilter && !pageFilter(p, clientData))) continue;
      CAcrobatPage page;
      if (!GetPage(page, p)) continue;
      const int annots = page.GetNumAnnots();
      for (int i = annots - 1; going && i >= 0; --i) {
        PDAnnot annot{};
        page.GetAnnot(annot, i);
        if (!PDAnnotIsValid(annot) || !IsLinkOrWidget(annot) || !linkProc) continue;
        going = linkProc(p, i, i == annots - 1, annot, clientData);
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::AdjustLinks(CAcrobatDoc& outputDoc, int docIndex, CGroupOfPageRangesArray& groups) {
  for (int p = 0; p < outputDoc.GetNumPages(); ++p) {
    CAcrobatPage page;
    if (!outputDoc.GetPage(page, p)) break;
    for (int i = 0; i < page.GetNumAnnots(); ++i) {
      PDAnnot annot{};
      page.GetAnnot(annot, i);
      if (PDAnnotIsValid(annot)) RewriteLinkActions(outputDoc, p, annot, docIndex, groups);
    }
  }
  return true;
}

void CAcrobatDoc::RewriteLinkActions(CAcrobatDoc& outputDoc, int pageIndex, PDAnnot annot, int docIndex,
                                     CGroupOfPageRangesArray& groups) {
  if (!PDAnnotIsValid(annot) || !IsLinkOrWidget(annot)) return;
  const PDAction action = PDLinkAnnotGetAction(annot);
  PDViewDestination dest{};
  CGoToView view;
  bool isGoTo = false;
  if (IsActionOf(action, "GoTo")) {
    bool resolved = false;
    // A destination that names a page of another document does not resolve here.
    DURING
      resolved = ResolveGoTo(action, m_pdDoc, dest, view);
    HANDLER
      resolved = false;
    END_HANDLER
    if (!resolved) return;
    isGoTo = true;
  } else if (IsActionOf(action, "Named")) {
    const CosObj entry = CAcrobatAction(action, m_pdDoc).GetDictValue("N");
    if (CosObjGetType(entry) != CosName) return;
    view.fit = ASAtomFromString("XYZ");
    const int count = GetNumPages();
    const CString name = ASAtomGetString(CosNameValue(entry));
    const int at = pageIndex - 1;
    if (name == "NextPage") {
      const int s = groups[docIndex].GetSourcePage(at, count);
      if (s >= 0) view.page = s + 1 < count ? s + 1 : s;
    } else if (name == "PrevPage") {
      const int s = groups[docIndex].GetSourcePage(at, count);
      if (s >= 0) view.page = s > 0 ? s - 1 : 0;
    } else if (name == "FirstPage") {
      view.page = 0;
    } else if (name == "LastPage") {
      view.page = count - 1;
    }
    if (view.page < 0) return;
  } else {
    return;
  }
  CString narrow;
  const bool hasName = CAcrobatAction::GetDestinationName(action, narrow) && !narrow.IsEmpty();
  const CStringW name(narrow);
  PDActionDestroy(action);
  PDLinkAnnotRemoveAction(annot);
  int target = docIndex;
  int position = -1;
  if (!FindOutputDocumentForPage(groups, view.page, GetNumPages(), position, target)) {
    const CStringW file = GetFilePathText();
    if (hasName) {
      outputDoc.SetLinkGoToRemoteNamed(file, annot, name);
    } else {
      outputDoc.SetLinkGoToRemoteViewEx(file, annot, view.page, view.fit, &view.rect, view.zoom);
    }
  } else if (target != docIndex) {
    const CStringW& file = groups[target].Filename;
    if (isGoTo) {
      outputDoc.SetLinkGoToRemoteView(file, annot, dest, position);
    } else {
      outputDoc.SetLinkGoToRemoteViewEx(file, annot, position, view.fit, &view.rect, view.zoom);
    }
  } else if (hasName) {
    outputDoc.SetLinkGoToNamedDest(annot, name, position + 1, view.fit, &view.rect, view.zoom);
  } else {
    outputDoc.SetLinkGoToPage(annot, position + 1, view.fit, &view.rect, view.zoom);
  }
}

bool RedirectAction(PDDoc doc, PDAction action, const CAppendedFileMap& appended, PDAction& result) {
  CAcrobatAction wrapper(action, doc);
  CStringW file, message;
  int targetPage = 0;
  switch (wrapper.GetType()) {
    case 2:
      if (!wrapper.GetDestinationFile(file, message)) return false;
      if (!wrapper.GetTargetPage(&targetPage) || targetPage < 0) targetPage = 0;
      break;
    case 3:
      if (!wrapper.GetDestinationFile(file, message)) return false;
      break;
    case 7:
      if (!wrapper.GetFileLink(file, DocumentFolder(doc))) return false;
      break;
    default:
      return false;
  }
  int page = 0;
  if (file.IsEmpty() || !appended.Lookup(LowerFile(file), page)) return false;
  bool ok = false;
  DURING
    const ASFixedRect undefined{PDViewDestNULL, PDViewDestNULL, PDViewDestNULL, PDViewDestNULL};
    CAcrobatAction made;
    ok = made.CreateGoToPage(doc, page + targetPage, ASAtomFromString("XYZ"), &undefined, 0);
    if (ok) result = made.m_action;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool RedirectBookmarkProc(PDBookmark bm, void* context) {
  if (context == nullptr) return true;
  auto* redirect = static_cast<CRedirectContext*>(context);
  CAcrobatBookmark bookmark(bm);
  PDAction moved{};
  if (RedirectAction(bookmark.GetDocument(), PDBookmarkGetAction(bm), *redirect->Appended, moved)) {
    bookmark.OpenDescendants(false);
    bookmark.SetAction(moved);
    ++redirect->Count;
  }
  return true;
}

bool CAcrobatDoc::RedirectLinksToAppendedFiles(const CExternalReferenceArray& references, int& linksChanged,
                                               int& bookmarksChanged) {
  linksChanged = bookmarksChanged = 0;
  if (!m_pdDoc) return false;
  CAppendedFileMap appended(10);
  for (INT_PTR i = 0; i < references.GetSize(); ++i) {
    if (references[i].AppendedAtPage >= 0) appended[LowerFile(references[i].File)] = references[i].AppendedAtPage;
  }
  appended[LowerFile(GetFilePathText())] = 0;
  ForEachAnnot(*this, [&](int, int, PDAnnot annot) {
    PDAction moved{};
    if (!IsValidLink(annot) || !RedirectAction(m_pdDoc, PDLinkAnnotGetAction(annot), appended, moved)) return;
    PDLinkAnnotRemoveAction(annot);
    PDLinkAnnotSetAction(annot, moved);
    ++linksChanged;
  });
  CRedirectContext context{&appended, 0};
  PDBookmark root{};
  CAcrobatBookmark::EnumDescendants(GetBookmarkRoot(root), RedirectBookmarkProc, &context, true);
  bookmarksChanged = context.Count;
  return true;
}

bool GetExternalReference(PDDoc doc, PDAction action, int index, CExternalReference& reference) {
  CAcrobatAction wrapper(action, doc);
  const int kind = wrapper.GetType();
  CStringW file, message;
  if (kind == 2 || kind == 3) {
    if (!wrapper.GetDestinationFile(file, message)) return false;
  } else if (kind == 7) {
    if (!wrapper.GetFileLink(file, DocumentFolder(doc))) return false;
  } else {
    return false;
  }
  reference.File = file;
  reference.Index = index;
  reference.Kind = kind;
  reference.Description.Empty();
  wrapper.GetDescriptionW(reference.Description, false, false, 9);
  reference.AppendedAtPage = -1;
  return true;
}

bool ExternalReferenceBookmarkProc(PDBookmark bm, void* context) {
  if (context == nullptr) return true;
  CExternalReference reference;
  if (GetExternalReference(CAcrobatBookmark(bm).GetDocument(), PDBookmarkGetAction(bm), -1, reference)) {
    static_cast<CExternalReferenceArray*>(context)->Add(reference);
  }
  return true;
}

bool CAcrobatDoc::GetExternalReferences(CExternalReferenceArray& references) {
  references.RemoveAll();
  ForEachAnnot(*this, [&](int, int index, PDAnnot annot) {
    CExternalReference reference;
    if (IsValidLink(annot) && GetExternalReference(m_pdDoc, PDLinkAnnotGetAction(annot), index, reference)) {
      references.Add(reference);
    }
  });
  PDBookmark root{};
  if (m_pdDoc) CAcrobatBookmark::EnumDescendants(GetBookmarkRoot(root), ExternalReferenceBookmarkProc, &references, true);
  return true;
}

bool CAcrobatDoc::RemoveLinksAndAttachments() {
  bool ok = true;
  DURING
    for (int p = 0; p < GetNumPages(); ++p) {
      CAcrobatPage page;
      if (!GetPage(page, p)) continue;
      for (int i = page.GetNumAnnots() - 1; i >= 0; --i) {
        PDAnnot annot{};
        page.GetAnnot(annot, i);
        if (!PDAnnotIsValid(annot)) continue;
        const ASAtom subtype = PDAnnotGetSubtype(annot);
        if (subtype == LinkAtom() || subtype == ASAtomFromString("FileAttachment")) page.RemoveAnnot(i);
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool NameLinkDestinationProc(int pageIndex, int, bool, PDAnnot annot, void* context) {
  if (context == nullptr) return true;
  auto* naming = static_cast<CLinkNamingContext*>(context);
  DURING
    const PDAction action = PDLinkAnnotGetAction(annot);
    if (IsActionOf(action, "GoTo")) {
      ++naming->Counts.Links;
      CStringW existing;
      PDViewDestination dest{};
      CGoToView view;
      if (CAcrobatAction::GetDestinationNameW(action, existing)) {
        ++naming->Counts.AlreadyNamed;
      } else if (ResolveGoTo(action, naming->Doc, dest, view)) {
        CStringW name;
        CAcrobatDoc doc(naming->Doc, true);
        CAcrobatPage page;
        if (doc.GetPage(page, pageIndex)) {
          ASFixedRect rect{}, viewRect{};
          PDAnnotGetRect(annot, &rect);
          if (page.PageToViewRect(rect, viewRect)) page.GetTextW(naming->WordFinder, viewRect, true, name, false, 0.5);
        }
        name.Trim();
        if (name.IsEmpty()) {
          name.Format(u"Page %d", view.page + 1);
        } else {
          CutAtLineBreakW(name);
        }
        bool reuse = false;
        while (FindNamedDestination(naming->Doc, name, true)) {
          if (IsSameNamedDestination(naming->Doc, name, &dest)) {
            reuse = true;
            break;
          }
          name += u"+";
        }
        if (!reuse) {
          const PDViewDestination named = CreateViewDestination(naming->Doc, view.page, view.fit, &view.rect, view.zoom);
          AddNamedDestination(naming->Doc, name, &named, false);
        }
        CAcrobatAction made;
        if (made.CreateGoToDest(naming->Doc, name)) {
          ++naming->Counts.Converted;
          PDLinkAnnotSetAction(annot, made.m_action);
          PDActionDestroy(action);
        }
      }
    }
  HANDLER
  END_HANDLER
  return true;
}

bool CAcrobatDoc::ConvertLinksToNamedDests(const CPageSelection& selection, LinkNameCounts& counts) {
  const ScopedWordFinder finder(m_pdDoc ? NewUnicodeWordFinder(m_pdDoc) : nullptr);
  CLinkNamingContext context{finder.Get(), m_pdDoc, LinkNameCounts()};
  bool ok = false;
  DURING
    ok = ProcessLinks(selection, NameLinkDestinationProc, nullptr, &context);
  HANDLER
    ok = false;
  END_HANDLER
  counts = context.Counts;
  return ok;
}

bool ResolvePlaceholderLinkProc(int, int, bool, PDAnnot annot, void* context) {
  if (context == nullptr) return true;
  const PDDoc doc = *static_cast<PDDoc*>(context);
  const PDAction action = PDLinkAnnotGetAction(annot);
  if (!IsActionOf(action, "URI")) return true;
  CStringW uri;
  CAcrobatAction(action, doc).GetURIW(uri);
  // Only an address that ends in the placeholder is one; others keep their look and target.
  CStringW number;
  if (!RegexGetGroupW(u"aaaa(\\d+)$", uri, 1, number)) return true;
  CLinkAppearance look;
  look.Reset();
  look.BorderWidth = 0;
  CAcrobatAnnot(annot).ApplyLinkAppearanceEx(look);
  const CosObj obj = CosDocGetObjByID(PDDocGetCosDoc(doc), static_cast<CosID>(wcstol(number, nullptr, 10)));
  PDAction copy{};
  if (CosObjGetType(obj) != CosNull) {
    const PDBookmark bm = PDBookmarkFromCosObj(obj);
    if (PDBookmarkIsValid(bm)) copy = CopyAction(PDBookmarkGetAction(bm), false);
  }
  if (PDActionIsValid(copy)) {
    PDLinkAnnotSetAction(annot, copy);
  } else {
    PDLinkAnnotRemoveAction(annot);
  }
  return true;
}

namespace {

void ReadAnnotRects(const CAcrobatPage& page, std::vector<ASFixedRect>& rects) {
  rects.assign(static_cast<size_t>(std::max(page.GetNumAnnots(), 0)), ASFixedRect{});
  for (size_t i = 0; i < rects.size(); ++i) {
    PDAnnot annot{};
    page.GetAnnot(annot, static_cast<int>(i));
    PDAnnotGetRect(annot, &rects[i]);
  }
}

}  // namespace

bool CopyLinkProc(int pageIndex, int, bool, PDAnnot annot, void* context) {
  if (context == nullptr) return true;
  auto* copy = static_cast<CLinkCopyContext*>(context);
  DURING
    PDViewDestination dest{};
    CGoToView view;
    const int t = ResolveGoTo(PDLinkAnnotGetAction(annot), copy->Source, dest, view) ? view.page + copy->Offset : -1;
    const int p = pageIndex + copy->Offset;
    CAcrobatAction made;
    if (t >= 0 && t <= copy->LastPage && p >= 0 && p <= copy->LastPage &&
        made.CreateGoToPage(copy->Target, t, view.fit, &view.rect, view.zoom)) {
      const PDAnnot link = PDAnnotFromCosObj(CosObjCopy(PDAnnotGetCosObj(annot), PDDocGetCosDoc(copy->Target), false));
      PDLinkAnnotSetAction(link, made.m_action);
      ASFixedRect linkRect{};
      PDAnnotGetRect(link, &linkRect);
      if (copy->PageIndex != p) {
        copy->Page = std::make_shared<CAcrobatPage>();  // the page before is let go
        copy->PageIndex = CAcrobatDoc(copy->Target, true).GetPage(*copy->Page, p) ? p : -1;
        copy->PageRects.clear();
      }
      if (copy->PageIndex == p) {
        CAcrobatPage& page = *copy->Page;
        std::vector<ASFixedRect>& rects = copy->PageRects;
        if (static_cast<int>(rects.size()) != page.GetNumAnnots()) ReadAnnotRects(page, rects);
        for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
          if (i >= static_cast<int>(rects.size()) || !FixedRectContainsRect(rects[i], linkRect)) continue;
          page.RemoveAnnot(i);
          // An annotation listed twice leaves the page at once from both places.
          if (page.GetNumAnnots() == static_cast<int>(rects.size()) - 1) {
            rects.erase(rects.begin() + i);
          } else {
            ReadAnnotRects(page, rects);
          }
        }
        page.AddAnnot(link);
        rects.push_back(linkRect);
        page.CommitContent();
      }
    }
  HANDLER
    copy->Page = nullptr;  // what failed half-way is read afresh by the next link
    copy->PageIndex = -1;
    copy->PageRects.clear();
  END_HANDLER
  return true;
}

bool ShiftLinkProc(int, int, bool, PDAnnot annot, void* context) {
  if (context == nullptr) return true;
  const auto* shift = static_cast<const CLinkShiftContext*>(context);
  DURING
    const PDAction action = PDLinkAnnotGetAction(annot);
    PDViewDestination dest{};
    CGoToView view;
    if (ResolveGoTo(action, shift->Doc, dest, view)) {
      const int t = view.page + shift->Offset;
      CAcrobatAction made;
      if (t >= 0 && t <= shift->LastPage && made.CreateGoToPage(shift->Doc, t, view.fit, &view.rect, view.zoom)) {
        PDLinkAnnotSetAction(annot, made.m_action);
        PDActionDestroy(action);
      }
    }
  HANDLER
  END_HANDLER
  return true;
}
