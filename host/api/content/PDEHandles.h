// Handles of the page-content editing interface over the content model. A handle names one model
// object (content, element, font, clip, colour space, graphics state). Handles a caller creates or
// acquires are counted and released with PDERelease; handles a content hands out (its elements,
// their clips, fonts and nested contents) are borrowed and live as long as the handle that gave them.
#pragma once

#include "host/engine/content/Content.h"

#include "platform/hostapi/PDETypes.h"
#include "platform/hostapi/PDTypes.h"

#include <memory>
#include <vector>

struct _t_PDEObject {
  int kind = kPDEUnknown;
  int refs = 0;       // counted references of callers
  int lent = 0;       // handles that lent this one out
  std::shared_ptr<host::content::Element> element;
  std::shared_ptr<host::content::Content> content;
  std::shared_ptr<host::content::Font> font;
  std::shared_ptr<host::content::Clip> clip;
  host::content::ColorSpec colorSpace;      // for colour spaces: family and resource
  host::content::ResourceRef extGState;     // for extended graphics states
  std::string name;                         // for system encodings: the CMap or base encoding
  PDDoc doc = nullptr;                      // the document a page content belongs to
  CosDoc cosDoc = nullptr;                  // the object document the handle's objects belong to
  QPDFObjectHandle page;                    // the page of a page content
  bool contentAsked = false;                // its content was asked for (and so may have been changed)
  QPDFObjectHandle form;                    // the XObject of a form's content
  std::vector<PDEObject> borrowed;          // handles this one lent out
};

namespace host {
namespace content {

// A new counted handle (references 1).
PDEObject NewHandle(int kind);
// The handle for a model object, lent by `owner` (borrowed: no reference for the caller).
PDEObject LendElement(PDEObject owner, const std::shared_ptr<Element>& element);
PDEObject LendContent(PDEObject owner, const std::shared_ptr<Content>& content);
PDEObject LendFont(PDEObject owner, const std::shared_ptr<Font>& font);
PDEObject LendClip(PDEObject owner, const std::shared_ptr<Clip>& clip);
PDEObject LendColorSpace(PDEObject owner, const ColorSpec& color);
PDEObject LendExtGState(PDEObject owner, const ResourceRef& gs);
// Adds and drops a counted reference; the last release frees the handle and what it lent.
void Acquire(PDEObject h);
void Release(PDEObject h);
// Checks a handle; throws peErrWrongPDEOType (or genErrBadParm for null) when it is not of a kind.
PDEObject Check(PDEObject h);
PDEObject CheckKind(PDEObject h, int kind);
int KindOf(PDEObject h);
// The element of an element handle, typed.
template <class T>
T& ElementOf(PDEObject h, int kind) {
  return static_cast<T&>(*CheckKind(h, kind)->element);
}
// The content of a content, container, group or form handle (a form's content is read on demand).
std::shared_ptr<Content> ContentOf(PDEObject h);
// Forgets the content a page keeps between acquisitions (when the page record goes).
void DropPageContent(PDPage page);
// Number of live handles (for tests of balanced releases).
size_t LiveHandles();

}  // namespace content
}  // namespace host
