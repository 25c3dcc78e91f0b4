// The PDModel table's document functions: open, create, close, counting, flags, version, permissions,
// security, saving, Info, file identifier, page mode, page list changes and page labels.
#include <algorithm>
#include <cstring>

#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/api/core/Notifications.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/api/pdf/SecurityRecords.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/DocInfo.h"
#include "host/engine/pdf/DocSaver.h"
#include "host/engine/pdf/PageGeometry.h"
#include "host/engine/pdf/PageLabels.h"
#include "host/engine/pdf/PageOps.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {
namespace {

const std::u16string& PathOf(ASPathName path) {
  if (!path) throw Error(pdErrBadArgument);
  return PathWindows(path);
}

PDPageLabel ToLabel(CosObj obj) { return PDPageLabel{obj.a, obj.b}; }
CosObj FromLabel(PDPageLabel label) { return CosObj{label.a, label.b}; }

// The file a save writes: the one given, else the document's own.
std::u16string SaveTarget(PDDoc doc, ASPathName newPath) {
  std::u16string target = newPath ? PathOf(newPath) : doc->windowsPath;
  if (target.empty()) throw Error(pdErrCannotSave);
  return target;
}

}  // namespace

PDDoc PDDocOpen(ASPathName fileName, ASFileSys, PDAuthProc authProc, ASBool doRepair) {
  return OpenDocument(PathOf(fileName), authProc, doRepair != 0);
}

PDDoc PDDocCreate() { return CreateDocument(); }

void PDDocClose(PDDoc doc) { ReleaseDocument(doc); }

void PDDocAcquire(PDDoc doc) { AcquireDocument(doc); }

void PDDocRelease(PDDoc doc) { ReleaseDocument(doc); }

ASUns32 PDDocAuthorize(PDDoc doc, ASUns32, void* authData) {
  const char* password = static_cast<const char*>(authData);
  if (!AuthorizeDocument(doc, password ? std::string(password) : std::string())) return 0;
  if (doc->locked) return pdPermAll;  // the open finishes the check; permissions come from the file
  return pdf::EffectivePermissions(doc->document);
}

ASInt32 PDDocGetNumPages(PDDoc doc) { return pdf::PageCount(doc->document); }

// The file stays the document's: it is closed with the document, never by the caller.
ASFile PDDocGetFile(PDDoc doc) { return DocumentFile(doc); }

CosDoc PDDocGetCosDoc(PDDoc doc) { return doc->cos.get(); }

PDDoc PDDocFromCosDoc(CosDoc cosDoc) { return PDDocOfCos(cosDoc); }

ASInt32 PDDocGetFlags(PDDoc doc) { return Flags(doc); }

void PDDocSetFlags(PDDoc doc, ASInt32 flags) { Flags(doc) |= flags; }

void PDDocClearFlags(PDDoc doc, ASInt32 flags) { Flags(doc) &= ~flags; }

void PDDocGetVersion(PDDoc doc, ASInt16* majorP, ASInt16* minorP) {
  ASInt16 major = 0, minor = 0;
  pdf::GetVersion(doc->document, major, minor);
  if (majorP) *majorP = major;
  if (minorP) *minorP = minor;
}

PDPageMode PDDocGetPageMode(PDDoc doc) { return pdf::GetPageMode(doc->document); }

void PDDocSetPageMode(PDDoc doc, PDPageMode mode) { pdf::SetPageMode(doc->document, mode); }

namespace {

// A certification ("Perms" "DocMDP") with permission level 1 allows no filling in and no change at all.
bool CertifiedAgainst(PDDoc doc, PDPermReqOpr reqOpr) {
  static const PDPermReqOpr kChanges[] = {PDPermReqOprCreate, PDPermReqOprDelete,  PDPermReqOprModify,
                                          PDPermReqOprSecure, PDPermReqOprFillIn,  PDPermReqOprRotate,
                                          PDPermReqOprCrop,   PDPermReqOprInsert,  PDPermReqOprReplace,
                                          PDPermReqOprReorder, PDPermReqOprAll};
  if (std::find(std::begin(kChanges), std::end(kChanges), reqOpr) == std::end(kChanges)) return false;
  try {
    QPDFObjectHandle sig = doc->document.Qpdf().getRoot().getKey("/Perms").getKey("/DocMDP");
    QPDFObjectHandle references = sig.isDictionary() ? sig.getKey("/Reference") : QPDFObjectHandle::newNull();
    if (!references.isArray()) return false;
    for (QPDFObjectHandle reference : references.aitems()) {
      if (!reference.isDictionary() || !reference.getKey("/TransformMethod").isNameAndEquals("/DocMDP")) continue;
      QPDFObjectHandle p = reference.getKey("/TransformParams").getKey("/P");
      return (p.isInteger() ? p.getIntValue() : 2) == 1;
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace

PDPermReqStatus PDDocPermRequest(PDDoc doc, PDPermReqObj reqObj, PDPermReqOpr reqOpr, void*) {
  const PDPermReqStatus status = pdf::PermRequest(doc->document, reqObj, reqOpr);
  if (status == PDPermReqGranted && CertifiedAgainst(doc, reqOpr)) return PDPermReqDenied;
  return status;
}

ASInt32 PDDocGetID(PDDoc doc, ASInt32 nElemNum, ASUns8* buffer, ASInt32 bufferSize) {
  std::string bytes;
  if (!pdf::GetFileID(doc->document, nElemNum, bytes)) return 0;
  if (buffer && bufferSize > 0) std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(bufferSize)));
  return static_cast<ASInt32>(bytes.size());
}

ASInt32 PDDocGetInfo(PDDoc doc, const char* infoKey, char* buffer, ASInt32 bufSize) {
  if (!infoKey) throw Error(pdErrBadArgument);
  std::string bytes;
  if (buffer && bufSize > 0) buffer[0] = 0;
  if (!pdf::GetInfo(doc->document, infoKey, bytes)) return 0;
  if (!buffer || bufSize <= 0) return static_cast<ASInt32>(bytes.size());
  // At most bufSize - 1 bytes, then a zero byte: callers read up to the first zero.
  size_t n = std::min(bytes.size(), static_cast<size_t>(bufSize - 1));
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = 0;
  return static_cast<ASInt32>(n);
}

void PDDocSetInfo(PDDoc doc, const char* infoKey, const char* buffer, ASInt32 nBytes) {
  if (!infoKey || nBytes < 0 || (!buffer && nBytes > 0)) throw Error(pdErrBadArgument);
  pdf::SetInfo(doc->document, infoKey, std::string(buffer ? buffer : "", static_cast<size_t>(nBytes)));
}

// Security.
void PDDocSetNewCryptHandler(PDDoc doc, ASAtom newHandlerName) {
  std::string name = newHandlerName == ASAtomNull ? std::string() : AtomText(newHandlerName);
  if (name == "None") name.clear();
  pdf::SetNewCryptHandler(doc->document, name);
}

void* PDDocNewSecurityData(PDDoc doc) { return NewSecurityData(doc); }

void PDDocSetNewSecurityData(PDDoc doc, void* secData) {
  if (!secData) throw Error(pdErrBadSecurity);
  SetNewSecurityData(doc, *static_cast<const StdSecurityDataRec*>(secData));
}

void* PDDocGetSecurityData(PDDoc doc) { return GetSecurityData(doc); }

void* PDDocGetNewSecurityData(PDDoc doc) {
  if (doc->document.security.change != pdf::SecurityState::Change::Apply) return nullptr;
  return GetSecurityData(doc);
}

ASAtom PDDocGetNewCryptHandler(PDDoc doc) {
  std::string name = pdf::SecurityHandlerName(doc->document);
  return name.empty() ? ASAtomNull : Atom(name);
}

ASAtom PDDocGetCryptHandler(PDDoc doc) { return doc->document.security.encrypted ? Atom("Standard") : ASAtomNull; }

// The permissions the next save writes; secInfo gets 1 when an open password is set, 2 when a
// permissions password is.
ASUns32 PDDocGetNewSecurityInfo(PDDoc doc, ASUns32* secInfo) {
  const auto& s = doc->document.security;
  ASUns32 info = 0, perms = pdPermAll;
  if (s.change == pdf::SecurityState::Change::Apply && s.next) {
    if (s.next->withUserPassword) info |= 1;
    if (s.next->withOwnerPassword) info |= 2;
    perms = s.next->permissions;
  } else if (s.change == pdf::SecurityState::Change::Keep && s.encrypted) {
    info = 2;
    perms = static_cast<ASUns32>(s.P);
  }
  if (secInfo) *secInfo = info;
  return perms;
}

// Saving.
void PDDocSave(PDDoc doc, ASUns16 saveFlags, ASPathName newPath, ASFileSys, ProgressMonitor, void*) {
  SaveDocument(doc, SaveTarget(doc, newPath), saveFlags);
  FireNotification<PDDocDidSaveNPROTO>(PDDocDidSaveNSEL, doc, ASInt32{0});
}

void PDDocSaveWithParams(PDDoc doc, PDDocSaveParams inParams) {
  if (!inParams || inParams->size < offsetof(PDDocSaveParamsRec, unused3)) throw Error(pdErrBadArgument);
  SaveDocument(doc, SaveTarget(doc, inParams->path), inParams->flags, inParams->majorVersion, inParams->minorVersion);
  FireNotification<PDDocDidSaveNPROTO>(PDDocDidSaveNSEL, doc, ASInt32{0});
}

void PDDocCopyToFile(PDDoc doc, PDDocCopyParams params) {
  if (!params || params->size < offsetof(PDDocCopyParamsRec, unused) || !params->path) throw Error(pdErrBadArgument);
  if (params->saveChanges || doc->document.path.empty()) {
    SaveDocument(doc, PathOf(params->path), PDSaveFull | PDSaveCopy | PDSaveCollectGarbage);
  } else {
    pdf::CopyFileBytes(doc->document, LinuxPathOf(PathOf(params->path), pdErrCannotSave));
  }
}

// Page list.
PDPage PDDocAcquirePage(PDDoc doc, ASInt32 pageNum) {
  return AcquirePageRecord(doc, pdf::PageAt(doc->document, pageNum));
}

PDPage PDDocCreatePage(PDDoc doc, ASInt32 afterPageNum, ASFixedRect mediaBox) {
  return AcquirePageRecord(doc, pdf::CreatePage(doc->document, afterPageNum, pdf::FromFixedRect(mediaBox)));
}

void PDDocDeletePages(PDDoc doc, ASInt32 firstPage, ASInt32 lastPage, ProgressMonitor, void*) {
  pdf::DeletePages(doc->document, firstPage, lastPage);
}

void PDDocInsertPages(PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc doc2, ASInt32 startPage, ASInt32 numPages, ASUns16,
                      ProgressMonitor, void*, CancelProc, void*) {
  pdf::InsertPages(doc->document, mergeAfterThisPage, DocOf(doc2), startPage, numPages);
}

void PDDocReplacePages(PDDoc doc, ASInt32 startPage, PDDoc doc2, ASInt32 startPageDoc2, ASInt32 numPages,
                       ASBool mergeTextAnnots, ProgressMonitor, void*, CancelProc, void*) {
  pdf::ReplacePages(doc->document, startPage, doc2->document, startPageDoc2, numPages, mergeTextAnnots != 0);
}

void PDDocMovePage(PDDoc doc, ASInt32 moveAfterThisPage, ASInt32 pageToMove) {
  pdf::MovePage(doc->document, moveAfterThisPage, pageToMove);
}

// Page labels.
PDPageLabel PDPageLabelNew(PDDoc doc, ASAtom style, const char* prefix, ASInt32 prefixLen, ASInt32 startAt) {
  if (prefixLen < 0 || (!prefix && prefixLen > 0)) throw Error(pdErrBadArgument);
  std::string styleName = style == ASAtomNull ? std::string("None") : AtomText(style);
  QPDFObjectHandle label = pdf::NewPageLabel(styleName, std::string(prefix ? prefix : "", static_cast<size_t>(prefixLen)), startAt);
  return ToLabel(CosFromQpdf(doc, label));
}

void PDDocSetPageLabel(PDDoc doc, ASInt32 pageNum, PDPageLabel label) {
  CosObj obj = FromLabel(label);
  if (IsNullHandle(obj) || CosDocOf(obj) != doc->cos.get()) throw Error(pdErrBadPageLabel);
  pdf::SetPageLabel(doc->document, pageNum, CosToQpdf(obj));
}

void PDDocRemovePageLabel(PDDoc doc, ASInt32 pageNum) { pdf::RemovePageLabel(doc->document, pageNum); }

PDPageLabel PDDocGetPageLabel(PDDoc doc, ASInt32 pageNum, ASInt32* firstPage, ASInt32* lastPage) {
  ASInt32 first = -1, last = -1;
  QPDFObjectHandle label = pdf::PageLabelRange(doc->document, pageNum, first, last);
  if (firstPage) *firstPage = first;
  if (lastPage) *lastPage = last;
  return ToLabel(CosFromQpdf(doc, label));
}

CosObj PDPageLabelGetCosObj(PDPageLabel label) { return FromLabel(label); }

ASBool PDPageLabelIsValid(PDPageLabel label) {
  try {
    return CosToQpdf(FromLabel(label)).isDictionary() ? 1 : 0;
  } catch (const Error&) {
    return 0;  // a stale or foreign handle is no valid label
  }
}

ASBool PDDocGetLabelForPageNum(PDDoc doc, ASInt32 pageNum, ASText labelText) {
  std::string utf8;
  bool found = pdf::PageLabelText(doc->document, pageNum, utf8);
  if (labelText) SetTextValue(labelText, QvUtf8ToUtf16(utf8));
  return found ? 1 : 0;
}

ASInt32 PDDocFindPageNumForLabel(PDDoc doc, const char* labelStr, ASInt32 labelLen) {
  if (!labelStr || labelLen < 0) throw Error(pdErrBadArgument);
  return pdf::FindPageForLabel(doc->document, std::string(labelStr, static_cast<size_t>(labelLen)));
}

}  // namespace api
}  // namespace host
