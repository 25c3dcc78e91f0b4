// Named destinations of a document: a page and view under a name. They live in the /Names /Dests
// tree (keyed by strings; every lookup, enumeration and change by name or key works there) and, in older
// files, in the catalog's /Dests dictionary (keyed by names; only the Has.../Get...Dictionary queries and
// RemoveAllNamedDestinations look at it).
//
// A caller's name becomes a key in one of three forms:
//   wide form          FE FF and the name in UTF-16 big endian
//   PDF-text form      the narrow name translated from the host encoding to PDFDocEncoding
//   raw narrow form    the narrow name's bytes (a wide name first converted in the ANSI code page)
// Which operation uses which form is said at each one.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

typedef CArray<CosObj, const CosObj&> CCosObjArray;

bool HasNamedDestinationTree(PDDoc doc);
bool HasCatalogDestsDictionary(PDDoc doc);
CosObj GetCatalogDestsDictionary(PDDoc doc);
// The catalog has "Dests" (of any type) or the document has a valid tree.
bool HasNamedDestinations(PDDoc doc);

// Wide form; when not found at all and tryNarrow, the PDF-text form.
bool FindNamedDestination(PDDoc doc, const WCHAR* name, bool tryNarrow);
// PDF-text form.
bool FindNamedDestinationA(PDDoc doc, const char* name);
// The value under the wide form, else under the raw narrow form; the null object when neither.
CosObj GetNamedDestinationValue(PDDoc doc, const WCHAR* name);

// The view destination under the name: PDF-text form (narrow); wide form, then the narrow twin (wide).
bool GetNamedDestinationPage(PDDoc doc, const char* name, PDViewDestination& dest);
bool GetNamedDestinationPageW(PDDoc doc, const WCHAR* name, PDViewDestination& dest);
bool GetNamedDestinationByKey(PDDoc doc, CosObj key, PDViewDestination& dest);
// An array, or a dictionary's non-null "D".
bool ViewDestinationFromValue(CosObj value, PDViewDestination& dest);
// The 0-based page of the named destination, resolved in the document.
bool GetNamedDestinationPageIndex(PDDoc doc, const char* name, int& page);
bool GetNamedDestinationPageIndexW(PDDoc doc, const WCHAR* name, int& page);

// The keys (Cos strings) or their texts; true also without a tree, false for a null document.
bool GetNamedDestinationKeys(PDDoc doc, CCosObjArray& keys);
bool GetNamedDestinationNames(PDDoc doc, CStringWArray& names);
// Enumerates the tree with the caller's procedure (which may replace values).
bool ReplaceNamedDestination(PDDoc doc, PDNameTreeEnumProc proc, void* clientData);
ASBool CollectNamedDestNameProc(CosObj key, CosObj value, void* clientData);
ASBool CollectNamedDestKeyProc(CosObj key, CosObj value, void* clientData);

// Same page and fit type and the numbers that fit type uses (both resolved in the document).
bool CompareViewDestinations(PDDoc doc, const PDViewDestination* a, const PDViewDestination* b);
bool IsSameNamedDestination(PDDoc doc, const WCHAR* name, const PDViewDestination* dest);

// Stores the destination (an array wrapped in a new << /D ... >>) under the wide form, or with narrowKey
// the raw narrow form; the narrow twin uses the PDF-text form unless narrowKey. The tree is made first.
bool AddNamedDestination(PDDoc doc, const WCHAR* name, const PDViewDestination* dest, bool narrowKey);
bool AddNamedDestinationA(PDDoc doc, const char* name, const PDViewDestination* dest, bool narrowKey);
// Under the given key object, in an existing tree.
bool SetNamedDestinationByKey(PDDoc doc, CosObj key, const PDViewDestination* dest);
// The entry's destination made anew on its page with the fit type, the rectangle (or its old one with
// keepRect) and the zoom.
bool SetNamedDestinationView(PDDoc doc, CosObj key, CosObj value, const char* fitType, const ASFixedRect* rect,
                             ASFixed zoom, bool keepRect);
// The same value under the new name (wide form, or raw narrow with narrowKey), then the old one removed.
bool RenameNamedDestination(PDDoc doc, const WCHAR* oldName, const WCHAR* newName, bool narrowKey);
// Removes the wide and the raw narrow key of a name that FindNamedDestination (tryNarrow) finds.
bool RemoveNamedDestination(PDDoc doc, const WCHAR* name);
bool RemoveNamedDestinationByKey(PDDoc doc, CosObj key);
// The catalog's /Names entry "Dests".
void RemoveNamedDestinationTree(PDDoc doc);
// Empties and removes the tree, or removes the catalog's "Dests" dictionary when there is no tree.
bool RemoveAllNamedDestinations(PDDoc doc);
