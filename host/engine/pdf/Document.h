// A PDF document of the engine: one QPDF instance read once from its file (or a new empty one), the
// file it is bound to, a count of its changes, the pages read so far and the security state.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "host/engine/pdf/Security.h"

namespace host {
namespace pdf {

class NameTree;
class NamedDestinationIndex;
class ObjectViews;
class OutlineTree;
class PageWalk;

struct Document {
  std::shared_ptr<QPDF> qpdf;
  std::string path;         // the file it is bound to; empty for a new document
  unsigned long long revision = 0;  // counts changes (MarkChanged): caches of derived data key on it
  // Counts edits of objects by callers (MarkObjectEdited), also those that are no change (a destroyed
  // object): caches of what objects hold key on it beside the revision.
  unsigned long long objectEdits = 0;
  // Counts the changes that are neither object edits nor new page content (MarkChanged alone): what
  // rests on named objects only may outlive the others (see editedObjects).
  unsigned long long otherChanges = 0;
  // The latest object edits (null: objects not named).
  struct ObjectEdit {
    unsigned long long sequence;  // its count of objectEdits
    const QPDFObject* object;
    bool replaced;  // the object was replaced (destroyed), not edited in place
  };
  std::deque<ObjectEdit> editedObjects;
  // Counts changes after which the outline tree is read again: its links changed through the outline
  // operations, or a key it is read from, or an object was destroyed, through the objects.
  unsigned long long outlineEdits = 0;
  bool repaired = false;    // QPDF repaired the file while reading it
  bool linearized = false;  // the file it is bound to is linearized
  bool neededPassword = false;  // the file did not open without a password
  std::string openPassword;
  std::string savedVersion;  // the version the last save wrote (the file's from then on)
  SecurityState security;
  // The pages in order as far as the page tree was read (PageTree.h), their indexes, and the walk that
  // reads on (null once every page is known).
  bool pagesValid = false;
  std::vector<QPDFObjectHandle> pages;
  std::map<QPDFObjGen, int> pageIndex;
  std::shared_ptr<PageWalk> pageWalk;
  // Documents whose objects were copied into this one: QPDF reads their stream data only when this
  // document is written, so they stay readable after their own close.
  std::vector<std::shared_ptr<QPDF>> sources;
  // Pages copied in from other documents, by the QPDF instance they came from (its unique id): QPDF
  // gives one copy per foreign object, so a page inserted again needs a fresh reading of its source.
  std::map<unsigned long long, std::set<QPDFObjGen>> copiedPages;
  std::shared_ptr<OutlineTree> outlines;  // the outline tree as last read (Outlines.h)
  // The named destinations by the pages they lead to, read once per revision for the pages copied out
  // of this document one at a time (PageOps.cpp).
  std::shared_ptr<NamedDestinationIndex> namedDestinations;
  // Name trees as read (NameTrees.h), by their root object, which the reading holds. A reading is
  // dropped when a caller edits one of the objects it rests on (MarkObjectEdited), and only then: pages,
  // bookmarks and names merged in one after the other do not make each other read the trees again.
  std::map<const QPDFObject*, std::shared_ptr<NameTree>> nameTrees;
  // Objects read one at a time out of their object streams (ObjectViews.h); ended also where the document
  // is only read, as QPDF's writer changes objects of its own.
  mutable std::shared_ptr<ObjectViews> views;
  // QPDF lays a document out for linearization once and keeps that layout: objects made after it
  // would be left out of a later linearized write of the same instance.
  bool laidOutForLinearization = false;
  // Where the explicit destinations of copied links and GoTo actions led in their source (QPDF nulls a
  // reference to a page that was not copied), by the copy's object; the copy is held so that its
  // address stays its own. Read by ResolveInSource (Destinations.h).
  struct DestOrigin {
    QPDFObjectHandle copy;
    unsigned long long sourceId = 0;  // the source QPDF's unique id
    int sourcePage = -1;
  };
  std::map<const QPDFObject*, DestOrigin> copiedDestOrigins;

  QPDF& Qpdf() const { return *qpdf; }
};

// Reads the file at `path` once. Null when it needs a password that `password` is not; throws
// pdErrFileNotFound when there is no such file and pdErrBadFile for anything QPDF cannot read.
std::shared_ptr<QPDF> ReadFile(const std::string& path, const std::string& password, bool repair);
// Reads the file with a password given as UTF-8, also in PDFDocEncoding (revisions 2 to 4 compare
// those bytes); null when neither opens it or the file cannot be read.
std::shared_ptr<QPDF> ReadFileWithPassword(const std::string& path, const std::string& password, bool repair = true);

// Takes over a QPDF instance read from the file: security state, the page tree's root and first page
// (a tree that leads nowhere or in a circle on the way fails), repair flag.
// Whether the warnings QPDF gave after the first `from` say that it repaired the file: objects not where
// the cross-reference table said, a table rebuilt, values it had to make up. A key given twice in a
// dictionary, which every reader takes the last of, repairs nothing; past a thousand warnings the file is
// damaged whatever they say.
bool WarnedOfRepair(QPDF& qpdf, size_t from = 0);

void Load(Document& doc, std::shared_ptr<QPDF> qpdf);
// A new document with an empty page list.
void LoadEmpty(Document& doc);

void MarkChanged(Document& doc);
// A change of a page's content and nothing else of the document.
void MarkContentChanged(Document& doc);
// Whether every object edit since `since` (a count of objectEdits) left alone what `touches(object,
// replaced)` answers true for; false also when the edits go back further than the document remembers.
bool EditsSince(const Document& doc, unsigned long long since,
                const std::function<bool(const QPDFObject*, bool)>& touches);
// An edit of `object` by a caller, who may reach into any structure: the readings that rest on it are
// dropped (also a change, unless `change` is false).
void MarkObjectEdited(Document& doc, QPDFObjectHandle object, bool change = true);
// The same for an object replaced as a whole (destroyed): a dictionary may be one no longer.
void MarkObjectReplaced(Document& doc, QPDFObjectHandle object, bool change = true);
// The same for edits of objects not named: every reading is dropped.
void MarkObjectsEdited(Document& doc, bool change = true);
// Keeps `source` readable for as long as `doc` lives (foreign objects copied from it).
void KeepSource(Document& doc, const std::shared_ptr<QPDF>& source);

}  // namespace pdf
}  // namespace host
