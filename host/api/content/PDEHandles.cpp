#include "host/api/content/PDEHandles.h"

#include "host/engine/core/Error.h"
#include "platform/hostapi/ASErrors.h"
#include "platform/hostapi/HostException.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace host {
namespace content {

namespace {

std::unordered_set<PDEObject>& Live() {
  static std::unordered_set<PDEObject> live;
  return live;
}

// The one handle of each model object (element, content, font, clip).
std::unordered_map<const void*, PDEObject>& ByTarget() {
  static std::unordered_map<const void*, PDEObject> map;
  return map;
}

const void* TargetOf(PDEObject h) {
  if (h->element) return h->element.get();
  if (h->content) return h->content.get();
  if (h->font) return h->font.get();
  if (h->clip) return h->clip.get();
  return nullptr;
}

void Free(PDEObject h) {
  Live().erase(h);
  if (const void* t = TargetOf(h)) {
    auto it = ByTarget().find(t);
    if (it != ByTarget().end() && it->second == h) ByTarget().erase(it);
  }
  std::vector<PDEObject> lent;
  lent.swap(h->borrowed);
  delete h;
  for (PDEObject b : lent) {
    if (!Live().count(b)) continue;
    --b->lent;
    if (b->refs <= 0 && b->lent <= 0) Free(b);
  }
}

PDEObject Lend(PDEObject owner, PDEObject h) {
  Check(owner);
  // One handle per model object: asking twice, or through another owner, gives the same handle.
  if (const void* t = TargetOf(h)) {
    auto it = ByTarget().find(t);
    if (it != ByTarget().end()) {
      PDEObject existing = it->second;
      delete h;
      if (std::find(owner->borrowed.begin(), owner->borrowed.end(), existing) == owner->borrowed.end()) {
        owner->borrowed.push_back(existing);
        ++existing->lent;
      }
      return existing;
    }
    Live().insert(h);
    h->lent = 1;
    h->cosDoc = owner->cosDoc;
    h->doc = owner->doc;
    owner->borrowed.push_back(h);
    ByTarget()[t] = h;
    return h;
  }
  for (PDEObject b : owner->borrowed) {
    if (b->kind == h->kind && b->element == h->element && b->content == h->content && b->font == h->font && b->clip == h->clip &&
        (h->kind != kPDEColorSpace || (b->colorSpace.family == h->colorSpace.family && b->colorSpace.space.name == h->colorSpace.space.name)) &&
        (h->kind != kPDEExtGState || b->extGState.name == h->extGState.name)) {
      delete h;
      return b;
    }
  }
  Live().insert(h);
  h->lent = 1;
  h->cosDoc = owner->cosDoc;
  h->doc = owner->doc;
  owner->borrowed.push_back(h);
  return h;
}

int KindOfElement(const Element& e) {
  switch (e.Kind()) {
    case kKindText: return kPDEText;
    case kKindPath: return kPDEPath;
    case kKindImage: return kPDEImage;
    case kKindForm: return kPDEForm;
    case kKindPostScript: return kPDEPS;
    case kKindXObject: return kPDEXObject;
    case kKindMarkedPoint: return kPDEPlace;
    case kKindContainer: return kPDEContainer;
    case kKindShading: return kPDEShading;
    case kKindGroup: return kPDEGroup;
    default: return kPDEUnknown;
  }
}

}  // namespace

PDEObject NewHandle(int kind) {
  PDEObject h = new _t_PDEObject();
  h->kind = kind;
  h->refs = 1;
  Live().insert(h);
  return h;
}

PDEObject LendElement(PDEObject owner, const std::shared_ptr<Element>& element) {
  if (!element) return nullptr;
  PDEObject h = new _t_PDEObject();
  h->kind = KindOfElement(*element);
  h->element = element;
  return Lend(owner, h);
}

PDEObject LendContent(PDEObject owner, const std::shared_ptr<Content>& content) {
  if (!content) return nullptr;
  PDEObject h = new _t_PDEObject();
  h->kind = kPDEContent;
  h->content = content;
  return Lend(owner, h);
}

PDEObject LendFont(PDEObject owner, const std::shared_ptr<Font>& font) {
  if (!font) return nullptr;
  PDEObject h = new _t_PDEObject();
  h->kind = kPDEFont;
  h->font = font;
  return Lend(owner, h);
}

PDEObject LendClip(PDEObject owner, const std::shared_ptr<Clip>& clip) {
  if (!clip) return nullptr;
  PDEObject h = new _t_PDEObject();
  h->kind = kPDEClip;
  h->clip = clip;
  return Lend(owner, h);
}

PDEObject LendColorSpace(PDEObject owner, const ColorSpec& color) {
  PDEObject h = new _t_PDEObject();
  h->kind = kPDEColorSpace;
  h->colorSpace = color;
  return Lend(owner, h);
}

PDEObject LendExtGState(PDEObject owner, const ResourceRef& gs) {
  PDEObject h = new _t_PDEObject();
  h->kind = kPDEExtGState;
  h->extGState = gs;
  return Lend(owner, h);
}

void Acquire(PDEObject h) { ++Check(h)->refs; }

void Release(PDEObject h) {
  if (!h) return;
  Check(h);
  if (--h->refs <= 0 && h->lent <= 0) Free(h);
}

PDEObject Check(PDEObject h) {
  if (!h) throw host::Error(genErrBadParm);
  if (!Live().count(h)) throw host::Error(peErrUnknownPDEOType);
  // Handles made by the create calls become the handle of their object once used.
  if (const void* t = TargetOf(h)) ByTarget().emplace(t, h);
  return h;
}

PDEObject CheckKind(PDEObject h, int kind) {
  Check(h);
  if (h->kind != kind) throw host::Error(peErrWrongPDEOType);
  if (!h->element && kind != kPDEContent && kind != kPDEFont && kind != kPDEClip && kind != kPDEColorSpace && kind != kPDEExtGState &&
      kind != kPDESysEncoding) {
    throw host::Error(peErrWrongPDEOType);
  }
  return h;
}

int KindOf(PDEObject h) { return Check(h)->kind; }

std::shared_ptr<Content> ContentOf(PDEObject h) {
  Check(h);
  if (h->kind == kPDEContent && h->content) {
    h->contentAsked = true;
    return h->content;
  }
  if (h->kind == kPDEContainer) return static_cast<ContainerElement&>(*h->element).content;
  if (h->kind == kPDEGroup) return static_cast<GroupElement&>(*h->element).content;
  if (h->kind == kPDEForm) return static_cast<FormElement&>(*h->element).GetContent();
  throw host::Error(peErrWrongPDEOType);
}

size_t LiveHandles() { return Live().size(); }

}  // namespace content
}  // namespace host
