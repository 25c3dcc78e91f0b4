// The PDModel table's name trees. A tree handle is the handle of its root dictionary, so it lives as
// long as the document's objects.
#include "host/api/HostImpl.h"

#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/NameTrees.h"

namespace host {
namespace api {
namespace {

CosObj AsCos(PDNameTree tree) { return CosObj{tree.a, tree.b}; }

}  // namespace

PDNameTree PDDocGetNameTree(PDDoc doc, ASAtom theTree) {
  QPDFObjectHandle root = pdf::NameTreeRoot(doc->document, AtomText(theTree));
  if (root.isNull()) return PDNameTree{0, 0};
  const CosObj obj = CosFromQpdf(doc, root);
  return PDNameTree{obj.a, obj.b};
}

ASBool PDNameTreeIsValid(PDNameTree tree) {
  if (IsNullHandle(AsCos(tree))) return 0;
  try {
    return CosToQpdf(AsCos(tree)).isDictionary() ? 1 : 0;
  } catch (const Error&) {
    return 0;
  }
}

void PDNameTreeEnum(PDNameTree tree, CosObjEnumProc proc, void* clientData) {
  if (!proc) throw Error(pdErrBadArgument);
  const CosObj root = AsCos(tree);
  if (IsNullHandle(root)) throw Error(pdErrBadArgument);
  CosDoc doc = CosDocOf(root);
  pdf::WalkNameTree(CosToQpdf(root), [&](QPDFObjectHandle key, QPDFObjectHandle value) {
    return proc(CosFromQpdf(doc, key), CosFromQpdf(doc, value), clientData) != 0;
  });
}

}  // namespace api
}  // namespace host
