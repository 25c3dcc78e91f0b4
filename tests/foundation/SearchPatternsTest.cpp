// Search texts as users type them (plain or pattern, case, whole words) and the fixed recognisers.
#include "foundation/SearchPatterns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string W(const CStringW& s) { return s.Std(); }

struct SearchCase {
  const char16_t* text;
  bool isRegex;
  bool matchCase;
  bool wholeWords;
  const char16_t* subject;
  bool found;
};

TEST(SearchPatterns, BuildersFindWhatTheUserMeant) {
  const SearchCase cases[] = {
      {u"a.b", false, false, true, u"x a.b y", true},
      {u"a.b", false, false, true, u"xa.b", false},
      {u"a.b", false, false, false, u"axb", false},  // the dot is literal in plain text
      {u"a.b", true, false, false, u"axb", true},
      {u"(x)", false, false, false, u"a (x) b", true},
      {u"(x)", false, false, false, u"x", false},
      {u"(x)", true, false, false, u"x", true},
      {u"Draft", false, false, false, u"a DRAFT copy", true},
      {u"Draft", false, true, false, u"a DRAFT copy", false},
      {u"^two", true, false, false, u"one\ntwo", true},  // multi-line anchors
      {u"[", true, false, false, u"[", false},           // does not compile
      {u"[", false, false, false, u"a[b", true},
      // A plain text starting with "!" is the text itself, with or without whole words.
      {u"!draft", false, false, false, u"final", false},
      {u"!draft", false, false, false, u"see !draft here", true},
      {u"!draft", false, false, false, u"draft", false},
      // As a pattern the leading "!" still negates.
      {u"!draft", true, false, false, u"final", true},
      {u"!draft", true, false, false, u"draft", false},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::string(CString(CStringW(c.text)).GetString()) + " in " +
                 CString(CStringW(c.subject)).GetString());
    CRegularExpression wide;
    const bool compiled = wide.CreateForSearchW(c.text, c.isRegex, c.matchCase, c.wholeWords);
    EXPECT_EQ(c.found, compiled && wide.MatchW(c.subject, 0));
    CRegularExpression narrow;
    const bool compiledNarrow =
        narrow.CreateForSearch(CString(CStringW(c.text)), c.isRegex, c.matchCase, c.wholeWords);
    EXPECT_EQ(compiled, compiledNarrow);
    EXPECT_EQ(c.found, compiledNarrow && narrow.Match(CString(CStringW(c.subject)), 0));
  }
}

TEST(SearchPatterns, WholeWordsAroundATextStartingWithBang) {
  CRegularExpression re;
  ASSERT_TRUE(re.CreateForSearchW(u"!abc", false, false, true));
  EXPECT_EQ(u"\\b!abc\\b", W(re.GetPattern()));
  EXPECT_FALSE(re.IsNegated());
  EXPECT_TRUE(re.MatchW(u"x!abc y", 0));
}

TEST(SearchPatterns, PlainBangTextIsReplacedLiterally) {
  // The grid's search and replace: "!draft" must not turn into a search for "draft".
  CRegularExpression re;
  ASSERT_TRUE(re.CreateForSearchW(u"!draft", false, false, false));
  CStringW out;
  EXPECT_FALSE(re.ReplaceW(u"final", u"a draft copy", out));
  EXPECT_EQ(u"a draft copy", W(out));
  EXPECT_TRUE(re.ReplaceW(u"final", u"a !draft copy", out));
  EXPECT_EQ(u"a final copy", W(out));
}

TEST(SearchPatterns, NullNarrowTextAndBadPatternsFail) {
  CRegularExpression re;
  EXPECT_FALSE(re.CreateForSearch(nullptr, false, false, false));
  EXPECT_FALSE(re.CreateForSearchW(u"(a", true, false, false));
  EXPECT_FALSE(re.IsCompiled());
  EXPECT_FALSE(re.GetLastError().IsEmpty());
}

// The record the term builders read (the text condition of page ranges has these first fields).
struct Term {
  CStringW Pattern;
  bool UseRegExp;
  bool WholeWords;
  bool MatchCase;
};

TEST(SearchPatterns, SearchTermsBoundWordsByWhiteSpace) {
  const Term cat{u"cat", false, true, false};
  CRegularExpression wide;
  ASSERT_TRUE(wide.CreateForSearchTermW(cat));
  EXPECT_TRUE(wide.MatchW(u"a cat sat", 0));
  EXPECT_TRUE(wide.MatchW(u"cat", 0));
  EXPECT_TRUE(wide.MatchW(u"x\ncat\ny", 0));
  EXPECT_FALSE(wide.MatchW(u"cat,", 0));
  EXPECT_FALSE(wide.MatchW(u"concat", 0));
  CRegularExpression narrow;
  ASSERT_TRUE(narrow.CreateForSearchTerm(cat));
  EXPECT_TRUE(narrow.Match("a CAT sat", 0));
  EXPECT_FALSE(narrow.Match("cat,", 0));

  const Term exact{u"Caf\u00e9", false, false, true};
  ASSERT_TRUE(wide.CreateForSearchTermW(exact));
  EXPECT_TRUE(wide.MatchW(u"le Caf\u00e9", 0));
  EXPECT_FALSE(wide.MatchW(u"le caf\u00e9", 0));
  ASSERT_TRUE(narrow.CreateForSearchTerm(exact));
  EXPECT_TRUE(narrow.Match("le Caf\xc3\xa9", 0));
}

TEST(SearchPatterns, ListsKeepTheLinesThatCompile) {
  CRegularExpressionList list;
  EXPECT_TRUE(BuildRegexList(list, u"a\r\n\r\n(b", true, false, false));
  ASSERT_EQ(1, list.GetSize());
  EXPECT_EQ(u"a", W(list[0]->GetPattern()));
  EXPECT_TRUE(BuildRegexList(list, u"c.d\nx", false, true, false));
  ASSERT_EQ(3, list.GetSize()) << "lists grow; the caller frees them";
  EXPECT_FALSE(list[1]->MatchW(u"cxd", 0));
  EXPECT_FALSE(BuildRegexList(list, u"\r\n\n", false, false, false));
  EXPECT_FALSE(AddRegexToList(list, u"", false, false, false));
  EXPECT_FALSE(AddRegexToList(list, u"(", true, false, false));
  EXPECT_EQ(3, list.GetSize());
  FreeRegexList(list);
  EXPECT_EQ(0, list.GetSize());
}

struct RecogniserCase {
  const char16_t* text;
  bool email, url, scheme, web, localPath;
};

TEST(SearchPatterns, Recognisers) {
  const RecogniserCase cases[] = {
      {u"", false, false, false, false, false},
      {u"write to ann.lee@example.org today", true, false, false, false, false},
      {u"<ann.o'neil@mail.example.co>", true, false, false, false, false},
      {u"\"ann\"@mail.example.co", false, false, false, false, false},
      {u"ann@localhost", false, false, false, false, false},
      {u"http://www.example.com/a/b.html?x=1", false, true, true, true, false},
      {u"HTTPS://EXAMPLE.ORG", false, true, true, true, false},
      {u"ftp://files.example.net:21/pub", false, true, true, true, false},
      {u"http://example", false, false, true, true, false},
      {u"mailto:ann@example.com", true, true, true, false, false},
      {u"file://", false, false, true, false, false},
      {u"file://   ", false, false, true, false, false},
      {u"file://C:/x.pdf", false, true, true, false, false},
      {u"first line\nmailto:x", false, false, true, false, false},
      {u"C:\\Docs\\a.pdf", false, false, false, false, true},
      {u"\\\\server\\share\\report.docx", false, false, false, false, true},
      {u"a.pdf", false, false, false, false, true},
      {u"www.x.pdf", false, false, false, false, false},
      {u"C:\\Docs", false, false, false, false, false},
      {u"C:\\Do<cs\\a.pdf", false, false, false, false, false},
      {u"a.toolongext", false, false, false, false, false},
  };
  for (const RecogniserCase& c : cases) {
    SCOPED_TRACE(CString(CStringW(c.text)).GetString());
    EXPECT_EQ(c.email, IsEmailAddress(c.text));
    EXPECT_EQ(c.url, IsUrl(c.text));
    EXPECT_EQ(c.scheme, HasUrlScheme(c.text));
    EXPECT_EQ(c.web, IsWebUrl(c.text));
    EXPECT_EQ(c.localPath, IsLocalFilePath(c.text));
  }
}

}  // namespace
