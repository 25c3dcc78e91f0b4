// Embedded files written into a folder by the object numbers of their attachment annotations or file
// specifications, each described in a record whose collection values carry the portfolio's display names.
#include "document/AcrobatDoc.h"
#include "document/EmbeddedFileInfo.h"
#include "document/OperationScopes.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

CosObj Get(CosObj dict, const char* key) {
  return CosObjGetType(dict) == CosDict ? CosDictGet(dict, ASAtomFromString(key)) : CosNewNull();
}

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

// The first of the keys that the file specification has.
CosObj FirstName(CosObj fileSpec, const char* const (&keys)[4]) {
  for (const char* key : keys) {
    const CosObj name = Get(fileSpec, key);
    if (!IsNull(name)) return name;
  }
  return CosNewNull();
}

void ReadItems(CosObj holder, CEmbeddedFileInfo& record) {
  const CosObj items = Get(holder, "CI");
  if (!IsNull(items)) CosObjEnum(items, &EnumCollectionItemProc, &record);
}

}  // namespace

bool ExtractAttachmentAnnotation(CosObj annot, const CString& folder, bool unique, bool nested,
                                 CEmbeddedFileInfo& record) {
  bool ok = false;
  DURING
    const CosObj fileSpec = Get(annot, "FS");
    const CosObj stream = Get(Get(fileSpec, "EF"), "F");
    const CosObj name = FirstName(fileSpec, {"F", "UF", "Dos", "Mac"});
    ReadItems(annot, record);
    if (CosObjGetType(stream) == CosStream && !IsNull(name)) {
      ok = ExtractEmbeddedFile(stream, name, folder, unique, GetCosDictString(annot, "Contents"), record, nested);
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool ExtractFileSpecification(CosObj fileSpec, const CString& folder, bool unique, bool nested,
                              CEmbeddedFileInfo& record) {
  bool ok = false;
  DURING
    const CosObj stream = Get(Get(fileSpec, "EF"), "F");
    const CosObj name = FirstName(fileSpec, {"UF", "F", "Dos", "Mac"});
    if (CosObjGetType(name) == CosString) {
      ReadItems(fileSpec, record);
      if (CosObjGetType(stream) == CosStream) {
        ok = ExtractEmbeddedFile(stream, name, folder, unique, GetCosDictString(fileSpec, "Desc"), record, nested);
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool ExtractEmbeddedFromCosObject(CosObj obj, const CString& folder, bool unique, bool nested,
                                  CEmbeddedFileInfo& record) {
  if (CosObjGetType(obj) != CosDict) return false;
  if (CosDictKnown(obj, ASAtomFromString("FS"))) return ExtractAttachmentAnnotation(obj, folder, unique, nested, record);
  if (CosDictKnown(obj, ASAtomFromString("EF"))) return ExtractFileSpecification(obj, folder, unique, nested, record);
  return false;
}

bool CAcrobatDoc::ExtractEmbeddedObject(ASInt32 number, const CString& folder, bool unique, bool nested,
                                        CEmbeddedFileInfo& record) const {
  if (!m_pdDoc) return false;
  CosObj obj = CosNewNull();
  DURING
    obj = CosDocGetObjByID(GetCosDoc(), static_cast<CosID>(number));
  HANDLER
    obj = CosNewNull();
  END_HANDLER
  if (IsNull(obj) || !ExtractEmbeddedFromCosObject(obj, folder, unique, nested, record)) return false;
  record.m_nObjectNumber = number;
  return true;
}

bool CAcrobatDoc::ExtractEmbeddedFilesById(const CString& folder, bool nested, const CDWordArray& numbers,
                                           CArray<CEmbeddedFileInfo>& files) const {
  if (folder.IsEmpty() || !m_pdDoc) return false;
  files.RemoveAll();
  bool ok = true;
  CDWordArray listed;
  if (numbers.GetSize() == 0) {
    CArray<CEmbeddedFileInfo> attachments;
    GetFileAttachments(attachments);
    for (INT_PTR i = 0; i < attachments.GetSize(); ++i) listed.Add(static_cast<DWORD>(attachments[i].m_nObjectNumber));
  }
  const CDWordArray& objects = numbers.GetSize() == 0 ? listed : numbers;
  ProgressOperation progress(m_pProgressMonitor, m_pProgressClientData, static_cast<ASInt32>(objects.GetSize()), "");
  DURING
    for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
      progress.Step(static_cast<ASInt32>(i + 1));
      CEmbeddedFileInfo record;
      if (ExtractEmbeddedObject(static_cast<ASInt32>(objects[i]), folder, true, nested, record)) files.Add(record);
    }
  HANDLER
    ok = false;
  END_HANDLER
  BuildRenameMap(files);
  return ok;
}

bool CAcrobatDoc::ExtractEmbeddedFiles(const CString& folder, bool readDocuments,
                                       CArray<CEmbeddedFileInfo>& files) const {
  return ExtractEmbeddedFilesById(folder, readDocuments, CDWordArray(), files);
}
