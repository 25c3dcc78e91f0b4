#include "host/engine/pdf/NameTrees.h"

#include <set>

#include <qpdf/QPDF.hh>

namespace host {
namespace pdf {
namespace {

// A balanced tree of this depth would hold more entries than a file can.
const int kMaxTreeDepth = 64;

bool WalkNode(QPDFObjectHandle node, int depth, std::set<QPDFObjGen>& entered,
              const std::function<bool(QPDFObjectHandle, QPDFObjectHandle)>& visit) {
  if (!node.isDictionary() || depth > kMaxTreeDepth) return true;
  const QPDFObjGen id = node.getObjGen();
  const bool indirect = node.isIndirect();
  if (indirect && !entered.insert(id).second) return true;
  bool goOn = true;
  QPDFObjectHandle names = node.getKey("/Names");
  if (names.isArray()) {
    const int count = names.getArrayNItems();
    for (int i = 0; goOn && i + 1 < count; i += 2) {
      QPDFObjectHandle key = names.getArrayItem(i);
      if (key.isString()) goOn = visit(key, names.getArrayItem(i + 1));
    }
  }
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (kids.isArray()) {
    const int count = kids.getArrayNItems();
    for (int i = 0; goOn && i < count; ++i) goOn = WalkNode(kids.getArrayItem(i), depth + 1, entered, visit);
  }
  if (indirect) entered.erase(id);
  return goOn;
}

}  // namespace

QPDFObjectHandle NameTreeRoot(Document& doc, const std::string& key) {
  QPDFObjectHandle names = doc.Qpdf().getRoot().getKey("/Names");
  if (!names.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle tree = names.getKey("/" + key);
  return tree.isDictionary() ? tree : QPDFObjectHandle::newNull();
}

void WalkNameTree(QPDFObjectHandle root, const std::function<bool(QPDFObjectHandle, QPDFObjectHandle)>& visit) {
  std::set<QPDFObjGen> entered;
  WalkNode(root, 0, entered, visit);
}

}  // namespace pdf
}  // namespace host
