// Settings records of library features kept in host cabinets (and two of them in cabinet files): document
// information, extracting pages by search terms, highlighting search terms, naming e-mail messages and
// attachments, text similarity reports, deleting annotations. Writers empty the cabinet first (all but the
// annotation-deletion writer) and put every field under its key; readers take a fixed default for every
// missing key. The keys, types and defaults are a stored format: the spellings "UsePallete" and
// "DeleteSquggly" are part of it.
#pragma once

#include "document/PageRanges.h"
#include "document/PageSelection.h"
#include "foundation/ExtractBySearchSettings.h"
#include "foundation/FontCriteria.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatDoc;

struct CDocInfoFields {
  CString Title;
  CString Author;
  CString Subject;
  CString Keywords;
};

struct CHighlightSettings {
  int Type = 0;
  CHighlightTextArray Items;
  CStringW Regex;
  int Color = 65535;
  bool MatchCase = false;
  bool MatchWholeWords = false;
  bool ReportResults = false;
  bool SearchVisiblePagesOnly = false;
  bool ShowCommentsPanel = false;
  bool AddComments = false;
  bool UseRegex = false;
  bool UsePallete = false;
  CPageSelection Pages;
  ASFixedRect Area{};
  bool UseProcessingArea = false;
  CFontCriteria FontFilter;
};

struct CEmailNamingSettings {
  CEmailNamingSettings& operator=(const CEmailNamingSettings& other);
  bool AutoNumberEmails = false;
  bool AutoNumberAttachments = false;
  int StartingNumber = 1;
  CString PrefixForEmails;
  CString PrefixForAttachments;
  CString FieldSeparator = "_";
  bool RenameFiles = false;
  bool RenameAttachments = false;
  CStringArray NameParts;
  int DateFormat = 1;
};

struct CSimilaritySettings {
  int Mode = 0;
  int ConfigMode = 1;
  int Metric = 2;
  bool IgnoreCase = true;
  bool IgnorePunct = true;
  bool IgnorePagesWithoutText = false;
  bool IgnoreWordsWithDigitsInside = true;
  int MaxChars = 10;
  int MaxWords = 8;
  double MinSimilarity = 0.98;
  double ImageSimilarity = 0.9;
  bool SaveReport = false;
  CStringW ReportFile;
  bool SeparateReportFiles = false;
};

struct CAnnotDeletionSettings {
  CPageSelection PageRange;
  bool DeleteHighlights = true;
  bool DeleteCrossouts = false;
  bool DeleteUnderlines = false;
  bool DeleteSquggly = false;
  bool DeleteLinks = false;
  bool ProcessAllColors = true;
  bool MatchRegex = false;
  CStringW Regex;
  int Color = 65535;
};

// The first and last page texts of one part of a page-range list (the last empty for a single page).
struct CPageRangeText {
  CString First;
  CString Last;
};
typedef CArray<CPageRangeText, const CPageRangeText&> CPageRangeTextArray;

bool SaveDocInfoToCab(const CDocInfoFields& record, ASCab cab);
bool LoadDocInfoFromCab(CDocInfoFields& record, ASCab cab);
// The four entries written into an open document's information, empty ones too.
void ApplyDocInfo(CAcrobatDoc& doc, const CDocInfoFields& record);
void SaveHighlightSettingsToCab(const CHighlightSettings& record, ASCab cab);
void LoadHighlightSettingsFromCab(CHighlightSettings& record, ASCab cab);
bool SaveHighlightSettingsToFile(const CHighlightSettings& record, const CStringW& path);
bool LoadHighlightSettingsFromFile(CHighlightSettings& record, const CStringW& path);
void CopyHighlightSettings(CHighlightSettings& target, const CHighlightSettings& source);
void SaveHighlightItemsToCab(ASCab cab, const char* key, const CHighlightTextArray& items);
void SaveEmailNamingToCab(const CEmailNamingSettings& record, ASCab cab);
void LoadEmailNamingFromCab(CEmailNamingSettings& record, ASCab cab);
void SaveEmailNamingToSubCab(const CEmailNamingSettings& record, const char* key, ASCab parent);
// No sub-cabinet under the key: the record is left as it is.
void LoadEmailNamingFromSubCab(CEmailNamingSettings& record, const char* key, ASCab parent);
void SaveSimilaritySettingsToCab(const CSimilaritySettings& record, ASCab cab);
void LoadSimilaritySettingsFromCab(CSimilaritySettings& record, ASCab cab);
void ApplySimilarityPreset(CSimilaritySettings& record, int preset);
// Puts its keys into the cabinet as it is (it does not empty it).
void SaveAnnotDeletionToCab(const CAnnotDeletionSettings& record, ASCab cab);
void LoadAnnotDeletionFromCab(CAnnotDeletionSettings& record, ASCab cab);
// "1-3, 5, 7-last": one pair per comma-separated part; false at the first part that is no page range (the
// pairs before it stay). An empty text gives no pairs and true.
bool ParsePageRangeList(const CString& text, CPageRangeTextArray& list);
