// Form fields filled in from name-to-value maps, and made read-only by name.
#include "document/AcrobatDoc.h"
#include "document/FormField.h"
#include "foundation/HostErrorText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

bool SetFieldText(CFormField& field, const CString& value) { return field.SetValue(value.GetString()); }
bool SetFieldText(CFormField& field, const CStringW& value) { return field.SetValue(value); }

// Sets the value; a read-only field only with `overrideReadOnly`, read-only again afterwards. Skipped
// (false in `attempted`) when read-only and not overridden.
template <class Text>
bool SetValueRespectingReadOnly(CFormField& field, const Text& value, bool overrideReadOnly, bool& attempted) {
  const bool readOnly = (field.m_nFieldFlags & CFormField::kReadOnly) != 0;
  attempted = !readOnly || overrideReadOnly;
  if (!attempted) return true;
  if (readOnly) field.ClearReadOnly();
  const bool set = SetFieldText(field, value);
  if (readOnly) field.SetReadOnly();
  return set;
}

bool IsXfaRouted(bool xfa, const CFormField& field) {
  return xfa && (field.GetFieldKind() == CFormField::kCheckBox || field.GetFieldKind() == CFormField::kRadioButton);
}

// The loop both value setters share. The wide form (`wide`) names the host's reason for a missing field,
// logs values that were not set and collects push-button icons; the caller runs the collected scripts.
template <class Map, class Text>
bool AssignFieldValues(CAcrobatDoc& doc, const Map& values, int& count, bool overrideReadOnly, bool wide,
                       CMapStringToString& xfaValues, CMapStringToString& icons) {
  count = 0;
  if (!doc.IsAcroForm()) return false;
  const bool xfa = doc.HasXFAForm();
  bool result = true;
  DURING
    POSITION pos = values.GetStartPosition();
    while (pos != nullptr) {
      Text key, value;
      values.GetNextAssoc(pos, key, value);
      const CString name(key);
      CFormField field;
      CString message;
      if (!field.LoadByName(doc.m_pdDoc, name)) {
        result = false;
        if (wide) {
          CString error;
          GetHostErrorText(error);
          message.Format("Cannot assign value to field [%s] : %s.", name.GetString(), error.GetString());
        } else {
          message.Format("Cannot assign value to field [%s]", name.GetString());
        }
        doc.LogMessage(message);
        continue;
      }
      if (IsXfaRouted(xfa, field)) {
        xfaValues.SetAt(name, CString(value));
        continue;
      }
      if (wide && !xfa && field.GetFieldKind() == CFormField::kPushButtonKind) icons.SetAt(name, CString(value));
      bool attempted = false;
      if (!SetValueRespectingReadOnly(field, value, overrideReadOnly, attempted)) {
        result = false;
        if (wide) {
          message.Format("Failed to set value to field [%s].", name.GetString());
          doc.LogMessage(message);
        }
      } else if (attempted) {
        ++count;
      }
    }
  HANDLER
    result = false;
  END_HANDLER
  // A script's entries count only when the host ran it.
  if (xfaValues.GetCount() > 0 && CFormField::SetXFAValue(doc.m_pdDoc, xfaValues)) count += static_cast<int>(xfaValues.GetCount());
  return result;
}

}  // namespace

bool CAcrobatDoc::SetFieldValues(const CMapStringToString& values, int& count, bool overrideReadOnly) {
  CMapStringToString xfaValues(10), icons(10);
  return AssignFieldValues<CMapStringToString, CString>(*this, values, count, overrideReadOnly, false, xfaValues, icons);
}

bool CAcrobatDoc::SetFieldValuesW(const CMapStringWToStringW& values, int& count, bool overrideReadOnly,
                                  const CStringW& basePath) {
  CMapStringToString xfaValues(10), icons(10);
  const bool result =
      AssignFieldValues<CMapStringWToStringW, CStringW>(*this, values, count, overrideReadOnly, true, xfaValues, icons);
  if (icons.GetCount() > 0 && CFormField::ImportButtonIcon(m_pdDoc, icons, basePath)) count += static_cast<int>(icons.GetCount());
  return result;
}

bool CAcrobatDoc::SetFieldsReadOnly(const CStringArray& names, int& count) {
  count = 0;
  if (!m_pdDoc) return false;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    DURING
      CFormField field;
      if (field.LoadByName(m_pdDoc, names[i])) {
        field.SetReadOnly();
        ++count;
      }
    HANDLER
    END_HANDLER
  }
  return true;
}
