// The interactive form of a document as a flat list of its terminal fields, and changes to all of them.
#include <set>

#include "document/AcrobatDoc.h"
#include "document/FormField.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Deeper field trees than this are damaged files, not forms.
const int kMaxFieldDepth = 256;

// The walk below `array`; `entered` holds the indirect fields whose kids are being walked, so that a
// "Kids" array leading back to an ancestor ends the descent instead of recursing without end.
void CollectFields(CosObj array, CFormFieldArray& fields, std::set<CosID>& entered, int depth) {
  const ASTArraySize count = CosArrayLength(array);
  for (ASTArraySize i = 0; i < count; ++i) {
    CosObj item = CosArrayGet(array, i);
    if (CosObjGetType(item) == CosNull) continue;
    AFPDField field = AFPDFieldFromCosObj(item);
    if (AFPDFieldIsNull(field)) continue;
    if (!AFPDFieldIsTerminal(field)) {
      const ASAtom kidsKey = ASAtomFromString("Kids");
      if (!CosDictKnown(item, kidsKey)) continue;
      CosObj kids = CosDictGet(item, kidsKey);
      if (CosObjGetType(kids) != CosArray || depth >= kMaxFieldDepth) continue;
      const bool indirect = CosObjIsIndirect(item) != 0;
      const CosID id = indirect ? CosObjGetID(item) : 0;
      if (indirect && !entered.insert(id).second) continue;
      CollectFields(kids, fields, entered, depth + 1);
      if (indirect) entered.erase(id);
      continue;
    }
    CFormField record;
    if (record.Load(field)) fields.Add(record);
  }
}

}  // namespace

bool CollectFormFields(CosObj array, CFormFieldArray& fields) {
  if (!HasFormsTable()) return false;
  bool ok = false;
  DURING
    if (CosObjGetType(array) == CosArray && CosArrayLength(array) >= 1) {
      std::set<CosID> entered;
      CollectFields(array, fields, entered, 0);
      ok = true;
    }
  HANDLER
    ok = false;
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
  return CollectFormFields(CosDictGet(form, fieldsKey), fields);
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
