/*
 * Copies a naming component, writes it to a host cabinet and reads it back, and words it for
 * display. Save and SaveFileNameParts call each other to store a tree: a component writes its own
 * fields and hands its children to the list function, which calls Save for each child with a
 * cabinet of its own. Load and LoadFileNameParts retrace that path and rebuild the tree. The
 * cabinet keys tie both directions together, so a key changed on one side alone makes Load fall
 * back to its default. The describing methods only read the fields and choose their wording by
 * FileConstructionMode.
 */
#include "document/FileNamePart.h"

#include "foundation/CabinetAccess.h"
#include "foundation/MeasureUnits.h"
#include "platform/hostapi/HostCalls.h"

CFileNamePart::CFileNamePart() {
  // Regular expressions start switched on, the same state Load gives the query when a cabinet
  // holds none.
  SearchQuery.UseRegExp = true;
  SearchQuery.UseAreaFilter = false;
}

CFileNamePart::CFileNamePart(const CFileNamePart& other) { *this = other; }

// The copy constructor goes through here as well, so a field added to the class must also be added
// to this list, or copies silently keep its default.
CFileNamePart& CFileNamePart::operator=(const CFileNamePart& other) {
  if (this == &other) return *this;
  FileConstructionMode = other.FileConstructionMode;
  PageRect = other.PageRect;
  StartingNumber = other.StartingNumber;
  IncrementBy = other.IncrementBy;
  NumPadWithZeroes = other.NumPadWithZeroes;
  AddSpaceInFront = other.AddSpaceInFront;
  SearchQuery = other.SearchQuery;
  CustomTextW = other.CustomTextW;
  PageNumber = other.PageNumber;
  const CFileNamePartArray childs(other.Childs);  // other may be one of our own children
  Childs = childs;
  LookupTable.Copy(other.LookupTable);
  ReplaceMissingValues = other.ReplaceMissingValues;
  MissingValuesText = other.MissingValuesText;
  return *this;
}

CFileNamePart::~CFileNamePart() = default;

bool CFileNamePart::Save(ASCab cab) const {
  // The kind is stored as its plain number, which makes the enum values part of the stored format:
  // renumbering them would turn saved components into other kinds.
  ASCabPutInt(cab, "FileConstructionMode", FileConstructionMode);
  // The fixed-point coordinates are stored as floating-point numbers, and Load converts them back.
  ASCabPutDouble(cab, "PageRectLeft", ASFixedToFloat(PageRect.left));
  ASCabPutDouble(cab, "PageRectRight", ASFixedToFloat(PageRect.right));
  ASCabPutDouble(cab, "PageRectTop", ASFixedToFloat(PageRect.top));
  ASCabPutDouble(cab, "PageRectBottom", ASFixedToFloat(PageRect.bottom));
  ASCabPutInt(cab, "StartingNumber", StartingNumber);
  ASCabPutInt(cab, "PageNumber", PageNumber);
  ASCabPutInt(cab, "IncrementBy", IncrementBy);
  ASCabPutInt(cab, "NumPadWithZeroes", NumPadWithZeroes);
  ASCabPutBool(cab, "AddSpaceInFront", AddSpaceInFront);
  ASCabPutBool(cab, "ReplaceMissingValues", ReplaceMissingValues);
  PutCabStringW("MissingValuesText", cab, MissingValuesText);
  ASCabPutBool(cab, "SearchAndReplaceBeforeLookup", LookupTable.RewriteBeforeLookup);
  PutCabStringW("SearchRegexBeforeLookup", cab, LookupTable.Pattern);
  PutCabStringW("ReplaceRegexBeforeLookup", cab, LookupTable.Replacement);
  PutCabStringW("CustomTextW", cab, CustomTextW);
  // The table goes out as text under "LookupTableText". Load prefers the "LookupTable" key, which
  // is not written here, so a component read from the pair form and saved to a new cabinet comes
  // back through LoadText.
  CStringW table;
  LookupTable.ToText(table);
  PutCabStringW("LookupTableText", cab, table);
  // The query gets a cabinet of its own, so its keys cannot collide with those of the component.
  ASCab query = ASCabNew();
  SearchQuery.Write(query);
  ASCabPutCab(cab, "SearchQuery", query);
  // A component without children writes no "Childs" key, and Load takes the missing key as an
  // empty list.
  if (Childs.GetSize() > 0) {
    ASCab childs = ASCabNew();
    SaveFileNameParts(Childs, childs);
    ASCabPutCab(cab, "Childs", childs);
  }
  return true;
}

// A missing key gets a default, so even an empty cabinet loads, as a number component that starts
// at 1 and steps by 1. The result is true in every case and does not tell whether anything was
// found.
bool CFileNamePart::Load(ASCab cab) {
  FileConstructionMode = ASCabGetInt(cab, "FileConstructionMode", 0);
  // Numbers past the last kind become a plain counter: a stored 12 turns into 0. The bound has to
  // grow with the enum, or a new kind would be lost on loading.
  if (FileConstructionMode >= 10) FileConstructionMode = kNamePartNumber;
  StartingNumber = ASCabGetInt(cab, "StartingNumber", 1);
  IncrementBy = ASCabGetInt(cab, "IncrementBy", 1);
  NumPadWithZeroes = ASCabGetInt(cab, "NumPadWithZeroes", 0);
  AddSpaceInFront = ASCabGetBool(cab, "AddSpaceInFront", false) != 0;
  PageNumber = ASCabGetInt(cab, "PageNumber", 0);
  PageRect.left = FloatToASFixed(ASCabGetDouble(cab, "PageRectLeft", 0.0));
  PageRect.right = FloatToASFixed(ASCabGetDouble(cab, "PageRectRight", 0.0));
  PageRect.top = FloatToASFixed(ASCabGetDouble(cab, "PageRectTop", 0.0));
  PageRect.bottom = FloatToASFixed(ASCabGetDouble(cab, "PageRectBottom", 0.0));
  // The presence of the wide key decides, not its content: an empty "CustomTextW" still wins over
  // a filled narrow "CustomText".
  if (ASCabKnown(cab, "CustomTextW"))
    CustomTextW = GetCabStringW("CustomTextW", cab, CStringW());
  else
    CustomTextW = CStringW(GetCabString("CustomText", cab, ""));
  ReplaceMissingValues = ASCabGetBool(cab, "ReplaceMissingValues", false) != 0;
  MissingValuesText = GetCabStringW("MissingValuesText", cab, CStringW());
  LookupTable.RewriteBeforeLookup = ASCabGetBool(cab, "SearchAndReplaceBeforeLookup", false) != 0;
  LookupTable.Pattern = GetCabStringW("SearchRegexBeforeLookup", cab, CStringW());
  LookupTable.Replacement = GetCabStringW("ReplaceRegexBeforeLookup", cab, CStringW());
  // Files of older versions keep the table as pairs; that form wins.
  if (ASCabKnown(cab, "LookupTable"))
    GetCabStringMapW("LookupTable", cab, LookupTable.Pairs);
  else
    LookupTable.LoadText(GetCabStringW("LookupTableText", cab, CStringW()));
  ASCab query = ASCabKnown(cab, "SearchQuery") ? ASCabGetCab(cab, "SearchQuery") : nullptr;
  if (query != nullptr) {
    SearchQuery.Read(query);
  } else {
    // Without a stored query the pattern must be emptied, or a component loaded a second time
    // would go on searching for its previous text.
    SearchQuery.Pattern.Empty();
    SearchQuery.UseRegExp = true;
  }
  // Cleared before the lookup, so that a cabinet without "Childs" leaves no children from an
  // earlier load.
  Childs.RemoveAll();
  ASCab childs = ASCabKnown(cab, "Childs") ? ASCabGetCab(cab, "Childs") : nullptr;
  if (childs != nullptr) LoadFileNameParts(Childs, childs);
  return true;
}

CStringW CFileNamePart::DescribeLong() const {
  CStringW text;
  switch (FileConstructionMode) {
    case kNamePartNumber:
      text.Format(u"Add incrementing number from %d (increment by %d)", StartingNumber, IncrementBy);
      break;
    case kNamePartLetter: text = u"Add auto-incrementing letter"; break;
    case kNamePartPageRange: text = u"Add page range"; break;
    case kNamePartPageLabel: text = u"Add page label"; break;
    case kNamePartAreaText:
      // Pages are counted from 0 inside and from 1 for the reader, so PageNumber 0 reads "page 1".
      // The rectangle is shown as left, right, top, bottom, in the current measuring unit instead
      // of points.
      text.Format(u"Add text from page %d (%3.1f,%3.1f,%3.1f,%3.1f)", PageNumber + 1,
                  PointsToCurrentUnit(ASFixedToFloat(PageRect.left)), PointsToCurrentUnit(ASFixedToFloat(PageRect.right)),
                  PointsToCurrentUnit(ASFixedToFloat(PageRect.top)),
                  PointsToCurrentUnit(ASFixedToFloat(PageRect.bottom)));
      break;
    case kNamePartSearchText:
      text.Format(u"Add text by search: %s (from page %d)", SearchQuery.Pattern.GetString(), PageNumber + 1);
      break;
    case kNamePartCustomText: text = CStringW(u"Custom Text: ") + CustomTextW; break;
    case kNamePartOriginalName: text = u"Add original filename"; break;
    case kNamePartRule: text.Format(u"Rule: %s (from page %d)", SearchQuery.Pattern.GetString(), PageNumber + 1); break;
    case kNamePartLookup:
      // Format takes variable arguments without converting them, so the count is cast to the int
      // that %d expects.
      text.Format(u"Replace %s using lookup table (%d entries)", SearchQuery.Pattern.GetString(),
                  static_cast<int>(LookupTable.Pairs.GetCount()));
      break;
    // Reached by values outside 0 to 9, for example a negative number, which Load lets through.
    default: text = u"Unknown"; break;
  }
  return text;
}

// Has the same cases as DescribeLong but leaves out most of the parameters; a new kind needs a
// case in both.
CStringW CFileNamePart::Describe() const {
  CStringW text;
  switch (FileConstructionMode) {
    case kNamePartNumber: text.Format(u"Add number from %d", StartingNumber); break;
    case kNamePartLetter: text = u"Add letter"; break;
    case kNamePartPageRange: text = u"Add page range"; break;
    case kNamePartPageLabel: text = u"Add page label"; break;
    case kNamePartAreaText: text = u"Add text from page"; break;
    case kNamePartSearchText: text = u"Add text by search"; break;
    case kNamePartCustomText: text = CStringW(u"Custom Text: ") + CustomTextW; break;
    case kNamePartOriginalName: text = u"Add original filename"; break;
    case kNamePartRule: text = u"Match a Rule"; break;
    case kNamePartLookup: text = u"Replace Text using Lookup Table"; break;
    default: text = u"Unknown"; break;
  }
  return text;
}

// Stores the count under "NumChilds" and each part under a key made from its index, the same keys
// LoadFileNameParts asks for.
bool SaveFileNameParts(const CFileNamePartArray& parts, ASCab cab) {
  ASCabPutInt(cab, "NumChilds", static_cast<ASInt32>(parts.GetSize()));
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    ASCab sub = ASCabNew();
    parts[i].Save(sub);
    ASCabPutCab(cab, CabItemKey(i), sub);
  }
  return true;
}

bool LoadFileNameParts(CFileNamePartArray& parts, ASCab cab) {
  parts.RemoveAll();
  const int count = ASCabGetInt(cab, "NumChilds", 0);
  // The count comes from a file: never look past the entries the cabinet holds.
  const int limit = static_cast<int>(ASCabNumEntries(cab));
  // Three parts make four entries with "NumChilds", so the limit of 4 does not cut the indexes 0
  // to 2 short. A damaged count of 1000000 in that cabinet ends after index 4.
  for (int i = 0; i < count && i <= limit; ++i) {
    const CabItemKey key(i);
    ASCab sub = ASCabKnown(cab, key) ? ASCabGetCab(cab, key) : nullptr;
    // A gap is skipped and the rest moves up: with keys 0 and 2 present, the parts land at
    // positions 0 and 1.
    if (sub == nullptr) continue;
    // A new part for each turn, so nothing read for one child can carry over to the next.
    CFileNamePart part;
    part.Load(sub);
    parts.Add(part);
  }
  return true;
}
