// The interactive form of a document as a flat list of its terminal fields, and changes to all of them.
#include "document/AcrobatDoc.h"
#include "document/FormField.h"
#include "foundation/CosWalkGuard.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The walk below `array`: each field object is entered once, however many "Kids" arrays list it, so a
// tree that shares kids at every level costs what its objects cost, and a "Kids" array leading back to
// an ancestor ends there. The guard raises past its budget or depth.
void CollectFields(CosObj array, CFormFieldArray& fields, CCosWalkGuard& guard) {
  CCosWalkGuard::Level level(guard);
  const ASAtom kidsKey = ASAtomFromString("Kids");
  const ASTArraySize count = CosArrayLength(array);
  for (ASTArraySize i = 0; i < count; ++i) {
    CosObj item = CosArrayGet(array, i);
    if (CosObjGetType(item) == CosNull || !guard.Enter(item)) continue;
    AFPDField field = AFPDFieldFromCosObj(item);
    if (AFPDFieldIsNull(field)) continue;
    if (!AFPDFieldIsTerminal(field)) {
      if (!CosDictKnown(item, kidsKey)) continue;
      CosObj kids = CosDictGet(item, kidsKey);
      if (CosObjGetType(kids) == CosArray && guard.Enter(kids)) CollectFields(kids, fields, guard);
      continue;
    }
    CFormField record;
    if (record.Load(field)) fields.Add(record);
  }
}

}  // namespace

bool CollectFormFields(CosObj array, CFormFieldArray& fields, ASErrorCode* failure) {
  if (failure != nullptr) *failure = 0;
  if (!HasFormsTable()) return false;
  bool ok = false;
  DURING
    if (CosObjGetType(array) == CosArray && CosArrayLength(array) >= 1) {
      CCosWalkGuard guard;
      guard.Enter(array);
      CollectFields(array, fields, guard);
      ok = true;
    }
  HANDLER
    ok = false;
    if (failure != nullptr) *failure = ERRORCODE;
  END_HANDLER
  return ok;
}

ASBool CollectFormFieldProc(AFPDField field, void* clientData) {
  auto* fields = static_cast<CFormFieldArray*>(clientData);
  if (fields == nullptr) return true;
  CFormField record;
  record.Load(field);
  fields->Add(record);
  return true;
}

bool CAcrobatDoc::GetFormFields(CFormFieldArray& fields) const {
  fields.RemoveAll();
  if (!m_pdDoc) return false;
  CosObj catalog = GetCatalog();
  const ASAtom acroForm = ASAtomFromString("AcroForm");
  if (!CosDictKnown(catalog, acroForm)) return false;
  CosObj form = CosDictGet(catalog, acroForm);
  const ASAtom fieldsKey = ASAtomFromString("Fields");
  if (CosObjGetType(form) != CosDict || !CosDictKnown(form, fieldsKey)) return false;
  ASErrorCode failure = 0;
  if (CollectFormFields(CosDictGet(form, fieldsKey), fields, &failure)) return true;
  // Part of a form is no count or list of it: a walk stopped at its budget leaves nothing.
  if (NoteWalkFailure(failure)) fields.RemoveAll();
  return false;
}

void CAcrobatDoc::GetXFAObject(CosObj& xfa) const {
  xfa = CosNewNull();
  if (!m_pdDoc) return;
  CosObj found = CosNewNull();
  DURING
    if (IsAcroForm()) {
      CosObj catalog = GetCatalog();
      if (CosObjGetType(catalog) != CosNull) {
        CosObj form = CosDictGet(catalog, ASAtomFromString("AcroForm"));
        const ASAtom xfaKey = ASAtomFromString("XFA");
        if (CosObjGetType(form) == CosDict && CosDictKnown(form, xfaKey)) found = CosDictGet(form, xfaKey);
      }
    }
  HANDLER
    found = CosNewNull();
  END_HANDLER
  xfa = found;
}

bool CAcrobatDoc::HasSignatureFields() const {
  if (!m_pdDoc || !IsAcroForm()) return false;
  CFormFieldArray fields;
  if (!GetFormFields(fields)) return false;
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
    if (fields[i].GetFieldKind() == CFormField::kSignature) return true;
  }
  return false;
}

bool CAcrobatDoc::HideEmptyTextFields() {
  CFormFieldArray fields;
  if (!GetFormFields(fields)) return false;
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
    if (fields[i].GetFieldKind() != CFormField::kText) continue;
    CStringW value(fields[i].m_strValue);
    if (value.Trim().IsEmpty()) fields[i].SetHidden(true);
  }
  return true;
}

bool CAcrobatDoc::SetAllFieldsReadOnly() {
  CFormFieldArray fields;
  if (!GetFormFields(fields)) return false;
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) fields[i].SetReadOnly();
  return true;
}
