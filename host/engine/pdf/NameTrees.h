// Name trees of the catalog's /Names dictionary: the root of a tree and a walk over its entries.
#pragma once

#include <functional>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

// The root dictionary of the tree under /Names /<key>; a null object when there is none.
QPDFObjectHandle NameTreeRoot(Document& doc, const std::string& key);

// Every key (a string; other keys are skipped with their value) and value of the tree, leaf by leaf in
// the order of /Kids. A /Kids entry that leads back to a node being walked, and nodes deeper than any
// real tree, are not entered. Stops when the visitor returns false.
void WalkNameTree(QPDFObjectHandle root, const std::function<bool(QPDFObjectHandle key, QPDFObjectHandle value)>& visit);

}  // namespace pdf
}  // namespace host
