#include "document/SplitSettings.h"

#include "document/OutputNamingCabinet.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

const char16_t kDefaultPreprocessingScript[] =
    u"/* This script is going to be executed on the input document prior to splitting */\n"
    u"/* Please enter Acrobat JavaScript code below */\n";

namespace {

CString ItemKey(INT_PTR i) {
  CString key;
  key.Format("Item%d", static_cast<int>(i));
  return key;
}

void PutCondition(ASCab cab, const char* key, const CTextMatchCondition& condition) {
  ASCab sub = ASCabNew();
  condition.Write(sub);
  ASCabPutCab(cab, key, sub);
}

}  // namespace

CStringW CSplitSettings::GetSeparatorDescription() const {
  static const char16_t* const kNames[] = {u"Blank page",
                                           u"Blank image page",
                                           u"Page with matching text",
                                           u"Page where text changes",
                                           u"Page where text pattern changes",
                                           u"Page where size changes",
                                           u"Page with rubber stamp",
                                           u"Page with keywords from list"};
  const int count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  if (SeparatorType < 0 || SeparatorType >= count) return u"Unknown Separator";
  return kNames[SeparatorType];
}

bool CSplitSettings::SaveToCab(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "AllowDuplicateSplitPages", AllowDuplicateSplitPages);
  ASCabPutBool(cab, "ExcludePages", ExcludePages);
  ExcludePageRanges.WriteToCab(cab, "ExcludePageRanges");
  ASCabPutBool(cab, "Linearize", Linearize);
  ASCabPutBool(cab, "RemovePageLabels", RemovePageLabels);
  ASCabPutBool(cab, "TransferBookmarks", TransferBookmarks);
  ASCabPutBool(cab, "UpdateLinks", UpdateLinks);
  ASCabPutBool(cab, "CreateHTMLIndex", CreateHTMLIndex);
  ASCabPutBool(cab, "CreateCoverPage", CreateCoverPage);
  ASCabPutBool(cab, "PreserveFileVersion", PreserveFileVersion);
  ASCabPutBool(cab, "OpenOutputDocumentsInViewer", OpenOutputDocumentsInViewer);
  ASCabPutInt(cab, "EqualPagesNumber", EqualPagesNumber);
  ASCabPutInt(cab, "StartBookmarkLevel", StartBookmarkLevel);
  ASCabPutInt(cab, "EndBookmarkLevel", EndBookmarkLevel);
  ASCabPutInt(cab, "SeparatorType", SeparatorType);
  ASCabPutInt(cab, "BlankImageThreshold", BlankImageThreshold);
  ASCabPutInt(cab, "MaxAllowedFileSize", MaxAllowedFileSize);
  ASCabPutInt(cab, "HTMLIndexNaming", HTMLIndexNaming);
  ASCabPutBool(cab, "ExtractNPagesPerDocument", ExtractNPagesPerDocument);
  ASCabPutInt(cab, "MaxPagesPerDocument", MaxPagesPerDocument);
  ASCabPutBool(cab, "PadToEvenNumberOfPages", PadToEvenNumberOfPages);
  ASCabPutBool(cab, "DeletFirstPage", DeletFirstPage);
  ASCabPutBool(cab, "DeleteLastPage", DeleteLastPage);

  PutCabString("JavaScriptCode", cab, JavaScriptCode);
  ASCabPutBool(cab, "ExecuteCode", ExecuteCode);
  PutCabString("WSHCode", cab, WSHCode);
  PutCabString("WSHLanguage", cab, WSHLanguage);
  ASCabPutBool(cab, "ExecuteWHS", ExecuteWHS);
  ASCabPutBool(cab, "DeleteNonLocalBookmarks", DeleteNonLocalBookmarks);
  PutCabString("CoverDocumentPath", cab, CoverDocumentPath);
  ASCabPutBool(cab, "InsertCoverDocument", InsertCoverDocument);
  PutCabString("AppendDocumentPath", cab, AppendDocumentPath);
  ASCabPutBool(cab, "AppendDocument", AppendDocument);
  ASCabPutBool(cab, "ApplyPreprocessingScript", ApplyPreprocessingScript);
  PutCabStringW("PreprocessingScript", cab, PreprocessingScript);
  ASCabPutBool(cab, "UseDocumentSpecificSettings", UseDocumentSpecificSettings);

  ASCab profiles = ASCabNew();
  ASCabPutInt(profiles, "Count", static_cast<ASInt32>(Profiles.GetSize()));
  for (INT_PTR i = 0; i < Profiles.GetSize(); ++i) Profiles[i].SaveToSubCab(ItemKey(i), profiles);
  ASCabPutCab(cab, "Profiles", profiles);

  PutCondition(cab, "SeparatorQuery", SeparatorQuery);
  PutCondition(cab, "TextChangeQuery", TextChangeQuery);
  return true;
}

bool CSplitSettings::LoadFromCab(ASCab cab) {
  AllowDuplicateSplitPages = ASCabGetBool(cab, "AllowDuplicateSplitPages", false) != 0;
  ExcludePageRanges.ReadFromCab(cab, "ExcludePageRanges");
  ExcludePages = ASCabGetBool(cab, "ExcludePages", false) != 0;
  Linearize = ASCabGetBool(cab, "Linearize", false) != 0;
  RemovePageLabels = ASCabGetBool(cab, "RemovePageLabels", false) != 0;
  TransferBookmarks = ASCabGetBool(cab, "TransferBookmarks", false) != 0;
  UpdateLinks = ASCabGetBool(cab, "UpdateLinks", false) != 0;
  CreateHTMLIndex = ASCabGetBool(cab, "CreateHTMLIndex", false) != 0;
  CreateCoverPage = ASCabGetBool(cab, "CreateCoverPage", false) != 0;
  PreserveFileVersion = ASCabGetBool(cab, "PreserveFileVersion", false) != 0;
  OpenOutputDocumentsInViewer = ASCabGetBool(cab, "OpenOutputDocumentsInViewer", false) != 0;
  EqualPagesNumber = ASCabGetInt(cab, "EqualPagesNumber", 1);
  StartBookmarkLevel = ASCabGetInt(cab, "StartBookmarkLevel", 1);
  EndBookmarkLevel = ASCabGetInt(cab, "EndBookmarkLevel", 1);
  SeparatorType = ASCabGetInt(cab, "SeparatorType", kSeparatorBlankPage);
  BlankImageThreshold = ASCabGetInt(cab, "BlankImageThreshold", 40);
  MaxAllowedFileSize = ASCabGetInt(cab, "MaxAllowedFileSize", 2000000);
  HTMLIndexNaming = ASCabGetInt(cab, "HTMLIndexNaming", 0);
  ExtractNPagesPerDocument = ASCabGetBool(cab, "ExtractNPagesPerDocument", false) != 0;
  MaxPagesPerDocument = ASCabGetInt(cab, "MaxPagesPerDocument", 1);
  PadToEvenNumberOfPages = ASCabGetBool(cab, "PadToEvenNumberOfPages", false) != 0;
  DeletFirstPage = ASCabGetBool(cab, "DeletFirstPage", false) != 0;
  DeleteLastPage = ASCabGetBool(cab, "DeleteLastPage", false) != 0;

  JavaScriptCode = GetCabString("JavaScriptCode", cab, "");
  ExecuteCode = ASCabGetBool(cab, "ExecuteCode", false) != 0;
  DeleteNonLocalBookmarks = ASCabGetBool(cab, "DeleteNonLocalBookmarks", true) != 0;
  WSHCode = GetCabString("WSHCode", cab, "");
  WSHLanguage = GetCabString("WSHLanguage", cab, "VBScript");
  ExecuteWHS = ASCabGetBool(cab, "ExecuteWHS", false) != 0;
  ApplyPreprocessingScript = ASCabGetBool(cab, "ApplyPreprocessingScript", false) != 0;
  PreprocessingScript = GetCabStringW("PreprocessingScript", cab, CStringW(kDefaultPreprocessingScript));
  UseDocumentSpecificSettings = ASCabGetBool(cab, "UseDocumentSpecificSettings", false) != 0;

  Profiles.RemoveAll();
  if (ASCab profiles = ASCabGetCab(cab, "Profiles")) {
    const INT_PTR count = GetCabNumberedCount(profiles, "Count", "Item");
    for (INT_PTR i = 0; i < count; ++i) {
      CTextSearchRule rule;
      rule.Reset();
      if (rule.LoadFromSubCab(ItemKey(i), profiles)) Profiles.Add(rule);
    }
  }

  CoverDocumentPath = GetCabString("CoverDocumentPath", cab, "");
  InsertCoverDocument = ASCabGetBool(cab, "InsertCoverDocument", false) != 0;
  AppendDocumentPath = GetCabString("AppendDocumentPath", cab, "");
  AppendDocument = ASCabGetBool(cab, "AppendDocument", false) != 0;

  if (ASCab separator = ASCabGetCab(cab, "SeparatorQuery")) SeparatorQuery.Read(separator);
  if (ASCab change = ASCabGetCab(cab, "TextChangeQuery")) TextChangeQuery.Read(change);
  return true;
}

bool CSplitJobSettings::SaveToCab(ASCab cab) const {
  ASCabMakeEmpty(cab);
  SaveOutputSecurityAndNaming(SecuritySettings, FilenameSettings, cab);
  ASCab output = ASCabNew();
  OutputSettings.SaveToCab(output);
  ASCabPutCab(cab, "OutputSettings", output);
  return true;
}

bool CSplitJobSettings::LoadFromCab(ASCab cab) {
  if (!LoadOutputSecurityAndNaming(SecuritySettings, FilenameSettings, cab)) return false;
  ASCab output = ASCabGetCab(cab, "OutputSettings");
  if (!output) return false;
  return OutputSettings.LoadFromCab(output);
}
