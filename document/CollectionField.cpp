#include "document/CollectionField.h"

#include "document/AcrobatDoc.h"
#include "foundation/HostMenusViews.h"
#include "foundation/TextEncoding.h"

CosObj MakeCollectionField(CosDoc doc, const CStringW& name, ASInt32 order) {
  const CosObj field = CosNewDict(doc, true, 4);
  CosDictPut(field, ASAtomFromString("Subtype"), CosNewName(doc, false, ASAtomFromString("S")));
  CosDictPut(field, ASAtomFromString("N"), StringToCosString(doc, name));
  CosDictPut(field, ASAtomFromString("V"), CosNewBoolean(doc, false, true));
  CosDictPut(field, ASAtomFromString("O"), CosNewInteger(doc, false, order));
  return field;
}

ASBool EnumCollectionFieldProc(CosObj key, CosObj value, void* clientData) {
  auto* fields = static_cast<CMapStringToPtr*>(clientData);
  if (!fields) return true;
  const char* keyText = CosObjToString(key);
  CCollectionField field;
  if (CosObjGetType(value) == CosDict) {
    if (CosDictKnown(value, ASAtomFromString("N"))) CosStringToStringW(CosDictGet(value, ASAtomFromString("N")), field.m_strDisplayName);
    if (CosDictKnown(value, ASAtomFromString("O"))) field.m_nOrder = CosIntegerValue(CosDictGet(value, ASAtomFromString("O")));
    if (CosDictKnown(value, ASAtomFromString("V")))
      field.m_bVisible = CosBooleanValue(CosDictGet(value, ASAtomFromString("V"))) != 0;
  }
  SetMapRecordCopy(*fields, keyText ? keyText : "", field);
  return true;
}

bool LookupCollectionField(const CMapStringToPtr& fields, const char* key, CCollectionField& field) {
  void* stored = nullptr;
  if (!key || !fields.Lookup(key, stored) || !stored) return false;
  field = *static_cast<CCollectionField*>(stored);
  return true;
}

void SetMapRecordCopy(CMapStringToPtr& fields, const char* key, const CCollectionField& field) {
  void* old = nullptr;
  if (fields.Lookup(key, old)) delete static_cast<CCollectionField*>(old);
  fields.SetAt(key, new CCollectionField(field));
}

bool RemoveMapRecord(CMapStringToPtr& fields, const char* key) {
  void* stored = nullptr;
  if (!key || !fields.Lookup(key, stored)) return false;
  delete static_cast<CCollectionField*>(stored);
  return fields.RemoveKey(key) != FALSE;
}

void DeleteMapObjects(CMapStringToPtr& fields) {
  POSITION pos = fields.GetStartPosition();
  while (pos != nullptr) {
    CString key;
    void* stored = nullptr;
    fields.GetNextAssoc(pos, key, stored);
    delete static_cast<CCollectionField*>(stored);
  }
  fields.RemoveAll();
}
