#include "document/FeatureSettings.h"

#include "document/AcrobatDoc.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

bool Bool(ASCab cab, const char* key, bool fallback) { return ASCabGetBool(cab, key, fallback) != 0; }

}  // namespace

bool SaveDocInfoToCab(const CDocInfoFields& record, ASCab cab) {
  if (!cab) return false;
  ASCabMakeEmpty(cab);
  PutCabString("Title", cab, record.Title);
  PutCabString("Author", cab, record.Author);
  PutCabString("Subject", cab, record.Subject);
  PutCabString("Keywords", cab, record.Keywords);
  return true;
}

bool LoadDocInfoFromCab(CDocInfoFields& record, ASCab cab) {
  if (!cab) return false;
  record.Title = GetCabString("Title", cab, "");
  record.Author = GetCabString("Author", cab, "");
  record.Subject = GetCabString("Subject", cab, "");
  record.Keywords = GetCabString("Keywords", cab, "");
  return true;
}

void ApplyDocInfo(CAcrobatDoc& doc, const CDocInfoFields& record) {
  if (doc.m_pdDoc == nullptr) return;
  doc.SetInfo("Title", record.Title);
  doc.SetInfo("Author", record.Author);
  doc.SetInfo("Subject", record.Subject);
  doc.SetInfo("Keywords", record.Keywords);
}

void SaveHighlightItemsToCab(ASCab cab, const char* key, const CHighlightTextArray& items) {
  ASCab list = ASCabNew();
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    ASCab item = ASCabNew();
    ASCabPutInt(item, "PageNum", items[i].PageNum);
    ASCabPutInt(item, "Color", items[i].Color);
    PutCabStringW("Text", item, items[i].Text);
    PutCabStringW("Note", item, items[i].Note);
    CString number;
    number.Format("%d", static_cast<int>(i));
    ASCabPutCab(list, number, item);
  }
  ASCabPutCab(cab, key, list);
}

void SaveHighlightSettingsToCab(const CHighlightSettings& r, ASCab cab) {
  ASCabMakeEmpty(cab);
  ASCabPutInt(cab, "Type", r.Type);
  ASCabPutBool(cab, "MatchCase", r.MatchCase);
  ASCabPutBool(cab, "MatchWholeWords", r.MatchWholeWords);
  ASCabPutBool(cab, "ReportResults", r.ReportResults);
  ASCabPutBool(cab, "SearchVisiblePagesOnly", r.SearchVisiblePagesOnly);
  ASCabPutBool(cab, "ShowCommentsPanel", r.ShowCommentsPanel);
  ASCabPutBool(cab, "AddComments", r.AddComments);
  ASCabPutBool(cab, "UsePallete", r.UsePallete);
  ASCabPutBool(cab, "UseRegex", r.UseRegex);
  ASCabPutBool(cab, "UseProcessingArea", r.UseProcessingArea);
  PutCabRect("Area", cab, r.Area);
  r.FontFilter.SaveToSubCab("FontFilter", cab);
  SaveHighlightItemsToCab(cab, "Items", r.Items);
  ASCabPutInt(cab, "Color", r.Color);
  PutCabStringW("Regex", cab, r.Regex);
  r.Pages.SaveToCab(cab);
}

void LoadHighlightSettingsFromCab(CHighlightSettings& r, ASCab cab) {
  r.Items.RemoveAll();
  r.Type = ASCabGetInt(cab, "Type", 0);
  r.MatchCase = Bool(cab, "MatchCase", false);
  r.MatchWholeWords = Bool(cab, "MatchWholeWords", false);
  r.ReportResults = Bool(cab, "ReportResults", false);
  r.SearchVisiblePagesOnly = Bool(cab, "SearchVisiblePagesOnly", false);
  r.ShowCommentsPanel = Bool(cab, "ShowCommentsPanel", false);
  r.AddComments = Bool(cab, "AddComments", false);
  r.UsePallete = Bool(cab, "UsePallete", false);
  r.UseRegex = Bool(cab, "UseRegex", false);
  r.UseProcessingArea = Bool(cab, "UseProcessingArea", false);
  GetCabRect("Area", cab, r.Area);
  r.FontFilter.LoadFromSubCab("FontFilter", cab);
  LoadHighlightTextList(cab, "Items", r.Items);
  r.Color = ASCabGetInt(cab, "Color", 65535);
  r.Regex = GetCabStringW("Regex", cab, CStringW());
  r.Pages.LoadFromCab(cab);
}

bool SaveHighlightSettingsToFile(const CHighlightSettings& record, const CStringW& path) {
  ASCab cab = ASCabNew();
  SaveHighlightSettingsToCab(record, cab);
  const bool saved = SaveCabToFileW(path, cab);
  ASCabDestroy(cab);
  return saved;
}

bool LoadHighlightSettingsFromFile(CHighlightSettings& record, const CStringW& path) {
  ASCab cab = LoadCabFromFileW(path);
  if (!cab) return false;
  LoadHighlightSettingsFromCab(record, cab);
  ASCabDestroy(cab);
  return true;
}

void CopyHighlightSettings(CHighlightSettings& target, const CHighlightSettings& source) {
  ASCab cab = ASCabNew();
  SaveHighlightSettingsToCab(source, cab);
  LoadHighlightSettingsFromCab(target, cab);
  ASCabDestroy(cab);
}

CEmailNamingSettings& CEmailNamingSettings::operator=(const CEmailNamingSettings& other) {
  if (&other == this) return *this;
  AutoNumberEmails = other.AutoNumberEmails;
  AutoNumberAttachments = other.AutoNumberAttachments;
  StartingNumber = other.StartingNumber;
  PrefixForEmails = other.PrefixForEmails;
  PrefixForAttachments = other.PrefixForAttachments;
  FieldSeparator = other.FieldSeparator;
  RenameFiles = other.RenameFiles;
  RenameAttachments = other.RenameAttachments;
  NameParts.RemoveAll();
  for (INT_PTR i = 0; i < other.NameParts.GetSize(); ++i) NameParts.Add(other.NameParts[i]);
  DateFormat = other.DateFormat;
  return *this;
}

void SaveEmailNamingToCab(const CEmailNamingSettings& r, ASCab cab) {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "AutoNumberEmails", r.AutoNumberEmails);
  ASCabPutBool(cab, "AutoNumberAttachments", r.AutoNumberAttachments);
  ASCabPutInt(cab, "StartingNumber", r.StartingNumber);
  PutCabString("FieldSeparator", cab, r.FieldSeparator);
  PutCabString("PrefixForEmails", cab, r.PrefixForEmails);
  PutCabString("PrefixForAttachments", cab, r.PrefixForAttachments);
  ASCabPutBool(cab, "RenameFiles", r.RenameFiles);
  ASCabPutBool(cab, "RenameAttachments", r.RenameAttachments);
  PutCabStringArray("NameParts", cab, r.NameParts);
  ASCabPutInt(cab, "DateFormat", r.DateFormat);
}

void LoadEmailNamingFromCab(CEmailNamingSettings& r, ASCab cab) {
  r.AutoNumberEmails = Bool(cab, "AutoNumberEmails", false);
  r.AutoNumberAttachments = Bool(cab, "AutoNumberAttachments", false);
  r.StartingNumber = ASCabGetInt(cab, "StartingNumber", 1);
  r.FieldSeparator = GetCabString("FieldSeparator", cab, "_");
  r.PrefixForEmails = GetCabString("PrefixForEmails", cab, "");
  r.PrefixForAttachments = GetCabString("PrefixForAttachments", cab, "");
  r.RenameFiles = Bool(cab, "RenameFiles", false);
  r.RenameAttachments = Bool(cab, "RenameAttachments", false);
  if (!GetCabStringArray("NameParts", cab, r.NameParts)) r.NameParts.RemoveAll();
  r.DateFormat = ASCabGetInt(cab, "DateFormat", 1);
}

void SaveEmailNamingToSubCab(const CEmailNamingSettings& record, const char* key, ASCab parent) {
  ASCab cab = ASCabNew();
  SaveEmailNamingToCab(record, cab);
  ASCabPutCab(parent, key, cab);
}

void LoadEmailNamingFromSubCab(CEmailNamingSettings& record, const char* key, ASCab parent) {
  if (ASCabGetType(parent, key) != kASValueCabinet) return;
  LoadEmailNamingFromCab(record, ASCabGetCab(parent, key));
}

void SaveSimilaritySettingsToCab(const CSimilaritySettings& r, ASCab cab) {
  ASCabMakeEmpty(cab);
  ASCabPutInt(cab, "Metric", r.Metric);
  ASCabPutInt(cab, "Mode", r.Mode);
  ASCabPutInt(cab, "ConfigMode", r.ConfigMode);
  ASCabPutBool(cab, "IgnoreCase", r.IgnoreCase);
  ASCabPutBool(cab, "IgnorePagesWithoutText", r.IgnorePagesWithoutText);
  ASCabPutBool(cab, "IgnoreWordsWithDigitsInside", r.IgnoreWordsWithDigitsInside);
  ASCabPutBool(cab, "IgnorePunct", r.IgnorePunct);
  ASCabPutInt(cab, "MaxChars", r.MaxChars);
  ASCabPutInt(cab, "MaxWords", r.MaxWords);
  ASCabPutDouble(cab, "MinSimilarity", r.MinSimilarity);
  ASCabPutDouble(cab, "ImageSimilarity", r.ImageSimilarity);
  ASCabPutBool(cab, "SaveReport", r.SaveReport);
  PutCabStringW("ReportFile", cab, r.ReportFile);
  ASCabPutBool(cab, "SeparateReportFiles", r.SeparateReportFiles);
}

void LoadSimilaritySettingsFromCab(CSimilaritySettings& r, ASCab cab) {
  r.Metric = ASCabGetInt(cab, "Metric", 2);
  r.Mode = ASCabGetInt(cab, "Mode", 0);
  r.ConfigMode = ASCabGetInt(cab, "ConfigMode", 1);
  r.IgnoreCase = Bool(cab, "IgnoreCase", true);
  r.IgnorePagesWithoutText = Bool(cab, "IgnorePagesWithoutText", false);
  r.IgnoreWordsWithDigitsInside = Bool(cab, "IgnoreWordsWithDigitsInside", true);
  r.IgnorePunct = Bool(cab, "IgnorePunct", true);
  r.MaxChars = ASCabGetInt(cab, "MaxChars", 10);
  r.MaxWords = ASCabGetInt(cab, "MaxWords", 8);
  r.MinSimilarity = ASCabGetDouble(cab, "MinSimilarity", 0.98);
  r.ImageSimilarity = ASCabGetDouble(cab, "ImageSimilarity", 0.9);
  r.SaveReport = Bool(cab, "SaveReport", false);
  r.ReportFile = GetCabStringW("ReportFile", cab, CStringW());
  r.SeparateReportFiles = Bool(cab, "SeparateReportFiles", false);
}

void ApplySimilarityPreset(CSimilaritySettings& r, int preset) {
  struct Preset {
    bool ignoreCase, ignorePunct, ignoreDigitWords;
    int maxChars, maxWords;
    double minSimilarity;
    int metric;
  };
  static const Preset kPresets[] = {
      {true, false, false, 5, 5, 0.99, 4},   {true, true, true, 10, 8, 0.98, 4}, {true, true, true, 20, 10, 0.97, 4},
      {false, false, false, 0, 0, 1.0, 4},   {false, false, false, 3, 1, 0.99, 4},
      {false, false, false, 0, 0, 1.0, 3},
  };
  r.Metric = 4;
  if (preset < 0 || preset >= static_cast<int>(sizeof kPresets / sizeof kPresets[0])) return;
  const Preset& p = kPresets[preset];
  r.IgnoreCase = p.ignoreCase;
  r.IgnorePunct = p.ignorePunct;
  r.IgnoreWordsWithDigitsInside = p.ignoreDigitWords;
  r.MaxChars = p.maxChars;
  r.MaxWords = p.maxWords;
  r.MinSimilarity = p.minSimilarity;
  r.Metric = p.metric;
}

void SaveAnnotDeletionToCab(const CAnnotDeletionSettings& r, ASCab cab) {
  r.PageRange.SaveToSubCab("PageRange", cab);
  ASCabPutInt(cab, "Color", r.Color);
  ASCabPutBool(cab, "ProcessAllColors", r.ProcessAllColors);
  ASCabPutBool(cab, "DeleteCrossouts", r.DeleteCrossouts);
  ASCabPutBool(cab, "DeleteHighlights", r.DeleteHighlights);
  ASCabPutBool(cab, "DeleteLinks", r.DeleteLinks);
  ASCabPutBool(cab, "DeleteSquggly", r.DeleteSquggly);
  ASCabPutBool(cab, "DeleteUnderlines", r.DeleteUnderlines);
  ASCabPutBool(cab, "MatchRegex", r.MatchRegex);
  PutCabStringW("Regex", cab, r.Regex);
}

void LoadAnnotDeletionFromCab(CAnnotDeletionSettings& r, ASCab cab) {
  r.PageRange.LoadFromSubCab("PageRange", cab);
  r.Color = ASCabGetInt(cab, "Color", 65535);
  r.ProcessAllColors = Bool(cab, "ProcessAllColors", true);
  r.DeleteCrossouts = Bool(cab, "DeleteCrossouts", false);
  r.DeleteHighlights = Bool(cab, "DeleteHighlights", true);
  r.DeleteLinks = Bool(cab, "DeleteLinks", false);
  r.DeleteSquggly = Bool(cab, "DeleteSquggly", false);
  r.DeleteUnderlines = Bool(cab, "DeleteUnderlines", false);
  r.MatchRegex = Bool(cab, "MatchRegex", false);
  r.Regex = GetCabStringW("Regex", cab, CStringW());
}

bool ParsePageRangeList(const CString& text, CPageRangeTextArray& list) {
  list.RemoveAll();
  CString rest = text;
  rest.Trim();
  if (rest.IsEmpty()) return true;
  int start = 0;
  while (start <= rest.GetLength()) {
    int comma = rest.Find(',', start);
    if (comma < 0) comma = rest.GetLength();
    CString part = rest.Mid(start, comma - start);
    part.Trim();
    start = comma + 1;
    if (part.IsEmpty()) continue;
    CPageRangeText range;
    if (!ParsePageRangeToken(part, range.First, range.Last)) return false;
    list.Add(range);
  }
  return true;
}
