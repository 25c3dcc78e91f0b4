// The settings record of extracting pages by search terms in a cabinet: the defaults of an empty one, and
// every field written and read back.
#include "foundation/ExtractBySearchSettings.h"

#include <gtest/gtest.h>

#include "FoundationHost.h"
#include "foundation/CabFile.h"
#include "platform/hostapi/HostCalls.h"

namespace {

class ExtractBySearchSettings : public FoundationHost {};

TEST_F(ExtractBySearchSettings, AnEmptyCabinetGivesTheDefaults) {
  CExtractBySearchSettings settings;
  settings.UseRegex = true;
  settings.IgnoreLineBreaks = false;
  settings.Suffix = u"left over";
  ASCab cab = ASCabNew();
  LoadExtractSettingsFromCab(settings, cab);
  ASCabDestroy(cab);
  EXPECT_EQ(settings.Prefix, CStringW(u"Extracted from "));
  EXPECT_EQ(settings.StubMessage, CStringW(u"This page has been deleted"));
  EXPECT_TRUE(settings.IgnoreLineBreaks);
  EXPECT_FALSE(settings.UseRegex);
  EXPECT_TRUE(settings.Suffix.IsEmpty());
}

TEST_F(ExtractBySearchSettings, EveryFieldIsWrittenAndReadBack) {
  CExtractBySearchSettings written;
  written.SearchList = u"invoice\n\u03B1\u03B2\u03B3";
  written.StubMessage = u"removed";
  written.OutputFolder = u"Z:\\out";
  written.Prefix = u"p-";
  written.Suffix = u"-s";
  written.UseRegex = written.MatchCase = written.WholeWords = written.ReplaceWithStub = true;
  written.DeleteExtractedPages = written.AllowDuplicates = written.HighlightWords = true;
  written.OverwriteExistingFiles = written.ExtractDuplicates = true;
  written.IgnoreLineBreaks = false;
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "Stale", 1);
  SaveExtractSettingsToCab(written, cab);
  EXPECT_FALSE(ASCabKnown(cab, "Stale"));
  EXPECT_EQ(ASCabNumEntries(cab), 15);
  CExtractBySearchSettings read;
  LoadExtractSettingsFromCab(read, cab);
  ASCabDestroy(cab);
  EXPECT_EQ(read.SearchList, written.SearchList);
  EXPECT_EQ(read.StubMessage, written.StubMessage);
  EXPECT_EQ(read.OutputFolder, written.OutputFolder);
  EXPECT_EQ(read.Prefix, written.Prefix);
  EXPECT_EQ(read.Suffix, written.Suffix);
  EXPECT_TRUE(read.UseRegex && read.MatchCase && read.WholeWords && read.ReplaceWithStub && read.DeleteExtractedPages &&
              read.AllowDuplicates && read.HighlightWords && read.OverwriteExistingFiles && read.ExtractDuplicates);
  EXPECT_FALSE(read.IgnoreLineBreaks);
}

}  // namespace
