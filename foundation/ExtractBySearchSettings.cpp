#include "foundation/ExtractBySearchSettings.h"

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

struct FlagKey {
  const char* key;
  bool CExtractBySearchSettings::*field;
  bool defaultValue;
};

// In the order they are written.
const FlagKey kFlags[] = {
    {"UseRegex", &CExtractBySearchSettings::UseRegex, false},
    {"MatchCase", &CExtractBySearchSettings::MatchCase, false},
    {"WholeWords", &CExtractBySearchSettings::WholeWords, false},
    {"ReplaceWithStub", &CExtractBySearchSettings::ReplaceWithStub, false},
    {"DeleteExtractedPages", &CExtractBySearchSettings::DeleteExtractedPages, false},
    {"HighlightWords", &CExtractBySearchSettings::HighlightWords, false},
    {"OverwriteExistingFiles", &CExtractBySearchSettings::OverwriteExistingFiles, false},
    {"IgnoreLineBreaks", &CExtractBySearchSettings::IgnoreLineBreaks, true},
    {"AllowDuplicates", &CExtractBySearchSettings::AllowDuplicates, false},
    {"ExtractDuplicates", &CExtractBySearchSettings::ExtractDuplicates, false},
};

}  // namespace

void SaveExtractSettingsToCab(const CExtractBySearchSettings& settings, ASCab cab) {
  ASCabMakeEmpty(cab);
  PutCabStringW("OutputFolder", cab, settings.OutputFolder);
  PutCabStringW("Prefix", cab, settings.Prefix);
  PutCabStringW("Suffix", cab, settings.Suffix);
  PutCabStringW("SearchList", cab, settings.SearchList);
  PutCabStringW("StubMessage", cab, settings.StubMessage);
  for (const FlagKey& flag : kFlags) ASCabPutBool(cab, flag.key, settings.*flag.field);
}

void LoadExtractSettingsFromCab(CExtractBySearchSettings& settings, ASCab cab) {
  settings.OutputFolder = GetCabStringW("OutputFolder", cab, CStringW());
  settings.Prefix = GetCabStringW("Prefix", cab, CStringW(u"Extracted from "));
  settings.Suffix = GetCabStringW("Suffix", cab, CStringW());
  settings.SearchList = GetCabStringW("SearchList", cab, CStringW());
  settings.StubMessage = GetCabStringW("StubMessage", cab, CStringW(u"This page has been deleted"));
  for (const FlagKey& flag : kFlags) settings.*flag.field = ASCabGetBool(cab, flag.key, flag.defaultValue) != 0;
}

bool LoadExtractSettingsFromFile(CExtractBySearchSettings& settings, const CStringW& path) {
  ASCab cab = LoadCabFromFileW(path);
  if (!cab) return false;
  LoadExtractSettingsFromCab(settings, cab);
  ASCabDestroy(cab);
  return true;
}
