// The document-level listing of embedded files and the lookup of one by its object number.
#include "document/AcrobatDoc.h"
#include "document/EmbeddedFileInfo.h"
#include "platform/hostapi/HostFrame.h"

bool CAcrobatDoc::GetEmbeddedFiles(CEmbeddedFileInfoArray& files) const {
  files.RemoveAll();
  if (!m_pdDoc) return false;
  CEmbeddedFileEnumData data;
  bool ok = true;
  DURING
    PDNameTree tree = PDDocGetNameTree(m_pdDoc, ASAtomFromString("EmbeddedFiles"));
    if (PDNameTreeIsValid(tree)) PDNameTreeEnum(tree, EnumEmbeddedFileProc, &data);
  HANDLER
    ok = false;
  END_HANDLER
  // What was read before a failure is still handed over.
  files.Append(data.files);
  return ok;
}

bool CAcrobatDoc::ReadEmbeddedFileByObjectNumber(ASInt32 objectNumber, CEmbeddedFileInfo& info) const {
  if (!m_pdDoc) return false;
  CosObj obj = CosDocGetObjByID(GetCosDoc(), objectNumber);
  if (CosObjGetType(obj) == CosNull) return false;
  return ReadEmbeddedFileObject(obj, info);
}
