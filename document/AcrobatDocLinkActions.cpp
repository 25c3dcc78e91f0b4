// Go-to actions made for a link annotation or a bookmark of the document and handed to it; once set, the
// host action belongs to its target.
#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "document/NamedDestinations.h"
#include "platform/hostapi/HostCalls.h"

namespace {

bool SetOnLink(PDAnnot link, CAcrobatAction& action, bool made) {
  if (made) PDLinkAnnotSetAction(link, action.m_action);
  return made;
}

bool SetOnBookmark(PDBookmark bm, CAcrobatAction& action, bool made) {
  if (made) PDBookmarkSetAction(bm, action.m_action);
  return made;
}

}  // namespace

bool CAcrobatDoc::SetLinkGoToRemoteView(const CStringW& file, PDAnnot link, PDViewDestination dest, int page) {
  CAcrobatAction action;
  return SetOnLink(link, action, action.CreateGoToRemoteView(file, GetPathName(), m_pdDoc, dest, page));
}

bool CAcrobatDoc::SetLinkGoToRemoteViewEx(const CStringW& file, PDAnnot link, int page, ASAtom fitType,
                                          const ASFixedRect* rect, ASFixed zoom) {
  CAcrobatAction action;
  return SetOnLink(link, action, action.CreateGoToRemoteViewEx(m_pdDoc, file, GetPathName(), page, fitType, rect, zoom));
}

bool CAcrobatDoc::SetLinkGoToNamedDest(PDAnnot link, const CStringW& name, int page, ASAtom fitType,
                                       const ASFixedRect* rect, ASFixed zoom) {
  if (!FindNamedDestination(m_pdDoc, name, true)) {
    const PDViewDestination dest = CreateViewDestination(m_pdDoc, page, fitType, rect, zoom);
    AddNamedDestination(m_pdDoc, name, &dest, false);
  }
  CAcrobatAction action;
  return SetOnLink(link, action, action.CreateGoToDest(m_pdDoc, name));
}

bool CAcrobatDoc::SetLinkGoToPage(PDAnnot link, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  CAcrobatAction action;
  return SetOnLink(link, action, action.CreateGoToPage(m_pdDoc, page, fitType, rect, zoom));
}

bool CAcrobatDoc::SetLinkGoToRemoteNamed(const CStringW& file, PDAnnot link, const CStringW& name) {
  CAcrobatAction action;
  return SetOnLink(link, action, action.CreateGoToRemoteNamed(file, m_pdDoc, name));
}

bool CAcrobatDoc::SetLinkGoToRemotePage(const CStringW& file, PDAnnot link, PDViewDestination dest, int page) {
  CAcrobatAction action;
  return SetOnLink(link, action, action.CreateGoToRemotePage(file, m_pdDoc, dest, page));
}

bool CAcrobatDoc::SetBookmarkGoToRemoteView(const CStringW& file, PDBookmark bm, PDViewDestination dest, int page) {
  CAcrobatAction action;
  return SetOnBookmark(bm, action, action.CreateGoToRemoteView(file, GetPathName(), m_pdDoc, dest, page));
}

bool CAcrobatDoc::SetBookmarkGoToPage(PDBookmark bm, int page, ASAtom fitType, const ASFixedRect* rect, ASFixed zoom) {
  CAcrobatAction action;
  return SetOnBookmark(bm, action, action.CreateGoToPage(m_pdDoc, page, fitType, rect, zoom));
}

bool CAcrobatDoc::SetBookmarkGoToRemoteNamed(const CStringW& file, PDBookmark bm, const CStringW& name) {
  CAcrobatAction action;
  return SetOnBookmark(bm, action, action.CreateGoToRemoteNamed(file, m_pdDoc, name));
}

bool CAcrobatDoc::SetBookmarkGoToRemotePage(const CStringW& file, PDBookmark bm, PDViewDestination dest, int page) {
  CAcrobatAction action;
  return SetOnBookmark(bm, action, action.CreateGoToRemotePage(file, m_pdDoc, dest, page));
}
