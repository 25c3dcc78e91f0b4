#include "foundation/RegularExpression.h"

#include <gtest/gtest.h>
#include <pcre.h>

#include <string>

namespace {

std::u16string W(const CStringW& s) { return s.Std(); }

TEST(RegularExpression, NegatedPatternInvertsMatchOnly) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("!abc"));
  EXPECT_TRUE(re.IsNegated());
  EXPECT_TRUE(re.Match("xyz", 0));
  EXPECT_FALSE(re.Match("abc", 0));
  int position = -1;
  int length = 0;
  CString text;
  EXPECT_TRUE(re.Find("abc", 0, 0, position, length, text));
  EXPECT_EQ(0, position);
  EXPECT_EQ(3, length);
  EXPECT_EQ(u"!abc", W(re.GetPattern()));
}

TEST(RegularExpression, BangAloneNeverMatches) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"!"));
  for (const char16_t* subject : {u"", u"a", u"anything"}) EXPECT_FALSE(re.MatchW(subject, 0));
}

TEST(RegularExpression, EngineErrorIsNoDecisionEvenWhenNegated) {
  // Nested unlimited repeats on a long subject exceed PCRE's match limit: an error, not a "no match".
  const std::string subject = std::string(30, 'a') + "cb";
  for (const char* pattern : {"(a+)+b", "!(a+)+b"}) {
    CRegularExpression re;
    ASSERT_TRUE(re.Compile(pattern, 0));
    EXPECT_FALSE(re.Match(subject.c_str(), 0)) << pattern;
  }
  CRegularExpression plain;
  ASSERT_TRUE(plain.Compile("!(a+)+b", 0));
  EXPECT_TRUE(plain.Match("aac", 0)) << "a quick no-match is still inverted";
}

TEST(RegularExpression, EmptyMatchesAreNotFound) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("x*", 0));
  int position = 7;
  int length = 7;
  EXPECT_FALSE(re.Find("abc", 0, 0, position, length));
  EXPECT_EQ(-1, position);
  EXPECT_EQ(0, length);
  CStringArray all;
  EXPECT_FALSE(re.FindAll("abc", all));
  EXPECT_EQ(0, all.GetSize());
  CString out;
  EXPECT_FALSE(re.Replace("-", "abc", out));
  EXPECT_EQ(CString("abc"), out);
}

TEST(RegularExpression, ReplaceExpandsTemplatesForEveryMatch) {
  struct Case {
    const char16_t* pattern;
    const char16_t* templ;
    const char16_t* subject;
    const char16_t* expected;
    bool result;
  } cases[] = {
      {u"a", u"", u"xaa", u"x", true},
      {u"a", u"", u"aaa", u"", false},
      {u"(a)b", u"\\1>-\\0", u"ab", u"A-ab", true},
      {u"(A)b", u"\\1<", u"Ab", u"a", true},
      {u"b", u"\\\\", u"abc", u"a\\c", true},
      {u"b", u"\\q", u"abc", u"aqc", true},
      {u"b", u"\\n", u"abc", u"a\nc", true},
      {u"b", u"x\\", u"abc", u"axc", true},
      {u"b", u"[\\5]", u"abc", u"a[]c", true},
      {u"z", u"-", u"abc", u"abc", false},
  };
  for (const Case& c : cases) {
    CRegularExpression re;
    ASSERT_TRUE(re.CompileW(c.pattern, 0));
    CStringW out;
    EXPECT_EQ(c.result, re.ReplaceW(c.templ, c.subject, out)) << std::string(CString(c.pattern));
    EXPECT_EQ(std::u16string(c.expected), W(out)) << std::string(CString(c.pattern));
  }
}

// Later matches are searched for in the same subject: anchors, word boundaries and look-behind see the
// text before them, an empty match is skipped (never replaced) without ending the walk, and positions stay
// on character boundaries in UTF-8.
TEST(RegularExpression, ReplaceSearchesOnInTheSameSubject) {
  struct Case {
    const char16_t* pattern;
    const char16_t* subject;
    const char16_t* expected;
    bool result;
  } cases[] = {
      {u"^a", u"aaa", u"-aa", true},
      {u"^a", u"aab\naa", u"-ab\n-a", true},  // multi-line: "^" after each line feed only
      {u"\\Aa", u"aaa", u"-aa", true},
      {u"\\ba", u"aa a", u"-a -", true},
      {u"a\\b", u"aa a", u"a- -", true},
      {u"(?<=b)b", u"bbb", u"b--", true},
      {u"(?<!a)b", u"abbab", u"ab-ab", true},
      {u"a*", u"baac", u"b-c", true},   // the empty match before "b" does not end the walk
      {u"x*", u"abc", u"abc", false},   // only empty matches: nothing replaced
      {u"", u"abc", u"abc", false},
      {u"\u00e9", u"\u00e9a\u00e9", u"-a-", true},
      {u"(?<=\u00e9)a", u"\u00e9a\u00e9a", u"\u00e9-\u00e9-", true},
      {u"^\U0001F600", u"\U0001F600\U0001F600", u"-\U0001F600", true},
  };
  for (const Case& c : cases) {
    CRegularExpression re;
    ASSERT_TRUE(re.CompileW(c.pattern, 0));
    CStringW out;
    EXPECT_EQ(c.result, re.ReplaceW(u"-", c.subject, out)) << std::string(CString(c.pattern));
    EXPECT_EQ(std::u16string(c.expected), W(out)) << std::string(CString(c.pattern));
  }
  // The narrow form walks bytes the same way.
  CRegularExpression narrow;
  ASSERT_TRUE(narrow.Compile("^a|(?<=b)b", 0));
  CString out;
  EXPECT_TRUE(narrow.Replace("-", "aabbb", out));
  EXPECT_EQ(CString("-ab--"), out);
}

TEST(RegularExpression, NarrowReplaceAndTemplates) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("(\\d+)-(\\d+)", 0));
  CString out;
  EXPECT_TRUE(re.Replace("\\2/\\1", "1-2 and 30-40", out));
  EXPECT_EQ(CString("2/1 and 40/30"), out);
  CString formatted;
  EXPECT_TRUE(re.FormatMatch("[\\2]", "x 5-6 7-8", 4, formatted));
  EXPECT_EQ(CString("[8]"), formatted);
}

TEST(RegularExpression, RegexReplaceReplacesOnlyTheFirstMatch) {
  CStringW out;
  EXPECT_TRUE(RegexReplaceW(u"o", u"0", 0, u"foo", out));
  EXPECT_EQ(u"f0o", W(out));
  EXPECT_FALSE(RegexReplaceW(u"(", u"0", 0, u"foo", out));
  EXPECT_EQ(u"foo", W(out));
  CString narrow;
  EXPECT_TRUE(RegexReplace("(b+)", "[\\1]", 0, "abbcb", narrow));
  EXPECT_EQ(CString("a[bb]cb"), narrow);
}

TEST(RegularExpression, EscapeCommasOnlyWhenAsked) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"(.+)", 0));
  CStringW out;
  EXPECT_TRUE(re.ReplaceW(u"[\\1]", u"a,b", out));
  EXPECT_EQ(u"[a,b]", W(out));
  re.SetEscapeCommas(true);
  EXPECT_TRUE(re.ReplaceW(u"[\\1]", u"a,b", out));
  EXPECT_EQ(u"[a&#44;b]", W(out));
}

TEST(RegularExpression, GroupsSkipEmptyCaptures) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"(a)(x?)(b)", 0));
  CStringWArray groups;
  ASSERT_TRUE(re.GetGroupsW(u"ab", 0, groups));
  ASSERT_EQ(2, groups.GetSize());
  EXPECT_EQ(u"a", W(groups[0]));
  EXPECT_EQ(u"b", W(groups[1]));
  CStringW group;
  EXPECT_TRUE(re.GetGroupW(u"zab", 0, 3, group));
  EXPECT_EQ(u"b", W(group));
  EXPECT_TRUE(re.GetGroupW(u"zab", 0, 2, group));
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_FALSE(re.GetGroupW(u"", 0, 1, group));
}

TEST(RegularExpression, NamedGroupsAndFindWithGroups) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"(?<year>\\d{4})-(?<month>\\d\\d)(?<day>-\\d\\d)?", 0));
  CStringWArray names;
  names.Add(CStringW(u"year"));
  names.Add(CStringW(u"month"));
  names.Add(CStringW(u"day"));
  names.Add(CStringW(u"nosuch"));
  CMapStringWToStringW values;
  int position = -1;
  int length = 0;
  CStringW text;
  ASSERT_TRUE(re.FindNamedGroupsW(u"Datum: 2025-03", 0, 0, position, length, text, names, values));
  EXPECT_EQ(7, position);
  EXPECT_EQ(2, values.GetCount());
  CStringW year;
  EXPECT_TRUE(values.Lookup(u"year", year));
  EXPECT_EQ(u"2025", W(year));
  CStringW day;
  EXPECT_FALSE(values.Lookup(u"day", day));

  CStringWArray groups;
  ASSERT_TRUE(re.FindWithGroupsW(u"1999-12-31", 0, 0, position, length, text, groups));
  ASSERT_EQ(3, groups.GetSize());
  EXPECT_EQ(u"-31", W(groups[2]));
}

TEST(RegularExpression, WidePositionsCountUtf16Units) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"\u00e9", 0));
  int position = -1;
  int length = 0;
  CStringW text;
  ASSERT_TRUE(re.FindW(u"a\u00e9b", 0, 0, position, length, text));
  EXPECT_EQ(1, position);
  EXPECT_EQ(1, length);

  // A character outside the basic plane is two units before the match; the match itself too.
  CRegularExpression word;
  ASSERT_TRUE(word.CompileW(u"[^ ]+", 0));
  CRegexpMatchArrayW matches;
  ASSERT_TRUE(word.FindAllMatchesW(u"\U0001F600x \u20acy z", matches));
  ASSERT_EQ(3, matches.GetSize());
  EXPECT_EQ(0, matches[0].position);
  EXPECT_EQ(3, matches[0].length);
  EXPECT_EQ(4, matches[1].position);
  EXPECT_EQ(2, matches[1].length);
  EXPECT_EQ(7, matches[2].position);
  // Start offsets are in units as well.
  ASSERT_TRUE(word.FindW(u"\U0001F600x \u20acy z", 3, 0, position, length, text));
  EXPECT_EQ(4, position);
  EXPECT_EQ(u"\u20acy", W(text));
}

TEST(RegularExpression, FindAllNarrowGivesBytePositions) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("\\d+", 0));
  CRegexpMatchArray matches;
  ASSERT_TRUE(re.FindAllMatches("a1 \xc3\xa9" "22 333", matches));
  ASSERT_EQ(3, matches.GetSize());
  EXPECT_EQ(1, matches[0].position);
  EXPECT_EQ(5, matches[1].position);
  EXPECT_EQ(2, matches[1].length);
  EXPECT_EQ(CString("333"), matches[2].text);
  CStringWArray all;
  ASSERT_TRUE(re.FindAllW(u"7 \u00e9 88", all)) << "a narrow compile still serves wide subjects";
}

TEST(RegularExpression, CompileFailureKeepsMessageAndEmptiesObject) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("a", 0));
  EXPECT_FALSE(re.Compile("(a", 0));
  EXPECT_FALSE(re.IsCompiled());
  EXPECT_NE(-1, re.GetLastError().Find("missing )"));
  EXPECT_FALSE(re.Match("a", 0));
  EXPECT_TRUE(re.GetPattern().IsEmpty());
  EXPECT_FALSE(IsValidRegexW(u"[a"));
  EXPECT_TRUE(IsValidRegex("[a]"));
}

TEST(RegularExpression, DefaultCompileIsCaselessAndMultiline) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("^abc$"));
  EXPECT_TRUE(re.Match("x\nABC\ny", 0));
  ASSERT_TRUE(re.Compile("^abc$", 0));
  EXPECT_FALSE(re.Match("ABC", 0));
}

// Studying an expression changes where the search looks, never what it finds.
TEST(RegularExpression, StudiedExpressionsFindTheSameMatches) {
  const struct {
    const char16_t* pattern;
    const char16_t* subject;
  } cases[] = {
      {u"(((From[ ]?:|To[ ]?:|Subject[ ]?:)[^\\n]+\\n)+)|(-+Original Message-+)",
       u"Hi\nFROM: Ann\nto : Bob\n\n-----Original Message-----\nSubject: x\n"},
      {u"\\bcaf\u00e9\\b", u"Caf\u00e9 au lait, caf\u00e9s, caf\u00e9."},
      {u"^\\d+$", u"12\nab\n345"},
      {u"x*", u"axxb"},
      {u"!abc", u"xyz"},
  };
  for (const auto& c : cases) {
    CRegularExpression plain, studied;
    ASSERT_TRUE(plain.CompileW(c.pattern));
    ASSERT_TRUE(studied.CompileW(c.pattern));
    EXPECT_FALSE(CRegularExpression().Study());
    studied.Study();
    EXPECT_EQ(plain.MatchW(c.subject, 0), studied.MatchW(c.subject, 0)) << CString(c.pattern).GetString();
    CRegexpMatchArrayW a, b;
    EXPECT_EQ(plain.FindAllMatchesW(c.subject, a), studied.FindAllMatchesW(c.subject, b));
    ASSERT_EQ(a.GetSize(), b.GetSize()) << CString(c.pattern).GetString();
    for (INT_PTR i = 0; i < a.GetSize(); ++i) {
      EXPECT_EQ(a[i].position, b[i].position);
      EXPECT_EQ(a[i].length, b[i].length);
    }
    CStringW x, y;
    EXPECT_EQ(plain.ReplaceW(u"[\\0]", c.subject, x), studied.ReplaceW(u"[\\0]", c.subject, y));
    EXPECT_EQ(W(x), W(y));
  }
  // A new compilation drops what was learnt of the old expression.
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"(alpha|beta)"));
  ASSERT_TRUE(re.Study());
  ASSERT_TRUE(re.CompileW(u"gamma"));
  EXPECT_FALSE(re.MatchW(u"alpha", 0));
  EXPECT_TRUE(re.MatchW(u"a gamma", 0));
}

TEST(RegularExpression, FreeFunctions) {
  CStringW value;
  EXPECT_TRUE(GetFormatDirective(u"\\d+(?#format=%05d)", value));
  EXPECT_EQ(u"%05d", W(value));
  EXPECT_TRUE(GetAreaDirective(u"(?#area=1,2,3,4)x", value));
  EXPECT_EQ(u"1,2,3,4", W(value));
  EXPECT_TRUE(StartsWithDriveLetter(u"  c:\\x "));
  EXPECT_FALSE(StartsWithDriveLetter(u"\\\\server\\x"));
  EXPECT_FALSE(StartsWithDriveLetter(u"   "));
  EXPECT_EQ(CString("a\\.b\\(c\\)\\:#- \\[\\]\\{\\}\\|\\?\\*\\+\\^\\$\\\\"), EscapeRegexText("a.b(c):#- []{}|?*+^$\\"));
  EXPECT_EQ(u"1\\+1", W(EscapeRegexTextW(u"1+1")));
  EXPECT_TRUE(RegexMatch("b", "abc"));
  EXPECT_FALSE(RegexMatch("B", "abc")) << "free functions compile case-sensitively";
  int position = -1;
  int length = 0;
  EXPECT_TRUE(RegexFind("c+", "abccd", 0, 0, position, length));
  EXPECT_EQ(2, position);
  EXPECT_EQ(2, length);
  CString group;
  EXPECT_TRUE(RegexGetGroup("(\\w+)@", "mail ann@example", 1, group));
  EXPECT_EQ(CString("ann"), group);
  EXPECT_TRUE(IsNotBackslash('a'));
  EXPECT_FALSE(IsNotBackslashW(u'\\'));
}

}  // namespace
