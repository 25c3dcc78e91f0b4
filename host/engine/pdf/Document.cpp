/*
 * Opens a PDF through QPDF, fills a Document from it and counts later changes, so that derived
 * data can tell when it is stale. A file is first read into a QPDF instance, with null for a
 * password that does not fit, and Load then takes that instance over. Later edits pass through the
 * Mark functions, which advance counters and log edited objects; EditsSince answers from that log.
 */
#include "host/engine/pdf/Document.h"

#include <sys/stat.h>

#include <memory>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>

#include "host/engine/core/Error.h"
#include "host/engine/core/MemoryPolicy.h"
#include "host/engine/pdf/FileInput.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/PageTree.h"
#include "platform/hostapi/PDTypes.h"

namespace host {
namespace pdf {
namespace {

void ReadSecurity(Document& doc) {
  QPDF& q = doc.Qpdf();
  auto& s = doc.security;
  int R = 0, P = 0, V = 0;
  QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
  s.encrypted = q.isEncrypted(R, P, V, stream, string, file);
  s.R = R;
  s.P = s.encrypted ? P : -1;
  s.V = V;
  // An unencrypted document has R 0 and so ends at RC4_128: look at `encrypted` before using this
  // value.
  s.fileMethod = stream == QPDF::e_aesv3 ? CryptMethod::AES_256
                 : stream == QPDF::e_aes ? CryptMethod::AES_128
                 : R == 2                ? CryptMethod::RC4_40
                                         : CryptMethod::RC4_128;
  s.ownerAccess = !s.encrypted || q.ownerPasswordMatched();
  s.change = SecurityState::Change::Keep;
  s.next.reset();
}

}  // namespace

std::shared_ptr<QPDF> ReadFile(const std::string& path, const std::string& password, bool repair) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw Error(pdErrFileNotFound, ErrnoText(errno));
  if (!S_ISREG(st.st_mode)) throw Error(pdErrBadFile, "it is not a regular file");
  auto qpdf = std::make_shared<QPDF>();
  qpdf->setSuppressWarnings(true);
  qpdf->setAttemptRecovery(repair);
  bool opened = FailAs(pdErrBadFile, [&] {
    try {
      if (std::shared_ptr<InputSource> input = FileInput::Open(path)) {
        qpdf->processInputSource(input, password.c_str());
      } else {
        qpdf->processFile(path.c_str(), password.c_str());
      }
    } catch (const QPDFExc& e) {
      // A wrong password is told apart here, inside FailAs, so that it becomes a null result and
      // not pdErrBadFile.
      if (e.getErrorCode() != qpdf_e_password) throw;
      return false;  // a password is wanted: not a failure yet
    }
    return true;
  });
  return opened ? qpdf : nullptr;
}

std::shared_ptr<QPDF> ReadFileWithPassword(const std::string& path, const std::string& password, bool repair) {
  try {
    std::shared_ptr<QPDF> qpdf = ReadFile(path, password, repair);
    std::string pdfdoc;
    // Read again only if the first reading wanted another password and the conversion lost no
    // character but changed the bytes. For example, é is C3 A9 in UTF-8 and the single byte E9 in
    // PDFDocEncoding, while plain letters are the same in both.
    if (!qpdf && QUtil::utf8_to_pdf_doc(password, pdfdoc, '?') && pdfdoc != password) {
      qpdf = ReadFile(path, pdfdoc, repair);
    }
    return qpdf;
  } catch (const Error&) {
    return nullptr;  // the file went away or changed: the password does not open it
  }
}

bool WarnedOfRepair(QPDF& qpdf, size_t from) {
  const size_t count = qpdf.numWarnings();
  if (count <= from) return false;
  if (count > 1000) return true;
  // QPDF hands its warnings out only by giving them up: they are put back as they were.
  const std::vector<QPDFExc> warnings = qpdf.getWarnings();
  bool repair = false;
  for (size_t i = 0; i < warnings.size(); ++i) {
    // Warnings before `from` are not judged, but the loop still runs to its end: getWarnings
    // emptied the list, and each warning has to go back.
    if (i >= from && warnings[i].getMessageDetail().rfind("dictionary has duplicated key ", 0) != 0) repair = true;
    qpdf.warn(warnings[i]);
  }
  return repair;
}

void Load(Document& doc, std::shared_ptr<QPDF> qpdf) {
  doc.qpdf = std::move(qpdf);
  doc.views.reset();  // views of another reading
  ReadSecurity(doc);
  RefreshPages(doc);  // the tree's root and first page: a tree that leads nowhere fails the open
  // Asked once the first page was reached, so that repairs on the way to it count, and before
  // isLinearized, whose warnings do not.
  doc.repaired = WarnedOfRepair(doc.Qpdf());
  try {
    doc.linearized = doc.Qpdf().isLinearized();
  } catch (const std::exception&) {
    doc.linearized = false;  // a first object that does not parse is no linearization dictionary
  }
}

void LoadEmpty(Document& doc) {
  KeepFreedMemory();
  doc.qpdf = std::make_shared<QPDF>();
  doc.views.reset();
  // Kept, not printed, as for a file read: a merge's form helper warns of every widget the new
  // document's form does not list.
  doc.qpdf->setSuppressWarnings(true);
  doc.qpdf->emptyPDF();
  RefreshPages(doc);
}

void KeepSource(Document& doc, const std::shared_ptr<QPDF>& source) {
  for (auto& kept : doc.sources) {
    // Compared by instance, so a source that gives many pages one after the other is held once.
    if (kept == source) return;
  }
  doc.sources.push_back(source);
}

void MarkChanged(Document& doc) {
  ++doc.revision;
  ++doc.otherChanges;
}

void MarkContentChanged(Document& doc) { ++doc.revision; }

bool EditsSince(const Document& doc, unsigned long long since, const std::function<bool(const QPDFObject*, bool)>& touches) {
  if (since == doc.objectEdits) return true;
  // An edit after `since` may have left the log already. With 100 edits made and 64 kept, the log
  // starts at 37: a `since` of 36 can be answered, one of 35 cannot.
  if (doc.editedObjects.empty() || doc.editedObjects.front().sequence > since + 1) return false;
  for (auto it = doc.editedObjects.rbegin(); it != doc.editedObjects.rend() && it->sequence > since; ++it) {
    if (!it->object || touches(it->object, it->replaced)) return false;
  }
  return true;
}

namespace {

void ObjectEdited(Document& doc, QPDFObjectHandle object, bool change, bool replaced) {
  // Counted first, so that the log entry carries the new count and lies after any count a cache
  // stored before this edit.
  ++doc.objectEdits;
  const QPDFObject* edited = object.isInitialized() ? object.getObjectPtr() : nullptr;
  constexpr size_t kEditsKept = 64;
  if (doc.editedObjects.size() >= kEditsKept) doc.editedObjects.pop_front();
  doc.editedObjects.push_back(Document::ObjectEdit{doc.objectEdits, edited, replaced});
  for (auto it = doc.nameTrees.begin(); it != doc.nameTrees.end();) {
    if (!edited || it->second->RestsOn(edited)) {
      it = doc.nameTrees.erase(it);
    } else {
      ++it;
    }
  }
  if (change) ++doc.revision;
}

}  // namespace

void MarkObjectEdited(Document& doc, QPDFObjectHandle object, bool change) { ObjectEdited(doc, object, change, false); }

void MarkObjectReplaced(Document& doc, QPDFObjectHandle object, bool change) { ObjectEdited(doc, object, change, true); }

// The empty handle is logged as a null object, which makes EditsSince answer false for every count
// before this edit.
void MarkObjectsEdited(Document& doc, bool change) { MarkObjectEdited(doc, QPDFObjectHandle(), change); }

}  // namespace pdf
}  // namespace host
