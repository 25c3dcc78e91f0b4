// Name trees (the catalog's /Names entries: /Dests, /EmbeddedFiles, ...) read and written over QPDF
// objects with keys compared as raw bytes, so that a key in UTF-16 and one in PDFDocEncoding stay two
// keys. Every walk remembers the nodes it entered and goes at most kMaxNameTreeDepth levels down, so a
// tree whose /Kids lead back into itself is read as far as it is a tree.
#pragma once

#include <functional>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace host {
namespace pdf {

constexpr int kMaxNameTreeDepth = 64;

// Whether an entry has the key; `value` receives the first one's value in reading order (a node's
// /Names before its /Kids), a null object when there is none.
bool NameTreeGet(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& value);
// Calls `proc` with each key (a string) and value in reading order until it answers false. The entries
// are gathered first, so `proc` may change the tree.
void NameTreeEnum(QPDFObjectHandle root, const std::function<bool(QPDFObjectHandle, QPDFObjectHandle)>& proc);
// Replaces the value of the first entry with the key, or inserts the entry in byte order into the leaf
// whose /Limits take it and widens the /Limits on the way down.
void NameTreePut(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle value);
// Removes the first entry with the key; false when there is none.
bool NameTreeRemove(QPDFObjectHandle root, const std::string& key);

// The catalog's /Names dictionary's entry `name` (without slash); a null object when there is none.
QPDFObjectHandle NameTreeOf(QPDF& q, const std::string& name);
// The same, made (an empty tree, with a /Names dictionary in the catalog when needed) when missing.
QPDFObjectHandle MakeNameTree(QPDF& q, const std::string& name);

}  // namespace pdf
}  // namespace host
