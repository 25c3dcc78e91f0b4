// A host document (PDDoc): one QPDF instance read once from its file, its object table, its file
// binding, flags and acquire count, the cached page list, the security state and the live pages.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "host/api/pdf/CosTable.h"
#include "platform/hostapi/PDTypes.h"

namespace host {

// What the file's security was at open and what the next save is to do with it.
struct SecurityState {
  bool encrypted = false;  // the file as opened
  int R = 0;
  int P = -1;
  int V = 0;
  bool ownerAccess = true;  // unencrypted, or opened with the owner password
  enum class Change { Keep, Remove, Apply };
  Change change = Change::Keep;
  bool standardHandlerPending = false;  // "Standard" chosen as the new handler, data not yet set
  std::unique_ptr<StdSecurityDataRec> current;  // data applied on save (Change::Apply)
};

}  // namespace host

struct _t_PDDoc {
  std::unique_ptr<_t_CosDoc> cos;
  std::u16string windowsPath;  // the file the document is bound to; empty for a new document
  std::string linuxPath;
  ASInt32 flags = 0;
  ASUns64 revision = 0;  // counts changes (MarkChanged): caches of derived data key on it
  int refs = 1;
  bool locked = false;  // opened but not yet authorised (inside the authorisation procedure)
  std::string openPassword;
  std::string savedVersion;  // the version the last save wrote (the file's from then on)
  bool neededPassword = false;  // the file did not open without a password
  host::SecurityState security;
  bool pagesValid = false;
  std::vector<QPDFObjectHandle> pages;
  std::map<QPDFObjGen, ASInt32> pageIndex;
  std::map<QPDFObjGen, PDPage> livePages;
  std::vector<ASFile> files;  // handed out by PDDocGetFile; owned by the document
  bool fileCurrent = false;   // files.back() is open on the file now bound
  // Documents whose objects were copied into this one: QPDF reads their stream data only when this
  // document is written, so they stay readable after their own close.
  std::vector<std::shared_ptr<QPDF>> sources;
};

struct _t_PDPage {
  PDDoc doc = nullptr;
  QPDFObjectHandle dict;
  int refs = 1;
};

namespace host {

// Handle checks: throw pdErrDocClosed / pdErrBadArgument for handles that are not live.
PDDoc CheckDoc(PDDoc doc);
PDPage CheckPage(PDPage page);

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

// Binds the document to another file after a save-as.
void RebindDocument(PDDoc doc, const std::u16string& windowsPath, const std::string& linuxPath);

// Windows-form path to Linux form; throws `failCode` when it cannot be mapped.
std::string LinuxPathOf(const std::u16string& windowsPath, ASErrorCode failCode);

void MarkChanged(PDDoc doc);
// Keeps `source` readable for as long as `doc` lives (foreign objects copied from it).
void KeepSource(PDDoc doc, const std::shared_ptr<QPDF>& source);

// The document's file as a host file (read-only), owned by the document; null for a new document.
ASFile DocumentFile(PDDoc doc);

// Read-only counters for tests: documents open now, and the references one holds (0 once closed).
size_t LiveDocumentCount();
int DocumentReferences(PDDoc doc);

}  // namespace host

namespace host {

// The page record for a page dictionary: one per page while acquired, counted.
PDPage AcquirePageRecord(PDDoc doc, QPDFObjectHandle dict);
void ReleasePageRecord(PDPage page);

}  // namespace host
