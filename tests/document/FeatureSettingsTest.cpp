// The feature settings records in cabinets and cabinet files: every field back after a round trip, the
// defaults of missing keys (the stored format, its spellings included), presets and page-range lists.
#include "document/FeatureSettings.h"
#include "DocumentHost.h"
#include "document/AcrobatDoc.h"

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"

namespace {

// Saves settings records to cabinets, loads them into fresh records and compares the fields,
// directly, through cabinet files or through a named cabinet inside another. Records are often
// filled with odd values before a load, which shows whether the loader resets a field or leaves it
// alone. The remaining tests run the similarity presets and the page-range parser over tables of
// cases, and write document information into a real PDF that pdfinfo then reads. This helper
// narrows wide text so that it compares with plain literals.
std::string U8(const CStringW& text) { return CString(text).GetString(); }

class FeatureSettings : public DocumentHost {};

TEST_F(FeatureSettings, EmptyCabinetsGiveTheDefaults) {
  ASCab empty = ASCabNew();
  CExtractBySearchSettings extract;
  // These two values differ from the defaults, so the checks below fail if the loader merely skips
  // missing keys.
  extract.Prefix = u"x";
  extract.IgnoreLineBreaks = false;
  LoadExtractSettingsFromCab(extract, empty);
  EXPECT_EQ(U8(extract.Prefix), "Extracted from ");
  EXPECT_EQ(U8(extract.StubMessage), "This page has been deleted");
  EXPECT_TRUE(extract.IgnoreLineBreaks);
  EXPECT_FALSE(extract.UseRegex);
  EXPECT_TRUE(extract.OutputFolder.IsEmpty());

  CSimilaritySettings similarity;
  similarity.Metric = 9;
  LoadSimilaritySettingsFromCab(similarity, empty);
  EXPECT_EQ(similarity.Metric, 2);  // although every preset sets 3 or 4
  EXPECT_EQ(similarity.ConfigMode, 1);
  EXPECT_DOUBLE_EQ(similarity.MinSimilarity, 0.98);
  EXPECT_DOUBLE_EQ(similarity.ImageSimilarity, 0.9);

  CHighlightSettings highlight;
  // An item is present beforehand to show that loading from a cabinet without items clears the
  // list and does not append to it.
  highlight.Items.Add(CHighlightText());
  highlight.Area.left = 7;
  LoadHighlightSettingsFromCab(highlight, empty);
  EXPECT_TRUE(highlight.Items.IsEmpty());
  EXPECT_EQ(highlight.Color, 65535);
  EXPECT_EQ(highlight.Area.left, 7);  // a missing area leaves the record's

  CEmailNamingSettings mail;
  LoadEmailNamingFromCab(mail, empty);
  EXPECT_EQ(mail.StartingNumber, 1);
  EXPECT_EQ(mail.FieldSeparator, "_");
  EXPECT_EQ(mail.DateFormat, 1);

  CAnnotDeletionSettings annots;
  LoadAnnotDeletionFromCab(annots, empty);
  EXPECT_TRUE(annots.DeleteHighlights);
  EXPECT_TRUE(annots.ProcessAllColors);
  EXPECT_EQ(annots.Color, 65535);

  CDocInfoFields info;
  info.Title = "old";
  // An empty cabinet counts as a successful load that blanks the fields, while a null cabinet is
  // reported as failure by both the loader and the writer.
  EXPECT_TRUE(LoadDocInfoFromCab(info, empty));
  EXPECT_TRUE(info.Title.IsEmpty());
  EXPECT_FALSE(LoadDocInfoFromCab(info, nullptr));
  EXPECT_FALSE(SaveDocInfoToCab(info, nullptr));
  ASCabDestroy(empty);
}

// One cabinet serves all the records in turn, so the order of the saves matters: some checks rely
// on keys left by an earlier writer, others on their being gone.
TEST_F(FeatureSettings, RecordsRoundTripUnderTheirKeys) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "Stale", 1);  // writers empty the cabinet first

  CHighlightSettings highlight;
  highlight.Type = 3;
  highlight.UsePallete = true;
  highlight.Regex = u"\\d+";
  highlight.Color = 255;
  highlight.Pages.PageSelection = 2;
  highlight.Pages.FirstPageExpression = "2";
  // The order is left, top, right, bottom in 16.16 fixed point, so right is 30 * 65536 = 1966080;
  // the copy is compared on that raw value.
  highlight.Area = ASFixedRect{FloatToASFixed(10), FloatToASFixed(20), FloatToASFixed(30), FloatToASFixed(5)};
  highlight.FontFilter.MatchFontName = true;
  highlight.FontFilter.FontName = "Times";
  for (const char16_t* text : {u"alpha", u"beta", u"gamma"}) {
    CHighlightText item;
    item.Text = text;
    item.Note = CStringW(u"note ") + text;
    // The size is read before the item is added, so the items get page numbers 0, 1 and 2, and the
    // loop over the copy can check their order by index.
    item.PageNum = static_cast<int>(highlight.Items.GetSize());
    highlight.Items.Add(item);
  }
  SaveHighlightSettingsToCab(highlight, cab);
  EXPECT_FALSE(ASCabKnown(cab, "Stale"));
  EXPECT_TRUE(ASCabGetBool(cab, "UsePallete", false));
  EXPECT_TRUE(ASCabKnown(cab, "FirstPageExpression"));  // the page selection in the same cabinet
  CHighlightSettings copy;
  // The copy must carry the nested parts too: the item list, the page selection, the area and the
  // font filter.
  CopyHighlightSettings(copy, highlight);
  ASSERT_EQ(copy.Items.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(U8(copy.Items[i].Text), U8(highlight.Items[i].Text));
    EXPECT_EQ(U8(copy.Items[i].Note), U8(highlight.Items[i].Note));
    EXPECT_EQ(copy.Items[i].PageNum, i);
  }
  EXPECT_EQ(copy.Type, 3);
  EXPECT_TRUE(copy.UsePallete);
  EXPECT_EQ(copy.Color, 255);
  EXPECT_EQ(copy.Pages.FirstPageExpression, "2");
  EXPECT_EQ(copy.Area.right, highlight.Area.right);
  EXPECT_EQ(copy.FontFilter.FontName, "Times");
  ASSERT_TRUE(SaveHighlightSettingsToFile(highlight, W("h.cab")));
  CHighlightSettings fromFile;
  ASSERT_TRUE(LoadHighlightSettingsFromFile(fromFile, W("h.cab")));
  EXPECT_EQ(fromFile.Items.GetSize(), 3);
  EXPECT_FALSE(LoadHighlightSettingsFromFile(fromFile, W("missing.cab")));

  CAnnotDeletionSettings annots;
  annots.DeleteSquggly = true;
  annots.DeleteHighlights = false;
  annots.Regex = u"draft";
  annots.PageRange.PageSubset = 2;
  SaveAnnotDeletionToCab(annots, cab);
  EXPECT_TRUE(ASCabGetBool(cab, "DeleteSquggly", false));
  // Type was put there by the highlight writer above, so this check depends on that earlier save
  // into the same cabinet.
  EXPECT_TRUE(ASCabKnown(cab, "Type"));  // this writer leaves the other keys
  CAnnotDeletionSettings annotsBack;
  LoadAnnotDeletionFromCab(annotsBack, cab);
  EXPECT_TRUE(annotsBack.DeleteSquggly);
  EXPECT_FALSE(annotsBack.DeleteHighlights);
  EXPECT_EQ(U8(annotsBack.Regex), "draft");
  EXPECT_EQ(annotsBack.PageRange.PageSubset, 2);

  CEmailNamingSettings mail;
  mail.NameParts.Add("Subject");
  mail.NameParts.Add("Date");
  mail.StartingNumber = 7;
  mail.FieldSeparator = "-";
  // The record goes into a cabinet of its own under the key "Mail", apart from the keys of the
  // outer one.
  SaveEmailNamingToSubCab(mail, "Mail", cab);
  CEmailNamingSettings mailBack;
  LoadEmailNamingFromSubCab(mailBack, "Mail", cab);
  ASSERT_EQ(mailBack.NameParts.GetSize(), 2);
  EXPECT_EQ(mailBack.NameParts[1], "Date");
  EXPECT_EQ(mailBack.StartingNumber, 7);
  CEmailNamingSettings untouched;
  // A missing inner cabinet differs from an empty one: the record stays as it was, so 9 survives,
  // where an empty cabinet would have set the starting number to 1.
  untouched.StartingNumber = 9;
  LoadEmailNamingFromSubCab(untouched, "None", cab);
  EXPECT_EQ(untouched.StartingNumber, 9);
  CEmailNamingSettings assigned;
  // Assignment has to bring the array of name parts along with the plain fields.
  assigned = mailBack;
  EXPECT_EQ(assigned.NameParts.GetSize(), 2);
  EXPECT_EQ(assigned.FieldSeparator, "-");

  CExtractBySearchSettings extract;
  extract.SearchList = u"one\ntwo";
  extract.ExtractDuplicates = true;
  extract.IgnoreLineBreaks = false;
  SaveExtractSettingsToCab(extract, cab);
  ASSERT_TRUE(SaveCabToFileW(W("e.cab"), cab));
  CExtractBySearchSettings extractBack;
  ASSERT_TRUE(LoadExtractSettingsFromFile(extractBack, W("e.cab")));
  EXPECT_EQ(U8(extractBack.SearchList), "one\ntwo");
  EXPECT_TRUE(extractBack.ExtractDuplicates);
  EXPECT_FALSE(extractBack.IgnoreLineBreaks);
  // Set after the successful load, so the failed load that follows can be seen to leave the record
  // untouched instead of resetting it to defaults.
  extractBack.Prefix = u"kept";
  EXPECT_FALSE(LoadExtractSettingsFromFile(extractBack, W("missing.cab")));
  EXPECT_EQ(U8(extractBack.Prefix), "kept");

  CSimilaritySettings similarity;
  similarity.MinSimilarity = 0.5;
  similarity.ReportFile = u"Z:\\r.txt";
  SaveSimilaritySettingsToCab(similarity, cab);
  CSimilaritySettings similarityBack;
  LoadSimilaritySettingsFromCab(similarityBack, cab);
  EXPECT_DOUBLE_EQ(similarityBack.MinSimilarity, 0.5);
  EXPECT_EQ(U8(similarityBack.ReportFile), "Z:\\r.txt");

  CDocInfoFields info{"T", "A", "S", "K"};
  ASSERT_TRUE(SaveDocInfoToCab(info, cab));
  CDocInfoFields infoBack;
  ASSERT_TRUE(LoadDocInfoFromCab(infoBack, cab));
  EXPECT_EQ(infoBack.Keywords, "K");
  // Exactly four entries remain although earlier records were saved to this cabinet, so this
  // writer empties it before storing its four fields.
  EXPECT_EQ(ASCabNumEntries(cab), 4);
  ASCabDestroy(cab);
}

// Each row gives a preset number and the values expected after applying it. Rows 3 and 5 differ in
// the metric alone, 4 against 3. Number 6 lies past the presets with values of their own, so its
// row repeats the starting values and the record's defaults, with metric 4.
TEST_F(FeatureSettings, SimilarityPresets) {
  struct Case {
    int preset;
    bool ignoreCase, ignorePunct, ignoreDigits;
    int maxChars, maxWords;
    double minSimilarity;
    int metric;
  } cases[] = {
      {0, true, false, false, 5, 5, 0.99, 4},    {1, true, true, true, 10, 8, 0.98, 4},
      {2, true, true, true, 20, 10, 0.97, 4},    {3, false, false, false, 0, 0, 1.0, 4},
      {4, false, false, false, 3, 1, 0.99, 4},   {5, false, false, false, 0, 0, 1.0, 3},
      {6, true, false, true, 42, 43, 0.5, 4},    // unchanged but the metric
  };
  for (const Case& c : cases) {
    CSimilaritySettings s;
    s.IgnorePunct = false;
    // 42, 43 and 0.5 occur in none of the rows 0 to 5, so a field that a preset fails to write
    // shows up as a mismatch.
    s.MaxChars = 42;
    s.MaxWords = 43;
    s.MinSimilarity = 0.5;
    s.Mode = 5;
    ApplySimilarityPreset(s, c.preset);
    EXPECT_EQ(s.IgnoreCase, c.ignoreCase) << c.preset;
    EXPECT_EQ(s.IgnorePunct, c.ignorePunct) << c.preset;
    EXPECT_EQ(s.IgnoreWordsWithDigitsInside, c.ignoreDigits) << c.preset;
    EXPECT_EQ(s.MaxChars, c.maxChars) << c.preset;
    EXPECT_EQ(s.MaxWords, c.maxWords) << c.preset;
    EXPECT_DOUBLE_EQ(s.MinSimilarity, c.minSimilarity) << c.preset;
    EXPECT_EQ(s.Metric, c.metric) << c.preset;
    // Mode is not part of a preset and must keep the value set above.
    EXPECT_EQ(s.Mode, 5) << c.preset;
  }
}

TEST_F(FeatureSettings, PageRangeLists) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::string> pairs;
  } cases[] = {
      {"1-3, 5, 7-last", true, {"1|3", "5|", "7|last"}},
      {"", true, {}},
      {"  ,, ", true, {}},
      {"1-3,x", false, {"1|3"}},
  };
  // Blanks around entries are dropped, a single page such as 5 has an empty Last, and empty
  // entries between commas are not errors. For "1-3,x" the parser reports failure at x but keeps
  // the pair it had already read.
  for (const Case& c : cases) {
    CPageRangeTextArray list;
    // The list starts with an entry that no case expects, so the parser must clear it even when
    // the text is empty.
    list.Add(CPageRangeText{"stale", ""});
    EXPECT_EQ(ParsePageRangeList(c.text, list), c.ok) << c.text;
    std::vector<std::string> pairs;
    // Each pair is joined as First|Last, so that a missing Last stays visible, as in "5|".
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
      pairs.push_back(std::string(list[i].First.GetString()) + "|" + list[i].Last.GetString());
    EXPECT_EQ(pairs, c.pairs) << c.text;
  }
}

TEST_F(FeatureSettings, DocInfoIsAppliedToAnOpenDocumentEmptyValuesIncluded) {
  CDocInfoFields record;
  record.Title = "Quarterly (final)";
  record.Subject = "Invoices";
  record.Keywords = "a, b";
  CAcrobatDoc closed;
  ApplyDocInfo(closed, record);  // no document: nothing to do

  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W(Copy("rl_invoice.pdf"))));
  CString before;
  ASSERT_TRUE(doc.GetInfo("Author", before));
  // The fixture must have an author to begin with; otherwise the last check could not show that
  // the record's empty Author replaced it.
  ASSERT_FALSE(before.IsEmpty());
  ApplyDocInfo(doc, record);
  ASSERT_TRUE(doc.SaveAsW(W("applied.pdf")));
  const qvtest::ProgramRun info = qvtest::RunProgram({"pdfinfo", L("applied.pdf")});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  // pdfinfo pads its labels to 17 columns, hence the differing runs of spaces, and the newline in
  // the pattern makes sure that nothing follows the value.
  EXPECT_NE(info.output.find("Title:           Quarterly (final)\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Subject:         Invoices\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Keywords:        a, b\n"), std::string::npos) << info.output;
  // Looks just for the old author's absence, so it holds whether the entry is written empty or
  // removed.
  EXPECT_EQ(info.output.find("Author:          " + std::string(before.GetString())), std::string::npos) << info.output;
}

}  // namespace
