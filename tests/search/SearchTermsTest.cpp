// The searcher's terms (normal form, lists, text and tab-separated files), exclusions, and the utilities on
// the loaded page text: masking matches, saving the text, listing the terms.
#include "SearchHost.h"

#include "foundation/CabinetAccess.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Utf8;

// The map returns its pairs in no set order, so they are sorted and a test can compare the whole
// list at once.
std::vector<std::pair<std::string, std::string>> TermsOf(const CTextSearcher& searcher) {
  std::vector<std::pair<std::string, std::string>> out;
  const CMapStringWToStringW& terms = searcher.GetTerms();
  for (const CMapStringWToStringW::CPair* p = terms.PGetFirstAssoc(); p; p = terms.PGetNextAssoc(p)) {
    out.emplace_back(Utf8(p->key), Utf8(p->value));
  }
  std::sort(out.begin(), out.end());
  return out;
}

typedef std::vector<std::pair<std::string, std::string>> Terms;

class SearchTerms : public SearchHost {};

TEST_F(SearchTerms, NormalForm) {
  struct Case {
    const char16_t* term;
    const char16_t* code;
    Terms expected;
  };
  // Terms lose the white space at their ends and have inner runs of blanks reduced to one, while
  // codes are only trimmed: "  a   b  " keeps its three inner blanks. A term with nothing left is
  // not added, whatever its code.
  const Case cases[] = {
      {u"   ", u"x", {}},
      {u"", u"x", {}},
      {u"  New   York\t", u"  a   b  ", {{"New York", "a   b"}}},
      {u"\u3000Tokyo\u00A0", u"", {{"Tokyo", ""}}},  // white space of other kinds at the ends
      {u"Two  Spaces", u"c", {{"Two Spaces", "c"}}},
  };
  for (const Case& c : cases) {
    CTextSearcher searcher;
    searcher.AddTerm(c.term, c.code);
    EXPECT_EQ(TermsOf(searcher), c.expected) << Utf8(c.term);
  }
  CTextSearcher searcher;
  // Both spellings have the same normal form, so the second call overwrites the code of the first
  // instead of adding a term.
  searcher.AddTerm(u" Word ", u"first");
  searcher.AddTerm(u"Word", u"second");
  EXPECT_EQ(TermsOf(searcher), (Terms{{"Word", "second"}}));
  EXPECT_TRUE(searcher.HasTerm(u"Word"));
  // Lookups take the text as it stands, without normalising it and with case counted, so a caller
  // must pass the stored form.
  EXPECT_FALSE(searcher.HasTerm(u" Word "));
  EXPECT_FALSE(searcher.HasTerm(u"word"));
  CStringW code;
  EXPECT_TRUE(searcher.LookupTerm(u"Word", code));
  EXPECT_EQ(Utf8(code), "second");
  EXPECT_FALSE(searcher.LookupTerm(u"Other", code));
}

TEST_F(SearchTerms, ListsReplaceTheTerms) {
  CTextSearcher searcher;
  searcher.AddTerm(u"old", u"");
  CStringWArray terms, codes;
  // The empty string gives no term, and "old" goes because each list call starts from an empty
  // set.
  for (const char16_t* t : {u"one", u" two ", u""}) terms.Add(t);
  searcher.AddTerms(terms);
  EXPECT_EQ(TermsOf(searcher), (Terms{{"one", ""}, {"two", ""}}));
  // Three terms meet one code, so just the first pair is taken; "two" disappears as well, as this
  // call replaces the list too.
  codes.Add(u"1");
  searcher.AddTermsWithCodes(terms, codes);  // up to the shorter list
  EXPECT_EQ(TermsOf(searcher), (Terms{{"one", "1"}}));
  CStringW text;
  searcher.AddTerms(terms);
  searcher.GetTermsText(text);
  // The text follows the map's order, so either order of the two lines is right.
  EXPECT_TRUE(text == u"one\r\ntwo\r\n" || text == u"two\r\none\r\n") << Utf8(text);
}

class TermFiles : public SearchHost {};

TEST_F(TermFiles, TextFilesGiveOneTermPerWholeLine) {
  // Read in pieces of 511 bytes, this line would be cut between the two bytes of its é.
  const std::string longLine = std::string(510, 'x') + u8"\u00E9" + std::string(100, 'y');
  // Mixes both kinds of line end, outer blanks, an empty line and a last line without a line feed;
  // none of these may show up in the terms.
  m_tree.Write("terms.txt", "alpha\r\n  beta gamma  \n\n" + longLine + "\nlast without line feed");
  // The literal is split after the byte order mark because the "f" of "first" is a hex digit and
  // would be read as part of the last escape. The mark must not become part of the first term.
  m_tree.Write("bom.txt",
               "\xEF\xBB\xBF"
               "first\nsecond");
  CTextSearcher searcher;
  searcher.AddTerm(u"stale", u"");
  // One code is given for the whole file, and every term read from it gets that code.
  ASSERT_TRUE(searcher.LoadTermsFromTextFile(N("terms.txt"), "C1"));
  EXPECT_EQ(TermsOf(searcher),
            (Terms{{"alpha", "C1"}, {"beta gamma", "C1"}, {"last without line feed", "C1"}, {longLine, "C1"}}));
  ASSERT_TRUE(searcher.LoadTermsFromTextFile(N("bom.txt"), ""));
  EXPECT_EQ(TermsOf(searcher), (Terms{{"first", ""}, {"second", ""}}));
  EXPECT_FALSE(searcher.LoadTermsFromTextFile(N("missing.txt"), ""));
  EXPECT_TRUE(searcher.GetTerms().IsEmpty());  // emptied before the open was tried
  searcher.AddTerm(u"kept", u"");
  // An empty file name is refused before the terms are cleared, unlike a file that cannot be
  // opened, so "kept" is still there.
  EXPECT_FALSE(searcher.LoadTermsFromTextFile("", ""));
  EXPECT_TRUE(searcher.HasTerm(u"kept"));
}

TEST_F(TermFiles, TabFilesGiveTermsAndCodesAfterTheirHeader) {
  // The first record is dropped as a heading. A missing second field gives an empty code, fields
  // after the second are ignored, and a tab inside quotes stays in the term.
  m_tree.Write("terms.tab", "Term\tCode\nfirst\tF\nsecond\nthird\tT\textra\n\"quoted\tterm\"\tQ\n");
  CTextSearcher searcher;
  ASSERT_TRUE(searcher.LoadTermsFromTabFile(N("terms.tab")));
  EXPECT_EQ(TermsOf(searcher), (Terms{{"first", "F"}, {"quoted\tterm", "Q"}, {"second", ""}, {"third", "T"}}));
  // A header that spans lines (a quoted line break) is still one record; a file of only a header has no terms.
  m_tree.Write("multi.tab", "\"Search\nTerm\"\tCode\nonly\tO\n");
  ASSERT_TRUE(searcher.LoadTermsFromTabFile(N("multi.tab")));
  EXPECT_EQ(TermsOf(searcher), (Terms{{"only", "O"}}));
  m_tree.Write("header.tab", "Term\tCode\n");
  ASSERT_TRUE(searcher.LoadTermsFromTabFile(N("header.tab")));
  EXPECT_TRUE(searcher.GetTerms().IsEmpty());
  EXPECT_FALSE(searcher.LoadTermsFromTabFile(N("missing.tab")));
  EXPECT_TRUE(searcher.GetTerms().IsEmpty());
}

TEST_F(TermFiles, ExclusionsAndTheirCabinetForm) {
  CTextSearcher searcher;
  // The result tells whether the text gave any exclusions, so an empty text returns false.
  EXPECT_FALSE(searcher.SetExclusions(u""));
  // A carriage return ends a line with or without a line feed, and the one at the end adds no
  // empty entry.
  EXPECT_TRUE(searcher.SetExclusions(u"Acme Corp\r\nJane Doe\r"));
  EXPECT_FALSE(searcher.IsExcluded(u"Jane Doe"));  // not while UseExclusions is off
  searcher.UseExclusions = true;
  EXPECT_TRUE(searcher.IsExcluded(u"Jane Doe"));
  EXPECT_TRUE(searcher.IsExcluded(u"Acme Corp"));
  // An exclusion must equal the whole text with case counted; neither another spelling nor a part
  // of it will do.
  EXPECT_FALSE(searcher.IsExcluded(u"jane doe"));
  EXPECT_FALSE(searcher.IsExcluded(u"Jane"));

  const ASCab cab = ASCabNew();
  // A failed load still clears what was there before, so the earlier names are gone after it.
  EXPECT_FALSE(searcher.LoadExclusions(cab));  // no "ExcludeWords": empty
  EXPECT_TRUE(searcher.GetExclusions().IsEmpty());
  searcher.SetExclusions(u"one\rtwo");
  ASSERT_TRUE(searcher.SaveExclusions(cab));
  // NumItems is 4 for two exclusions, so it must not be read as the number of words; loading
  // brings back two.
  EXPECT_EQ(ASCabGetInt(ASCabGetCab(cab, "ExcludeWords"), "NumItems", 0), 4);
  CTextSearcher other;
  ASSERT_TRUE(other.LoadExclusions(cab));
  // The test sets the switch on the second searcher by hand, since IsExcluded answers false while
  // it is off.
  other.UseExclusions = true;
  EXPECT_TRUE(other.IsExcluded(u"two"));
  EXPECT_EQ(other.GetExclusions().GetCount(), 2);
  ASCabDestroy(cab);
}

class PageTextUtilities : public SearchHost {};

TEST_F(PageTextUtilities, MaskingKeepsTheLengthAndTheIndex) {
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "Call 555-1234 or 555-9876 (a.b)"))});
  CTextSearcher searcher;
  // BeginSearch names the document and SearchPage then loads the text of one page; the masking
  // below works on that loaded text.
  searcher.BeginSearch(doc, 4);
  searcher.SearchPage(0);
  const int length = searcher.GetPageText().GetLength();
  // Each matched character is replaced by one mask character, hyphen included: "555-1234" becomes
  // eight asterisks. Text and index therefore keep the same length, and position i still means the
  // same place on the page.
  ASSERT_TRUE(searcher.MaskPageText(u"\\d{3}-\\d{4}", true, false, u'*'));
  EXPECT_EQ(Utf8(searcher.GetPageText()), "Call ******** or ******** (a.b) ");
  EXPECT_EQ(searcher.GetPageText().GetLength(), length);
  EXPECT_EQ(searcher.GetCharIndex().GetSize(), length);
  // "Call " fills positions 0 to 4, so position 5 is the first digit of the number that was
  // masked.
  EXPECT_EQ(searcher.GetCharIndex()[5].Character, u'5');           // the index keeps what the page holds
  // As plain text the dot matches just a dot, so "a.b" is masked and the brackets around it stay.
  ASSERT_TRUE(searcher.MaskPageText(u"A.B", false, false, u'#'));  // plain text, caseless
  EXPECT_EQ(Utf8(searcher.GetPageText()), "Call ******** or ******** (###) ");
  // The result says whether the pattern could be used, not whether something was masked: no match
  // is still true, while the broken pattern below gives false and leaves the text alone.
  EXPECT_TRUE(searcher.MaskPageText(u"CALL", false, true, u'#'));  // case matters: nothing
  EXPECT_EQ(Utf8(searcher.GetPageText()), "Call ******** or ******** (###) ");
  EXPECT_FALSE(searcher.MaskPageText(u"(unclosed", true, false, u'#'));
  EXPECT_EQ(Utf8(searcher.GetPageText()), "Call ******** or ******** (###) ");
}

TEST_F(PageTextUtilities, SavingThePageText) {
  // The doubled backslashes put PDF octal escapes into the page's string: 374 is ü and 337 is ß in
  // the font's encoding.
  PDDoc doc = OpenPages({PageSpec(Line(1, 12, 72, 700, "Gr\\374\\337e"))});
  CTextSearcher searcher;
  searcher.BeginSearch(doc, 4);
  searcher.SearchPage(0);
  searcher.SavePageText(W("page.txt"));
  // The file is UTF-8 with a byte order mark, and keeps the blank that ends the page text.
  EXPECT_EQ(m_tree.Read("page.txt"),
            "\xEF\xBB\xBF"
            u8"Gr\u00FC\u00DFe ");
  // A missing folder is not created, and the call returns without a file having been written.
  searcher.SavePageText(W("no/such/folder/page.txt"));
  EXPECT_FALSE(m_tree.Exists("no/such/folder/page.txt"));
}

}  // namespace
