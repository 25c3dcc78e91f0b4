// Portfolios: a new document whose catalog's "Collection" lists its embedded files with a schema of text
// fields, and that schema read back.
#include "document/AcrobatDoc.h"
#include "document/CollectionField.h"
#include "document/EmbeddedFileInfo.h"
#include "platform/hostapi/HostFrame.h"

bool CAcrobatDoc::CreatePortfolio(const CStringWArray& fieldNames) {
  Close();
  if (!CreateNew()) return false;
  if (!InsertBlankPage(-1)) return false;
  bool ok = false;
  DURING
    const CosDoc cosDoc = GetCosDoc();
    const CosObj collection = CosNewDict(cosDoc, true, 20);
    CosDictPut(collection, ASAtomFromString("Type"), CosNewName(cosDoc, false, ASAtomFromString("Collection")));
    CosDictPut(collection, ASAtomFromString("View"), CosNewName(cosDoc, false, ASAtomFromString("D")));
    // The key under which AttachStreamW puts the first file.
    CosDictPut(collection, ASAtomFromString("D"), CosNewString(cosDoc, true, "Doc", 3));
    const ASInt32 count = static_cast<ASInt32>(fieldNames.GetSize());
    const CosObj schema = CosNewDict(cosDoc, true, count);
    const CosObj sort = CosNewDict(cosDoc, false, count);
    if (count > 0) CosDictPut(sort, ASAtomFromString("S"), CosNewName(cosDoc, false, ASAtomFromString(CString(fieldNames[0]))));
    for (ASInt32 i = 0; i < count; ++i)
      CosDictPut(schema, ASAtomFromString(CString(fieldNames[i])), MakeCollectionField(cosDoc, fieldNames[i], i + 1));
    CosDictPut(collection, ASAtomFromString("Schema"), schema);
    CosDictPut(collection, ASAtomFromString("Sort"), sort);
    CosDictPut(GetCatalog(), ASAtomFromString("Collection"), collection);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CAcrobatDoc::GetCollectionSchema(CMapStringToPtr& fields) const {
  DeleteMapObjects(fields);
  bool ok = false;
  DURING
    if (m_pdDoc && m_bOwned) {
      const CosObj catalog = GetCatalog();
      const CosObj collection = CosDictGet(catalog, ASAtomFromString("Collection"));
      if (CosObjGetType(collection) == CosDict && CosDictKnown(collection, ASAtomFromString("Schema"))) {
        CosObjEnum(CosDictGet(collection, ASAtomFromString("Schema")), EnumCollectionFieldProc, &fields);
        ok = true;
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  if (!ok) DeleteMapObjects(fields);
  return ok;
}

bool CAcrobatDoc::BuildRenameMap(CArray<CEmbeddedFileInfo>& files) const {
  CMapStringToPtr fields;
  if (!GetCollectionSchema(fields)) return false;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    CMapStringWToStringW renamed;
    POSITION pos = files[i].m_mapProperties.GetStartPosition();
    while (pos != nullptr) {
      CStringW key, value;
      files[i].m_mapProperties.GetNextAssoc(pos, key, value);
      CCollectionField field;
      renamed.SetAt(LookupCollectionField(fields, CString(key), field) ? field.m_strDisplayName : key, value);
    }
    files[i].m_mapProperties.RemoveAll();
    pos = renamed.GetStartPosition();
    while (pos != nullptr) {
      CStringW key, value;
      renamed.GetNextAssoc(pos, key, value);
      files[i].m_mapProperties.SetAt(key, value);
    }
  }
  DeleteMapObjects(fields);
  return true;
}
