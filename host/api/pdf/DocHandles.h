// The handle tables of documents and pages. A document handle (PDDoc) holds the engine's document
// and what only the host interface knows of it: its object table, the Windows path it was opened
// under, the document flags, the acquire count, the pages handed out and the files handed out.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/api/pdf/CosTable.h"
#include "host/engine/pdf/Document.h"
#include "platform/hostapi/PDTypes.h"

struct _t_PDDoc {
  host::pdf::Document document;
  std::unique_ptr<_t_CosDoc> cos;
  std::u16string windowsPath;  // the file the document is bound to; empty for a new document
  std::string openedFrom;      // the file it was opened from (Linux path): what failures are reported against
  ASInt32 flags = 0;           // read through host::Flags, which adds the change flags
  unsigned long long flagsRevision = 0;  // the document revision the flags last took in
  bool repairNoted = false;    // PDDocWasRepaired was set for what the engine repaired
  int refs = 1;
  bool locked = false;  // opened but not yet authorised (inside the authorisation procedure)
  std::map<QPDFObjGen, PDPage> livePages;
  std::vector<ASFile> files;  // handed out by PDDocGetFile; owned by the document
  bool fileCurrent = false;   // files.back() is open on the file now bound
  // Annotation rectangles as read, by their /Rect array, held so that no other array takes its address;
  // a Cos edit of the array drops its reading. A link copied onto a page is compared with every
  // annotation there, and reading four numbers is reading four strings.
  struct RectReading {
    QPDFObjectHandle array;
    ASFixedRect rect;
  };
  std::unordered_map<const QPDFObject*, RectReading> rects;
};

struct _t_PDPage {
  PDDoc doc = nullptr;
  QPDFObjectHandle dict;
  int refs = 1;
  // The dictionaries of /Annots in order, as listed at a count of the document's other changes and
  // object edits: callers walk a page's annotations by index.
  std::vector<QPDFObjectHandle> annots;
  bool annotsListed = false;
  unsigned long long annotsOther = 0;
  unsigned long long annotsEdits = 0;
};

namespace host {

// Handle checks: throw pdErrBadArgument for a null document, pdErrDocClosed for one that is closed
// or still being opened, pdErrBadArgument for a page that is not acquired.
PDDoc CheckDoc(PDDoc doc);
PDPage CheckPage(PDPage page);

// Follows the files documents are read from (the host program's supervisor tracks a worker's inputs
// through it, and its run report what became of each file): `Opening` before a file is read, which may
// raise to refuse it; `OpenFailed` when the read did not give a document; `Failed` when a save of a
// document read from the file failed or raised, or a batch command on it ended in error (an empty path:
// no document was named, the file in progress is meant); `Closed` when the last reference to a document
// read from a file goes. Reasons are the host's error texts.
struct DocumentFileObserver {
  virtual ~DocumentFileObserver() = default;
  virtual void Opening(const std::string& linuxPath, const std::u16string& windowsPath) = 0;
  virtual void Closed(const std::string& linuxPath) = 0;
  virtual void OpenFailed(const std::string& /*linuxPath*/, const std::string& /*reason*/) {}
  virtual void Failed(const std::string& /*linuxPath*/, const std::string& /*reason*/) {}
};
// Observers are told in the order they were added; removing one that is not there does nothing.
void AddDocumentFileObserver(DocumentFileObserver* observer);
void RemoveDocumentFileObserver(DocumentFileObserver* observer);
// Tells the observers that work on the document failed (null: on the file in progress).
void ReportDocumentFailure(PDDoc doc, const std::string& reason);

// Opens the file at a Windows-form path. Needs a password: the authorisation procedure is asked (it
// calls AuthorizeDocument); without success pdErrNeedPassword. Not a PDF: pdErrBadFile.
PDDoc OpenDocument(const std::u16string& windowsPath, PDAuthProc authProc, bool repair);
// Tries a password on a document that is being opened (or re-checks one that is open); true when it
// opens the file. Owner access follows from which password matched.
bool AuthorizeDocument(PDDoc doc, const std::string& password);
PDDoc CreateDocument();
void AcquireDocument(PDDoc doc);
// Drops one reference; the last one closes the document (and deletes its file with PDDocDeleteOnClose).
void ReleaseDocument(PDDoc doc);

// Windows-form path to Linux form; throws `failCode` when it cannot be mapped.
std::string LinuxPathOf(const std::u16string& windowsPath, ASErrorCode failCode);

// The document flags, with PDDocNeedsSave and PDDocIsModified added when the document changed since
// they were last read, and PDDocWasRepaired once the engine repaired the file (also while reading pages
// after the open); change them through the reference.
ASInt32& Flags(PDDoc doc);
// Saves to a Windows-form path with PDSave* flags; unless a copy, the document is bound to the
// target and no longer needs saving, and PDDocIsLinearized says whether the file written is linearized.
void SaveDocument(PDDoc doc, const std::u16string& windowsTarget, ASUns16 saveFlags, ASInt16 major = 0,
                  ASInt16 minor = 0);

// The document's file as a host file (read-only), owned by the document; null for a new document.
ASFile DocumentFile(PDDoc doc);

// The engine's document and QPDF instance behind a live handle.
pdf::Document& DocOf(PDDoc doc);
QPDF& DocQpdf(PDDoc doc);

// The page record for a page dictionary: one per page while acquired, counted.
PDPage AcquirePageRecord(PDDoc doc, QPDFObjectHandle dict);
void ReleasePageRecord(PDPage page);
// The page dictionary of an acquired page.
QPDFObjectHandle PageQpdf(PDPage page);

// Read-only counters for tests: documents open now, and the references one holds (0 once closed).
size_t LiveDocumentCount();
int DocumentReferences(PDDoc doc);

}  // namespace host
