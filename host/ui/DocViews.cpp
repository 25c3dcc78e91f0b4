#include "host/ui/DocViews.h"

#include <deque>
#include <memory>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/core/HostText.h"
#include "host/api/core/Notifications.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "platform/win/Utf.h"

namespace host {
namespace ui {
namespace {

struct Views {
  // Records stay until the process ends so that a stale handle is recognised instead of read after free.
  std::deque<std::unique_ptr<_t_AVDoc>> all;
  std::vector<_t_AVDoc*> open;  // oldest first; the last is the active view
};

Views& State() {
  static Views views;
  return views;
}

// The view takes over one count on the document: an acquired one, or the one its own open made.
AVDoc NewView(PDDoc doc, std::u16string title) {
  Views& views = State();
  views.all.push_back(std::make_unique<_t_AVDoc>());
  _t_AVDoc* view = views.all.back().get();
  view->doc = doc;
  view->title = std::move(title);
  view->pageView.view = view;
  view->window.view = view;
  views.open.push_back(view);
  host::FireNotification<AVDocDidOpenNPROTO>(AVDocDidOpenNSEL, static_cast<AVDoc>(view), ASInt32{0});
  host::FireNotification<AVAppFrontDocDidChangeNPROTO>(AVAppFrontDocDidChangeNSEL, static_cast<AVDoc>(view));
  return view;
}

std::u16string TitleOf(PDDoc doc, const ASText tempTitle) {
  if (tempTitle != nullptr) return host::TextValue(tempTitle);
  const std::u16string& path = doc->windowsPath;
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

AVDoc OpenOnDocument(PDDoc pdDoc, const ASText tempTitle) {
  host::CheckDoc(pdDoc);
  std::u16string title = TitleOf(pdDoc, tempTitle);
  host::AcquireDocument(pdDoc);
  return NewView(pdDoc, std::move(title));
}

}  // namespace

_t_AVDoc* CheckView(AVDoc view) {
  if (view == nullptr || !view->open) throw host::Error(genErrBadParm);
  return view;
}

bool FindViewWithSelection(const SelectionData* data) {
  for (const _t_AVDoc* view : State().open) {
    if (view->selection.data.get() == data && data->type == hostimpl::ASAtomFromString("Text")) return true;
  }
  return false;
}

size_t OpenViewCount() { return State().open.size(); }

void CloseAllViews() {
  while (!State().open.empty()) hostimpl::AVDocClose(State().open.back(), true);
}

std::vector<std::string>& UnsettledCallLog() {
  static std::vector<std::string> log;
  return log;
}

}  // namespace ui
}  // namespace host

namespace host {
namespace api {

using host::ui::CheckView;
using host::ui::State;

void AVAppEnumDocs(AVDocEnumProc enumProc, void* clientData) {
  if (enumProc == nullptr) throw host::Error(genErrBadParm);
  // A copy: the procedure may open or close views.
  const std::vector<_t_AVDoc*> open = State().open;
  for (_t_AVDoc* view : open) {
    if (view->open && !enumProc(view, clientData)) break;
  }
}

ASBool AVDocClose(AVDoc doc, ASBool) {
  _t_AVDoc* view = CheckView(doc);
  auto& open = State().open;
  const bool wasActive = !open.empty() && open.back() == view;
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (*it == view) {
      open.erase(it);
      break;
    }
  }
  view->open = false;
  PDDoc pdDoc = view->doc;
  view->doc = nullptr;
  // The view's count: the last one closes the document (always so for a view that opened its file).
  host::ReleaseDocument(pdDoc);
  if (wasActive) host::FireNotification<AVAppFrontDocDidChangeNPROTO>(AVAppFrontDocDidChangeNSEL, AVAppGetActiveDoc());
  return true;
}

PDDoc AVDocGetPDDoc(AVDoc doc) { return CheckView(doc)->doc; }

AVDoc AVDocFromPDDoc(PDDoc pdDoc) {
  for (_t_AVDoc* view : State().open) {
    if (view->doc == pdDoc) return view;
  }
  return nullptr;
}

AVDoc AVDocOpenFromPDDoc(PDDoc pdDoc, const ASText tempTitle) {
  return host::ui::OpenOnDocument(pdDoc, tempTitle);
}

AVDoc AVAppGetActiveDoc() { return State().open.empty() ? nullptr : State().open.back(); }

AVDoc AVDocOpenFromFile(ASPathName pathName, ASFileSys fileSys, const ASText tempTitle) {
  PDDoc pdDoc = PDDocOpen(pathName, fileSys, nullptr, true);
  std::u16string title;
  try {
    title = host::ui::TitleOf(pdDoc, tempTitle);
  } catch (...) {
    host::ReleaseDocument(pdDoc);
    throw;
  }
  return host::ui::NewView(pdDoc, std::move(title));
}

AVDoc AVDocOpenFromPDDocWithParams(PDDoc pdDoc, const ASText tempTitle) {
  return host::ui::OpenOnDocument(pdDoc, tempTitle);
}

void AVDocGetTitle(AVDoc doc, ASText title) { host::SetTextValue(title, CheckView(doc)->title); }

AVPageView AVDocGetPageView(AVDoc doc) { return &CheckView(doc)->pageView; }

ASInt32 AVPageViewGetPageNum(AVPageView pageView) {
  if (pageView == nullptr) throw host::Error(genErrBadParm);
  CheckView(pageView->view);
  return pageView->pageNum;
}

void* AVDocUnsettledCall50(AVDoc doc, void*) {
  _t_AVDoc* view = CheckView(doc);
  host::ui::UnsettledCallLog().push_back("AVDocUnsettledCall50 " + QvUtf16ToUtf8(view->title));
  return nullptr;
}

void* AVAppUnsettledCall483(void*, ASInt32 flag) {
  host::ui::UnsettledCallLog().push_back("AVAppUnsettledCall483 " + std::to_string(flag));
  return nullptr;
}

void AVDocPerformAction(AVDoc doc, PDAction action) {
  _t_AVDoc* view = CheckView(doc);
  if (!PDActionIsValid(action)) throw host::Error(pdErrBadArgument);
  const ASAtom subtype = PDActionGetSubtype(action);
  if (subtype != ASAtomFromString("GoTo")) {
    view->performedActions.push_back(ASAtomGetString(subtype));
    return;
  }
  const PDViewDestination dest = PDViewDestResolve(PDActionGetDest(action), view->doc);
  if (!PDViewDestIsValid(dest)) throw host::Error(pdErrBadArgument);
  ASInt32 page = -1;
  PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
  AVPageViewGoTo(&view->pageView, page);
}

void AVPageViewGoTo(AVPageView pageView, ASInt32 pageNum) {
  if (pageView == nullptr) throw host::Error(genErrBadParm);
  _t_AVDoc* view = CheckView(pageView->view);
  const ASInt32 count = PDDocGetNumPages(view->doc);
  if (pageNum < 0 || pageNum >= count) throw host::Error(genErrBadParm);
  if (pageView->pageNum == pageNum) return;
  pageView->pageNum = pageNum;
  host::FireNotification<AVPageViewDidChangeNPROTO>(AVPageViewDidChangeNSEL, pageView, ASInt16{0});
}

AVWindow AVDocGetAVWindow(AVDoc doc) { return &CheckView(doc)->window; }

void AVWindowGetTitle(AVWindow win, ASText title) {
  if (win == nullptr) throw host::Error(genErrBadParm);
  host::SetTextValue(title, CheckView(win->view)->title);
}

AVDoc AVPageViewGetAVDoc(AVPageView pageView) {
  if (pageView == nullptr) throw host::Error(genErrBadParm);
  return CheckView(pageView->view);
}

}  // namespace api
}  // namespace host
