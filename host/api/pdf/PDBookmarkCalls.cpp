// The PDModel table's bookmarks: handles of the items of the engine's outline tree.
#include "host/api/HostImpl.h"

#include <algorithm>
#include <cstring>

#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/Outlines.h"

namespace host {
namespace api {
namespace {

const PDBookmark kNullBookmark{0, 0};

CosObj ToCos(PDBookmark bookmark) { return CosObj{bookmark.a, bookmark.b}; }

// A bookmark as an item of its document's tree; `index` is kNone for the null bookmark and for
// objects that are not in the tree. A stale handle throws.
struct Item {
  PDDoc doc = nullptr;
  pdf::OutlineTree* tree = nullptr;
  int index = pdf::OutlineTree::kNone;

  PDBookmark HandleOf(int other) const {
    if (other == pdf::OutlineTree::kNone) return kNullBookmark;
    const CosObj obj = CosFromQpdf(doc, tree->Dict(other));
    return PDBookmark{obj.a, obj.b};
  }
};

Item Locate(PDBookmark bookmark) {
  Item item;
  if (IsNullHandle(ToCos(bookmark))) return item;
  QPDFObjectHandle dict = CosToQpdf(ToCos(bookmark));
  item.doc = PDDocOfCos(CosDocOf(ToCos(bookmark)));
  if (item.doc == nullptr || !dict.isDictionary()) return item;
  item.tree = &pdf::Outlines(CheckDoc(item.doc)->document);
  item.index = item.tree->Find(dict);
  return item;
}

bool Found(const Item& item) { return item.index != pdf::OutlineTree::kNone; }

}  // namespace

PDBookmark PDDocGetBookmarkRoot(PDDoc doc) {
  Item item;
  item.doc = doc;
  item.tree = &pdf::Outlines(doc->document);
  return item.tree->HasRoot() ? item.HandleOf(0) : kNullBookmark;
}

ASBool PDBookmarkIsValid(PDBookmark bookmark) {
  try {
    return Found(Locate(bookmark)) ? 1 : 0;
  } catch (const Error&) {
    return 0;
  }
}

CosObj PDBookmarkGetCosObj(PDBookmark bookmark) { return ToCos(bookmark); }

PDBookmark PDBookmarkFromCosObj(CosObj obj) { return PDBookmark{obj.a, obj.b}; }

PDBookmark PDBookmarkGetParent(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) ? item.HandleOf(item.tree->Parent(item.index)) : kNullBookmark;
}

PDBookmark PDBookmarkGetFirstChild(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) ? item.HandleOf(item.tree->FirstChild(item.index)) : kNullBookmark;
}

PDBookmark PDBookmarkGetNext(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) ? item.HandleOf(item.tree->Next(item.index)) : kNullBookmark;
}

PDBookmark PDBookmarkGetPrev(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) ? item.HandleOf(item.tree->Prev(item.index)) : kNullBookmark;
}

ASBool PDBookmarkHasChildren(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) && item.tree->FirstChild(item.index) != pdf::OutlineTree::kNone ? 1 : 0;
}

ASInt32 PDBookmarkGetTitle(PDBookmark bookmark, char* buffer, ASInt32 bufferSize) {
  Item item = Locate(bookmark);
  if (!Found(item)) return 0;
  const std::string bytes = item.tree->TitleBytes(item.index);
  const auto length = static_cast<ASInt32>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
  if (buffer == nullptr) return length;
  const ASInt32 copied = std::max(0, std::min(length, bufferSize));
  std::memcpy(buffer, bytes.data(), static_cast<size_t>(copied));
  return copied;
}

PDAction PDBookmarkGetAction(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  if (!Found(item)) return PDAction{0, 0};
  const CosObj action = CosFromQpdf(item.doc, item.tree->Action(item.index));
  return PDAction{action.a, action.b};
}

ASBool PDBookmarkIsOpen(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) && item.tree->IsOpen(item.index) ? 1 : 0;
}

void PDBookmarkSetOpen(PDBookmark bookmark, ASBool open) {
  Item item = Locate(bookmark);
  if (!Found(item)) throw Error(pdErrBadArgument);
  item.tree->SetOpen(item.doc->document, item.index, open != 0);
}

}  // namespace api
}  // namespace host
