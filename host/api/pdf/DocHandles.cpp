#include "host/api/pdf/DocHandles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/core/HostErrors.h"
#include "host/api/core/HostFile.h"
#include "host/api/core/HostPath.h"
#include "host/api/pdf/SecurityRecords.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/DocSaver.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"

namespace host {
namespace {

std::set<PDDoc>& LiveDocs() {
  static std::set<PDDoc> docs;
  return docs;
}
std::set<PDPage>& LivePages() {
  static std::set<PDPage> pages;
  return pages;
}

PDDoc NewHandle() {
  auto doc = new _t_PDDoc;
  LiveDocs().insert(doc);
  return doc;
}

void DestroyDocument(PDDoc doc) {
  for (auto& live : doc->livePages) {
    content::DropPageContent(live.second);
    LivePages().erase(live.second);
    delete live.second;
  }
  doc->livePages.clear();
  for (ASFile file : doc->files) {
    if (file->fd >= 0) ::close(file->fd);
    if (file->path) ReleasePath(file->path);
    delete file;
  }
  ForgetSecurityRecords(doc);
  api::DropCompactSaveRequest(doc);
  DropCosDoc(doc->cos.get());
  LiveDocs().erase(doc);
  delete doc;
}

// Destroys a document whose open did not finish.
struct OpenGuard {
  PDDoc doc;
  ~OpenGuard() {
    if (doc) DestroyDocument(doc);
  }
};

}  // namespace

PDDoc CheckDoc(PDDoc doc) {
  if (!doc) throw Error(pdErrBadArgument);
  if (!LiveDocs().count(doc) || doc->locked) throw Error(pdErrDocClosed);
  return doc;
}

PDPage CheckPage(PDPage page) {
  if (!page || !LivePages().count(page)) throw Error(pdErrBadArgument);
  return page;
}

std::string LinuxPathOf(const std::u16string& windowsPath, ASErrorCode failCode) {
  std::string linux;
  if (windowsPath.empty() || !QvWindowsToLinuxPath(windowsPath, linux)) throw Error(failCode);
  return linux;
}

namespace {

std::vector<DocumentFileObserver*>& FileObservers() {
  static auto* observers = new std::vector<DocumentFileObserver*>;
  return *observers;
}

template <typename Call>
void TellObservers(Call call) {
  const std::vector<DocumentFileObserver*> observers = FileObservers();  // one may remove itself
  for (DocumentFileObserver* observer : observers) call(*observer);
}

}  // namespace

void AddDocumentFileObserver(DocumentFileObserver* observer) {
  if (observer != nullptr) FileObservers().push_back(observer);
}

void RemoveDocumentFileObserver(DocumentFileObserver* observer) {
  auto& observers = FileObservers();
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void ReportDocumentFailure(PDDoc doc, const std::string& reason) {
  std::string path;
  if (doc != nullptr && LiveDocs().count(doc)) path = doc->openedFrom.empty() ? doc->document.path : doc->openedFrom;
  TellObservers([&](DocumentFileObserver& o) { o.Failed(path, reason); });
}

namespace {

// The open itself, the observers aside.
PDDoc ReadDocument(const std::string& linuxPath, const std::u16string& windowsPath, PDAuthProc authProc, bool repair) {
  std::shared_ptr<QPDF> qpdf = pdf::ReadFile(linuxPath, std::string(), repair);
  OpenGuard guard{NewHandle()};
  PDDoc doc = guard.doc;
  doc->windowsPath = windowsPath;
  doc->document.path = linuxPath;
  doc->openedFrom = linuxPath;
  doc->cos = NewCosDoc(qpdf, doc);
  if (!qpdf) {
    // The file needs a password: the authorisation procedure tries candidates through
    // AuthorizeDocument while the document is locked.
    doc->locked = true;
    doc->document.neededPassword = true;
    bool authorised = authProc && authProc(doc);
    if (!authorised || !doc->cos->qpdf) throw Error(pdErrNeedPassword);
    doc->locked = false;
  }
  pdf::Load(doc->document, doc->cos->qpdf);
  Flags(doc);  // takes in PDDocWasRepaired
  if (doc->document.linearized) doc->flags |= PDDocIsLinearized;
  guard.doc = nullptr;
  return doc;
}

}  // namespace

PDDoc OpenDocument(const std::u16string& windowsPath, PDAuthProc authProc, bool repair) {
  std::string linuxPath = LinuxPathOf(windowsPath, pdErrFileNotFound);
  TellObservers([&](DocumentFileObserver& o) { o.Opening(linuxPath, windowsPath); });
  try {
    return ReadDocument(linuxPath, windowsPath, authProc, repair);
  } catch (...) {
    const std::string reason = api::CaughtErrorText();
    TellObservers([&](DocumentFileObserver& o) { o.OpenFailed(linuxPath, reason); });
    throw;
  }
}

bool AuthorizeDocument(PDDoc doc, const std::string& password) {
  if (!doc || !LiveDocs().count(doc)) throw Error(pdErrBadArgument);
  pdf::Document& d = doc->document;
  if (!doc->locked && d.security.ownerAccess) return true;
  std::shared_ptr<QPDF> qpdf = pdf::ReadFileWithPassword(d.path, password);
  if (!qpdf) return false;
  if (doc->locked) {
    ResetCosDoc(doc->cos.get(), qpdf);
    d.openPassword = password;
    return true;
  }
  // Already open: the file is the same, only the access can grow; handles stay valid.
  if (qpdf->ownerPasswordMatched()) d.security.ownerAccess = true;
  return true;
}

PDDoc CreateDocument() {
  OpenGuard guard{NewHandle()};
  PDDoc doc = guard.doc;
  pdf::LoadEmpty(doc->document);
  doc->cos = NewCosDoc(doc->document.qpdf, doc);
  guard.doc = nullptr;
  return doc;
}

void AcquireDocument(PDDoc doc) { ++CheckDoc(doc)->refs; }

void ReleaseDocument(PDDoc doc) {
  CheckDoc(doc);
  if (--doc->refs > 0) return;
  bool deleteFile = (doc->flags & PDDocDeleteOnClose) && !doc->document.path.empty();
  const std::string path = doc->document.path;
  const std::string openedFrom = doc->openedFrom;  // a save-as may have bound it to another file since
  DestroyDocument(doc);
  if (!openedFrom.empty()) TellObservers([&](DocumentFileObserver& o) { o.Closed(openedFrom); });
  if (deleteFile) ::unlink(path.c_str());
}

ASInt32& Flags(PDDoc doc) {
  // Pages are read when first asked for: QPDF may repair the file then, not only while opening it.
  if (doc->document.repaired && !doc->repairNoted) {
    doc->flags |= PDDocWasRepaired;
    doc->repairNoted = true;
  }
  if (doc->flagsRevision != doc->document.revision) {
    doc->flags |= PDDocNeedsSave | PDDocIsModified;
    doc->flagsRevision = doc->document.revision;
  }
  return doc->flags;
}

void SaveDocument(PDDoc doc, const std::u16string& windowsTarget, ASUns16 saveFlags, ASInt16 major, ASInt16 minor) {
  pdf::SaveOptions options;
  options.copy = (saveFlags & PDSaveCopy) != 0;
  options.linearize = (saveFlags & PDSaveLinearized) != 0;
  options.collectGarbage = (saveFlags & PDSaveCollectGarbage) != 0;
  options.major = major;
  options.minor = minor;
  options.objectStreams = api::HasCompactSaveRequest(doc);
  const std::string previous = doc->document.path;
  std::string target;
  pdf::SaveResult saved;
  try {
    target = LinuxPathOf(windowsTarget, pdErrCannotSave);
    saved = pdf::SaveDocument(doc->document, target, options);
  } catch (...) {
    const std::string reason = api::CaughtErrorText();
    if (doc->openedFrom.empty() && previous.empty()) {  // a new document: the file it was to become
      const std::string named = target.empty() ? QvUtf16ToUtf8(windowsTarget) : target;
      TellObservers([&](DocumentFileObserver& o) { o.Failed(named, reason); });
    } else {
      ReportDocumentFailure(doc, reason);
    }
    throw;
  }
  const bool moved = target != previous;
  api::DropCompactSaveRequest(doc);
  if (options.copy) return;
  // A file the document was to delete at its close is a temporary one: it goes once the document moved on.
  if (moved && (doc->flags & PDDocDeleteOnClose) && !previous.empty()) ::unlink(previous.c_str());
  if (moved) doc->windowsPath = windowsTarget;
  doc->fileCurrent = false;  // the bound path names new bytes now
  ASInt32& flags = Flags(doc);
  flags &= ~(PDDocNeedsSave | PDDocRequiresFullSave | PDDocIsModified | PDDocIsLinearized);
  // A caller that asked for a linearized file learns here whether it got one.
  if (saved.linearized) flags |= PDDocIsLinearized;
}

ASFile DocumentFile(PDDoc doc) {
  CheckDoc(doc);
  if (doc->document.path.empty()) return nullptr;
  // One record per binding: a save-as rebinds, and earlier records stay valid until the close.
  if (doc->fileCurrent && !doc->files.empty()) return doc->files.back();
  int fd = ::open(doc->document.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(pdErrFileNotFound);
  auto file = new _t_ASFileRec{fd, hostimpl::ASGetDefaultFileSys(), NewPath(doc->windowsPath), ASFILE_READ};
  doc->files.push_back(file);
  doc->fileCurrent = true;
  return file;
}

pdf::Document& DocOf(PDDoc doc) { return CheckDoc(doc)->document; }

QPDF& DocQpdf(PDDoc doc) { return DocOf(doc).Qpdf(); }

size_t LiveDocumentCount() { return LiveDocs().size(); }

int DocumentReferences(PDDoc doc) { return doc && LiveDocs().count(doc) ? doc->refs : 0; }

// Pages handed out to callers are tracked so that a closed document frees them and a stale handle is
// refused.
PDPage AcquirePageRecord(PDDoc doc, QPDFObjectHandle dict) {
  auto key = dict.getObjGen();
  auto it = doc->livePages.find(key);
  if (it != doc->livePages.end()) {
    ++it->second->refs;
    return it->second;
  }
  auto page = new _t_PDPage;
  page->doc = doc;
  page->dict = dict;
  doc->livePages.emplace(key, page);
  LivePages().insert(page);
  return page;
}

void ReleasePageRecord(PDPage page) {
  CheckPage(page);
  if (--page->refs > 0) return;
  content::DropPageContent(page);
  page->doc->livePages.erase(page->dict.getObjGen());
  LivePages().erase(page);
  delete page;
}

QPDFObjectHandle PageQpdf(PDPage page) { return CheckPage(page)->dict; }

}  // namespace host
