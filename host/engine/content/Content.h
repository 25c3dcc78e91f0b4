// An editable content: the elements of a page, a form XObject, a marked-content container or a
// group, in painting order, with the resources they were read with.
#pragma once

#include "host/engine/content/Elements.h"
#include "host/engine/content/Font.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <vector>

namespace host {
namespace content {

// Fonts read from one document, shared by its contents.
struct FontCache {
  std::map<QPDFObjGen, std::shared_ptr<Font>> fonts;
};

class Content {
 public:
  // Insertion positions: after the last element, or before the first.
  static constexpr int kAppend = 0x7FFFFFFE;
  static constexpr int kInsertFirst = -1;

  std::vector<std::shared_ptr<Element>> elements;
  mutable QPDFObjectHandle resources;  // what names in the content were resolved against
  std::shared_ptr<FontCache> fonts;

  int Count() const { return static_cast<int>(elements.size()); }
  // The element at an index; throws std::out_of_range for a bad index.
  std::shared_ptr<Element> Get(int index) const { return elements.at(static_cast<size_t>(index)); }
  // Inserts after the element at index (kAppend appends, kInsertFirst or any index below 0 inserts first).
  void Add(int index, std::shared_ptr<Element> element);
  // Removes the element at an index; throws std::out_of_range for a bad index.
  void Remove(int index);
  // A copy whose elements are copies.
  std::shared_ptr<Content> Clone() const;
  // The union of the elements' boxes; empty when there are none.
  Rect BBox() const;
};

}  // namespace content
}  // namespace host
