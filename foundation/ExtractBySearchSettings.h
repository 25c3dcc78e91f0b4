// The settings record of extracting pages by search terms, stored in a host cabinet under fixed keys (the
// persistent form: a cabinet written by one version reads back the same in another) and read from a
// cabinet file.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

struct CExtractBySearchSettings {
  CStringW SearchList;
  bool UseRegex = false;
  bool MatchCase = false;
  bool WholeWords = false;
  bool ReplaceWithStub = false;
  bool DeleteExtractedPages = false;
  bool AllowDuplicates = false;
  bool HighlightWords = false;
  bool OverwriteExistingFiles = false;
  bool IgnoreLineBreaks = true;
  bool ExtractDuplicates = false;
  CStringW StubMessage;
  CStringW OutputFolder;
  CStringW Prefix;
  CStringW Suffix;
};

// The writer empties the cabinet first; the reader gives every absent key its default.
void SaveExtractSettingsToCab(const CExtractBySearchSettings& settings, ASCab cab);
void LoadExtractSettingsFromCab(CExtractBySearchSettings& settings, ASCab cab);
// False, and the record unchanged, when the file gives no cabinet.
bool LoadExtractSettingsFromFile(CExtractBySearchSettings& settings, const CStringW& path);
