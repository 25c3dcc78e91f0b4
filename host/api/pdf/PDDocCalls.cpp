// The PDModel table's document functions: open, create, close, counting, flags, version, permissions,
// security, saving, Info, file identifier, page mode, page list changes and page labels.
#include "host/api/HostImpl.h"

#include <cstring>

#include "host/api/core/Atoms.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/CosTable.h"
#include "host/engine/pdf/DocInfo.h"
#include "host/engine/pdf/DocSaver.h"
#include "host/engine/pdf/PageLabels.h"
#include "host/engine/pdf/PageOps.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/pdf/Security.h"
#include "platform/win/Utf.h"
#include "host/engine/core/Error.h"

namespace {

const std::u16string& PathOf(ASPathName path) {
  if (!path) throw host::Error(pdErrBadArgument);
  return host::PathWindows(path);
}

PDPageLabel ToLabel(CosObj obj) { return PDPageLabel{obj.a, obj.b}; }
CosObj FromLabel(PDPageLabel label) { return CosObj{label.a, label.b}; }

}  // namespace

namespace host {
namespace api {

PDDoc PDDocOpen(ASPathName fileName, ASFileSys, PDAuthProc authProc, ASBool doRepair) {
  return host::OpenDocument(PathOf(fileName), authProc, doRepair != 0);
}

PDDoc PDDocCreate() { return host::CreateDocument(); }

void PDDocClose(PDDoc doc) { host::ReleaseDocument(doc); }

void PDDocAcquire(PDDoc doc) { host::AcquireDocument(doc); }

void PDDocRelease(PDDoc doc) { host::ReleaseDocument(doc); }

ASUns32 PDDocAuthorize(PDDoc doc, ASUns32, void* authData) {
  const char* password = static_cast<const char*>(authData);
  if (!host::AuthorizeDocument(doc, password ? std::string(password) : std::string())) return 0;
  if (doc->locked) return pdPermAll;  // the open finishes the check; permissions come from the file
  return host::EffectivePermissions(doc);
}

ASInt32 PDDocGetNumPages(PDDoc doc) { return static_cast<ASInt32>(host::Pages(host::CheckDoc(doc)).size()); }

// The file stays the document's: it is closed with the document, never by the caller.
ASFile PDDocGetFile(PDDoc doc) { return host::DocumentFile(doc); }

CosDoc PDDocGetCosDoc(PDDoc doc) { return host::CheckDoc(doc)->cos.get(); }

PDDoc PDDocFromCosDoc(CosDoc cosDoc) { return host::PDDocOfCos(cosDoc); }

ASInt32 PDDocGetFlags(PDDoc doc) { return host::CheckDoc(doc)->flags; }

void PDDocSetFlags(PDDoc doc, ASInt32 flags) { host::CheckDoc(doc)->flags |= flags; }

void PDDocClearFlags(PDDoc doc, ASInt32 flags) { host::CheckDoc(doc)->flags &= ~flags; }

void PDDocGetVersion(PDDoc doc, ASInt16* majorP, ASInt16* minorP) {
  ASInt16 major = 0, minor = 0;
  host::GetVersion(host::CheckDoc(doc), major, minor);
  if (majorP) *majorP = major;
  if (minorP) *minorP = minor;
}

PDPageMode PDDocGetPageMode(PDDoc doc) { return host::GetPageMode(host::CheckDoc(doc)); }

void PDDocSetPageMode(PDDoc doc, PDPageMode mode) { host::SetPageMode(host::CheckDoc(doc), mode); }

PDPermReqStatus PDDocPermRequest(PDDoc doc, PDPermReqObj reqObj, PDPermReqOpr reqOpr, void*) {
  return host::PermRequest(host::CheckDoc(doc), reqObj, reqOpr);
}

ASInt32 PDDocGetID(PDDoc doc, ASInt32 nElemNum, ASUns8* buffer, ASInt32 bufferSize) {
  std::string bytes;
  if (!host::GetFileID(host::CheckDoc(doc), nElemNum, bytes)) return 0;
  if (buffer && bufferSize > 0) std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(bufferSize)));
  return static_cast<ASInt32>(bytes.size());
}

ASInt32 PDDocGetInfo(PDDoc doc, const char* infoKey, char* buffer, ASInt32 bufSize) {
  if (!infoKey) throw host::Error(pdErrBadArgument);
  std::string bytes;
  if (buffer && bufSize > 0) buffer[0] = 0;
  if (!host::GetInfo(host::CheckDoc(doc), infoKey, bytes)) return 0;
  if (!buffer || bufSize <= 0) return static_cast<ASInt32>(bytes.size());
  // At most bufSize - 1 bytes, then a zero byte: callers read up to the first zero.
  size_t n = std::min(bytes.size(), static_cast<size_t>(bufSize - 1));
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = 0;
  return static_cast<ASInt32>(n);
}

void PDDocSetInfo(PDDoc doc, const char* infoKey, const char* buffer, ASInt32 nBytes) {
  if (!infoKey || nBytes < 0 || (!buffer && nBytes > 0)) throw host::Error(pdErrBadArgument);
  host::SetInfo(host::CheckDoc(doc), infoKey, std::string(buffer ? buffer : "", static_cast<size_t>(nBytes)));
}

// Security.
void PDDocSetNewCryptHandler(PDDoc doc, ASAtom newHandlerName) {
  std::string name = newHandlerName == ASAtomNull ? std::string() : host::AtomText(newHandlerName);
  if (name == "None") name.clear();
  host::SetNewCryptHandler(host::CheckDoc(doc), name);
}

void* PDDocNewSecurityData(PDDoc doc) { return host::NewSecurityData(host::CheckDoc(doc)); }

void PDDocSetNewSecurityData(PDDoc doc, void* secData) {
  if (!secData) throw host::Error(pdErrBadSecurity);
  host::SetNewSecurityData(host::CheckDoc(doc), *static_cast<const StdSecurityDataRec*>(secData));
}

void* PDDocGetSecurityData(PDDoc doc) { return host::GetSecurityData(host::CheckDoc(doc)); }

void* PDDocGetNewSecurityData(PDDoc doc) {
  host::CheckDoc(doc);
  if (doc->security.change != host::SecurityState::Change::Apply) return nullptr;
  return host::GetSecurityData(doc);
}

ASAtom PDDocGetNewCryptHandler(PDDoc doc) {
  std::string name = host::SecurityHandlerName(host::CheckDoc(doc));
  return name.empty() ? ASAtomNull : host::Atom(name);
}

ASAtom PDDocGetCryptHandler(PDDoc doc) {
  return host::CheckDoc(doc)->security.encrypted ? host::Atom("Standard") : ASAtomNull;
}

// The permissions the next save writes; secInfo gets 1 when an open password is set, 2 when a
// permissions password is.
ASUns32 PDDocGetNewSecurityInfo(PDDoc doc, ASUns32* secInfo) {
  host::CheckDoc(doc);
  const auto& s = doc->security;
  ASUns32 info = 0, perms = pdPermAll;
  if (s.change == host::SecurityState::Change::Apply && s.current) {
    if (s.current->newUserPW || s.current->hasUserPW) info |= 1;
    if (s.current->newOwnerPW || s.current->hasOwnerPW) info |= 2;
    perms = s.current->perms;
  } else if (s.change == host::SecurityState::Change::Keep && s.encrypted) {
    info = 2;
    perms = static_cast<ASUns32>(s.P);
  }
  if (secInfo) *secInfo = info;
  return perms;
}

// Saving.
void PDDocSave(PDDoc doc, ASUns16 saveFlags, ASPathName newPath, ASFileSys, ProgressMonitor, void*) {
  host::CheckDoc(doc);
  std::u16string target = newPath ? PathOf(newPath) : doc->windowsPath;
  if (target.empty()) throw host::Error(pdErrCannotSave);
  host::SaveOptions options;
  options.flags = saveFlags;
  host::SaveDocument(doc, target, options);
}

void PDDocSaveWithParams(PDDoc doc, PDDocSaveParams inParams) {
  host::CheckDoc(doc);
  if (!inParams || inParams->size < offsetof(PDDocSaveParamsRec, reserved2)) throw host::Error(pdErrBadArgument);
  std::u16string target = inParams->newPath ? PathOf(inParams->newPath) : doc->windowsPath;
  if (target.empty()) throw host::Error(pdErrCannotSave);
  host::SaveOptions options;
  options.flags = inParams->saveFlags;
  options.major = inParams->major;
  options.minor = inParams->minor;
  host::SaveDocument(doc, target, options);
}

void PDDocCopyToFile(PDDoc doc, PDDocCopyParams params) {
  host::CheckDoc(doc);
  if (!params || params->size < offsetof(PDDocCopyParamsRec, reserved) || !params->newPath) throw host::Error(pdErrBadArgument);
  if (params->saveChanges || doc->linuxPath.empty()) {
    host::SaveOptions options;
    options.flags = PDSaveFull | PDSaveCopy | PDSaveCollectGarbage;
    host::SaveDocument(doc, PathOf(params->newPath), options);
  } else {
    host::CopyFileBytes(doc, PathOf(params->newPath));
  }
}

// Page list.
PDPage PDDocAcquirePage(PDDoc doc, ASInt32 pageNum) { return host::AcquirePage(doc, pageNum); }

PDPage PDDocCreatePage(PDDoc doc, ASInt32 afterPageNum, ASFixedRect mediaBox) {
  return host::CreatePage(doc, afterPageNum, mediaBox);
}

void PDDocDeletePages(PDDoc doc, ASInt32 firstPage, ASInt32 lastPage, ProgressMonitor, void*) {
  host::DeletePages(doc, firstPage, lastPage);
}

void PDDocInsertPages(PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc doc2, ASInt32 startPage, ASInt32 numPages, ASUns16,
                      ProgressMonitor, void*, CancelProc, void*) {
  host::InsertPages(doc, mergeAfterThisPage, doc2, startPage, numPages);
}

void PDDocMovePage(PDDoc doc, ASInt32 moveAfterThisPage, ASInt32 pageToMove) {
  host::MovePage(doc, moveAfterThisPage, pageToMove);
}

// Page labels.
PDPageLabel PDPageLabelNew(PDDoc doc, ASAtom style, const char* prefix, ASInt32 prefixLen, ASInt32 startAt) {
  host::CheckDoc(doc);
  if (prefixLen < 0 || (!prefix && prefixLen > 0)) throw host::Error(pdErrBadArgument);
  std::string styleName = style == ASAtomNull ? std::string("None") : host::AtomText(style);
  QPDFObjectHandle label = host::NewPageLabel(styleName, std::string(prefix ? prefix : "", static_cast<size_t>(prefixLen)), startAt);
  return ToLabel(host::CosFromQpdf(doc, label));
}

void PDDocSetPageLabel(PDDoc doc, ASInt32 pageNum, PDPageLabel label) {
  host::CheckDoc(doc);
  CosObj obj = FromLabel(label);
  if (host::IsNullHandle(obj) || host::CosDocOf(obj) != doc->cos.get()) throw host::Error(pdErrBadPageLabel);
  host::SetPageLabel(doc, pageNum, host::CosToQpdf(obj));
}

void PDDocRemovePageLabel(PDDoc doc, ASInt32 pageNum) { host::RemovePageLabel(doc, pageNum); }

PDPageLabel PDDocGetPageLabel(PDDoc doc, ASInt32 pageNum, ASInt32* firstPage, ASInt32* lastPage) {
  ASInt32 first = -1, last = -1;
  QPDFObjectHandle label = host::PageLabelRange(doc, pageNum, first, last);
  if (firstPage) *firstPage = first;
  if (lastPage) *lastPage = last;
  return ToLabel(host::CosFromQpdf(doc, label));
}

CosObj PDPageLabelGetCosObj(PDPageLabel label) { return FromLabel(label); }

ASBool PDPageLabelIsValid(PDPageLabel label) {
  try {
    return host::CosToQpdf(FromLabel(label)).isDictionary() ? 1 : 0;
  } catch (const host::Error&) {
    return 0;
  }
}

ASBool PDDocGetLabelForPageNum(PDDoc doc, ASInt32 pageNum, ASText labelText) {
  std::string utf8;
  bool found = host::PageLabelText(host::CheckDoc(doc), pageNum, utf8);
  if (labelText) host::SetTextValue(labelText, QvUtf8ToUtf16(utf8));
  return found ? 1 : 0;
}

ASInt32 PDDocFindPageNumForLabel(PDDoc doc, const char* labelStr, ASInt32 labelLen) {
  if (!labelStr || labelLen < 0) throw host::Error(pdErrBadArgument);
  return host::FindPageForLabel(host::CheckDoc(doc), std::string(labelStr, static_cast<size_t>(labelLen)));
}

}  // namespace api
}  // namespace host
