// CFormField: one interactive form field of a host document, read from the host's optional "Forms" table
// and the field's dictionary, with the changes of name, flags and value written back; beside it the free
// readers of field dictionaries. Every call of the forms table is skipped when the host offers none: loads
// and lookups fail, setters change nothing in the document.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

class CFormField {
 public:
  // Field flag bits (ISO 32000) and annotation flag bits the record works with.
  static constexpr ASUns32 kReadOnly = 0x1;
  static constexpr ASUns32 kRadio = 0x8000;
  static constexpr ASUns32 kPushButton = 0x10000;
  static constexpr ASUns32 kHidden = 0x2;
  static constexpr ASUns32 kLockedContents = 0x200;

  // Kinds of GetFieldKind.
  enum Kind { kOther = 0, kText = 1, kPushButtonKind = 2, kCheckBox = 3, kRadioButton = 4, kChoice = 5, kSignature = 6 };

  CFormField();
  ~CFormField();

  void Reset();
  // Fills the record from a field; false for a field that is not valid, a type entry that is no name
  // (or none on a terminal field), a host exception (the fields read so far stay).
  bool Load(AFPDField field);
  // The field of the fully qualified name (host encoding), looked up twice before giving up.
  bool LoadByName(PDDoc doc, const char* name);
  int GetFieldKind() const;

  // Annotation flags read fresh from the document (0 when not valid), and written.
  ASUns32 GetAnnotFlags() const;
  void SetAnnotFlags(ASUns32 flags);
  void SetHidden(bool hidden);
  void SetLockedContents(bool locked);
  // Sets or clears bits of the cached field flags, then writes them when the record is valid.
  void SetFieldFlag(ASUns32 bits, bool set);
  void SetReadOnly() { SetFieldFlag(kReadOnly, true); }
  void ClearReadOnly() { SetFieldFlag(kReadOnly, false); }

  // The partial name "T" (or the alternate name "TU") set to the bytes of the text; false when not valid.
  bool SetName(const char* name);
  bool SetAlternateName(const char* name);
  // Writes the value (cut to the maximum length) into the document; the record keeps the whole text.
  bool SetValue(const char* text);
  bool SetValue(const CStringW& text);
  // False for a missing handle, a record that is not valid, not terminal or read-only. Keystroke and
  // validate actions are kept out of the way while the value is put, and put back.
  bool ApplyValue(AFPDField field, const char* text);
  bool ApplyValue(AFPDField field, const CStringW& text);

  // Push-button icons from files (field name to icon path, relative paths from the base path's folder)
  // through the host's "JavaScript" command; true when the command completed.
  static bool ImportButtonIcon(PDDoc doc, const CMapStringToString& icons, const CStringW& basePath);
  // Values of an XFA form (field name to value) set by a script run in the document.
  static bool SetXFAValue(PDDoc doc, const CMapStringToString& values);

  bool m_bTerminal;
  bool m_bValid;
  bool m_bIsAnnot;
  CString m_strName;  // fully qualified, host encoding
  ASAtom m_nType;     // "Tx", "Btn", "Ch", "Sig" or "Unknown"
  CStringW m_strValue;
  CString m_strDefaultValue;
  CString m_strAlternateName;
  CString m_strMappingName;
  ASUns32 m_nFieldFlags;
  ASUns32 m_nAnnotFlags;
  ASInt32 m_nMaxLength;  // 0: no limit
  AFPDField m_hField;    // not owned

 private:
  template <class Text>
  bool ApplyValueText(AFPDField field, const Text& text);
};

typedef CArray<CFormField> CFormFieldArray;

// True when the host offers its optional forms table.
bool HasFormsTable();
// The script run in the document through the forms table; false without the table or when the host raised.
bool RunFormsTableScript(PDDoc doc, const char* script);
// The field of the name; the null field when there is none or no forms table.
AFPDField FindFormFieldByName(PDDoc doc, const char* name);
// The field dictionary's "Parent"; a null object when there is none or the field is not valid.
CosObj GetFieldParent(AFPDField field);
// The key's entry of the parent dictionary (one level up); a null object otherwise.
CosObj GetInheritedFieldEntry(AFPDField field, ASAtom key);
// A name's text, or a string's text in the host encoding with control characters as blanks; false for
// any other object.
bool GetCosObjectText(CosObj obj, CString& text);
// "T" of the dictionary or of its nearest ancestor that has one; false when none has.
bool GetFieldPartialName(CosObj dict, CString& name);
// "FT" of the dictionary (read as a name); the null atom when it has none that is a name.
ASAtom GetFieldTypeAtom(CosObj dict);
// "FT" of the dictionary or of its nearest ancestor; the atom "NULL" when none has it.
ASAtom GetInheritedFieldType(CosObj dict);
// The field's value set to a new direct string: the bytes as they are, or UTF-16BE with its mark (an
// empty wide text as the empty string).
void PutFieldValue(AFPDField field, const char* text);
void PutFieldValueW(AFPDField field, const CStringW& text);

// The terminal fields reachable from a Cos array of field objects, appended in tree order, each field
// object once however many "Kids" arrays list it; false for an empty array, without a forms table, or
// after a host exception (what was collected stays; `failure`, when given, receives its code, 0 when the
// walk ended whole). A tree larger than a walk's budget raises pdErrStructureTooLarge inside the walk.
bool CollectFormFields(CosObj array, CFormFieldArray& fields, ASErrorCode* failure = nullptr);
// A field visitor shaped as a host enumeration callback (client data: the result array); always true.
ASBool CollectFormFieldProc(AFPDField field, void* clientData);
