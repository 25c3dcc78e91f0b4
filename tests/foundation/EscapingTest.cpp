#include "foundation/Escaping.h"

#include <gtest/gtest.h>

namespace {

TEST(Escaping, CsvQuoteField) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"plain", u"plain"},
      {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
      {u"a,b", u"\"a,b\""},
      {u"line1\r\nline2", u"line1  line2"},  // breaks become blanks, no quoting without a comma
      {u"a;b\tc ", u"a;b\tc "},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CStringW(c.out), CsvQuoteFieldW(c.in)) << CString(CStringW(c.in)).GetString();
    EXPECT_EQ(CString(CStringW(c.out)), CsvQuoteField(CString(CStringW(c.in))));
  }
}

TEST(Escaping, HtmlNumericEscape) {
  EXPECT_EQ(CString("a&#60;b"), HtmlNumericEscape("a<b"));
  EXPECT_EQ(CString("Tom &#38; Jerry (1940): \"cat\", 'mouse'!"), HtmlNumericEscape("Tom & Jerry (1940): \"cat\", 'mouse'!"));
  // Narrow text is walked byte by byte: each byte of a UTF-8 sequence is its own reference.
  EXPECT_EQ(CString("&#195;&#169;"), HtmlNumericEscape("\xC3\xA9"));
  EXPECT_EQ(CString("&#233;"), HtmlNumericEscape("\xE9"));
  // The wide form keeps letters of every script and writes one reference per character.
  EXPECT_EQ(CStringW(u"\u00e9t\u00e9&#37;"), HtmlNumericEscapeW(u"\u00e9t\u00e9%"));
  EXPECT_EQ(CStringW(u"&#128512;"), HtmlNumericEscapeW(u"\U0001F600"));
}

TEST(Escaping, UrlEscape) {
  EXPECT_EQ(CString("%09"), UrlEscape("\t"));
  EXPECT_EQ(CString("a%2db"), UrlEscape("a-b"));
  EXPECT_EQ(CString("%20%25%7e"), UrlEscape(" %~"));
  EXPECT_EQ(CString("http://x.org/a?b=1&c=(2)"), UrlEscape("http://x.org/a?b=1&c=(2)"));
  EXPECT_EQ(CStringW(u"%e9"), UrlEscapeW(u"\u00e9"));
  // Above U+00FF the UTF-8 bytes of the character are encoded.
  EXPECT_EQ(CStringW(u"%e2%82%ac"), UrlEscapeW(u"\u20ac"));
  EXPECT_EQ(CStringW(u"%f0%9f%98%80"), UrlEscapeW(u"\U0001F600"));
}

TEST(Escaping, XmlEscapeLeavesTheArgument) {
  const CString text("a<b & \"c\"");
  EXPECT_EQ(CString("a&lt;b &amp; &quot;c&quot;"), XmlEscape(text));
  EXPECT_EQ(CString("a<b & \"c\""), text);
}

// Whichever quote a script literal uses, the text stays inside it and on its line.
TEST(Escaping, ScriptStringEscapeKeepsTextInsideEitherLiteral) {
  EXPECT_EQ(CString("C:\\\\a\\'b\\\"c\\r\\n"), ScriptStringEscape("C:\\a'b\"c\r\n"));
  EXPECT_EQ(CStringW(u"x\\u2028y\\u2029z\\'"), ScriptStringEscapeW(u"x\u2028y\u2029z'"));
  // Both widths escape the same characters: separators, and controls (a zero among them) that would cut or
  // garble the script; other characters pass as they are.
  const CStringW wide(u"a\u2028b\u2029c\x01" u"d\te\x1f\u00e9\u4e2d");
  const CString narrow("a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\x01" "d\te\x1f\xC3\xA9\xE4\xB8\xAD");
  const char* expected = "a\\u2028b\\u2029c\\u0001d\\u0009e\\u001f\xC3\xA9\xE4\xB8\xAD";
  EXPECT_EQ(ScriptStringEscapeW(wide), CStringW(expected));
  EXPECT_EQ(ScriptStringEscape(narrow), CString(expected));
  EXPECT_EQ(ScriptStringEscape(CString("a\0b", 3)), CString("a\\u0000b"));
}

TEST(Escaping, ParseHexColor) {
  EXPECT_EQ(0x0080FFu, ParseHexColor("#FF8000"));
  EXPECT_EQ(0x0080FFu, ParseHexColor("FF8000"));
  EXPECT_EQ(0x0080FFu, ParseHexColor("xff8000"));  // the first of seven characters is not examined
  EXPECT_EQ(0u, ParseHexColor("#FFF"));
  EXPECT_EQ(0u, ParseHexColor(""));
  EXPECT_EQ(0x000001u, ParseHexColor("#01G000"));  // reading a group stops at a non-digit
}

}  // namespace
