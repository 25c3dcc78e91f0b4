#include "host/ui/PageViews.h"

#include <algorithm>
#include <cmath>

#include "host/api/HostImpl.h"
#include "host/api/pdf/DocHandles.h"
#include "host/api/words/WordCache.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/pdf/PageTree.h"
#include "host/ui/DocViews.h"

namespace host {
namespace ui {
namespace {

_t_AVPageView* CheckPageView(AVPageView pageView) {
  if (pageView == nullptr) throw host::Error(genErrBadParm);
  CheckView(pageView->view);
  return pageView;
}

ASInt32 Round(double x) { return static_cast<ASInt32>(std::lround(x)); }

// Text selections made for documents and not yet set on a view; one whose document closed is dropped
// when the next is made.
std::vector<std::unique_ptr<SelectionData>>& DocumentTextSelections() {
  static std::vector<std::unique_ptr<SelectionData>> made;
  return made;
}

bool IsDocumentTextSelection(const SelectionData* data) {
  const auto& made = DocumentTextSelections();
  return std::any_of(made.begin(), made.end(), [&](const auto& m) { return m.get() == data; });
}

// A text selection that the handle names: a view's current one, or one made for a document.
SelectionData* CheckTextSelect(PDTextSelect textSelect) {
  auto* data = reinterpret_cast<SelectionData*>(textSelect);
  if (data == nullptr || !(FindViewWithSelection(data) || IsDocumentTextSelection(data)))
    throw host::Error(genErrBadParm);
  return data;
}

// A "Text" selection of the quadrilaterals (not empty) on the page, bounded by their rectangle.
std::unique_ptr<SelectionData> NewTextSelection(ASInt32 page, std::vector<ASFixedQuad> quads) {
  auto data = std::make_unique<SelectionData>();
  data->type = hostimpl::ASAtomFromString("Text");
  data->page = page;
  data->quads = std::move(quads);
  ASFixed xs[4], ys[4];
  data->rect = ASFixedRect{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};
  for (const ASFixedQuad& q : data->quads) {
    xs[0] = q.tl.h, xs[1] = q.tr.h, xs[2] = q.bl.h, xs[3] = q.br.h;
    ys[0] = q.tl.v, ys[1] = q.tr.v, ys[2] = q.bl.v, ys[3] = q.br.v;
    for (int i = 0; i < 4; ++i) {
      data->rect.left = std::min(data->rect.left, xs[i]);
      data->rect.right = std::max(data->rect.right, xs[i]);
      data->rect.bottom = std::min(data->rect.bottom, ys[i]);
      data->rect.top = std::max(data->rect.top, ys[i]);
    }
  }
  return data;
}

// The quadrilateral's bounds overlap the rectangle (page space) with some area.
bool QuadMeets(const words::Quad& q, const pdf::Box& r) {
  const double xs[4] = {q.tl.x, q.tr.x, q.bl.x, q.br.x}, ys[4] = {q.tl.y, q.tr.y, q.bl.y, q.br.y};
  const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
  const double bottom = *std::min_element(ys, ys + 4), top = *std::max_element(ys, ys + 4);
  return std::min(right, r.urx) > std::max(left, r.llx) && std::min(top, r.ury) > std::max(bottom, r.lly);
}

}  // namespace

PDTextSelect SetTextSelection(AVDoc view, ASInt32 page, const std::vector<ASFixedQuad>& quads, bool highlight) {
  _t_AVDoc* doc = CheckView(view);
  if (quads.empty()) throw host::Error(genErrBadParm);
  doc->selection.data = NewTextSelection(page, quads);
  doc->selection.highlighted = highlight;
  return reinterpret_cast<PDTextSelect>(doc->selection.data.get());
}

std::unique_ptr<SelectionData> TakeDocumentTextSelection(const _t_AVDoc* view, const void* data) {
  auto& made = DocumentTextSelections();
  auto it = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.get() == data; });
  if (it == made.end() || (*it)->doc != view->doc) return nullptr;
  std::unique_ptr<SelectionData> taken = std::move(*it);
  made.erase(it);
  taken->doc = nullptr;
  return taken;
}

AVDevRect PageRectToDevice(AVPageView pageView, const ASFixedRect& rect) {
  _t_AVDoc* view = CheckPageView(pageView)->view;
  QPDFObjectHandle page = pdf::PageAt(DocOf(view->doc), pageView->pageNum);
  pdf::Box crop;
  pdf::PageBox(page, "CropBox", crop);
  const pdf::Box r = pdf::FromFixedRect(rect);
  // Each corner of the page-space rectangle in the displayed page, y downwards.
  double xs[2], ys[2];
  const double px[2] = {r.llx, r.urx}, py[2] = {r.lly, r.ury};
  for (int i = 0; i < 2; ++i) {
    switch (pdf::PageRotate(page)) {
      case 90:
        xs[i] = py[i] - crop.lly;
        ys[i] = px[i] - crop.llx;
        break;
      case 180:
        xs[i] = crop.urx - px[i];
        ys[i] = py[i] - crop.lly;
        break;
      case 270:
        xs[i] = crop.ury - py[i];
        ys[i] = crop.urx - px[i];
        break;
      default:
        xs[i] = px[i] - crop.llx;
        ys[i] = crop.ury - py[i];
        break;
    }
  }
  const double scale = pageView->state.zoom / 65536.0;
  return AVDevRect{Round(scale * std::min(xs[0], xs[1])), Round(scale * std::min(ys[0], ys[1])),
                   Round(scale * std::max(xs[0], xs[1])), Round(scale * std::max(ys[0], ys[1]))};
}

}  // namespace ui
}  // namespace host

namespace host {
namespace api {

using host::ui::CheckPageView;

void AVPageViewBeginOperation(AVPageView pageView) {
  host::ui::PageViewState& state = CheckPageView(pageView)->state;
  ++state.openOperations;
  ++state.operations;
}

void AVPageViewEndOperation(AVPageView pageView) {
  host::ui::PageViewState& state = CheckPageView(pageView)->state;
  if (state.openOperations == 0) throw host::Error(genErrBadParm);
  --state.openOperations;
}

void* AVPageViewCreateSelectionData(AVPageView pageView, ASAtom selType, const ASFixedRect* pageRect) {
  if (pageRect == nullptr || selType == ASAtomNull) throw host::Error(genErrBadParm);
  host::ui::PageViewState& state = CheckPageView(pageView)->state;
  auto data = std::make_unique<host::ui::SelectionData>();
  data->type = selType;
  data->page = pageView->pageNum;
  data->rect = *pageRect;
  state.madeSelections.push_back(std::move(data));
  return state.madeSelections.back().get();
}

ASBool AVDocSetSelection(AVDoc doc, ASAtom selType, void* selData, ASBool highlight) {
  _t_AVDoc* view = host::ui::CheckView(doc);
  auto& made = view->pageView.state.madeSelections;
  auto it = std::find_if(made.begin(), made.end(), [&](const auto& data) { return data.get() == selData; });
  if (it != made.end()) {
    if ((*it)->type != selType) return false;
    view->selection.data = std::move(*it);
    made.erase(it);
  } else {
    if (selType != ASAtomFromString("Text")) return false;
    std::unique_ptr<host::ui::SelectionData> text = host::ui::TakeDocumentTextSelection(view, selData);
    if (!text) return false;
    view->selection.data = std::move(text);
  }
  view->selection.highlighted = highlight != 0;
  return true;
}

PDTextSelect PDDocCreateTextSelect(PDDoc doc, ASInt32 pageNum, const ASFixedRect* boundingRect) {
  if (boundingRect == nullptr) throw host::Error(genErrBadParm);
  auto& made = host::ui::DocumentTextSelections();
  made.erase(std::remove_if(made.begin(), made.end(), [](const auto& m) { return host::DocumentReferences(m->doc) == 0; }),
             made.end());
  const pdf::Box area = pdf::FromFixedRect(*boundingRect);
  const std::shared_ptr<words::PageWords> page = words::WordCache::Get(doc, pageNum, words::WordOptions());
  std::vector<ASFixedQuad> quads;
  for (PDWord word : page->positionOrder) {
    if (host::ui::QuadMeets(word->quad, area)) quads.push_back(words::ToFixedQuad(word->quad));
  }
  if (quads.empty()) return nullptr;
  std::unique_ptr<host::ui::SelectionData> data = host::ui::NewTextSelection(pageNum, std::move(quads));
  data->doc = doc;
  made.push_back(std::move(data));
  return reinterpret_cast<PDTextSelect>(made.back().get());
}

ASAtom AVDocGetSelectionType(AVDoc doc) {
  const _t_AVDoc* view = host::ui::CheckView(doc);
  return view->selection.data ? view->selection.data->type : ASAtomNull;
}

void* AVDocGetSelection(AVDoc doc) { return host::ui::CheckView(doc)->selection.data.get(); }

ASBool AVDocClearSelection(AVDoc doc, ASBool) {
  _t_AVDoc* view = host::ui::CheckView(doc);
  if (!view->selection.data) return false;
  view->selection.data.reset();
  view->selection.highlighted = false;
  return true;
}

void PDTextSelectEnumQuads(PDTextSelect textSelect, PDTextSelectEnumQuadProc enumProc, void* procObj) {
  if (enumProc == nullptr) throw host::Error(genErrBadParm);
  const host::ui::SelectionData* data = host::ui::CheckTextSelect(textSelect);
  for (const ASFixedQuad& quad : data->quads) {
    if (!enumProc(procObj, data->page, quad)) break;
  }
}

void PDTextSelectGetBoundingRect(PDTextSelect textSelect, ASFixedRect* boundRectP) {
  if (boundRectP == nullptr) throw host::Error(genErrBadParm);
  *boundRectP = host::ui::CheckTextSelect(textSelect)->rect;
}

ASInt32 PDTextSelectGetPage(PDTextSelect textSelect) { return host::ui::CheckTextSelect(textSelect)->page; }

void AVPageViewRectToDevice(AVPageView pageView, const ASFixedRect* pageRect, AVDevRect* devRect) {
  if (pageRect == nullptr || devRect == nullptr) throw host::Error(genErrBadParm);
  *devRect = host::ui::PageRectToDevice(pageView, *pageRect);
}

void AVPageViewScrollToRect(AVPageView pageView, const AVDevRect* rect, ASBool favorLeft, ASBool favorTop,
                            ASInt16 margin) {
  if (rect == nullptr) throw host::Error(genErrBadParm);
  host::ui::PageViewState& state = CheckPageView(pageView)->state;
  state.revealed = true;
  state.revealedRect = *rect;
  state.revealFavorLeft = favorLeft != 0;
  state.revealFavorTop = favorTop != 0;
  state.revealMargin = margin;
}

void AVPageViewZoomTo(AVPageView pageView, AVZoomType zoomType, ASFixed scale) {
  host::ui::PageViewState& state = CheckPageView(pageView)->state;
  if (zoomType < 0 || (zoomType == AVZoomNoVary && scale <= 0)) throw host::Error(genErrBadParm);
  state.zoomType = zoomType;
  if (zoomType == AVZoomNoVary) state.zoom = scale;
}

void AVDocSetViewMode(AVDoc doc, PDPageMode mode) {
  _t_AVDoc* view = host::ui::CheckView(doc);
  if (mode < PDDontCare || mode > PDUseAttachments) throw host::Error(genErrBadParm);
  view->viewMode = mode;
}

void AVPageViewInvalidateRect(AVPageView pageView, const AVDevRect*) { CheckPageView(pageView)->state.invalid = true; }

void AVPageViewDrawNow(AVPageView pageView) {
  host::ui::PageViewState& state = CheckPageView(pageView)->state;
  if (!state.invalid) return;
  state.invalid = false;
  ++state.draws;
}

}  // namespace api
}  // namespace host
