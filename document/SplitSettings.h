// Records of splitting one document into several: CSplitSettings (how split points are found, what is
// excluded or duplicated, what each output gets, scripts run beforehand) and CSplitJobSettings (those with
// the outputs' password security and naming). Records, defaults, texts and cabinet forms only.
#pragma once

#include "document/OutputNamingSettings.h"
#include "document/PageRanges.h"
#include "document/TextSearchRule.h"
#include "foundation/SecuritySettings.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// How split points are found (SeparatorType).
enum SplitSeparatorKind {
  kSeparatorBlankPage = 0,
  kSeparatorBlankImagePage = 1,
  kSeparatorMatchingText = 2,
  kSeparatorTextChange = 3,
  kSeparatorTextPatternChange = 4,
  kSeparatorSizeChange = 5,
  kSeparatorRubberStamp = 6,
  kSeparatorKeywordsFromList = 7,
};

// The script shown to the user before any is entered.
extern const char16_t kDefaultPreprocessingScript[];

// A new record has MaxPagesPerDocument 100; one read from a cabinet without the key has 1.
class CSplitSettings {
 public:
  CStringW GetSeparatorDescription() const;
  // Empties the cabinet first; always true.
  bool SaveToCab(ASCab cab) const;
  // A missing key gives its default; a missing text condition stays as it was. Always true.
  bool LoadFromCab(ASCab cab);

  bool Linearize = false;
  bool RemovePageLabels = false;
  bool TransferBookmarks = false;
  bool UpdateLinks = false;
  bool CreateHTMLIndex = false;
  bool CreateCoverPage = false;
  bool PreserveFileVersion = false;
  int HTMLIndexNaming = 0;
  bool OpenOutputDocumentsInViewer = false;
  int EqualPagesNumber = 1;
  int StartBookmarkLevel = 1;
  int EndBookmarkLevel = 1;
  int SeparatorType = kSeparatorBlankPage;
  CTextMatchCondition SeparatorQuery;
  CTextMatchCondition TextChangeQuery;
  int BlankImageThreshold = 40;
  int MaxAllowedFileSize = 2000000;
  bool ExtractNPagesPerDocument = false;
  int MaxPagesPerDocument = 100;
  bool PadToEvenNumberOfPages = false;
  bool DeletFirstPage = false;
  bool DeleteLastPage = false;
  bool DeleteNonLocalBookmarks = true;
  CString JavaScriptCode;  // host encoding, like the other narrow texts
  bool ExecuteCode = false;
  CStringW PreprocessingScript{kDefaultPreprocessingScript};
  bool ApplyPreprocessingScript = false;
  bool UseDocumentSpecificSettings = false;
  CTextSearchRuleArray Profiles;
  bool AllowDuplicateSplitPages = false;
  CString WSHCode;
  CString WSHLanguage{"VBScript"};
  bool ExecuteWHS = false;
  CString CoverDocumentPath;
  bool InsertCoverDocument = false;
  CString AppendDocumentPath;
  bool AppendDocument = false;
  bool ExcludePages = false;
  CGroupOfPageRanges ExcludePageRanges;
};

class CSplitJobSettings {
 public:
  // Empties the cabinet, then the three records as sub-cabinets; always true.
  bool SaveToCab(ASCab cab) const;
  // False at the first missing sub-cabinet, after reading the records before it.
  bool LoadFromCab(ASCab cab);

  CSplitSettings OutputSettings;
  CSecuritySettings SecuritySettings;
  COutputNamingSettings FilenameSettings;
};
