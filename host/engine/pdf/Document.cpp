#include "host/engine/pdf/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>

#include "host/api/core/HostFile.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"
#include "platform/win/PathMap.h"
#include "host/engine/core/Error.h"

namespace {

std::set<PDDoc>& LiveDocs() {
  static std::set<PDDoc> docs;
  return docs;
}
std::set<PDPage>& LivePages() {
  static std::set<PDPage> pages;
  return pages;
}

// Reads the file once. Returns null when the file needs a password that `password` is not.
std::shared_ptr<QPDF> ReadFile(const std::string& linuxPath, const std::string& password, bool repair) {
  auto qpdf = std::make_shared<QPDF>();
  qpdf->setSuppressWarnings(true);
  qpdf->setAttemptRecovery(repair);
  bool opened = host::FailAs(pdErrBadFile, [&] {
    try {
      qpdf->processFile(linuxPath.c_str(), password.c_str());
    } catch (const QPDFExc& e) {
      if (e.getErrorCode() != qpdf_e_password) throw;
      return false;  // a password is wanted: not a failure yet
    }
    return true;
  });
  return opened ? qpdf : nullptr;
}

void ReadSecurity(PDDoc doc) {
  QPDF& q = *doc->cos->qpdf;
  auto& s = doc->security;
  int R = 0, P = 0, V = 0;
  QPDF::encryption_method_e stream, string, file;
  s.encrypted = q.isEncrypted(R, P, V, stream, string, file);
  s.R = R;
  s.P = s.encrypted ? P : -1;
  s.V = V;
  s.ownerAccess = !s.encrypted || q.ownerPasswordMatched();
  s.change = host::SecurityState::Change::Keep;
  s.current.reset();
}

void DestroyDocument(PDDoc doc) {
  for (auto& live : doc->livePages) {
    LivePages().erase(live.second);
    delete live.second;
  }
  doc->livePages.clear();
  for (ASFile file : doc->files) {
    if (file->fd >= 0) ::close(file->fd);
    if (file->path) host::ReleasePath(file->path);
    delete file;
  }
  host::ForgetSecurityRecords(doc);
  host::DropCosDoc(doc->cos.get());
  LiveDocs().erase(doc);
  delete doc;
}

}  // namespace

namespace host {

PDDoc CheckDoc(PDDoc doc) {
  if (!doc) throw host::Error(pdErrBadArgument);
  if (!LiveDocs().count(doc) || doc->locked) throw host::Error(pdErrDocClosed);
  return doc;
}

PDPage CheckPage(PDPage page) {
  if (!page || !LivePages().count(page)) throw host::Error(pdErrBadArgument);
  return page;
}

std::string LinuxPathOf(const std::u16string& windowsPath, ASErrorCode failCode) {
  std::string linux;
  if (windowsPath.empty() || !QvWindowsToLinuxPath(windowsPath, linux)) throw host::Error(failCode);
  return linux;
}

PDDoc OpenDocument(const std::u16string& windowsPath, PDAuthProc authProc, bool repair) {
  std::string linuxPath = LinuxPathOf(windowsPath, pdErrFileNotFound);
  struct stat st {};
  if (::stat(linuxPath.c_str(), &st) != 0) throw host::Error(pdErrFileNotFound);
  if (!S_ISREG(st.st_mode)) throw host::Error(pdErrBadFile);

  std::shared_ptr<QPDF> qpdf = ReadFile(linuxPath, std::string(), repair);
  auto doc = new _t_PDDoc;
  LiveDocs().insert(doc);
  doc->windowsPath = windowsPath;
  doc->linuxPath = linuxPath;
  doc->cos = NewCosDoc(qpdf, doc);
  try {
    if (!qpdf) {
      // The file needs a password: the authorisation procedure tries candidates through
      // AuthorizeDocument while the document is locked.
      doc->locked = true;
      doc->neededPassword = true;
      bool authorised = authProc && authProc(doc);
      if (!authorised || !doc->cos->qpdf) throw host::Error(pdErrNeedPassword);
      doc->locked = false;
    }
    ReadSecurity(doc);
    RefreshPages(doc);  // validates the page tree: a cycle fails the open
    if (doc->cos->qpdf->anyWarnings()) doc->flags |= PDDocWasRepaired;
  } catch (...) {
    DestroyDocument(doc);
    throw;
  }
  return doc;
}

bool AuthorizeDocument(PDDoc doc, const std::string& password) {
  if (!doc || !LiveDocs().count(doc)) throw host::Error(pdErrBadArgument);
  if (!doc->locked && doc->security.ownerAccess) return true;
  std::shared_ptr<QPDF> qpdf;
  try {
    qpdf = ReadFile(doc->linuxPath, password, true);
    // Passwords arrive as UTF-8; revisions 2 to 4 compare PDFDocEncoding bytes.
    std::string pdfdoc;
    if (!qpdf && QUtil::utf8_to_pdf_doc(password, pdfdoc, '?') && pdfdoc != password) {
      qpdf = ReadFile(doc->linuxPath, pdfdoc, true);
    }
  } catch (const host::Error&) {
    return false;
  }
  if (!qpdf) return false;
  if (doc->locked) {
    ResetCosDoc(doc->cos.get(), qpdf);
    doc->openPassword = password;
    return true;
  }
  // Already open: the file is the same, only the access can grow; handles stay valid.
  if (qpdf->ownerPasswordMatched()) doc->security.ownerAccess = true;
  return true;
}

PDDoc CreateDocument() {
  auto qpdf = std::make_shared<QPDF>();
  qpdf->emptyPDF();
  auto doc = new _t_PDDoc;
  LiveDocs().insert(doc);
  doc->cos = NewCosDoc(qpdf, doc);
  RefreshPages(doc);
  return doc;
}

void AcquireDocument(PDDoc doc) { ++CheckDoc(doc)->refs; }

void ReleaseDocument(PDDoc doc) {
  CheckDoc(doc);
  if (--doc->refs > 0) return;
  bool deleteFile = (doc->flags & PDDocDeleteOnClose) && !doc->linuxPath.empty();
  std::string path = doc->linuxPath;
  DestroyDocument(doc);
  if (deleteFile) ::unlink(path.c_str());
}

void RebindDocument(PDDoc doc, const std::u16string& windowsPath, const std::string& linuxPath) {
  doc->windowsPath = windowsPath;
  doc->linuxPath = linuxPath;
  doc->fileCurrent = false;
}

ASFile DocumentFile(PDDoc doc) {
  CheckDoc(doc);
  if (doc->linuxPath.empty()) return nullptr;
  // One record per binding: a save-as rebinds, and earlier records stay valid until the close.
  if (doc->fileCurrent && !doc->files.empty()) return doc->files.back();
  int fd = ::open(doc->linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw host::Error(pdErrFileNotFound);
  auto file = new _t_ASFileRec{fd, hostimpl::ASGetDefaultFileSys(), host::NewPath(doc->windowsPath), ASFILE_READ};
  doc->files.push_back(file);
  doc->fileCurrent = true;
  return file;
}

void KeepSource(PDDoc doc, const std::shared_ptr<QPDF>& source) {
  for (auto& kept : doc->sources) {
    if (kept == source) return;
  }
  doc->sources.push_back(source);
}

size_t LiveDocumentCount() { return LiveDocs().size(); }

int DocumentReferences(PDDoc doc) { return doc && LiveDocs().count(doc) ? doc->refs : 0; }

void MarkChanged(PDDoc doc) {
  doc->flags |= PDDocNeedsSave | PDDocIsModified;
  ++doc->revision;
}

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
  page->doc->livePages.erase(page->dict.getObjGen());
  LivePages().erase(page);
  delete page;
}

}  // namespace host
