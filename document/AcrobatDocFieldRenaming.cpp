// New names for form fields (prefix and suffix, a table, a search pattern, a preview of a pattern's
// table), widgets turned into free-text annotations, and copies of a range of pages.
//
// A field's full name is the chain of its ancestors' partial names ("T") joined by periods, so a rename
// writes partial names only: a prefix goes once onto the top-level field's "T", a suffix onto the
// terminal's own "T", and a new full name whose parent part differs from the old one is refused, since
// it would need the field moved in the tree. No "T" is ever given a period.
#include "document/AcrobatDoc.h"

#include "document/FormField.h"
#include "document/OperationScopes.h"
#include "foundation/RegularExpression.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Field trees deeper than this are taken for cycles.
const int kMaxFieldDepth = 64;

bool HasPartialName(CosObj dict) {
  return CosObjGetType(dict) == CosDict && CosDictKnown(dict, ASAtomFromString("T"));
}

// The dictionaries that hold the field's name parts: the nearest (the terminal's own part) and the
// farthest (the top-level part). Both null when no dictionary of the chain has a "T".
void NameHolders(CosObj dict, CosObj& nearest, CosObj& farthest) {
  nearest = CosNewNull();
  farthest = CosNewNull();
  const ASAtom parentKey = ASAtomFromString("Parent");
  for (int depth = 0; depth < kMaxFieldDepth && CosObjGetType(dict) == CosDict; ++depth) {
    if (HasPartialName(dict)) {
      if (CosObjGetType(nearest) == CosNull) nearest = dict;
      farthest = dict;
    }
    if (!CosDictKnown(dict, parentKey)) break;
    dict = CosDictGet(dict, parentKey);
  }
}

// "T" with the bytes added before and after; a UTF-16 name gets them as UTF-16 too.
void AddToPartialName(CosObj dict, const CString& before, const CString& after) {
  const ASAtom key = ASAtomFromString("T");
  CosObj t = CosDictGet(dict, key);
  ASTArraySize length = 0;
  const char* bytes = CosObjGetType(t) == CosString ? CosStringValue(t, &length) : "";
  std::string old(bytes, static_cast<size_t>(length));
  const bool utf16 = old.size() >= 2 && static_cast<unsigned char>(old[0]) == 0xFE &&
                     static_cast<unsigned char>(old[1]) == 0xFF;
  auto encode = [utf16](const CString& text) {
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
      if (utf16) out += '\0';
      out += text[i];
    }
    return out;
  };
  const std::string value = utf16 ? old.substr(0, 2) + encode(before) + old.substr(2) + encode(after)
                                  : encode(before) + old + encode(after);
  CosDictPut(dict, key, CosNewString(CosObjGetDoc(dict), false, value.data(), static_cast<ASTArraySize>(value.size())));
}

void SplitFullName(const CString& name, CString& parentPart, CString& ownPart) {
  const int dot = name.ReverseFind('.');
  parentPart = dot < 0 ? CString() : name.Left(dot);
  ownPart = dot < 0 ? name : name.Mid(dot + 1);
}

// The field's terminal part set so that its full name becomes `name`; false (nothing written) when that
// would change the parent part or the field has no part of its own.
bool RenameTerminalPart(CFormField& field, const CString& name) {
  CString oldParent, oldOwn, newParent, newOwn;
  SplitFullName(field.m_strName, oldParent, oldOwn);
  SplitFullName(name, newParent, newOwn);
  if (oldParent != newParent) return false;
  CosObj nearest, farthest;
  NameHolders(AFPDFieldGetCosObj(field.m_hField), nearest, farthest);
  if (CosObjGetType(nearest) == CosNull) return false;
  CosDictPut(nearest, ASAtomFromString("T"),
             CosNewString(CosObjGetDoc(nearest), false, newOwn.GetString(), newOwn.GetLength()));
  field.m_strName = name;
  return true;
}

// The common frame: the document's terminal fields visited in order inside one host frame; false
// without a form or fields, or when the host raised (renames made stay).
template <class Visit>
bool VisitFields(const CAcrobatDoc& doc, Visit visit) {
  if (!doc.m_pdDoc || !doc.IsAcroForm()) return false;
  CFormFieldArray fields;
  if (!doc.GetFormFields(fields)) return false;
  bool ok = false;
  DURING
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) visit(fields[i]);
    ok = true;
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool RenameWithAffixes(const CAcrobatDoc& doc, const CString& prefix, const CString& suffix, bool readOnly) {
  if (prefix.Find('.') >= 0 || suffix.Find('.') >= 0) return false;
  CArray<CosObj, CosObj> prefixed;
  return VisitFields(doc, [&](CFormField& field) {
    CosObj nearest, farthest;
    NameHolders(AFPDFieldGetCosObj(field.m_hField), nearest, farthest);
    if (CosObjGetType(nearest) == CosNull) return;
    bool done = false;
    for (INT_PTR k = 0; k < prefixed.GetSize() && !done; ++k) done = CosObjEqual(prefixed[k], farthest) != 0;
    if (CosObjEqual(nearest, farthest)) {
      AddToPartialName(nearest, done ? CString() : prefix, suffix);
    } else {
      if (!done) AddToPartialName(farthest, prefix, CString());
      AddToPartialName(nearest, CString(), suffix);
    }
    if (!done) prefixed.Add(farthest);
    field.m_strName = prefix + field.m_strName + suffix;
    if (readOnly) field.SetFieldFlag(CFormField::kReadOnly, true);
  });
}

}  // namespace

bool CAcrobatDoc::RenameFields(const CString& prefix, const CString& suffix) {
  return RenameWithAffixes(*this, prefix, suffix, false);
}

bool CAcrobatDoc::RenameFieldsReadOnly(const CString& prefix, const CString& suffix) {
  return RenameWithAffixes(*this, prefix, suffix, true);
}

bool CAcrobatDoc::RenameFieldsFromMap(const CMapStringToString& names, int& renameCount) {
  renameCount = 0;
  return VisitFields(*this, [&](CFormField& field) {
    CString mapped;
    if (!names.Lookup(field.m_strName, mapped) || mapped.IsEmpty() || mapped == field.m_strName) return;
    if (RenameTerminalPart(field, mapped)) ++renameCount;
  });
}

bool CAcrobatDoc::RenameFieldsByPattern(const CStringW& pattern, const CStringW& replacement, bool isRegex,
                                        bool matchCase, const CStringW& prefix, const CStringW& suffix,
                                        int& renameCount) {
  renameCount = 0;
  CRegularExpression re;
  if (!re.CreateForSearchW(pattern, isRegex, matchCase, false)) return false;
  return VisitFields(*this, [&](CFormField& field) {
    const CStringW name(field.m_strName);
    CStringW replaced;
    if (!re.ReplaceW(replacement, name, replaced)) return;
    CStringW candidate = prefix + replaced + suffix;
    candidate.Trim();
    if (candidate != name && RenameTerminalPart(field, CString(candidate))) ++renameCount;
  });
}

bool CAcrobatDoc::PreviewFieldRenaming(const CStringW& pattern, const CStringW& replacement, bool isRegex,
                                       bool matchCase, const CStringW& prefix, const CStringW& suffix,
                                       CMapStringToString& names) {
  names.RemoveAll();
  CRegularExpression re;
  if (!pattern.IsEmpty() && !re.CreateForSearchW(pattern, isRegex, matchCase, false)) return false;
  return VisitFields(*this, [&](CFormField& field) {
    const CStringW name(field.m_strName);
    CStringW replaced;
    if (pattern.IsEmpty() || !re.ReplaceW(replacement, name, replaced)) replaced = name;
    CStringW candidate = prefix + replaced + suffix;
    candidate.Trim();
    if (candidate != name) names.SetAt(field.m_strName, CString(candidate));
  });
}

bool CAcrobatDoc::ConvertWidgetsToFreeText(int firstPage, int pageCount) {
  const ASAtom widget = ASAtomFromString("Widget");
  for (int p = firstPage; p < firstPage + pageCount; ++p) {
    CAcrobatPage page;
    if (!GetPage(page, p)) continue;
    for (int i = page.GetNumAnnots() - 1; i >= 0; --i) {
      PDAnnot annot;
      page.GetAnnot(annot, i);
      if (PDAnnotGetSubtype(annot) != widget) continue;
      CosDictPut(PDAnnotGetCosObj(annot), ASAtomFromString("Subtype"),
                 CosNewName(GetCosDoc(), false, ASAtomFromString("FreeText")));
    }
  }
  return true;
}

bool CAcrobatDoc::DuplicatePages(int copies, bool inPlace, int firstPage, int lastPage) {
  if (copies < 1) return true;
  const int n = GetNumPages();
  if (lastPage < 0 || lastPage >= n) lastPage = n - 1;
  if (firstPage < 0 || firstPage >= n) return false;
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, (lastPage - firstPage + 1) * copies,
                             "Duplicating pages...");
  int step = 0;
  if (!inPlace) {
    for (int c = 0; c < copies; ++c) {
      for (int p = firstPage; p <= lastPage; ++p) {
        CopyPageContents(GetNumPages() - 1, p);
        StepProgress(++step);
      }
    }
  } else {
    for (int p = lastPage; p >= firstPage; --p) {
      for (int c = 0; c < copies; ++c) {
        CopyPageContents(p, p);
        StepProgress(++step);
      }
    }
  }
  return true;
}
