// The font filter of text search: its description, the cabinet form, subset prefixes, and the tests of
// words and of the characters of a word in several fonts, on pages the test writes and on a cairo file
// with subset fonts.
#include "foundation/FontCriteria.h"

#include "FoundationHost.h"
#include "TempTree.h"
#include "tests/host/api/words/WordSupport.h"

namespace {

class FontCriteria : public FoundationHost {
 protected:
  PDDoc Open(const std::string& content) {
    wordstest::WritePdf(m_tree.Linux("fonts.pdf"), {wordstest::PageSpec(content)});
    EXPECT_TRUE(m_doc.OpenW(CStringW(m_tree.WindowsW("fonts.pdf").c_str())));
    return m_doc.m_pdDoc;
  }
  qvtest::TempTree m_tree;
  HostDocument m_doc;
};

// The words of page 0 in content order.
struct Words {
  Words(PDDoc doc, int page = 0) : finder(PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, 4, nullptr)), page(page) {
    PDWord first = nullptr;
    PDWordFinderAcquireWordList(finder, page, &first, nullptr, nullptr, &count);
  }
  ~Words() {
    PDWordFinderReleaseWordList(finder, page);
    PDWordFinderDestroy(finder);
  }
  PDWord operator[](int i) const { return PDWordFinderGetNthWord(finder, i); }
  PDWordFinder finder;
  int page;
  ASInt32 count = 0;
};

TEST_F(FontCriteria, DescriptionAndSubsetPrefixes) {
  CFontCriteria criteria;
  CString text("stale");
  criteria.Describe(text);
  EXPECT_TRUE(text.IsEmpty());
  criteria.MatchFontName = true;
  criteria.FontName = "Arial";
  criteria.Describe(text);
  EXPECT_EQ(text, CString("Font: Arial"));
  criteria.MatchFontSize = true;
  criteria.Describe(text);
  EXPECT_EQ(text, CString(u8"Font: Arial, Size: 10.0 \u00B1 0.5"));
  criteria.MatchFontName = false;
  criteria.FontSize = 12;
  criteria.Describe(text);
  EXPECT_EQ(text, CString(u8"Size: 12.0 \u00B1 0.5"));

  for (auto [name, stripped] : {std::pair<const char*, const char*>{"ABCDEF+Helvetica", "Helvetica"},
                                {"AB+C", "C"},
                                {"A+Bold", "A+Bold"},
                                {"+X", "+X"},
                                {"Plain", "Plain"},
                                {"AB+C+D", "C+D"}}) {
    CString n(name);
    StripFontSubsetPrefix(n);
    EXPECT_EQ(n, CString(stripped)) << name;
  }
}

TEST_F(FontCriteria, CabinetForm) {
  CFontCriteria criteria;
  criteria.MatchFontName = true;
  criteria.FontName = u8"Gr\u00FC\u00DF";
  criteria.FontSize = 7.25;
  criteria.FontSizeTolerance = 0.125;
  const ASCab cab = ASCabNew();
  ASSERT_TRUE(criteria.SaveToSubCab("FontFilter", cab));
  CFontCriteria loaded;
  ASSERT_TRUE(loaded.LoadFromSubCab("FontFilter", cab));
  EXPECT_TRUE(loaded.MatchFontName);
  EXPECT_FALSE(loaded.MatchFontSize);
  EXPECT_EQ(loaded.FontName, criteria.FontName);
  EXPECT_DOUBLE_EQ(loaded.FontSize, 7.25);
  EXPECT_DOUBLE_EQ(loaded.FontSizeTolerance, 0.125);
  EXPECT_FALSE(loaded.LoadFromSubCab("Missing", cab));
  EXPECT_FALSE(loaded.MatchFontName);
  EXPECT_TRUE(loaded.FontName.IsEmpty());
  EXPECT_DOUBLE_EQ(loaded.FontSize, 10.0);
  ASCabDestroy(cab);
}

TEST_F(FontCriteria, WordsAndCharacterRanges) {
  PDDoc doc = Open(
      "BT /F1 12 Tf 72 700 Td (abcd) Tj /F3 12 Tf (ef) Tj /F1 12 Tf (gh) Tj ET\n"
      "BT /F3 12 Tf 72 600 Td (Bold) Tj ET");
  Words words(doc);
  ASSERT_EQ(words.count, 2);
  CFontCriteria criteria;
  int start = 7, end = 7;
  EXPECT_TRUE(criteria.MatchesWord(words.finder, words[0]));  // no test on
  EXPECT_TRUE(criteria.GetMatchingCharRange(words.finder, words[0], start, end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, -1);
  criteria.MatchFontName = true;
  criteria.FontName = "helvetica-BOLD";
  EXPECT_FALSE(criteria.MatchesWord(words.finder, words[0]));  // its first character is in Helvetica
  EXPECT_TRUE(criteria.MatchesWord(words.finder, words[1]));
  // Failing at position 0, passing at 8 (the fifth character), failing at 12.
  EXPECT_TRUE(criteria.GetMatchingCharRange(words.finder, words[0], start, end));
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 12);
  criteria.FontName = "Times";
  EXPECT_FALSE(criteria.GetMatchingCharRange(words.finder, words[0], start, end));
  EXPECT_EQ(start, -1);
  EXPECT_TRUE(criteria.MatchesWord(words.finder, nullptr));

  criteria.MatchFontName = false;
  criteria.MatchFontSize = true;
  criteria.FontSizeTolerance = 0;
  for (auto [size, passes] : {std::pair<double, bool>{12.0005, true}, {11.9995, true}, {12.002, false}, {10, false}}) {
    criteria.FontSize = size;
    EXPECT_EQ(criteria.MatchesWord(words.finder, words[1]), passes) << size;
  }
}

TEST_F(FontCriteria, SubsetPrefixesAreNeverPartOfTheName) {
  const std::string name = "cairo.pdf";
  m_tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("search/cairo_truetype_links.pdf")));
  ASSERT_TRUE(m_doc.OpenW(CStringW(m_tree.WindowsW(name).c_str())));
  Words words(m_doc.m_pdDoc);
  ASSERT_GT(words.count, 5);
  CFontCriteria bold, prefix;
  bold.MatchFontName = prefix.MatchFontName = true;
  bold.FontName = "dejavusans-bold";
  prefix.FontName = "GAMWQF";  // the subset prefix of that font in this file
  int boldWords = 0;
  for (int i = 0; i < words.count; ++i) {
    if (bold.MatchesWord(words.finder, words[i])) ++boldWords;
    EXPECT_FALSE(prefix.MatchesWord(words.finder, words[i]));
  }
  EXPECT_GT(boldWords, 0);
  EXPECT_LT(boldWords, words.count);
  CString fontName;
  const ASAtom atom = GetFontName(PDStyleGetFont(PDWordGetNthCharStyle(words.finder, words[0], 0)), fontName);
  EXPECT_EQ(fontName.Find('+'), -1);
  EXPECT_STREQ(ASAtomGetString(atom), fontName.GetString());
}

}  // namespace
