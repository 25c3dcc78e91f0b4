/*
 * Reads a form field into a record, writes changes back through the host's forms table, and offers
 * helpers that work on field dictionaries directly. Load fills the record, and the setters then
 * rely on its m_bValid, handle and cached flags, so loading comes first. Both SetValue forms pass
 * through ApplyValueText, which checks the record, cuts the text and hands it to PutFieldValue or
 * PutFieldValueW. Host exceptions are caught in some functions and passed on by others, so a
 * caller has to look at which one it uses.
 */
#include "document/FormField.h"

#include <utility>

#include "document/CommandInputs.h"
#include "foundation/Escaping.h"
#include "foundation/HostMenusViews.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Ancestor chains longer than this are damaged files: the walks up "Parent" stop there.
const int kMaxAncestors = 256;

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

// The text cut to `limit` characters of its width; narrow text at a whole UTF-8 character.
CString CutToLength(const CString& text, int limit) {
  // A UTF-8 continuation byte has the form 10xxxxxx, so the cut moves back until it stands before
  // the first byte of a character. With limit 2 and the bytes 61 C3 A9, position 2 is a
  // continuation byte and position 1 is not, so only 61 stays. The byte at the limit is read, so
  // the limit must not exceed the length of the text.
  int length = limit;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return text.Left(length);
}
CStringW CutToLength(const CStringW& text, int limit) { return text.Left(limit); }

// This pair of overloads lets the ApplyValueText template write narrow and wide text with the same
// call.
void PutValue(AFPDField field, const CString& text) { PutFieldValue(field, text.GetString()); }
void PutValue(AFPDField field, const CStringW& text) { PutFieldValueW(field, text); }

}  // namespace

CFormField::CFormField() { Reset(); }

CFormField::~CFormField() = default;

// The members have no initializers in the class, so the constructor depends on this method to give
// each of them a value.
void CFormField::Reset() {
  m_bTerminal = false;
  m_bValid = false;
  m_bIsAnnot = true;
  m_strName.Empty();
  m_nType = ASAtomFromString("Unknown");
  m_strValue.Empty();
  m_strDefaultValue.Empty();
  m_strAlternateName.Empty();
  m_strMappingName.Empty();
  m_nFieldFlags = 0;
  m_nAnnotFlags = 0;
  m_nMaxLength = 0;
  m_hField = AFPDField{0, 0};
}

bool CFormField::Load(AFPDField field) {
  Reset();
  // The handle is kept even when loading fails. A field whose type is refused also keeps m_bValid
  // true, so the result of Load and m_bValid answer different questions.
  m_hField = field;
  if (!HasFormsTable()) return false;
  bool ok = false;
  DURING
    m_bValid = AFPDFieldIsValid(field) != 0;
    if (m_bValid) {
      CosObj dict = AFPDFieldGetCosObj(field);
      PDFTextToHostString(AFPDFieldGetName(field), m_strName);
      m_bTerminal = AFPDFieldIsTerminal(field) != 0;
      m_bIsAnnot = AFPDFieldIsAnnot(field) != 0;
      m_nFieldFlags = AFPDFieldGetFlags(field, kAFPDFieldFieldFlags);
      // GetAnnotFlags tests m_bValid and uses m_hField, so both must be set by now.
      if (m_bIsAnnot) m_nAnnotFlags = GetAnnotFlags();
      const ASAtom ft = ASAtomFromString("FT");
      // A type in the field's own dictionary must be a name. Without one, the parent dictionary is
      // asked; if that has none either, a terminal field is refused, while a grouping field is
      // accepted with the type "Unknown".
      bool typed = true;
      if (CosDictKnown(dict, ft)) {
        CosObj type = CosDictGet(dict, ft);
        typed = CosObjGetType(type) == CosName;
        if (typed) m_nType = CosNameValue(type);
      } else {
        CosObj type = GetInheritedFieldEntry(field, ft);
        if (CosObjGetType(type) == CosName) {
          m_nType = CosNameValue(type);
        } else if (m_bTerminal) {
          typed = false;
        }
      }
      if (typed) {
        const ASAtom tu = ASAtomFromString("TU");
        const ASAtom tm = ASAtomFromString("TM");
        if (CosDictKnown(dict, tu)) GetCosObjectText(CosDictGet(dict, tu), m_strAlternateName);
        if (CosDictKnown(dict, tm)) GetCosObjectText(CosDictGet(dict, tm), m_strMappingName);
        // The value is read for terminal fields only. GetCosObjectText understands names and
        // strings, so a value of another type, such as an array, gives an empty text.
        if (m_bTerminal) {
          CString value;
          GetCosObjectText(AFPDFieldGetValue(field), value);
          m_strValue = CStringW(value);
        }
        const ASAtom dv = ASAtomFromString("DV");
        const ASAtom maxLen = ASAtomFromString("MaxLen");
        if (CosDictKnown(dict, dv)) GetCosObjectText(CosDictGet(dict, dv), m_strDefaultValue);
        if (CosDictKnown(dict, maxLen)) {
          CosObj limit = CosDictGet(dict, maxLen);
          // An entry that is not an integer leaves the length at 0, which ApplyValueText takes as
          // no limit.
          if (CosObjGetType(limit) == CosInteger) m_nMaxLength = CosIntegerValue(limit);
        }
        ok = true;
      }
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CFormField::LoadByName(PDDoc doc, const char* name) {
  if (name == nullptr || *name == '\0') return false;
  AFPDField field{0, 0};
  // An exception counts as not found and leaves the handle null, so the second attempt still runs;
  // a hit on the first ends the loop.
  for (int attempt = 0; attempt < 2 && AFPDFieldIsNull(field); ++attempt) {
    DURING
      field = FindFormFieldByName(doc, name);
    HANDLER
      field = AFPDField{0, 0};
    END_HANDLER
  }
  m_hField = field;
  if (AFPDFieldIsNull(field)) return false;
  return Load(field);
}

int CFormField::GetFieldKind() const {
  if (!m_bValid) return kOther;
  const CString type(ASAtomGetString(m_nType));
  if (type == "Tx") return kText;
  if (type == "Ch") return kChoice;
  if (type == "Sig") return kSignature;
  if (type != "Btn") return kOther;
  // Buttons share one type and are told apart by the cached flags. The push-button bit is tested
  // first, so 0x18000, with both bits set, is a push button.
  if (m_nFieldFlags & kPushButton) return kPushButtonKind;
  return (m_nFieldFlags & kRadio) ? kRadioButton : kCheckBox;
}

// Asks the host each time, while m_nAnnotFlags keeps what Load saw; SetAnnotFlags does not update
// that member.
ASUns32 CFormField::GetAnnotFlags() const {
  if (!m_bValid || !HasFormsTable()) return 0;
  return AFPDFieldGetFlags(m_hField, kAFPDFieldAnnotFlags);
}

void CFormField::SetAnnotFlags(ASUns32 flags) {
  if (m_bValid && HasFormsTable()) AFPDFieldSetFlags(m_hField, kAFPDFieldAnnotFlags, flags);
}

void CFormField::SetHidden(bool hidden) {
  // The current flags are read first so that the other bits survive: hiding turns 0x4 into 0x6,
  // and showing turns it back into 0x4.
  const ASUns32 flags = GetAnnotFlags();
  SetAnnotFlags(hidden ? flags | kHidden : flags & ~kHidden);
}

void CFormField::SetLockedContents(bool locked) {
  const ASUns32 flags = GetAnnotFlags();
  SetAnnotFlags(locked ? flags | kLockedContents : flags & ~kLockedContents);
}

void CFormField::SetFieldFlag(ASUns32 bits, bool set) {
  // Starts from the cached flags, not from the document, and writes the whole set. A bit that
  // something else changed in the document since Load is therefore overwritten with its cached
  // state.
  m_nFieldFlags = set ? m_nFieldFlags | bits : m_nFieldFlags & ~bits;
  if (m_bValid && HasFormsTable()) AFPDFieldSetFlags(m_hField, kAFPDFieldFieldFlags, m_nFieldFlags);
}

bool CFormField::SetName(const char* name) {
  if (!m_bValid || name == nullptr || !HasFormsTable()) return false;
  m_strName = name;
  CosObj dict = AFPDFieldGetCosObj(m_hField);
  // The second argument makes the string a direct object, stored inside the field dictionary. No
  // handler surrounds these calls, so a host exception reaches the caller.
  CosDictPut(dict, ASAtomFromString("T"),
             CosNewString(CosObjGetDoc(dict), false, m_strName.GetString(), m_strName.GetLength()));
  return true;
}

bool CFormField::SetAlternateName(const char* name) {
  if (!m_bValid || name == nullptr || !HasFormsTable()) return false;
  m_strAlternateName = name;
  CosObj dict = AFPDFieldGetCosObj(m_hField);
  CosDictPut(dict, ASAtomFromString("TU"),
             CosNewString(CosObjGetDoc(dict), false, m_strAlternateName.GetString(), m_strAlternateName.GetLength()));
  return true;
}

bool CFormField::SetValue(const char* text) {
  if (!m_bValid || AFPDFieldIsNull(m_hField) || text == nullptr) return false;
  // The document comes first: m_strValue changes only after the write succeeded, so a refused
  // value leaves the record as it was.
  if (!ApplyValue(m_hField, text)) return false;
  m_strValue = CStringW(text);
  return true;
}

bool CFormField::SetValue(const CStringW& text) {
  if (!m_bValid || AFPDFieldIsNull(m_hField)) return false;
  if (!ApplyValue(m_hField, text)) return false;
  m_strValue = text;
  return true;
}

bool CFormField::ApplyValue(AFPDField field, const char* text) {
  // The null test has to come before the conversion to CString.
  return text != nullptr && ApplyValueText(field, CString(text));
}

bool CFormField::ApplyValue(AFPDField field, const CStringW& text) { return ApplyValueText(field, text); }

template <class Text>
bool CFormField::ApplyValueText(AFPDField field, const Text& text) {
  // Terminal state, read-only flag and maximum length come from the record, not from the field
  // passed in, so the record should have been loaded from that same field.
  if (AFPDFieldIsNull(field) || !m_bValid || !m_bTerminal || (m_nFieldFlags & kReadOnly) || !HasFormsTable())
    return false;
  Text value(text);
  bool ok = false;
  DURING
    if (m_nMaxLength > 0 && value.GetLength() > m_nMaxLength) value = CutToLength(value, m_nMaxLength);
    CosObj dict = AFPDFieldGetCosObj(field);
    const ASAtom aa = ASAtomFromString("AA");
    if (!CosDictKnown(dict, aa)) {
      PutValue(field, value);
    } else {
      // The document's own keystroke and validation scripts must not judge a value set from outside.
      CosObj actions = CosDictGet(dict, aa);
      const ASAtom keys[] = {ASAtomFromString("K"), ASAtomFromString("V")};
      std::pair<ASAtom, CosObj> kept[2];
      // An absent key yields a null object, which is neither removed here nor put back below.
      // Other entries of the dictionary stay in place during the write.
      for (int i = 0; i < 2; ++i) {
        kept[i] = {keys[i], CosDictGet(actions, keys[i])};
        if (!IsNull(kept[i].second)) CosDictRemove(actions, keys[i]);
      }
      PutValue(field, value);
      for (const auto& [key, action] : kept) {
        if (!IsNull(action)) CosDictPut(actions, key, action);
      }
    }
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  if (!ok) {
    // A failed write resets the field. The reset may raise as well, so it has a handler of its own
    // that swallows the exception; the caller gets false either way.
    DURING
      AFPDFieldReset(field);
    HANDLER
    END_HANDLER
  }
  return ok;
}

// Collects all icons in one script and runs it once. True means that the command completed, not
// that each icon was found and loaded, since the script passes over unknown field names.
bool CFormField::ImportButtonIcon(PDDoc doc, const CMapStringToString& icons, const CStringW& basePath) {
  CString script("var f; ");
  bool any = false;
  POSITION pos = icons.GetStartPosition();
  while (pos != nullptr) {
    CString name;
    CString path;
    icons.GetNextAssoc(pos, name, path);
    CStringW diPath;
    // An icon whose path cannot be converted is left out and the others go on; if none remains, no
    // script is run.
    if (!GetDeviceIndependentPath(CStringW(path), basePath.GetString(), diPath)) continue;
    CString line;
    // Both texts land inside quoted script literals, so they are escaped; a bare quote in a field
    // name would end the literal early.
    line.Format("f = this.getField(\"%s\"); if (f != null) f.buttonImportIcon(\"%s\"); ",
                ScriptStringEscape(name).GetString(), ScriptStringEscape(CString(diPath)).GetString());
    script += line;
    any = true;
  }
  if (!any) return false;
  return RunJavaScriptCommand(doc, CStringW(script)) == kAVCommandDone;
}

bool CFormField::SetXFAValue(PDDoc doc, const CMapStringToString& values) {
  CString script("if (typeof xfa == \"object\"){\n");
  POSITION pos = values.GetStartPosition();
  while (pos != nullptr) {
    CString name;
    CString value;
    values.GetNextAssoc(pos, name, value);
    CString line;
    // Each assignment has its own try block, so one node that fails does not stop the values after
    // it. The typeof test around them all makes the script do nothing in a document without XFA.
    line.Format("try { f = xfa.form.resolveNode(\"%s\"); if (f != null) f.rawValue = \"%s\"; } catch(e){ }\n ",
                ScriptStringEscape(name).GetString(), ScriptStringEscape(value).GetString());
    script += line;
  }
  script += "}";
  return RunFormsTableScript(doc, script.GetString());
}

bool HasFormsTable() { return gFormsHFT != nullptr; }

bool RunFormsTableScript(PDDoc doc, const char* script) {
  if (!HasFormsTable() || !script) return false;
  bool ok = false;
  DURING
    AFExecuteThisScript(doc, script, nullptr);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

AFPDField FindFormFieldByName(PDDoc doc, const char* name) {
  if (!HasFormsTable() || doc == nullptr || name == nullptr) return AFPDField{0, 0};
  // A host exception passes through here; LoadByName catches it and tries again.
  return AFPDDocGetPDFieldFromName(doc, name);
}

CosObj GetFieldParent(AFPDField field) {
  if (!HasFormsTable() || !AFPDFieldIsValid(field)) return CosNewNull();
  CosObj dict = AFPDFieldGetCosObj(field);
  const ASAtom parent = ASAtomFromString("Parent");
  return CosDictKnown(dict, parent) ? CosDictGet(dict, parent) : CosNewNull();
}

CosObj GetInheritedFieldEntry(AFPDField field, ASAtom key) {
  // Looks exactly one level up, unlike GetInheritedFieldType, so a type held by a grandparent is
  // not found by Load.
  CosObj parent = GetFieldParent(field);
  if (CosObjGetType(parent) == CosDict && CosDictKnown(parent, key)) return CosDictGet(parent, key);
  return CosNewNull();
}

bool GetCosObjectText(CosObj obj, CString& text) {
  // Cleared first, so the text is empty whenever the result is false.
  text.Empty();
  switch (CosObjGetType(obj)) {
    case CosName:
      text = ASAtomGetString(CosNameValue(obj));
      return true;
    case CosString:
      GetCosStringText(obj, text, true, true);
      return true;
    default:
      return false;
  }
}

bool GetFieldPartialName(CosObj dict, CString& name) {
  name.Empty();
  const ASAtom t = ASAtomFromString("T");
  const ASAtom parent = ASAtomFromString("Parent");
  CosObj at = dict;
  // A missing "Parent" yields a null object and ends the walk, while the depth bound ends it for
  // dictionaries that point at each other in a circle.
  for (int depth = 0; depth < kMaxAncestors && CosObjGetType(at) == CosDict; ++depth) {
    // The nearest "T" settles the result even if it is neither name nor string; the walk then
    // returns false and does not go higher.
    if (CosDictKnown(at, t)) return GetCosObjectText(CosDictGet(at, t), name);
    at = CosDictGet(at, parent);
  }
  return false;
}

ASAtom GetFieldTypeAtom(CosObj dict) {
  CosObj type = CosDictGet(dict, ASAtomFromString("FT"));
  return CosObjGetType(type) == CosName ? CosNameValue(type) : ASAtomNull;
}

ASAtom GetInheritedFieldType(CosObj dict) {
  const ASAtom ft = ASAtomFromString("FT");
  const ASAtom parent = ASAtomFromString("Parent");
  CosObj at = dict;
  for (int depth = 0; depth < kMaxAncestors && CosObjGetType(at) == CosDict; ++depth) {
    // The nearest "FT" wins. If it is not a name, the answer is ASAtomNull, which differs from the
    // atom "NULL" returned when no level has the key.
    if (CosDictKnown(at, ft)) return GetFieldTypeAtom(at);
    at = CosDictGet(at, parent);
  }
  return ASAtomFromString("NULL");
}

void PutFieldValue(AFPDField field, const char* text) {
  if (!HasFormsTable() || text == nullptr) return;
  CosObj dict = AFPDFieldGetCosObj(field);
  const CString bytes(text);
  AFPDFieldSetValue(field, CosNewString(CosObjGetDoc(dict), false, bytes.GetString(), bytes.GetLength()));
}

void PutFieldValueW(AFPDField field, const CStringW& text) {
  // Empty text takes the narrow route, so the field gets a truly empty string and not a lone byte
  // order mark.
  if (text.IsEmpty()) {
    PutFieldValue(field, "");
    return;
  }
  if (!HasFormsTable()) return;
  int size = 0;
  // "A" becomes the bytes FE FF 00 41. They contain a zero, so the size has to travel along
  // instead of being measured from the text.
  char* bytes = MakeUtf16BEWithBOM(text.GetString(), text.GetLength(), size);
  if (bytes == nullptr) return;
  DURING
    CosObj dict = AFPDFieldGetCosObj(field);
    AFPDFieldSetValue(field, CosNewString(CosObjGetDoc(dict), false, bytes, size));
  HANDLER
    ASfree(bytes);
    RERAISE();
  END_HANDLER
  ASfree(bytes);
}
