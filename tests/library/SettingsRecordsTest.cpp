// The merge, split, output naming and table-of-contents settings records: their cabinet forms, the
// defaults of missing keys (which differ from the constructors' values on purpose), older forms, and
// the table-of-contents template file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "TempTree.h"
#include "document/MergeSettings.h"
#include "document/OutputNamingCabinet.h"
#include "document/SplitSettings.h"
#include "document/TocSettings.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Converts wide text through the narrow CString, so expectations can be written as plain literals.
// The result owns its bytes, because the temporary CString is gone once the function returns. It
// is built from a character pointer and so ends at the first zero character.
std::string U8(const CStringW& text) { return std::string(CString(text).GetString()); }

// Fixture that owns the top-level cabinets of a test. A sub-cabinet is made with plain ASCabNew
// instead and handed to its parent with ASCabPutCab; it must not be in m_cabs too, or it would be
// destroyed once with its parent and once by itself.
class SettingsRecords : public qvtest::PluginSession {
 protected:
  // GoogleTest runs this even when a failed ASSERT has left the test body early, so the cabinets
  // are released on that path as well.
  void TearDown() override {
    for (ASCab cab : m_cabs) ASCabDestroy(cab);
  }
  // The handle is only lent to the test: it stays valid until TearDown, and a test that destroyed
  // it itself would cause a second destroy there.
  ASCab NewCab() {
    m_cabs.push_back(ASCabNew());
    return m_cabs.back();
  }
  std::vector<ASCab> m_cabs;
};

// Builds a name part that differs from a default one only in its mode and its text, so the text is
// enough to tell parts apart in the comparisons below.
CFileNamePart Suffix(const char16_t* text) {
  CFileNamePart part;
  part.FileConstructionMode = kNamePartCustomText;
  part.CustomTextW = text;
  return part;
}

// Keeps the list order, so comparing two results checks the number of suffixes and their sequence
// along with the texts.
std::vector<std::string> SuffixTexts(const COutputNamingSettings& settings) {
  std::vector<std::string> texts;
  for (INT_PTR i = 0; i < settings.m_suffixes.GetSize(); ++i) texts.push_back(U8(settings.m_suffixes[i].CustomTextW));
  return texts;
}

// Serves both as the record to save and as a dirty record to load into. Its values therefore stay
// away from the read defaults: MaxLength is 40 where a missing key gives 100, and
// OverwriteExistingFiles is false where it gives true. FileAutoPrefix has to stay at 16 or below,
// since 17 is loaded as 0.
COutputNamingSettings ChangedNaming() {
  COutputNamingSettings s;
  s.UseInputFolder = true;
  s.OverwriteExistingFiles = false;
  s.OutputFolder = u"C:\\out\\\u00e9t\u00e9";
  // U+0141 lies beyond Latin-1, while the accented letters of the folder lie within it, so the two
  // texts cover both kinds of character on the way through the cabinet.
  s.BaseFilename = u"Part \u0141";
  s.FileAutoPrefix = 13;
  s.CreateFolders = true;
  s.UseParentBookmarkTitles = true;
  s.UseBookmarkTitlesToNameFiles = false;
  s.PageNumber = 4;
  s.TextCase = 2;
  s.MaxLength = 40;
  s.RemoveNonAlphaNumericChars = true;
  s.UseRenamingRules = true;
  s.m_suffixes.Add(Suffix(u"first"));
  s.m_suffixes.Add(Suffix(u"second"));
  CFileRenameRule rule;
  rule.SetCleanupRule(3);
  s.m_rules.Add(rule);
  // The same object is changed and added again, so the second rule keeps whatever
  // SetCleanupRule(3) set apart from the four fields assigned here.
  rule.SearchW = u"a";
  rule.ReplaceW = u"b";
  rule.UseRegex = false;
  rule.RuleIndex = 8;
  s.m_rules.Add(rule);
  return s;
}

void ExpectSameNaming(const COutputNamingSettings& a, const COutputNamingSettings& b) {
  EXPECT_EQ(a.UseInputFolder, b.UseInputFolder);
  EXPECT_EQ(a.OverwriteExistingFiles, b.OverwriteExistingFiles);
  EXPECT_EQ(U8(a.OutputFolder), U8(b.OutputFolder));
  EXPECT_EQ(U8(a.BaseFilename), U8(b.BaseFilename));
  EXPECT_EQ(a.FileAutoPrefix, b.FileAutoPrefix);
  EXPECT_EQ(a.CreateFolders, b.CreateFolders);
  EXPECT_EQ(a.UseParentBookmarkTitles, b.UseParentBookmarkTitles);
  EXPECT_EQ(a.UseBookmarkTitlesToNameFiles, b.UseBookmarkTitlesToNameFiles);
  EXPECT_EQ(a.PageNumber, b.PageNumber);
  EXPECT_EQ(a.TextCase, b.TextCase);
  EXPECT_EQ(a.MaxLength, b.MaxLength);
  EXPECT_EQ(a.RemoveNonAlphaNumericChars, b.RemoveNonAlphaNumericChars);
  EXPECT_EQ(a.UseRenamingRules, b.UseRenamingRules);
  EXPECT_EQ(SuffixTexts(a), SuffixTexts(b));
  // Guards the indexing into b below. A failed ASSERT leaves only this helper, not the calling
  // test, so statements after the call still run.
  ASSERT_EQ(a.m_rules.GetSize(), b.m_rules.GetSize());
  for (INT_PTR i = 0; i < a.m_rules.GetSize(); ++i) {
    EXPECT_EQ(U8(a.m_rules[i].SearchW), U8(b.m_rules[i].SearchW));
    EXPECT_EQ(U8(a.m_rules[i].ReplaceW), U8(b.m_rules[i].ReplaceW));
    EXPECT_EQ(a.m_rules[i].RuleIndex, b.m_rules[i].RuleIndex);
    EXPECT_EQ(a.m_rules[i].UseRegex, b.m_rules[i].UseRegex);
  }
}

TEST_F(SettingsRecords, NamingRoundTripsReplacesOldKeysAndLoadsTwiceWithoutDoubling) {
  const COutputNamingSettings saved = ChangedNaming();
  ASCab cab = NewCab();
  // A key that the record does not know. Saving naming settings empties the cabinet first, so this
  // key must be gone afterwards. These settings therefore need a cabinet of their own: saving them
  // into a shared one would wipe its other entries.
  ASCabPutInt(cab, "Stale", 1);
  ASSERT_TRUE(SaveOutputNamingSettings(saved, cab));
  EXPECT_FALSE(ASCabKnown(cab, "Stale"));
  EXPECT_EQ(ASCabGetInt(cab, "NumFileSuffixes", -1), 2);
  EXPECT_TRUE(ASCabKnown(cab, "Rule1"));

  COutputNamingSettings back;
  LoadOutputNamingSettings(back, cab);
  // The second load goes into a record that is already filled. The load has to empty both lists
  // before adding to them; otherwise there would be four suffixes and four rules here instead of
  // two of each.
  LoadOutputNamingSettings(back, cab);
  ExpectSameNaming(saved, back);
}

TEST_F(SettingsRecords, NamingDefaultsAndOlderForms) {
  // An empty cabinet: every field takes its read default (which is not the record's reset value for the
  // base name and the prefix).
  COutputNamingSettings loaded = ChangedNaming();
  // The record starts with changed values, so a field the load failed to assign would show:
  // MaxLength would still be 40 and the two suffixes would remain.
  LoadOutputNamingSettings(loaded, NewCab());
  EXPECT_EQ(U8(loaded.BaseFilename), "");
  EXPECT_EQ(U8(loaded.OutputFolder), "");
  EXPECT_EQ(loaded.FileAutoPrefix, 0);
  EXPECT_TRUE(loaded.OverwriteExistingFiles);
  EXPECT_TRUE(loaded.UseBookmarkTitlesToNameFiles);
  EXPECT_FALSE(loaded.UseInputFolder);
  EXPECT_EQ(loaded.MaxLength, 100);
  EXPECT_EQ(loaded.m_suffixes.GetSize(), 0);
  EXPECT_EQ(loaded.m_rules.GetSize(), 0);

  const struct {
    int stored, loaded;
  } prefixes[] = {{17, 0}, {16, 16}, {-1, -1}, {0x7FFFFFFF, 0}};
  // 16 is the highest prefix that survives, and the two larger values turn into 0, but a negative
  // one passes through unchanged. The record is reused from row to row, so the last row shows a
  // real reset: the field holds -1 before that load and 0 after it.
  for (const auto& p : prefixes) {
    ASCab cab = NewCab();
    ASCabPutInt(cab, "FileAutoPrefix", p.stored);
    LoadOutputNamingSettings(loaded, cab);
    EXPECT_EQ(loaded.FileAutoPrefix, p.loaded) << p.stored;
  }

  // The narrow keys win over the wide ones.
  ASCab narrow = NewCab();
  PutCabString("BaseFilename", narrow, "old");
  // The stored key has a capital P in the middle, unlike the field OutputFolder. The test relies
  // on the load asking for this spelling.
  PutCabString("OutPutFolder", narrow, "C:\\old");
  PutCabStringW("BaseFilenameW", narrow, u"new");
  PutCabStringW("OutPutFolderW", narrow, u"C:\\new");
  LoadOutputNamingSettings(loaded, narrow);
  EXPECT_EQ(U8(loaded.BaseFilename), "old");
  EXPECT_EQ(U8(loaded.OutputFolder), "C:\\old");

  // One component kept in the cabinet itself, marked by its "SearchQuery".
  ASCab single = NewCab();
  // Save writes the part's own keys straight into the top level, with no "NumFileSuffixes" and no
  // numbered sub-cabinet beside them.
  Suffix(u"inline").Save(single);
  ASSERT_TRUE(ASCabKnown(single, "SearchQuery"));
  LoadOutputNamingSettings(loaded, single);
  EXPECT_EQ(SuffixTexts(loaded), std::vector<std::string>{"inline"});
  // Only the marker goes; the part's other keys stay where they are. That the suffix list is then
  // empty shows that the marker alone decides whether an inline part is read, and that the suffix
  // from the previous load does not linger.
  ASCabRemove(single, "SearchQuery");
  LoadOutputNamingSettings(loaded, single);
  EXPECT_EQ(loaded.m_suffixes.GetSize(), 0);
}

TEST_F(SettingsRecords, NamingSkipsMissingIndicesAndDistrustsHugeCounts) {
  ASCab cab = NewCab();
  ASCabPutInt(cab, "NumFileSuffixes", 3);
  // Index 1 is left out although the count says 3. The load steps over the gap and closes it up,
  // so "two" is stored as FileSuffix2 but ends up at position 1 of the list.
  for (int i : {0, 2}) {
    ASCab sub = ASCabNew();
    Suffix(i == 0 ? u"zero" : u"two").Save(sub);
    ASCabPutCab(cab, i == 0 ? "FileSuffix0" : "FileSuffix2", sub);
  }
  // A count from a damaged file: reading stops at the highest entry present.
  ASCabPutInt(cab, "NumRenameRules", 0x7FFFFFFF);
  ASCab rule = ASCabNew();
  CFileRenameRule r;
  r.SetCleanupRule(2);
  r.Save(rule);
  ASCabPutCab(cab, "Rule1", rule);
  COutputNamingSettings loaded;
  LoadOutputNamingSettings(loaded, cab);
  EXPECT_EQ(SuffixTexts(loaded), (std::vector<std::string>{"zero", "two"}));
  // The only rule is stored as Rule1 and lands at position 0. A stored index gives the order of
  // the entries, not their place in the loaded list.
  ASSERT_EQ(loaded.m_rules.GetSize(), 1);
  EXPECT_EQ(loaded.m_rules[0].RuleIndex, 2);
}

TEST_F(SettingsRecords, MergeFilesSettingsRoundTripAndRequiredSubCabinets) {
  CMergeFilesSettings saved;
  saved.CreatePortfolio = true;
  // The folders are deliberately out of alphabetical order. A load that sorted them would put C:\a
  // first and C:\z last, which the checks of elements 0 and 2 below would catch.
  for (const char16_t* folder : {u"C:\\z", u"C:\\a", u"C:\\m"}) saved.InputFolders.Add(folder);
  saved.PDFOnly = true;
  saved.AddBookmarks = true;
  saved.TransferBookmarks = true;
  saved.CreateReportFile = false;
  saved.SecuritySettings.EncryptionMethod = 3;
  saved.SecuritySettings.CanPrint = false;
  saved.FilenameSettings.BaseFilename = u"Merged";
  saved.MinMaxLength = 9;
  saved.RegexToCompareFilenames = u"^(\\d+)_";
  saved.UseRegexToCompareFilename = true;
  saved.LimitOutputFilenameToMinMatch = false;
  saved.CreateCoverPage = false;
  saved.ProcessSubfolders = true;
  saved.AllowedFileExtensions.SetAt(u"pdf", u"Adobe");
  saved.AllowedFileExtensions.SetAt(u"tif", u"Image");
  saved.PostProcessing = 2;
  saved.DestinationFolder = u"D:\\dest";

  ASCab cab = NewCab();
  // Unlike the naming and split settings, this record leaves foreign keys in the cabinet alone
  // when it is saved, so it can share a cabinet with other data.
  ASCabPutInt(cab, "Unrelated", 7);
  ASSERT_TRUE(saved.SaveToCab(cab));
  EXPECT_EQ(ASCabGetInt(cab, "Unrelated", 0), 7);

  CMergeFilesSettings back;
  // Must be gone after the load: the folder list is replaced, giving three entries and not four.
  back.InputFolders.Add(u"stale");
  ASSERT_TRUE(back.LoadFromCab(cab));
  EXPECT_TRUE(back.CreatePortfolio);
  ASSERT_EQ(back.InputFolders.GetSize(), 3);
  EXPECT_EQ(U8(back.InputFolders[0]), "C:\\z");
  EXPECT_EQ(U8(back.InputFolders[2]), "C:\\m");
  EXPECT_TRUE(back.PDFOnly && back.AddBookmarks && back.TransferBookmarks && back.ProcessSubfolders);
  EXPECT_FALSE(back.CreateReportFile || back.LimitOutputFilenameToMinMatch || back.CreateCoverPage);
  EXPECT_EQ(back.SecuritySettings.EncryptionMethod, 3);
  EXPECT_FALSE(back.SecuritySettings.CanPrint);
  EXPECT_EQ(U8(back.FilenameSettings.BaseFilename), "Merged");
  EXPECT_EQ(back.MinMaxLength, 9);
  EXPECT_EQ(U8(back.RegexToCompareFilenames), "^(\\d+)_");
  EXPECT_TRUE(back.UseRegexToCompareFilename);
  ASSERT_EQ(back.AllowedFileExtensions.GetCount(), 2);
  CStringW value;
  EXPECT_TRUE(back.AllowedFileExtensions.Lookup(u"tif", value));
  EXPECT_EQ(U8(value), "Image");
  EXPECT_EQ(back.PostProcessing, 2);
  EXPECT_EQ(U8(back.DestinationFolder), "D:\\dest");

  // Without the security settings nothing is read; without the naming settings only security is.
  CMergeFilesSettings untouched;
  // The cabinet still holds MinMaxLength 9, so the constructor's 4 in the record shows that the
  // load gave up before reading it.
  ASCabRemove(cab, "SecuritySettings");
  EXPECT_FALSE(untouched.LoadFromCab(cab));
  EXPECT_EQ(untouched.MinMaxLength, 4);
  ASCab partial = NewCab();
  saved.SaveToCab(partial);
  ASCabRemove(partial, "FilenameSettings");
  // The security settings are read first, then the naming settings, then the rest. A failed load
  // can thus leave the record half changed: the encryption method is already 3 here while the
  // other fields keep their constructor values. A caller should drop the record when this returns
  // false.
  EXPECT_FALSE(untouched.LoadFromCab(partial));
  EXPECT_EQ(untouched.SecuritySettings.EncryptionMethod, 3);
  EXPECT_EQ(untouched.MinMaxLength, 4);
  EXPECT_EQ(U8(untouched.FilenameSettings.BaseFilename), "Doc");
  EXPECT_EQ(untouched.InputFolders.GetSize(), 0);
}

TEST_F(SettingsRecords, MergeOptionsReadDefaultsDifferFromTheConstructor) {
  const CMergeOptions fresh;
  EXPECT_EQ(fresh.LastPage, 0);
  EXPECT_EQ(fresh.NumPagesPerInsert, 0);
  EXPECT_TRUE(fresh.TransferBookmarks);

  CMergeOptions read;
  // Reading an empty cabinet counts as success, so the result does not tell a caller whether
  // options had ever been stored. The fields take the read defaults: LastPage goes from the
  // constructor's 0 to -1, and NumPagesPerInsert from 0 to 1.
  ASSERT_TRUE(read.Read(NewCab()));
  EXPECT_EQ(read.LastPage, -1);
  EXPECT_EQ(read.NumPagesPerInsert, 1);
  EXPECT_FALSE(read.TransferBookmarks);
  EXPECT_EQ(read.NthPageFilter, 1);
  EXPECT_TRUE(read.SortFilesInFolder && read.HierarchicalFolderBookmarks && read.PointFolderBookmarkToFirstFile &&
              read.UseFileExtensionInBookmarkName);

  CMergeOptions saved;
  saved.InputDocument = u"C:\\in\\a.pdf";
  saved.StartPage = 2;
  // Neither the constructor's 0 nor the read default of -1, so only a value that really went
  // through the cabinet can match. The same holds for NumPagesPerInsert, where 4 differs from both
  // 0 and 1.
  saved.LastPage = 9;
  saved.StartPageExpression = u"b:Intro";
  saved.LastPageExpression = u"last";
  saved.NthPageFilter = 3;
  saved.NumPagesPerInsert = 4;
  saved.BookmarkTitle = u"Chapter \u00fc";
  saved.UseFileExtensionInBookmarkName = false;
  saved.ReversePageOrder = true;
  saved.PageSubset = 2;
  saved.TransferBookmarks = false;
  saved.BookmarksCopyToLevel = 3;
  saved.UseLastBookmarkParent = true;
  saved.Indent = 1;
  saved.InsertCoverPage = true;
  saved.CoverPageText = "Cover";
  saved.AddBarcode = true;
  saved.Barcode.m_type = kBarcodeCode128;
  saved.Barcode.m_text = "PO-4471";
  // ASFixed has 16 fraction bits, so 200 is held as 200 * 65536 = 13107200. The location is
  // compared as such integers, and the round trip must be exact, without tolerance.
  saved.Barcode.m_location.right = Int32ToFixed(200);
  saved.Barcode.m_location.top = Int32ToFixed(60);
  saved.SortFilesInFolder = false;
  saved.SortOrder = 5;
  saved.IncludeSubfolders = true;
  saved.HierarchicalFolderBookmarks = false;
  saved.PointFolderBookmarkToFirstFile = false;
  saved.UsePDFOnly = true;
  saved.CurrentPage = 6;
  saved.TotalPages = 7;
  saved.StopPage = 8;
  ASCab cab = NewCab();
  // Write adds to the cabinet without clearing it, so this key has to survive.
  ASCabPutBool(cab, "Unrelated", true);
  ASSERT_TRUE(saved.Write(cab));
  EXPECT_TRUE(ASCabKnown(cab, "Unrelated"));
  CMergeOptions back;
  back.Read(cab);
  EXPECT_EQ(U8(back.InputDocument), "C:\\in\\a.pdf");
  EXPECT_EQ(back.StartPage, 2);
  EXPECT_EQ(back.LastPage, 9);
  EXPECT_EQ(U8(back.StartPageExpression), "b:Intro");
  EXPECT_EQ(U8(back.LastPageExpression), "last");
  EXPECT_EQ(back.NthPageFilter, 3);
  EXPECT_EQ(back.NumPagesPerInsert, 4);
  EXPECT_EQ(U8(back.BookmarkTitle), U8(saved.BookmarkTitle));
  EXPECT_FALSE(back.UseFileExtensionInBookmarkName || back.TransferBookmarks || back.SortFilesInFolder ||
               back.HierarchicalFolderBookmarks || back.PointFolderBookmarkToFirstFile);
  EXPECT_TRUE(back.ReversePageOrder && back.UseLastBookmarkParent && back.InsertCoverPage && back.AddBarcode &&
              back.IncludeSubfolders && back.UsePDFOnly);
  EXPECT_EQ(back.PageSubset, 2);
  EXPECT_EQ(back.BookmarksCopyToLevel, 3);
  EXPECT_EQ(back.Indent, 1);
  EXPECT_EQ(std::string(back.CoverPageText.GetString()), "Cover");
  EXPECT_EQ(back.SortOrder, 5);
  // The three page counters in one check: 6 + 7 + 8 = 21.
  EXPECT_EQ(back.CurrentPage + back.TotalPages + back.StopPage, 21);
  EXPECT_EQ(back.Barcode.m_type, kBarcodeCode128);
  EXPECT_EQ(std::string(back.Barcode.m_text.GetString()), "PO-4471");
  EXPECT_EQ(back.Barcode.m_location.right, Int32ToFixed(200));
  EXPECT_EQ(back.Barcode.m_location.top, Int32ToFixed(60));
  // Without a "Barcode" sub-cabinet the record keeps the barcode it has.
  CMergeOptions kept;
  kept.Barcode.m_text = "kept";
  ASCab bare = NewCab();
  kept.Read(bare);
  EXPECT_EQ(std::string(kept.Barcode.m_text.GetString()), "kept");
}

// Sets only the description, by which the tests tell profiles apart and check their order.
CTextSearchRule Rule(const char16_t* description) {
  CTextSearchRule rule;
  rule.Description = description;
  return rule;
}

TEST_F(SettingsRecords, SplitSettingsRoundTripDefaultsAndProfiles) {
  CSplitSettings saved;
  saved.Linearize = saved.RemovePageLabels = saved.TransferBookmarks = saved.UpdateLinks = true;
  saved.CreateHTMLIndex = saved.CreateCoverPage = saved.PreserveFileVersion = true;
  saved.HTMLIndexNaming = 2;
  saved.OpenOutputDocumentsInViewer = true;
  saved.EqualPagesNumber = 5;
  saved.StartBookmarkLevel = 2;
  saved.EndBookmarkLevel = 3;
  saved.SeparatorType = 4;
  saved.SeparatorQuery.Pattern = u"Invoice";
  saved.SeparatorQuery.MatchCase = true;
  saved.TextChangeQuery.Pattern = u"Page \\d+";
  saved.TextChangeQuery.UseRegExp = true;
  saved.BlankImageThreshold = 12;
  saved.MaxAllowedFileSize = 5000;
  saved.ExtractNPagesPerDocument = true;
  saved.MaxPagesPerDocument = 7;
  saved.PadToEvenNumberOfPages = saved.DeletFirstPage = saved.DeleteLastPage = true;
  saved.DeleteNonLocalBookmarks = false;
  saved.JavaScriptCode = "app.alert(1);";
  saved.ExecuteCode = true;
  saved.PreprocessingScript = u"// mine\n";
  saved.ApplyPreprocessingScript = saved.UseDocumentSpecificSettings = true;
  saved.Profiles.Add(Rule(u"first"));
  saved.Profiles.Add(Rule(u"second"));
  saved.AllowDuplicateSplitPages = true;
  saved.WSHCode = "WScript.Echo 1";
  saved.WSHLanguage = "JScript";
  saved.ExecuteWHS = true;
  saved.CoverDocumentPath = "C:\\cover.pdf";
  saved.InsertCoverDocument = true;
  saved.AppendDocumentPath = "C:\\tail.pdf";
  saved.AppendDocument = true;
  saved.ExcludePages = true;
  saved.ExcludePageRanges.AddRange(3, 2, RANGE_ODD_PAGES | RANGE_EVEN_PAGES);

  ASCab cab = NewCab();
  // Saving split settings clears the cabinet first, as with the naming settings, so this key must
  // not survive.
  ASCabPutInt(cab, "Stale", 1);
  ASSERT_TRUE(saved.SaveToCab(cab));
  EXPECT_FALSE(ASCabKnown(cab, "Stale"));
  // The odd spellings here and in the next line are the stored key names. Correcting one in the
  // code would make the load miss that value in cabinets saved before the change.
  EXPECT_TRUE(ASCabKnown(cab, "DeletFirstPage"));
  EXPECT_TRUE(ASCabKnown(cab, "ExecuteWHS"));

  CSplitSettings back;
  // The load replaces the profile list, so only the two saved profiles may remain, in their saved
  // order.
  back.Profiles.Add(Rule(u"stale"));
  ASSERT_TRUE(back.LoadFromCab(cab));
  EXPECT_TRUE(back.Linearize && back.RemovePageLabels && back.TransferBookmarks && back.UpdateLinks &&
              back.CreateHTMLIndex && back.CreateCoverPage && back.PreserveFileVersion &&
              back.OpenOutputDocumentsInViewer && back.ExtractNPagesPerDocument && back.PadToEvenNumberOfPages &&
              back.DeletFirstPage && back.DeleteLastPage && back.ExecuteCode && back.ApplyPreprocessingScript &&
              back.UseDocumentSpecificSettings && back.AllowDuplicateSplitPages && back.ExecuteWHS &&
              back.InsertCoverDocument && back.AppendDocument && back.ExcludePages);
  EXPECT_FALSE(back.DeleteNonLocalBookmarks);
  EXPECT_EQ(back.HTMLIndexNaming, 2);
  EXPECT_EQ(back.EqualPagesNumber, 5);
  EXPECT_EQ(back.StartBookmarkLevel, 2);
  EXPECT_EQ(back.EndBookmarkLevel, 3);
  EXPECT_EQ(back.SeparatorType, 4);
  EXPECT_EQ(U8(back.GetSeparatorDescription()), "Page where text pattern changes");
  EXPECT_EQ(U8(back.SeparatorQuery.Pattern), "Invoice");
  EXPECT_TRUE(back.SeparatorQuery.MatchCase);
  EXPECT_EQ(U8(back.TextChangeQuery.Pattern), "Page \\d+");
  EXPECT_TRUE(back.TextChangeQuery.UseRegExp);
  EXPECT_EQ(back.BlankImageThreshold, 12);
  EXPECT_EQ(back.MaxAllowedFileSize, 5000);
  EXPECT_EQ(back.MaxPagesPerDocument, 7);
  EXPECT_EQ(std::string(back.JavaScriptCode.GetString()), "app.alert(1);");
  EXPECT_EQ(U8(back.PreprocessingScript), "// mine\n");
  ASSERT_EQ(back.Profiles.GetSize(), 2);
  EXPECT_EQ(U8(back.Profiles[0].Description), "first");
  EXPECT_EQ(U8(back.Profiles[1].Description), "second");
  EXPECT_EQ(std::string(back.WSHCode.GetString()), "WScript.Echo 1");
  EXPECT_EQ(std::string(back.WSHLanguage.GetString()), "JScript");
  EXPECT_EQ(std::string(back.CoverDocumentPath.GetString()), "C:\\cover.pdf");
  EXPECT_EQ(std::string(back.AppendDocumentPath.GetString()), "C:\\tail.pdf");
  ASSERT_EQ(back.ExcludePageRanges.Ranges.GetSize(), 1);
  EXPECT_EQ(back.ExcludePageRanges.GetFirstPage(), 3);

  // An empty cabinet: read defaults, and the text conditions stay as they were.
  ASSERT_TRUE(back.LoadFromCab(NewCab()));
  // The constructor allows 100 pages, but a cabinet without the key gives 1. Merging the two
  // defaults into one would change how a cabinet lacking the key is read.
  EXPECT_EQ(CSplitSettings().MaxPagesPerDocument, 100);
  EXPECT_EQ(back.MaxPagesPerDocument, 1);
  EXPECT_EQ(std::string(back.WSHLanguage.GetString()), "VBScript");
  EXPECT_TRUE(back.DeleteNonLocalBookmarks);
  EXPECT_EQ(U8(back.PreprocessingScript),
            "/* This script is going to be executed on the input document prior to splitting */\n"
            "/* Please enter Acrobat JavaScript code below */\n");
  // For the script, the read default and the constructor's text are the same, unlike the page
  // limit above. A change to one has to be made to the other too.
  EXPECT_EQ(U8(back.PreprocessingScript), U8(CSplitSettings().PreprocessingScript));
  // The two queries survive from the earlier load, whereas the profiles and the excluded page
  // ranges are emptied. Code that reuses a record for another cabinet can therefore carry old
  // search conditions along.
  EXPECT_EQ(U8(back.SeparatorQuery.Pattern), "Invoice");
  EXPECT_EQ(U8(back.TextChangeQuery.Pattern), "Page \\d+");
  EXPECT_EQ(back.Profiles.GetSize(), 0);
  EXPECT_EQ(back.ExcludePageRanges.Ranges.GetSize(), 0);

  // "Count" 2 with only the second item present.
  ASCab sparse = NewCab();
  ASCab profiles = ASCabNew();
  ASCabPutInt(profiles, "Count", 2);
  // The rule goes into a child cabinet "Item1". Items are numbered from 0, so a count of 2 makes
  // the load look for Item0, which is absent, and Item1, which becomes the first profile.
  Rule(u"only").SaveToSubCab("Item1", profiles);
  ASCabPutCab(sparse, "Profiles", profiles);
  back.LoadFromCab(sparse);
  ASSERT_EQ(back.Profiles.GetSize(), 1);
  EXPECT_EQ(U8(back.Profiles[0].Description), "only");
}

// Type 4 is left out of the table because the round-trip test above checks its text. The values 8
// and -1 lie just outside the known range of 0 to 7 and get the fallback text.
TEST_F(SettingsRecords, SeparatorDescriptions) {
  const struct {
    int type;
    const char* text;
  } cases[] = {{0, "Blank page"},
               {1, "Blank image page"},
               {2, "Page with matching text"},
               {3, "Page where text changes"},
               {5, "Page where size changes"},
               {6, "Page with rubber stamp"},
               {7, "Page with keywords from list"},
               {8, "Unknown Separator"},
               {-1, "Unknown Separator"}};
  CSplitSettings settings;
  for (const auto& c : cases) {
    settings.SeparatorType = c.type;
    EXPECT_EQ(U8(settings.GetSeparatorDescription()), c.text) << c.type;
  }
}

TEST_F(SettingsRecords, SplitJobStopsAtTheFirstMissingSubCabinet) {
  CSplitJobSettings saved;
  saved.OutputSettings.EqualPagesNumber = 9;
  saved.SecuritySettings.EncryptionMethod = 2;
  saved.FilenameSettings.BaseFilename = u"Piece";
  ASCab cab = NewCab();
  ASSERT_TRUE(saved.SaveToCab(cab));
  CSplitJobSettings back;
  ASSERT_TRUE(back.LoadFromCab(cab));
  EXPECT_EQ(back.OutputSettings.EqualPagesNumber, 9);
  EXPECT_EQ(back.SecuritySettings.EncryptionMethod, 2);
  EXPECT_EQ(U8(back.FilenameSettings.BaseFilename), "Piece");

  // The parts are read in the order security, naming, output. With the naming part gone, the
  // security value 2 has already arrived, while EqualPagesNumber stays at 1 although the cabinet
  // holds 9.
  ASCabRemove(cab, "FilenameSettings");
  CSplitJobSettings partial;
  EXPECT_FALSE(partial.LoadFromCab(cab));
  EXPECT_EQ(partial.SecuritySettings.EncryptionMethod, 2);
  EXPECT_EQ(partial.OutputSettings.EqualPagesNumber, 1);
}

TEST_F(SettingsRecords, TocSettingsCabinetAndTemplateFile) {
  CTocSettings saved;
  saved.CSS = u"body { }";
  saved.Header = u"<h1>Inhalt \u00fc</h1>";
  saved.Footer = u"";
  saved.Bookmark = u"Contents";
  saved.PadToEven = true;
  saved.InsertTOCAtPage = 2;
  saved.InsertCoverPage = true;
  saved.CoverPageFile = u"C:\\cover.pdf";
  ASCab cab = NewCab();
  ASCabPutInt(cab, "Unrelated", 1);
  SaveTocSettings(saved, cab);
  // The settings cabinet is marked with version 2, while the template file further down carries
  // version 1. They are two separate formats, and their numbers should not be brought into line.
  EXPECT_EQ(ASCabGetInt(cab, "Version", 0), 2);
  EXPECT_TRUE(ASCabKnown(cab, "Unrelated"));
  CTocSettings back;
  LoadTocSettings(back, cab);
  EXPECT_EQ(U8(back.CSS), "body { }");
  EXPECT_EQ(U8(back.Header), U8(saved.Header));
  EXPECT_EQ(U8(back.Footer), "");
  EXPECT_EQ(U8(back.Bookmark), "Contents");
  EXPECT_TRUE(back.PadToEven && back.InsertCoverPage);
  EXPECT_EQ(back.InsertTOCAtPage, 2);
  EXPECT_EQ(U8(back.CoverPageFile), "C:\\cover.pdf");

  // An empty cabinet gives empty texts, not the defaults.
  LoadTocSettings(back, NewCab());
  EXPECT_EQ(U8(back.CSS) + U8(back.Header) + U8(back.Footer), "");
  EXPECT_FALSE(back.PadToEven || back.InsertCoverPage);
  EXPECT_EQ(back.InsertTOCAtPage, 0);

  qvtest::TempTree tree;
  const CStringW path(tree.WindowsW("toc.cab").c_str());
  // The template takes the texts and the cover page path one by one. Padding, the insert position
  // and the cover page switch are not passed, so they cannot be restored from a template.
  ASSERT_TRUE(SaveTocTemplate(path, saved.CSS, saved.Header, u"<hr>", saved.Bookmark, saved.CoverPageFile));
  CCabFile file;
  file.Attach(LoadCabFromFileW(path));
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(ASCabGetInt(file.GetCab(), "Version", 0), 1);
  // The style sheet text starts as "x" to show that the load replaces what its output strings
  // contain.
  CStringW css = u"x", header, footer, bookmark, cover;
  ASSERT_TRUE(LoadTocTemplate(path, css, header, footer, bookmark, cover));
  EXPECT_EQ(U8(css), "body { }");
  EXPECT_EQ(U8(header), U8(saved.Header));
  EXPECT_EQ(U8(footer), "<hr>");
  EXPECT_EQ(U8(bookmark), "Contents");
  EXPECT_EQ(U8(cover), "C:\\cover.pdf");

  tree.Write("junk.cab", "not a cabinet");
  // The five strings hold the texts of the good load when the first bad file is tried. A failed
  // load clears them, so a caller that wants to keep its current texts must load into separate
  // strings.
  for (const char* name : {"missing.cab", "junk.cab"}) {
    EXPECT_FALSE(LoadTocTemplate(CStringW(tree.WindowsW(name).c_str()), css, header, footer, bookmark, cover)) << name;
    EXPECT_EQ(U8(css) + U8(header) + U8(footer) + U8(bookmark) + U8(cover), "") << name;
  }
  // The save does not create the missing folders; it reports failure instead.
  EXPECT_FALSE(SaveTocTemplate(CStringW(tree.WindowsW("no/such/folder/toc.cab").c_str()), css, header, footer,
                               bookmark, cover));
}

TEST_F(SettingsRecords, DefaultStyleSheetHasTheLeaderAndEightLevels) {
  const CTocSettings settings;
  const std::string css = U8(settings.CSS);
  EXPECT_EQ(U8(settings.Header), "<h1>Contents</h1>\n");
  EXPECT_EQ(U8(settings.Footer), "<hr>");
  EXPECT_EQ(std::count(css.begin(), css.end(), '\n'), 16);
  // rfind with position 0 can only match at the very start, so this is a prefix test. The space
  // before the line feed belongs to the text.
  EXPECT_EQ(css.rfind("/* DEFAULT SETTINGS: TOC WITH PAGE NUMBERS AND LEADERS */ \n", 0), 0u);
  std::string leader = "content: \"";
  // Builds the dotted leader of exactly 100 pairs, 200 characters. The first search below demands
  // the closing quote right after the last pair, and the second makes sure that no leader goes on
  // to a 101st.
  for (int i = 0; i < 100; ++i) leader += ". ";
  EXPECT_NE(css.find(leader + "\"}\n"), std::string::npos);
  EXPECT_EQ(css.find(leader + ". "), std::string::npos);
  // The line feed at the front of the pattern ties the match to the start of a line.
  EXPECT_NE(css.find("\n#level1 { font-size: x-large; margin-top: 0.20cm; margin-bottom: 0.20cm; }\n"),
            std::string::npos);
  EXPECT_NE(css.find("\n#level2 { margin-left: 1cm; }\n"), std::string::npos);
  // The pattern is 31 characters long with both line feeds, so the style sheet must end with it.
  // Indentation grows by 1cm per level from level 2 on: level 2 has 1cm and level 8 has 7cm.
  EXPECT_EQ(css.substr(css.size() - 31), "\n#level8 { margin-left: 7cm; }\n");
  EXPECT_EQ(css.find("#level9"), std::string::npos);
  EXPECT_NE(css.find("span.page { float: right; padding-left: 0.33em; background: white; position: relative; "
                     "z-index: 1 }\n"),
            std::string::npos);
}

}  // namespace
