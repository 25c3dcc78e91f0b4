/*
 * Finds, lists, compares, stores and removes a document's named destinations through the host's
 * name tree calls. A name is first turned into key bytes, the bytes are looked up in the tree, and
 * the stored value, an array or a dictionary with "D", becomes a view destination; storing takes
 * the same path backwards. The tree handle is fetched anew for each operation and tested before
 * use, as a document may have no tree. Many of the functions turn a host exception into false by
 * way of DURING and HANDLER, setting a flag inside the block and returning after it.
 */
#include "document/NamedDestinations.h"

#include <string>

#include "document/AcrobatAction.h"
#include "foundation/TextEncoding.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

int Length(const WCHAR* name) { return CStringW(name).GetLength(); }

// For "A" the key is the bytes FE FF 00 41. The callers put the buffer into a CHostBytes at once
// and read data and size from there.
char* WideForm(const WCHAR* name, int& size) { return MakeUtf16BEWithBOM(name, Length(name), size); }

// Characters that the ANSI code page lacks are replaced in the conversion, so two different wide
// names can end in the same narrow bytes.
CString RawNarrowForm(const WCHAR* name) { return CString(CStringW(name)); }

// Only fetches the tree and never creates it; the result can be invalid, which PDNameTreeIsValid
// tells.
PDNameTree DestsTree(PDDoc doc) { return PDDocGetNameTree(doc, ASAtomFromString("Dests")); }

CosObj Catalog(PDDoc doc) { return CosDocGetRoot(PDDocGetCosDoc(doc)); }

// Looks the key's bytes up; true when present (value then null or not).
bool Lookup(PDNameTree tree, const char* bytes, ASInt32 size, CosObj& value) {
  // The size must go along with the bytes: a wide key such as FE FF 00 41 contains a zero byte,
  // where a C string would end.
  return PDNameTreeGet(tree, bytes, size, &value) != 0;
}

// What a tree stores for a destination: an array goes into a new << /D [...] >>.
bool ValueToStore(PDDoc doc, const PDViewDestination* dest, CosObj& value) {
  // A destination without a Cos object is refused before value is touched.
  const CosObj obj = PDViewDestGetCosObj(*dest);
  if (CosObjGetType(obj) == CosNull) return false;
  value = obj;
  if (CosObjGetType(obj) == CosArray) {
    // The dictionary is made as an indirect object. ViewDestinationFromValue undoes this wrapping
    // by reading "D"; a destination that is not an array is stored as it is.
    value = CosNewDict(PDDocGetCosDoc(doc), true, 1);
    CosDictPut(value, ASAtomFromString("D"), obj);
  }
  return true;
}

// A wide name's key object: the raw narrow form or the wide form.
CosObj WideNameKey(PDDoc doc, const WCHAR* name, bool narrowKey) {
  if (!narrowKey) return StringToCosString(PDDocGetCosDoc(doc), CStringW(name));
  const CString raw = RawNarrowForm(name);
  return CosNewString(PDDocGetCosDoc(doc), false, raw, raw.GetLength());
}

// The value is made before the tree is touched, so a null destination changes nothing there. An
// entry already under the key is replaced. Host exceptions pass through, which is why the callers
// wrap this in DURING.
bool StoreUnderKey(PDDoc doc, PDNameTree tree, CosObj key, const PDViewDestination* dest) {
  CosObj value = CosNewNull();
  if (!ValueToStore(doc, dest, value)) return false;
  PDNameTreePut(tree, key, value);
  return true;
}

// Start values for PDViewDestGetAttr. Both sides of a comparison begin alike, so an attribute that
// the host does not fill in cannot make them differ.
struct ViewAttributes {
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{0, 0, 0, 0};
  ASFixed zoom = 0;
};

}  // namespace

bool HasNamedDestinationTree(PDDoc doc) { return PDNameTreeIsValid(DestsTree(doc)) != 0; }

bool HasCatalogDestsDictionary(PDDoc doc) { return CosObjGetType(GetCatalogDestsDictionary(doc)) == CosDict; }

// A missing entry and one of another type both come back as the null object, so callers need to
// test only the type of the result.
CosObj GetCatalogDestsDictionary(PDDoc doc) {
  const CosObj catalog = Catalog(doc);
  const ASAtom key = ASAtomFromString("Dests");
  if (CosObjGetType(catalog) != CosDict || !CosDictKnown(catalog, key)) return CosNewNull();
  const CosObj dests = CosDictGet(catalog, key);
  return CosObjGetType(dests) == CosDict ? dests : CosNewNull();
}

bool HasNamedDestinations(PDDoc doc) {
  // A catalog that is not a dictionary ends the query with false; the tree is not asked then.
  const CosObj catalog = Catalog(doc);
  if (CosObjGetType(catalog) != CosDict) return false;
  return CosDictKnown(catalog, ASAtomFromString("Dests")) || HasNamedDestinationTree(doc);
}

bool FindNamedDestination(PDDoc doc, const WCHAR* name, bool tryNarrow) {
  if (name == nullptr || !HasNamedDestinationTree(doc)) return false;
  int size = 0;
  char* wideBytes = WideForm(name, size);
  const CHostBytes wide(wideBytes, size);
  CosObj value = CosNewNull();
  // The narrow form is tried only when the wide key is absent. A wide key that is present with a
  // null value counts as not found and ends the search.
  if (!Lookup(DestsTree(doc), wide.Data(), wide.Size(), value)) {
    return tryNarrow && FindNamedDestinationA(doc, RawNarrowForm(name));
  }
  return CosObjGetType(value) != CosNull;
}

bool FindNamedDestinationA(PDDoc doc, const char* name) {
  if (name == nullptr || !HasNamedDestinationTree(doc)) return false;
  int size = 0;
  char* pdfTextBytes = TranslateToPdfText(name, false, size);
  const CHostBytes pdfText(pdfTextBytes, size);
  CosObj value = CosNewNull();
  return Lookup(DestsTree(doc), pdfText.Data(), pdfText.Size(), value) && CosObjGetType(value) != CosNull;
}

CosObj GetNamedDestinationValue(PDDoc doc, const WCHAR* name) {
  CosObj value = CosNewNull();
  if (name == nullptr || !HasNamedDestinationTree(doc)) return value;
  int size = 0;
  char* wideBytes = WideForm(name, size);
  const CHostBytes wide(wideBytes, size);
  // Unlike in FindNamedDestination, a null value under the wide key does not end the search here;
  // the raw narrow key still gets its turn.
  if (Lookup(DestsTree(doc), wide.Data(), wide.Size(), value) && CosObjGetType(value) != CosNull) return value;
  const CString raw = RawNarrowForm(name);
  // These are the untranslated bytes, not the PDF-text form. With code page 1252 the euro sign is
  // the byte 80 here, while PDFDocEncoding has it at A0.
  Lookup(DestsTree(doc), raw, raw.GetLength(), value);
  return value;
}

// On false dest keeps its old content. True means only that the value had a usable shape; whether
// the destination is valid is for the caller to test, as PageIndexOf does.
bool ViewDestinationFromValue(CosObj value, PDViewDestination& dest) {
  switch (CosObjGetType(value)) {
    case CosDict: {
      // A dictionary without "D" gives the null object as well, so a missing and a null entry are
      // refused alike.
      const CosObj inner = CosDictGet(value, ASAtomFromString("D"));
      if (CosObjGetType(inner) == CosNull) return false;
      dest = PDViewDestFromCosObj(inner);
      return true;
    }
    case CosArray:
      dest = PDViewDestFromCosObj(value);
      return true;
    default:
      return false;
  }
}

bool GetNamedDestinationPage(PDDoc doc, const char* name, PDViewDestination& dest) {
  if (name == nullptr) return false;
  // Declared outside the DURING block so that the result can be returned after END_HANDLER; a
  // plain return inside the block would bypass the host's removal of its exception frame.
  bool found = false;
  DURING
    if (HasNamedDestinationTree(doc)) {
      int size = 0;
      char* pdfTextBytes = TranslateToPdfText(name, false, size);
      const CHostBytes pdfText(pdfTextBytes, size);
      CosObj value = CosNewNull();
      found = Lookup(DestsTree(doc), pdfText.Data(), pdfText.Size(), value) && ViewDestinationFromValue(value, dest);
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

bool GetNamedDestinationPageW(PDDoc doc, const WCHAR* name, PDViewDestination& dest) {
  if (name == nullptr) return false;
  // Two flags, because a key can exist and still hold no destination: then present is true and
  // found false, and the result is false without a try of the narrow name. Only an absent wide key
  // leads to the narrow twin after the block.
  bool present = false, found = false;
  DURING
    if (HasNamedDestinationTree(doc)) {
      int size = 0;
      char* wideBytes = WideForm(name, size);
      const CHostBytes wide(wideBytes, size);
      CosObj value = CosNewNull();
      present = Lookup(DestsTree(doc), wide.Data(), wide.Size(), value);
      found = present && ViewDestinationFromValue(value, dest);
    } else {
      // Set so that the fallback below the block is skipped; it would only find the same missing
      // tree.
      present = true;  // no tree: the narrow form is not there either
    }
  HANDLER
    return false;
  END_HANDLER
  if (!present) return GetNamedDestinationPage(doc, RawNarrowForm(name), dest);
  return found;
}

// The key's own bytes are used without any conversion, so a key from GetNamedDestinationKeys finds
// its entry whichever form it was stored in.
bool GetNamedDestinationByKey(PDDoc doc, CosObj key, PDViewDestination& dest) {
  bool found = false;
  DURING
    if (HasNamedDestinationTree(doc)) {
      ASTArraySize size = 0;
      const char* bytes = CosStringValue(key, &size);
      CosObj value = CosNewNull();
      found = Lookup(DestsTree(doc), bytes, size, value) && ViewDestinationFromValue(value, dest);
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

namespace {

bool PageIndexOf(PDDoc doc, PDViewDestination dest, int& page) {
  bool found = false;
  DURING
    if (PDViewDestIsValid(dest)) {
      ASInt32 index = -1;
      // Resolved first so that the index refers to a page of this document. Only the page is asked
      // for; page is written after the call has succeeded, so it keeps its value when the host
      // raises.
      PDViewDestGetAttr(PDViewDestResolve(dest, doc), &index, nullptr, nullptr, nullptr);
      page = index;
      found = true;
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}

}  // namespace

bool GetNamedDestinationPageIndex(PDDoc doc, const char* name, int& page) {
  // Starts as the null destination; the page is looked up only after the name has given a
  // destination.
  PDViewDestination dest{0, 0};
  return GetNamedDestinationPage(doc, name, dest) && PageIndexOf(doc, dest, page);
}

bool GetNamedDestinationPageIndexW(PDDoc doc, const WCHAR* name, int& page) {
  PDViewDestination dest{0, 0};
  return GetNamedDestinationPageW(doc, name, dest) && PageIndexOf(doc, dest, page);
}

ASBool CollectNamedDestNameProc(CosObj key, CosObj, void* clientData) {
  if (clientData == nullptr) return true;
  CStringW text;
  // A key whose text cannot be had is left out, so the list of names can be shorter than the list
  // of keys and the two must not be matched by index.
  if (GetCosObjectTextW(key, text, true)) static_cast<CStringWArray*>(clientData)->Add(text);
  return true;
}

ASBool CollectNamedDestKeyProc(CosObj key, CosObj, void* clientData) {
  // Collects the key objects rather than their texts, so the exact bytes are kept for later
  // lookups and removals.
  if (clientData != nullptr) static_cast<CCosObjArray*>(clientData)->Add(key);
  return true;
}

bool GetNamedDestinationKeys(PDDoc doc, CCosObjArray& keys) {
  // Emptied before the document is tested, so a failed call does not leave keys from an earlier
  // one.
  keys.RemoveAll();
  if (doc == nullptr) return false;
  if (HasNamedDestinationTree(doc)) PDNameTreeEnum(DestsTree(doc), CollectNamedDestKeyProc, &keys);
  return true;
}

bool GetNamedDestinationNames(PDDoc doc, CStringWArray& names) {
  names.RemoveAll();
  if (doc == nullptr) return false;
  if (HasNamedDestinationTree(doc)) PDNameTreeEnum(DestsTree(doc), CollectNamedDestNameProc, &names);
  return true;
}

// The result says nothing about what proc did: it is true once the document is not null, even when
// there was no tree and proc was never called.
bool ReplaceNamedDestination(PDDoc doc, PDNameTreeEnumProc proc, void* clientData) {
  if (doc == nullptr) return false;
  if (HasNamedDestinationTree(doc)) PDNameTreeEnum(DestsTree(doc), proc, clientData);
  return true;
}

// Both are resolved first so that two ways of naming the same view can match; if either is invalid
// after that, they count as different. The numbers are compared exactly, without tolerance.
bool CompareViewDestinations(PDDoc doc, const PDViewDestination* a, const PDViewDestination* b) {
  const PDViewDestination ra = PDViewDestResolve(*a, doc);
  const PDViewDestination rb = PDViewDestResolve(*b, doc);
  if (!PDViewDestIsValid(ra) || !PDViewDestIsValid(rb)) return false;
  ViewAttributes x, y;
  PDViewDestGetAttr(ra, &x.page, &x.fit, &x.rect, &x.zoom);
  PDViewDestGetAttr(rb, &y.page, &y.fit, &y.rect, &y.zoom);
  for (ViewAttributes* v : {&x, &y}) {
    // In an XYZ destination a null zoom and a zoom of 0 both mean that the magnification stays as
    // it is, so they are made equal before the comparison.
    if (v->zoom == PDViewDestNULL) v->zoom = 0;
  }
  if (x.page != y.page || x.fit != y.fit) return false;
  const CString fit = ASAtomGetString(x.fit);
  if (fit == "XYZ") {
    if (x.zoom != y.zoom) return false;
    // With zoom 0 only the top counts: left 72, top 700 equals left 0, top 700. With the same
    // nonzero zoom on both sides those two differ, since the left side is compared too.
    return x.zoom == 0 ? x.rect.top == y.rect.top : x.rect.left == y.rect.left && x.rect.top == y.rect.top;
  }
  if (fit == "FitR") {
    return x.rect.left == y.rect.left && x.rect.right == y.rect.right && x.rect.top == y.rect.top &&
           x.rect.bottom == y.rect.bottom;
  }
  if (fit == "FitH" || fit == "FitBH") return x.rect.top == y.rect.top;
  if (fit == "FitV" || fit == "FitBV") return x.rect.left == y.rect.left;
  // Fit, FitB and other types have no number compared, so the page and the type have already
  // decided.
  return true;
}

bool IsSameNamedDestination(PDDoc doc, const WCHAR* name, const PDViewDestination* dest) {
  PDViewDestination found{0, 0};
  return GetNamedDestinationPageW(doc, name, found) && CompareViewDestinations(doc, &found, dest);
}

namespace {

// The "Dests" tree, made when missing; the null tree when that fails.
PDNameTree MakeDestsTree(PDDoc doc) {
  PDNameTree tree = DestsTree(doc);
  if (!PDNameTreeIsValid(tree)) tree = PDDocCreateNameTree(doc, ASAtomFromString("Dests"));
  return tree;
}

}  // namespace

// Only the key in the chosen form is written. An entry for the same name in the other form stays,
// so a name can have two entries, and wide lookups then meet the wide one first.
bool AddNamedDestination(PDDoc doc, const WCHAR* name, const PDViewDestination* dest, bool narrowKey) {
  if (name == nullptr) return false;
  const PDNameTree tree = MakeDestsTree(doc);
  if (!PDNameTreeIsValid(tree) || *name == 0) return false;
  bool added = false;
  DURING
    added = StoreUnderKey(doc, tree, WideNameKey(doc, name, narrowKey), dest);
  HANDLER
    added = false;
  END_HANDLER
  return added;
}

bool AddNamedDestinationA(PDDoc doc, const char* name, const PDViewDestination* dest, bool narrowKey) {
  if (name == nullptr) return false;
  const PDNameTree tree = MakeDestsTree(doc);
  if (!PDNameTreeIsValid(tree) || *name == 0) return false;
  bool added = false;
  DURING
    CosObj key = CosNewNull();
    if (narrowKey) {
      key = CosNewString(PDDocGetCosDoc(doc), false, name, static_cast<ASTArraySize>(strlen(name)));
    } else {
      int size = 0;
      char* pdfTextBytes = TranslateToPdfText(name, false, size);
      const CHostBytes pdfText(pdfTextBytes, size);
      // CosNewString copies the bytes, so the key stays usable after pdfText ends with this block.
      key = CosNewString(PDDocGetCosDoc(doc), false, pdfText.Data(), pdfText.Size());
    }
    added = StoreUnderKey(doc, tree, key, dest);
  HANDLER
    added = false;
  END_HANDLER
  return added;
}

bool SetNamedDestinationByKey(PDDoc doc, CosObj key, const PDViewDestination* dest) {
  bool stored = false;
  DURING
    const PDNameTree tree = DestsTree(doc);
    if (CosObjGetType(PDViewDestGetCosObj(*dest)) != CosNull && PDNameTreeIsValid(tree)) {
      stored = StoreUnderKey(doc, tree, key, dest);
    }
  HANDLER
    stored = false;
  END_HANDLER
  return stored;
}

// The page and the old rectangle come from value, which the caller passes in and which is not
// looked up under key; the two have to belong to the same entry.
bool SetNamedDestinationView(PDDoc doc, CosObj key, CosObj value, const char* fitType, const ASFixedRect* rect,
                             ASFixed zoom, bool keepRect) {
  if (fitType == nullptr) return false;
  const ASAtom fit = ASAtomFromString(fitType);
  PDViewDestination old{0, 0};
  if (!ViewDestinationFromValue(value, old) || !PDViewDestIsValid(old)) return false;
  bool changed = false;
  DURING
    ViewAttributes was;
    // Preset to "not given" instead of the struct's zeros: with keepRect, a side that the old
    // destination lacks must not turn into the coordinate 0.
    was.rect = ASFixedRect{PDViewDestNULL, PDViewDestNULL, PDViewDestNULL, PDViewDestNULL};
    PDViewDestGetAttr(old, &was.page, &was.fit, &was.rect, &was.zoom);
    // With keepRect the rect argument is not used. The zoom argument applies in both cases.
    const ASFixedRect* used = keepRect ? &was.rect : rect;
    const PDViewDestination made = CreateViewDestination(doc, was.page, fit, used, zoom);
    if (CosObjGetType(PDViewDestGetCosObj(made)) != CosNull) changed = SetNamedDestinationByKey(doc, key, &made);
  HANDLER
    changed = false;
  END_HANDLER
  return changed;
}

bool RenameNamedDestination(PDDoc doc, const WCHAR* oldName, const WCHAR* newName, bool narrowKey) {
  if (oldName == nullptr || newName == nullptr) return false;
  // Equal names must stop here: the steps below would store the value and then remove it again
  // under the same name.
  if (CStringW(oldName) == CStringW(newName)) return false;
  if (!HasNamedDestinationTree(doc)) return false;
  const CosObj value = GetNamedDestinationValue(doc, oldName);
  if (CosObjGetType(value) == CosNull) return false;
  bool renamed = false;
  DURING
    PDNameTreePut(DestsTree(doc), WideNameKey(doc, newName, narrowKey), value);
    // Comes after the put, so that if storing under the new name raises, the old entry is still
    // there. The value object itself moves over and is not rebuilt, so whatever else its
    // dictionary holds is kept.
    RemoveNamedDestination(doc, oldName);
    renamed = true;
  HANDLER
    renamed = false;
  END_HANDLER
  return renamed;
}

bool RemoveNamedDestination(PDDoc doc, const WCHAR* name) {
  if (name == nullptr || !HasNamedDestinationTree(doc) || !FindNamedDestination(doc, name, true)) return false;
  const PDNameTree tree = DestsTree(doc);
  int size = 0;
  char* wideBytes = WideForm(name, size);
  const CHostBytes wide(wideBytes, size);
  // Both forms are removed whichever one was found, so that no twin answers to the name
  // afterwards. Removing a key that is not in the tree does nothing.
  PDNameTreeRemove(tree, wide.Data(), wide.Size());
  const CString raw = RawNarrowForm(name);
  PDNameTreeRemove(tree, raw, raw.GetLength());
  return true;
}

// True means that the removal was asked for, not that the key was there. The type test comes first
// because CosStringValue needs a string object.
bool RemoveNamedDestinationByKey(PDDoc doc, CosObj key) {
  if (!HasNamedDestinationTree(doc) || CosObjGetType(key) != CosString) return false;
  ASTArraySize size = 0;
  const char* bytes = CosStringValue(key, &size);
  PDNameTreeRemove(DestsTree(doc), bytes, size);
  return true;
}

void RemoveNamedDestinationTree(PDDoc doc) {
  const CosObj names = CosDictGet(Catalog(doc), ASAtomFromString("Names"));
  // Only this entry goes; other trees under "Names", such as those for scripts or embedded files,
  // stay.
  if (CosObjGetType(names) == CosDict) CosDictRemove(names, ASAtomFromString("Dests"));
}

bool RemoveAllNamedDestinations(PDDoc doc) {
  if (doc == nullptr) return false;
  bool removed = false;
  DURING
    if (HasNamedDestinations(doc)) {
      if (HasNamedDestinationTree(doc)) {
        CCosObjArray keys;
        // The keys are gathered first and removed in a second pass, because removing entries
        // during the enumeration would change the tree while the host walks it.
        PDNameTreeEnum(DestsTree(doc), CollectNamedDestKeyProc, &keys);
        for (INT_PTR i = 0; i < keys.GetSize(); ++i) RemoveNamedDestinationByKey(doc, keys[i]);
        RemoveNamedDestinationTree(doc);
      } else {
        // Reached only without a valid tree, so it was the catalog's own "Dests" that let the
        // outer test pass.
        CosDictRemove(Catalog(doc), ASAtomFromString("Dests"));
      }
    }
    // Also set when there was nothing to remove; only a null document or a host exception gives
    // false.
    removed = true;
  HANDLER
    removed = false;
  END_HANDLER
  return removed;
}
