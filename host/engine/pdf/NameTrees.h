// Name trees (the catalog's /Names entries: /Dests, /EmbeddedFiles, ...) read and written over QPDF
// objects with keys compared as raw bytes, so that a key in UTF-16 and one in PDFDocEncoding stay two
// keys. Every walk remembers the nodes it entered and goes at most kMaxNameTreeDepth levels down, so a
// tree whose /Kids lead back into itself is read as far as it is a tree.
//
// A tree is first judged whole: when every node's keys lie within its /Limits, kids come in key order,
// leaves are sorted and no node is entered twice, lookups go down by /Limits and insertions keep it so
// (leaves and nodes split past kNameTreeNodeSize entries, /Limits exact at every level, the root without
// them); until the first insertion or removal, lookups search a list of where each key was judged to be
// instead. Any other tree is read as before: all nodes in reading order, the first entry of a key winning.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace host {
namespace pdf {

struct Document;

constexpr int kMaxNameTreeDepth = 64;
// Entries of a leaf (kids of a node) past which it splits.
constexpr int kNameTreeNodeSize = 64;

// One tree as read through one object: its judgement (and, for a tree that is not sound, the first
// entry of each key) is made on first use and kept while the tree changes only through this object.
class NameTree {
 public:
  // The objects a judgement rests on: the nodes and their /Names, /Kids and /Limits arrays, held so that
  // no other object takes the address of one while the reading lasts.
  using Parts = std::unordered_map<const QPDFObject*, QPDFObjectHandle>;

  explicit NameTree(QPDFObjectHandle root) : m_root(std::move(root)) {}

  bool Get(const std::string& key, QPDFObjectHandle& value);
  void Put(const std::string& key, QPDFObjectHandle value);
  // The entries as one Put after another would leave the tree; into a sound tree, the entries bound for
  // one leaf go in together.
  void PutAll(std::vector<std::pair<std::string, QPDFObjectHandle>> entries);
  bool Remove(const std::string& key);
  // Whether lookups go down by /Limits (see above).
  bool Sound();
  QPDFObjectHandle Root() const { return m_root; }
  // Whether an edit of the object by other means could make the judgement wrong. Nodes and arrays the
  // tree's own changes make are parts from then on.
  bool RestsOn(const QPDFObject* object) const { return m_parts.count(object) > 0; }

 private:
  enum class State { kUnjudged, kSound, kFlat };
  struct Entry {
    QPDFObjectHandle leaf;  // the node whose /Names holds the key's first entry
    QPDFObjectHandle value;
  };
  void Judge();
  void Unplace();

  QPDFObjectHandle m_root;
  State m_state = State::kUnjudged;
  std::unordered_map<std::string, Entry> m_first;  // trees that are not sound: each key's first entry
  // A sound tree as judged, while no key has come or gone since: its keys in order, each with the
  // index of its leaf's /Names in m_leaves and its own index there. (Searching QPDF's arrays down the
  // /Limits costs some twenty array reads per lookup.)
  struct Place {
    std::string key;
    int leaf;
    int at;
  };
  bool m_placed = false;
  std::vector<Place> m_places;
  std::vector<QPDFObjectHandle> m_leaves;
  Parts m_parts;
};

// Whether an entry has the key; `value` receives the first one's value in reading order (a node's
// /Names before its /Kids), a null object when there is none.
bool NameTreeGet(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& value);
// Calls `proc` with each key (a string) and value in reading order until it answers false. The entries
// are gathered first, so `proc` may change the tree.
void NameTreeEnum(QPDFObjectHandle root, const std::function<bool(QPDFObjectHandle, QPDFObjectHandle)>& proc);
// Replaces the value of the first entry with the key, or inserts the entry in byte order: into a sound
// tree as above, else into the leaf whose /Limits take it, widening the /Limits on the way down.
void NameTreePut(QPDFObjectHandle root, const std::string& key, QPDFObjectHandle value);
// Removes the first entry with the key; false when there is none.
bool NameTreeRemove(QPDFObjectHandle root, const std::string& key);

// The same over the document's reading of the tree, kept from one call to the next until an object the
// reading rests on is edited by other means (MarkObjectEdited); a document asked many lookups judges
// each tree once. Put and a removal that removed mark the document changed.
bool NameTreeGet(Document& doc, QPDFObjectHandle root, const std::string& key, QPDFObjectHandle& value);
void NameTreePut(Document& doc, QPDFObjectHandle root, const std::string& key, QPDFObjectHandle value);
void NameTreePutAll(Document& doc, QPDFObjectHandle root, std::vector<std::pair<std::string, QPDFObjectHandle>> entries);
bool NameTreeRemove(Document& doc, QPDFObjectHandle root, const std::string& key);

// The catalog's /Names dictionary's entry `name` (without slash); a null object when there is none.
QPDFObjectHandle NameTreeOf(QPDF& q, const std::string& name);
// The same, made (an empty tree, with a /Names dictionary in the catalog when needed) when missing.
QPDFObjectHandle MakeNameTree(QPDF& q, const std::string& name);

}  // namespace pdf
}  // namespace host
