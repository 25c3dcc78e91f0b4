#include "host/engine/pdf/PageOps.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/core/Error.h"
#include "host/engine/core/WalkGuard.h"
#include "host/engine/pdf/CosObjects.h"
#include "host/engine/pdf/Destinations.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/ObjectViews.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"

namespace host {
namespace pdf {
namespace {

void Require(Document& doc, PDPermReqOpr opr) {
  if (PermRequest(doc, PDPermReqObjPage, opr) != PDPermReqGranted) throw Error(pdErrPermissionDenied);
}

// Places `page` (of this document or a foreign one) so that it follows page `afterIndex`.
void Place(Document& doc, QPDFObjectHandle page, ASInt32 afterIndex) {
  QPDF& q = doc.Qpdf();
  const auto& pages = Pages(doc);
  if (afterIndex < 0 || pages.empty()) {
    q.addPage(page, true);
  } else if (static_cast<size_t>(afterIndex) >= pages.size() - 1) {
    q.addPage(page, false);
  } else {
    q.addPageAt(page, false, pages.at(static_cast<size_t>(afterIndex)));
  }
  PagesChanged(doc);
}

ASInt32 NormaliseAfter(Document& doc, ASInt32 afterIndex) {
  auto n = static_cast<ASInt32>(Pages(doc).size());
  if (afterIndex == PDLastPage) return n - 1;
  if (afterIndex == PDBeforeFirstPage) return -1;
  if (afterIndex < -1 || afterIndex >= n) throw Error(pdErrBadPageIndex);
  return afterIndex;
}

// The pages of `source` to copy, read from a QPDF whose pages have not been copied into `doc` yet:
// QPDF hands out one copy per foreign object, so pages inserted a second time come from a fresh
// reading of the source. Stream data is copied at once, so no source stays open for the target.
struct SourcePageSet {
  std::shared_ptr<Buffer> bytes;  // of a fresh reading: outlives the QPDF that reads it
  std::shared_ptr<QPDF> owner;
  std::vector<QPDFObjectHandle> pages;
};

void ReadAfresh(QPDF& source, SourcePageSet& set) {
  QPDFWriter writer(source);
  writer.setOutputMemory();
  writer.setPreserveEncryption(false);
  writer.write();
  set.bytes = writer.getBufferSharedPointer();
  set.owner = std::make_shared<QPDF>();
  set.owner->setSuppressWarnings(true);
  set.owner->processMemoryFile("copy", reinterpret_cast<const char*>(set.bytes->getBuffer()), set.bytes->getSize());
  set.owner->setImmediateCopyFrom(true);
}

SourcePageSet SourcePagesOf(Document& doc, Document& source, ASInt32 start, ASInt32 count) {
  if (PermRequest(source, PDPermReqObjDoc, PDPermReqOprExport) != PDPermReqGranted) throw Error(pdErrPermissionDenied);
  auto n = static_cast<ASInt32>(Pages(source).size());
  if (count == PDAllPages) count = n - start;
  if (start < 0 || count < 0 || start > n || count > n - start) throw Error(pdErrBadPageIndex);
  SourcePageSet set;
  set.owner = source.qpdf;
  if (count == 0) return set;
  FailAs(pdErrBadFile, [&] {
    // Attributes inherited from the source tree would be lost on the way: put them on the pages.
    EndObjectViews(source);
    source.qpdf->pushInheritedAttributesToPage();
    const auto& all = Pages(source);
    std::vector<QPDFObjectHandle> chosen(all.begin() + start, all.begin() + start + count);
    auto& copied = doc.copiedPages[source.qpdf->getUniqueId()];
    bool again = &doc == &source;
    for (auto& page : chosen) again = again || copied.count(page.getObjGen()) > 0;
    if (!again) {
      source.qpdf->setImmediateCopyFrom(true);
      for (auto& page : chosen) copied.insert(page.getObjGen());
      set.pages = std::move(chosen);
      return;
    }
    ReadAfresh(*source.qpdf, set);
    std::vector<QPDFObjectHandle> fresh = set.owner->getAllPages();
    set.pages.assign(fresh.begin() + start, fresh.begin() + start + count);
  });
  return set;
}

// Copies of the pages without their annotations: annotations are copied once every page has its copy,
// so that links and /P entries leading to any inserted page reach its copy.
std::vector<QPDFObjectHandle> CopyPages(Document& doc, std::vector<QPDFObjectHandle>& pages) {
  QPDF& q = doc.Qpdf();
  std::vector<QPDFObjectHandle> copies;
  copies.reserve(pages.size());
  for (auto page : pages) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    struct Restore {
      QPDFObjectHandle page, annots;
      ~Restore() {
        if (!annots.isNull()) page.replaceKey("/Annots", annots);
      }
    } restore{page, annots};
    if (!annots.isNull()) page.removeKey("/Annots");
    copies.push_back(CopyForeignObject(q, page));
  }
  return copies;
}

// Whether QPDF's form helper may copy a page's annotations: it copies each annotation, the top field above
// each and the form's default resources on their own, and none of them may be a page-tree node (see
// CopyForeignObject), which only a damaged or hostile file puts there.
bool FormHelperCanCopy(QPDFObjectHandle form, QPDFObjectHandle annots) {
  if (form.getKey("/DR").isPagesObject()) return false;
  WalkGuard guard;  // parent chains may loop
  for (QPDFObjectHandle annot : annots.aitems()) {
    for (QPDFObjectHandle node = annot; node.isDictionary() && guard.Enter(node); node = node.getKey("/Parent")) {
      if (node.isPagesObject()) return false;
    }
  }
  return true;
}

// The annotations of the source pages onto their copies; widgets join the target's form (fields renamed
// where their names clash), references to pages that were not copied become null.
void CopyAnnotations(Document& doc, std::vector<QPDFObjectHandle>& pages,
                     std::vector<QPDFObjectHandle>& copies) {
  if (pages.empty()) return;
  QPDF& from = pages.front().getQPDF();
  QPDF& q = doc.Qpdf();
  // Without fields to join, each annotation is copied once, as it is: the form helper makes two copies
  // of each, the first left behind, and new appearance streams (a manual's links cost three times over).
  QPDFObjectHandle form = from.getRoot().getKey("/AcroForm");
  std::unique_ptr<QPDFAcroFormDocumentHelper> sourceForm, targetForm;
  if (form.isDictionary() && form.hasKey("/Fields")) {
    sourceForm = std::make_unique<QPDFAcroFormDocumentHelper>(from);
    targetForm = std::make_unique<QPDFAcroFormDocumentHelper>(q);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    QPDFObjectHandle annots = pages[i].getKey("/Annots");
    if (!annots.isArray() || annots.getArrayNItems() == 0) continue;
    if (targetForm && FormHelperCanCopy(form, annots)) {
      targetForm->fixCopiedAnnotations(copies[i], pages[i], *sourceForm);
      continue;
    }
    QPDFObjectHandle copied = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (annot.isStream()) continue;  // no annotation
      if (!annot.isIndirect()) annot = from.makeIndirectObject(annot);
      copied.appendItem(CopyForeignObject(q, annot));
    }
    copies[i].replaceKey("/Annots", copied);
  }
}

// The explicit destination array an annotation leads to (its /Dest, or its GoTo action's /D); null for
// anything else.
QPDFObjectHandle ExplicitTarget(QPDFObjectHandle annot) {
  QPDFObjectHandle dest = annot.getKey("/Dest");
  if (dest.isNull()) {
    QPDFObjectHandle action = annot.getKey("/A");
    if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) dest = action.getKey("/D");
  }
  dest = UnwrapDestination(dest);
  return dest.isArray() ? dest : QPDFObjectHandle::newNull();
}

// Remembers, for each copied explicit destination, the source page it named: the split resolves copied
// links against their source (ResolveInSource), also those whose page stayed behind.
void RecordDestOrigins(Document& doc, Document& source, QPDF& from, std::vector<QPDFObjectHandle>& pages,
                       std::vector<QPDFObjectHandle>& copies) {
  // Pages read from the source itself have their numbers there; a fresh reading of it is indexed once.
  std::map<QPDFObjGen, int> freshIndex;
  auto pageNumber = [&](QPDFObjectHandle page) {
    if (&from == source.qpdf.get()) return static_cast<int>(PageNumberOf(source, page));
    if (freshIndex.empty()) {
      const std::vector<QPDFObjectHandle>& all = from.getAllPages();
      for (size_t p = 0; p < all.size(); ++p) freshIndex[all[p].getObjGen()] = static_cast<int>(p);
    }
    auto found = freshIndex.find(page.getObjGen());
    return found == freshIndex.end() ? -1 : found->second;
  };
  auto dictionaries = [](QPDFObjectHandle annots) {
    std::vector<QPDFObjectHandle> found;
    if (annots.isArray()) {
      for (auto& annot : annots.aitems()) {
        if (annot.isDictionary()) found.push_back(annot);
      }
    }
    return found;
  };
  for (size_t i = 0; i < pages.size(); ++i) {
    std::vector<QPDFObjectHandle> originals = dictionaries(pages[i].getKey("/Annots"));
    if (originals.empty()) continue;
    std::vector<QPDFObjectHandle> copied = dictionaries(copies[i].getKey("/Annots"));
    if (copied.size() != originals.size()) continue;
    for (size_t k = 0; k < originals.size(); ++k) {
      QPDFObjectHandle target = ExplicitTarget(originals[k]);
      if (target.isNull() || target.getArrayNItems() == 0 || !target.getArrayItem(0).isIndirect()) continue;
      QPDFObjectHandle copy = ExplicitTarget(copied[k]);
      if (copy.isNull()) continue;
      const int index = pageNumber(target.getArrayItem(0));
      if (index < 0) continue;
      doc.copiedDestOrigins[copy.getObjectPtr()] = {copy, source.qpdf->getUniqueId(), index};
    }
  }
}

// The destination a link or GoTo action names: its /Dest, or its action's /D.
void ReplaceNamedTarget(QPDFObjectHandle annot, std::map<std::string, QPDFObjectHandle>& explicitOf) {
  auto replace = [&](QPDFObjectHandle holder, const char* key) {
    QPDFObjectHandle dest = holder.getKey(key);
    std::string name;
    if (dest.isName()) {
      name = dest.getName().substr(1);
    } else if (dest.isString()) {
      name = dest.getStringValue();
    } else {
      return;
    }
    auto found = explicitOf.find(name);
    if (found != explicitOf.end()) holder.replaceKey(key, found->second.shallowCopy());
  };
  if (!annot.isDictionary()) return;
  replace(annot, "/Dest");
  QPDFObjectHandle action = annot.getKey("/A");
  if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) replace(action, "/D");
}

}  // namespace

// The named destinations of a document in the order they are read (its catalog's /Dests dictionary, then
// its /Dests name tree), and for each page the entries that lead to it.
class NamedDestinationIndex {
 public:
  NamedDestinationIndex(QPDF& q, unsigned long long revision) : m_qpdfId(q.getUniqueId()), m_revision(revision) {
    QPDFObjectHandle dests = q.getRoot().getKey("/Dests");
    if (dests.isDictionary()) {
      for (auto& item : dests.ditems()) Add(item.first.substr(1), item.second);
    }
    QPDFObjectHandle tree = NameTreeOf(q, "Dests");
    if (tree.isDictionary()) {
      NameTreeEnum(tree, [&](QPDFObjectHandle key, QPDFObjectHandle value) {
        Add(key.getStringValue(), value);
        return true;
      });
    }
  }

  bool Describes(QPDF& q, unsigned long long revision) const {
    return q.getUniqueId() == m_qpdfId && revision == m_revision;
  }

  // The entries that lead to any of `pages`, in the order they were read.
  std::vector<std::pair<std::string, QPDFObjectHandle>> LeadingTo(const std::vector<QPDFObjectHandle>& pages) const {
    std::vector<size_t> found;
    for (const QPDFObjectHandle& page : pages) {
      if (!page.isIndirect()) continue;
      auto entries = m_byPage.find(page.getObjGen());
      if (entries != m_byPage.end()) found.insert(found.end(), entries->second.begin(), entries->second.end());
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::pair<std::string, QPDFObjectHandle>> entries;
    for (size_t i : found) entries.push_back(m_entries[i]);
    return entries;
  }

 private:
  void Add(const std::string& name, QPDFObjectHandle value) {
    QPDFObjectHandle array = UnwrapDestination(value);
    if (!array.isArray() || array.getArrayNItems() == 0) return;
    QPDFObjectHandle page = array.getArrayItem(0);
    if (!page.isIndirect()) return;
    m_byPage[page.getObjGen()].push_back(m_entries.size());
    m_entries.emplace_back(name, value);
  }

  unsigned long long m_qpdfId;
  unsigned long long m_revision;
  std::vector<std::pair<std::string, QPDFObjectHandle>> m_entries;
  std::map<QPDFObjGen, std::vector<size_t>> m_byPage;
};

namespace {

// The named destinations of `from` that lead to `pages`. A split copies the pages of one document one at
// a time: the index of the document's names is read once for all its copies, not once for each.
std::vector<std::pair<std::string, QPDFObjectHandle>> NamedDestinationsTo(Document& source, QPDF& from,
                                                                           const std::vector<QPDFObjectHandle>& pages) {
  if (&from != source.qpdf.get()) return NamedDestinationIndex(from, 0).LeadingTo(pages);
  if (!source.namedDestinations || !source.namedDestinations->Describes(from, source.revision)) {
    source.namedDestinations = std::make_shared<NamedDestinationIndex>(from, source.revision);
  }
  return source.namedDestinations->LeadingTo(pages);
}

// Named destinations of the source (catalog dictionary and name tree) that lead to copied pages join the
// target's /Dests tree. A name the target already uses keeps its meaning there; the copied links and
// actions that use the incoming name get its explicit destination instead.
void CopyNamedDestinations(Document& doc, Document& source, QPDF& from, std::vector<QPDFObjectHandle>& pages,
                           std::vector<QPDFObjectHandle>& copies) {
  QPDF& q = doc.Qpdf();
  std::map<std::string, QPDFObjectHandle> explicitOf;
  std::set<std::string> added;
  std::vector<std::pair<std::string, QPDFObjectHandle>> adding;
  for (auto& entry : NamedDestinationsTo(source, from, pages)) {
    if (added.count(entry.first) || explicitOf.count(entry.first)) continue;
    QPDFObjectHandle value = entry.second.isIndirect() ? entry.second : from.makeIndirectObject(entry.second);
    QPDFObjectHandle copy = CopyForeignObject(q, value);
    if (!NamedDestinationValue(doc, QPDFObjectHandle::newString(entry.first)).isNull()) {
      explicitOf[entry.first] = UnwrapDestination(copy);
      continue;
    }
    adding.emplace_back(entry.first, copy);
    added.insert(entry.first);
  }
  if (!adding.empty()) NameTreePutAll(doc, MakeNameTree(q, "Dests"), std::move(adding));
  if (explicitOf.empty()) return;
  for (auto& copy : copies) {
    QPDFObjectHandle annots = copy.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (auto& annot : annots.aitems()) ReplaceNamedTarget(annot, explicitOf);
  }
}

}  // namespace

QPDFObjectHandle CreatePage(Document& doc, ASInt32 afterIndex, const Box& mediaBox) {
  Require(doc, PDPermReqOprCreate);
  afterIndex = NormaliseAfter(doc, afterIndex);
  QPDF& q = doc.Qpdf();
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  double l = mediaBox.llx, b = mediaBox.lly, r = mediaBox.urx, t = mediaBox.ury;
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                   std::min(l, r), std::min(b, t), std::max(l, r), std::max(b, t))));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  page.replaceKey("/Contents", q.newStream(std::string()));
  page = q.makeIndirectObject(page);
  Place(doc, page, afterIndex);
  return page;
}

void DeletePages(Document& doc, ASInt32 first, ASInt32 last) {
  Require(doc, PDPermReqOprDelete);
  const auto& pages = Pages(doc);
  auto n = static_cast<ASInt32>(pages.size());
  if (first < 0 || last < first || last >= n) throw Error(pdErrBadPageIndex);
  if (last - first + 1 >= n) throw Error(pdErrBadArgument);  // a document keeps one page
  std::vector<QPDFObjectHandle> doomed(pages.begin() + first, pages.begin() + last + 1);
  QPDF& q = doc.Qpdf();
  for (auto& page : doomed) q.removePage(page);
  PagesChanged(doc);
}

void MovePage(Document& doc, ASInt32 afterIndex, ASInt32 pageToMove) {
  Require(doc, PDPermReqOprReorder);
  afterIndex = NormaliseAfter(doc, afterIndex);
  QPDFObjectHandle page = PageAt(doc, pageToMove);
  if (afterIndex == pageToMove || afterIndex == pageToMove - 1) return;
  QPDFObjectHandle anchor = afterIndex >= 0 ? PageAt(doc, afterIndex) : QPDFObjectHandle();
  QPDF& q = doc.Qpdf();
  q.removePage(page);
  PagesChanged(doc);
  if (anchor.isInitialized()) {
    q.addPageAt(page, false, anchor);
  } else {
    q.addPage(page, true);
  }
  PagesChanged(doc);
}

void InsertPages(Document& doc, ASInt32 afterIndex, Document& source, ASInt32 start, ASInt32 count) {
  Require(doc, PDPermReqOprInsert);
  afterIndex = NormaliseAfter(doc, afterIndex);
  SourcePageSet set = SourcePagesOf(doc, source, start, count);
  std::vector<QPDFObjectHandle>& chosen = set.pages;
  if (chosen.empty()) return;
  QPDF& q = doc.Qpdf();
  QPDFObjectHandle anchor = afterIndex >= 0 ? Pages(doc).at(static_cast<size_t>(afterIndex)) : QPDFObjectHandle();
  // QPDF's page list changes with every page placed, also when a later one fails.
  std::vector<QPDFObjectHandle> copies;
  struct ListChanged {
    Document& doc;
    ASInt32 afterIndex;
    const std::vector<QPDFObjectHandle>* placed;  // every page, once all are in
    ~ListChanged() { placed ? PagesInserted(doc, afterIndex, *placed) : PagesChanged(doc); }
  } changed{doc, afterIndex, nullptr};
  FailAs(pdErrBadFile, [&] {
    copies = CopyPages(doc, chosen);
    // Each page goes right after the one placed before it (the first after the anchor, or to the
    // front): QPDF renumbers the pages behind each one placed, which are none when appending.
    QPDFObjectHandle previous = anchor;
    for (QPDFObjectHandle& copy : copies) {
      if (previous.isInitialized()) {
        q.addPageAt(copy, false, previous);
      } else {
        q.addPage(copy, true);
      }
      previous = copy;
    }
    changed.placed = &copies;
    CopyAnnotations(doc, chosen, copies);
    RecordDestOrigins(doc, source, *set.owner, chosen, copies);
    CopyNamedDestinations(doc, source, *set.owner, chosen, copies);
  });
  MarkChanged(doc);
}

void ReplacePages(Document& doc, ASInt32 first, Document& source, ASInt32 start, ASInt32 count, bool mergeTextAnnots) {
  Require(doc, PDPermReqOprModify);
  SourcePageSet set = SourcePagesOf(doc, source, start, count);
  std::vector<QPDFObjectHandle>& chosen = set.pages;
  auto n = static_cast<ASInt32>(Pages(doc).size());
  if (first < 0 || first + static_cast<ASInt32>(chosen.size()) > n) throw Error(pdErrBadPageIndex);
  if (chosen.empty()) return;
  QPDF& q = doc.Qpdf();
  FailAs(pdErrBadFile, [&] {
    std::vector<QPDFObjectHandle> copies = CopyPages(doc, chosen);
    for (size_t i = 0; i < copies.size(); ++i) {
      // The target page keeps its identity (links, bookmarks and fields that lead to it) and its
      // annotations; what it shows comes from the source page.
      QPDFObjectHandle target = PageAt(doc, first + static_cast<ASInt32>(i));
      for (const char* key : {"/Contents", "/Resources", "/MediaBox", "/CropBox", "/BleedBox", "/TrimBox",
                              "/ArtBox", "/Rotate", "/UserUnit", "/Group"}) {
        QPDFObjectHandle value = copies[i].getKey(key);
        if (value.isNull()) {
          target.removeKey(key);
        } else {
          target.replaceKey(key, value);
        }
      }
      if (!mergeTextAnnots) continue;
      QPDFObjectHandle sourceAnnots = chosen[i].getKey("/Annots");
      if (!sourceAnnots.isArray()) continue;
      QPDFObjectHandle annots = target.getKey("/Annots");
      if (!annots.isArray()) {
        annots = QPDFObjectHandle::newArray();
        target.replaceKey("/Annots", annots);
      }
      for (auto& annot : sourceAnnots.aitems()) {
        if (!annot.isDictionary() || !annot.getKey("/Subtype").isNameAndEquals("/Text")) continue;
        QPDFObjectHandle note = annot.isIndirect() ? CopyForeignObject(q, annot) : annot.shallowCopy();
        note.replaceKey("/P", target);
        annots.appendItem(note);
      }
    }
  });
  MarkChanged(doc);
}

}  // namespace pdf
}  // namespace host
