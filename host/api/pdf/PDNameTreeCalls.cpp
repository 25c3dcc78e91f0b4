// The PDModel table's name trees over the engine's byte-keyed name trees, read once per document change.
#include "host/api/HostImpl.h"

#include <string>

#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/NameTrees.h"

namespace host {
namespace api {
namespace {

CosObj ToCos(PDNameTree tree) { return CosObj{tree.a, tree.b}; }

PDNameTree TreeHandle(PDDoc doc, QPDFObjectHandle root) {
  const CosObj obj = CosFromQpdf(doc, root);
  return PDNameTree{obj.a, obj.b};
}

const std::string& TreeName(ASAtom treeName) {
  const std::string& name = AtomText(treeName);
  if (treeName == ASAtomNull || name.empty()) throw Error(pdErrBadArgument);
  return name;
}

// The tree's root dictionary and its document; throws for the null tree and for anything else.
QPDFObjectHandle Root(PDNameTree tree, PDDoc* doc = nullptr) {
  QPDFObjectHandle root = CosToQpdf(ToCos(tree));
  if (!root.isDictionary()) throw Error(pdErrBadArgument);
  PDDoc owner = PDDocOfCos(CosDocOf(ToCos(tree)));
  if (owner == nullptr) throw Error(pdErrBadArgument);
  if (doc) *doc = owner;
  return root;
}

std::string KeyBytes(const char* key, ASInt32 keyLength) {
  if (keyLength < 0 || (key == nullptr && keyLength > 0)) throw Error(pdErrBadArgument);
  return std::string(key ? key : "", static_cast<size_t>(keyLength));
}

}  // namespace

PDNameTree PDDocGetNameTree(PDDoc doc, ASAtom treeName) {
  return TreeHandle(doc, pdf::NameTreeOf(DocQpdf(doc), TreeName(treeName)));
}

PDNameTree PDDocCreateNameTree(PDDoc doc, ASAtom treeName) {
  QPDFObjectHandle root = pdf::NameTreeOf(DocQpdf(doc), TreeName(treeName));
  if (root.isDictionary()) return TreeHandle(doc, root);
  root = pdf::MakeNameTree(DocQpdf(doc), TreeName(treeName));
  pdf::MarkChanged(doc->document);
  return TreeHandle(doc, root);
}

ASBool PDNameTreeIsValid(PDNameTree tree) {
  try {
    return !IsNullHandle(ToCos(tree)) && CosToQpdf(ToCos(tree)).isDictionary() ? 1 : 0;
  } catch (const Error&) {
    return 0;
  }
}

ASBool PDNameTreeGet(PDNameTree tree, const char* key, ASInt32 keyLength, CosObj* value) {
  PDDoc doc = nullptr;
  QPDFObjectHandle root = Root(tree, &doc);
  QPDFObjectHandle found;
  const bool present = pdf::NameTreeGet(doc->document, root, KeyBytes(key, keyLength), found);
  if (value) *value = present ? CosFromQpdf(doc, found) : NullCosObj();
  return present ? 1 : 0;
}

void PDNameTreePut(PDNameTree tree, CosObj key, CosObj value) {
  PDDoc doc = nullptr;
  QPDFObjectHandle root = Root(tree, &doc);
  QPDFObjectHandle keyObj = CosToQpdf(key);
  if (!keyObj.isString()) throw Error(cosErrBadType);
  if (!IsNullHandle(value) && CosDocOf(value) != CosDocOf(ToCos(tree))) throw Error(cosErrDocMismatch);
  pdf::NameTreePut(doc->document, root, keyObj.getStringValue(), CosToQpdf(value));
}

void PDNameTreeRemove(PDNameTree tree, const char* key, ASInt32 keyLength) {
  PDDoc doc = nullptr;
  QPDFObjectHandle root = Root(tree, &doc);
  pdf::NameTreeRemove(doc->document, root, KeyBytes(key, keyLength));
}

void PDNameTreeEnum(PDNameTree tree, PDNameTreeEnumProc proc, void* clientData) {
  if (proc == nullptr) throw Error(pdErrBadArgument);
  PDDoc doc = nullptr;
  QPDFObjectHandle root = Root(tree, &doc);
  pdf::NameTreeEnum(root, [&](QPDFObjectHandle key, QPDFObjectHandle value) {
    return proc(CosFromQpdf(doc, key), CosFromQpdf(doc, value), clientData) != 0;
  });
}

}  // namespace api
}  // namespace host
