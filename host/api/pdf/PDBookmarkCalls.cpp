// The PDModel table's bookmarks: handles of the items of the engine's outline tree.
#include "host/api/HostImpl.h"

#include <algorithm>
#include <cstring>

#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/OutlineEdits.h"
#include "host/engine/pdf/Outlines.h"
#include "host/engine/core/FixedPoint.h"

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

// A bookmark to change: a dictionary of an open document, in its tree or not.
struct Target {
  PDDoc doc;
  QPDFObjectHandle dict;
  pdf::Document& Doc() const { return doc->document; }
};

Target Writable(PDBookmark bookmark) {
  if (IsNullHandle(ToCos(bookmark))) throw Error(pdErrBadArgument);
  Target target{PDDocOfCos(CosDocOf(ToCos(bookmark))), CosToQpdf(ToCos(bookmark))};
  if (target.doc == nullptr || !target.dict.isDictionary()) throw Error(pdErrBadArgument);
  CheckDoc(target.doc);
  return target;
}

// Two bookmarks of one document.
Target SameDoc(const Target& a, PDBookmark b) {
  Target other = Writable(b);
  if (other.doc != a.doc) throw Error(pdErrBadArgument);
  return other;
}

PDBookmark HandleIn(PDDoc doc, QPDFObjectHandle dict) {
  const CosObj obj = CosFromQpdf(doc, dict);
  return PDBookmark{obj.a, obj.b};
}

std::string Bytes(const char* text, ASInt32 length) {
  if (length < 0 || (text == nullptr && length > 0)) throw Error(pdErrBadArgument);
  return length == 0 ? std::string() : std::string(text, static_cast<size_t>(length));
}

void Link(PDBookmark anchor, PDBookmark item, pdf::OutlinePlace place) {
  Target at = Writable(anchor);
  Target moved = SameDoc(at, item);
  pdf::LinkOutlineItem(at.Doc(), moved.dict, at.dict, place);
}

}  // namespace

PDBookmark PDDocGetBookmarkRoot(PDDoc doc) {
  Item item;
  item.doc = doc;
  // An empty root is no change that needs saving.
  const bool unchanged = doc->flagsRevision == doc->document.revision;
  pdf::OutlineRoot(doc->document);
  if (unchanged) doc->flagsRevision = doc->document.revision;
  item.tree = &pdf::Outlines(doc->document);
  return item.HandleOf(0);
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

PDBookmark PDBookmarkAddNewChild(PDBookmark parent, const char* title) {
  Target target = Writable(parent);
  QPDFObjectHandle child = pdf::NewOutlineItem(target.Doc(), title == nullptr ? std::string() : std::string(title));
  pdf::LinkOutlineItem(target.Doc(), child, target.dict, pdf::OutlinePlace::LastChild);
  return HandleIn(target.doc, child);
}

void PDBookmarkAddChild(PDBookmark parent, PDBookmark child) { Link(parent, child, pdf::OutlinePlace::LastChild); }
void PDBookmarkAddNext(PDBookmark bookmark, PDBookmark newNext) { Link(bookmark, newNext, pdf::OutlinePlace::After); }
void PDBookmarkAddPrev(PDBookmark bookmark, PDBookmark newPrev) { Link(bookmark, newPrev, pdf::OutlinePlace::Before); }

void PDBookmarkUnlink(PDBookmark bookmark) {
  Target target = Writable(bookmark);
  pdf::UnlinkOutlineItem(target.Doc(), target.dict);
}

void PDBookmarkDestroy(PDBookmark bookmark) {
  Target target = Writable(bookmark);
  pdf::DestroyOutlineItem(target.Doc(), target.dict);
}

void PDBookmarkSetTitle(PDBookmark bookmark, const char* title, ASInt32 length) {
  Target target = Writable(bookmark);
  pdf::SetOutlineTitle(target.Doc(), target.dict, Bytes(title, length));
}

void PDBookmarkSetAction(PDBookmark bookmark, PDAction action) {
  Target target = Writable(bookmark);
  const CosObj cos{action.a, action.b};
  if (IsNullHandle(cos) || PDDocOfCos(CosDocOf(cos)) != target.doc) throw Error(pdErrBadArgument);
  pdf::SetOutlineAction(target.Doc(), target.dict, CosToQpdf(cos));
}

void PDBookmarkRemoveAction(PDBookmark bookmark) {
  Target target = Writable(bookmark);
  pdf::RemoveOutlineAction(target.Doc(), target.dict);
}

ASInt32 PDBookmarkGetFlags(PDBookmark bookmark) { return pdf::OutlineFlags(Writable(bookmark).dict); }

void PDBookmarkSetFlags(PDBookmark bookmark, ASInt32 flags) {
  Target target = Writable(bookmark);
  pdf::SetOutlineFlags(target.Doc(), target.dict, flags);
}

void PDBookmarkGetColor(PDBookmark bookmark, PDColorValue color) {
  if (color == nullptr) throw Error(pdErrBadArgument);
  double rgb[3];
  pdf::OutlineColor(Writable(bookmark).dict, rgb);
  *color = PDColorValueRec{PDDeviceRGB, {DoubleToFixed(rgb[0]), DoubleToFixed(rgb[1]), DoubleToFixed(rgb[2]), 0}};
}

void PDBookmarkSetColor(PDBookmark bookmark, PDColorValue color) {
  Target target = Writable(bookmark);
  if (color == nullptr) throw Error(pdErrBadArgument);
  double c[4];
  for (int i = 0; i < 4; ++i) c[i] = FixedToDouble(color->value[i]);
  double rgb[3];
  switch (color->space) {
    case PDDeviceGray:
      rgb[0] = rgb[1] = rgb[2] = c[0];
      break;
    case PDDeviceRGB:
      std::copy(c, c + 3, rgb);
      break;
    case PDDeviceCMYK:
      for (int i = 0; i < 3; ++i) rgb[i] = (1 - std::min(1.0, c[i])) * (1 - std::min(1.0, c[3]));
      break;
    default:
      throw Error(pdErrBadArgument);
  }
  pdf::SetOutlineColor(target.Doc(), target.dict, rgb);
}

PDBookmark PDBookmarkGetByTitle(PDBookmark bookmark, const char* title, ASInt32 length, ASInt32 maxDepth) {
  Item item = Locate(bookmark);
  if (!Found(item)) return kNullBookmark;
  QPDFObjectHandle found = pdf::FindOutlineByTitle(item.doc->document, item.tree->Dict(item.index), Bytes(title, length), maxDepth);
  return found.isDictionary() ? HandleIn(item.doc, found) : kNullBookmark;
}

ASBool PDBookmarkEqual(PDBookmark a, PDBookmark b) { return a.a == b.a && a.b == b.b ? 1 : 0; }

ASInt32 PDBookmarkGetIndent(PDBookmark bookmark) {
  Item item = Locate(bookmark);
  return Found(item) ? pdf::OutlineIndent(item.doc->document, item.tree->Dict(item.index)) : 0;
}

}  // namespace api
}  // namespace host
