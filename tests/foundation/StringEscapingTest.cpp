#include "foundation/StringEscaping.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvEscaping, QuotesOnlyWhenNeeded) {
  struct Case {
    const char16_t* in;
    char16_t separator;
    const char16_t* out;
  } cases[] = {
      {u"a,b", u',', u"\"a,b\""},      {u"say \"x\"", u',', u"\"say \"\"x\"\"\""},
      {u"abc", u',', u"abc"},          {u"a\tb", u'\t', u"\"a\tb\""},
      {u"a,b", u'\t', u"a,b"},         {u"", u',', u""},
      {u"line\nbreak", 0, u"\"line\nbreak\""},
  };
  for (const auto& c : cases) {
    CStringW s(c.in);
    EscapeCsvFieldW(s, c.separator);
    EXPECT_EQ(CStringW(c.out), s);
  }
  CString narrow("x;y");
  EscapeCsvField(narrow, ';');
  EXPECT_EQ(CString("\"x;y\""), narrow);
}

TEST(XmlEscaping, WideEntitiesReferencesAndInvalidCharacters) {
  CStringW s(u"<a&b>\u2019\"\u201c\r\n\t\x0001\v\u2014\U0001F600\xD800");
  XmlEscapeInPlaceW(s);
  EXPECT_EQ(CStringW(u"&lt;a&amp;b&gt;&apos;&quot;&quot;&#13;&#10;\t&#13;-\U0001F600"), s);
  CStringW kept;
  RemoveXmlInvalidCharsW(CStringW(u"a\x000C" "b\uFFFE\uFFFDc"), kept);
  EXPECT_EQ(CStringW(u"ab\uFFFDc"), kept);
}

TEST(XmlEscaping, NarrowFormKnowsTypographicCharactersAsUtf8) {
  CString s("\"\xE2\x80\x9Cq\xE2\x80\x9D\" it\xE2\x80\x99s & <x> \xE2\x80\x94 \xC3\x93");
  XmlEscapeInPlace(s);
  EXPECT_EQ(CString("&quot;&quot;q&quot;&quot; it&apos;s &amp; &lt;x&gt; - \xC3\x93"), s);
}

TEST(XmlEscaping, UnescapeDecodesAmpersandOnce) {
  CStringW s(u"&amp;lt; &lt;&gt;&quot;&apos;");
  XmlUnescapeInPlaceW(s);
  EXPECT_EQ(CStringW(u"&lt; <>\"'"), s);
}

TEST(JsonEscaping, BackslashFirstThenControls) {
  CStringW s(u"a\\b\nc\"d\te\bf\r");
  EscapeJsonStringW(s);
  EXPECT_EQ(CStringW(u"a\\\\b\\nc\\\"d\\te\\bf\\r"), s);
}

TEST(NumericEntities, EncodeAndDecode) {
  CStringW w(u"a,b,c");
  EXPECT_EQ(2, EncodeCharAsEntityW(u',', w));
  EXPECT_EQ(CStringW(u"a&#44;b&#44;c"), w);
  EXPECT_EQ(1, DecodeNumericEntitiesW(w)) << "one distinct reference";
  EXPECT_EQ(CStringW(u"a,b,c"), w);
  CStringW untouched(u"&#x41; &#65 &#;");
  EXPECT_EQ(0, DecodeNumericEntitiesW(untouched));
  EXPECT_EQ(CStringW(u"&#x41; &#65 &#;"), untouched);
  CStringW repeated(u"&#60;b&#62;&#60;/b&#62;");
  EXPECT_EQ(2, DecodeNumericEntitiesW(repeated));
  EXPECT_EQ(CStringW(u"<b></b>"), repeated);
  CStringW escapedAmpersand(u"&#38;#38;&#38;#59;");
  EXPECT_EQ(1, DecodeNumericEntitiesW(escapedAmpersand));
  EXPECT_EQ(CStringW(u"&#38;&#59;"), escapedAmpersand) << "what a reference gives is not read again";

  CString n("caf\xC3\xA9");
  EXPECT_EQ(1, EncodeCharAsEntity(static_cast<char>(0xE9), n));
  EXPECT_EQ(CString("caf&#233;"), n);
  EXPECT_EQ(1, DecodeNumericEntities(n));
  EXPECT_EQ(CString("caf\xC3\xA9"), n);
  CString twice("x&#44;y&#44;z&#59;");
  EXPECT_EQ(2, DecodeNumericEntities(twice));
  EXPECT_EQ(CString("x,y,z;"), twice);
}

TEST(EscapeSequences, BackslashSequencesResolved) {
  CString out;
  UnescapeSequences(out, "a\\qb\\tc");
  EXPECT_EQ(CString("aqb\tc"), out);
  UnescapeSequences(out, "1\\n2\\r\\f\\b");
  EXPECT_EQ(CString("1\n2\r\f\b"), out);
  UnescapeSequences(out, "\\\\n");
  EXPECT_EQ(CString("\\\n"), out);
}

TEST(Quotes, StripAndRecognise) {
  CString one("\"");
  StripQuotes(one);
  EXPECT_EQ(CString("\""), one);
  CString lead("  \"abc ");
  StripQuotes(lead);
  EXPECT_EQ(CString("abc"), lead);
  CStringW w(u"\"x\"");
  StripOuterQuotesW(w);
  EXPECT_EQ(CStringW(u"x"), w);
  CStringW two(u"\"\"");
  StripOuterQuotesW(two);
  EXPECT_EQ(CStringW(u"\"\""), two);
  CStringW mixed(u"\"y\u201d");
  StripOuterQuotesW(mixed);
  EXPECT_EQ(CStringW(u"y"), mixed);
  CString curly("\xE2\x80\x9Cz\xE2\x80\x9D");
  StripOuterQuotes(curly);
  EXPECT_EQ(CString("z"), curly);
  CString accent("\"\xC3\x93");
  StripOuterQuotes(accent);
  EXPECT_EQ(CString("\"\xC3\x93"), accent) << "a continuation byte is no quote";
  EXPECT_TRUE(IsDoubleQuoteCharW(0x201C));
  EXPECT_FALSE(IsDoubleQuoteCharW(0x2018));
}

TEST(InvariantCase, MappingsKeepLength) {
  CStringW s(u"\u0130stanbul \u00c9T\u00c9 \U00010400");
  MakeLowerInvariant(s);
  EXPECT_EQ(15, s.GetLength());
  EXPECT_EQ(u'i', s[0]);
  EXPECT_EQ(u'\u00e9', s[9]);
  CStringW up(u"stra\u00dfe");
  MakeUpperInvariant(up);
  EXPECT_EQ(6, up.GetLength());
  EXPECT_EQ(u'S', up[0]);
  EXPECT_EQ(u'\u00e9', ToLowerCharInvariant(u'\u00c9'));
  EXPECT_TRUE(IsLowerCaseChar(u'7'));
  EXPECT_TRUE(IsUpperCaseChar(u'7'));
  EXPECT_FALSE(IsUpperCaseChar(u'a'));
}

TEST(InvariantCase, ChangeCaseModes) {
  CStringW title(u"hELLO wORLD\t\u00e9T\u00c9");
  ChangeCaseW(title, 3);
  EXPECT_EQ(CStringW(u"Hello World\t\u00c9t\u00e9"), title);
  CString narrow("mIxEd case");
  ChangeCase(narrow, 3);
  EXPECT_EQ(CString("Mixed Case"), narrow);
  ChangeCase(narrow, 2);
  EXPECT_EQ(CString("MIXED CASE"), narrow);
  ChangeCase(narrow, 9);
  EXPECT_EQ(CString("MIXED CASE"), narrow);
}

}  // namespace
