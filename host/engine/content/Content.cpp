#include "host/engine/content/Content.h"

#include <stdexcept>

namespace host {
namespace content {

void Content::Add(int index, std::shared_ptr<Element> element) {
  if (!element) return;
  if (index == kAppend || index >= Count() - 1) {
    elements.push_back(std::move(element));
  } else if (index < 0) {
    elements.insert(elements.begin(), std::move(element));
  } else {
    elements.insert(elements.begin() + index + 1, std::move(element));
  }
}

void Content::Remove(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("content element index");
  elements.erase(elements.begin() + index);
}

std::shared_ptr<Content> Content::Clone() const {
  auto copy = std::make_shared<Content>();
  copy->resources = resources;
  copy->fonts = fonts;
  for (const auto& e : elements) copy->elements.push_back(e->Clone());
  return copy;
}

Rect Content::BBox() const {
  Rect r;
  bool any = false;
  for (const auto& e : elements) {
    Rect b = e->BBox();
    if (b.Empty()) continue;
    if (!any) r = b;
    else r.Unite(b);
    any = true;
  }
  return r;
}

}  // namespace content
}  // namespace host
