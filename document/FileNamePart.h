// One naming component of the rename command: a counter, a letter, text from the document (a page area, a
// search, a label, properties through tokens), custom text, the original name, a lookup-table replacement,
// or a renaming rule whose children name the file when its pattern matches. Components form a tree through
// their children and are stored in host cabinets (the rename settings files).
#pragma once

#include "document/PageRanges.h"
#include "foundation/LookupTable.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// Kinds of FileConstructionMode.
enum FileNamePartKind {
  kNamePartNumber = 0,
  kNamePartLetter = 1,
  kNamePartPageRange = 2,
  kNamePartPageLabel = 3,
  kNamePartAreaText = 4,
  kNamePartSearchText = 5,
  kNamePartCustomText = 6,
  kNamePartOriginalName = 7,
  kNamePartRule = 8,
  kNamePartLookup = 9,
};

class CFileNamePart;
typedef CArray<CFileNamePart, const CFileNamePart&> CFileNamePartArray;

class CFileNamePart {
 public:
  CFileNamePart();
  CFileNamePart(const CFileNamePart& other);
  CFileNamePart& operator=(const CFileNamePart& other);
  ~CFileNamePart();

  bool Save(ASCab cab) const;
  bool Load(ASCab cab);
  CStringW DescribeLong() const;
  CStringW Describe() const;

  int FileConstructionMode = kNamePartNumber;
  ASFixedRect PageRect{0, 0, 0, 0};  // view space of the page, points
  int StartingNumber = 1;
  int IncrementBy = 1;
  int NumPadWithZeroes = 0;
  bool AddSpaceInFront = false;
  CTextMatchCondition SearchQuery;
  CStringW CustomTextW;
  int PageNumber = 0;  // 0-based
  CFileNamePartArray Childs;
  CLookupTable LookupTable;
  bool ReplaceMissingValues = false;
  CStringW MissingValuesText;
};

bool SaveFileNameParts(const CFileNamePartArray& parts, ASCab cab);
bool LoadFileNameParts(CFileNamePartArray& parts, ASCab cab);
