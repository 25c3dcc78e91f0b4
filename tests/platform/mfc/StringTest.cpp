// Strings of both widths: conversion, searching, changing, tokenizing, buffers, resources.
#include "platform/mfc/Mfc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "MfcExpect.h"

namespace {

TEST(CString, SurrogatePairSurvivesNarrowWideNarrow) {
  const CStringA narrow("G\xF0\x9D\x84\x9E clef \xC3\xA9");  // U+1D11E and e-acute
  const CStringW wide(narrow);
  ASSERT_EQ(wide.GetLength(), 10);
  EXPECT_EQ(wide[1], 0xD834);
  EXPECT_EQ(wide[2], 0xDD1E);
  EXPECT_EQ(CStringA(wide), narrow);
  CStringW assigned;
  assigned = narrow.GetString();
  EXPECT_EQ(assigned, wide);
  CStringA appended("x");
  appended += wide;
  EXPECT_EQ(appended, CStringA("x") + narrow);
}

TEST(CString, NullPointersAreEmptyStrings) {
  const char* none = nullptr;
  CStringA a(none);
  EXPECT_TRUE(a.IsEmpty());
  a = "text";
  a = none;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(CStringW(static_cast<const char*>(nullptr)).GetLength(), 0);
  EXPECT_EQ(CStringA("abc").Compare(nullptr), 1);
  EXPECT_TRUE(CStringA() == static_cast<const char*>(nullptr));
}

TEST(CString, IndexOutsideRaisesInvalidArgument) {
  CStringW s(u"ab");
  EXPECT_EQ(s.GetAt(1), u'b');
  for (int bad : {-1, 2, 100}) {
    try {
      s.GetAt(bad);
      ADD_FAILURE() << bad;
    } catch (CException* e) {
      EXPECT_NE(dynamic_cast<CInvalidArgException*>(e), nullptr);
      e->Delete();
    }
  }
  EXPECT_MFC_THROW(s.SetAt(2, u'x'), CInvalidArgException);
  EXPECT_MFC_THROW(s[size_t{5}], CInvalidArgException);
  s.SetAt(0, u'z');
  EXPECT_EQ(s, u"zb");
}

TEST(CString, ExtractionClampsToTheString) {
  const CStringA s("abcdef");
  struct Case {
    CStringA got, want;
  } cases[] = {
      {s.Left(2), "ab"},    {s.Left(-1), ""},      {s.Left(99), "abcdef"}, {s.Mid(2), "cdef"},
      {s.Mid(2, 2), "cd"},  {s.Mid(-3, 2), "ab"},  {s.Mid(4, 99), "ef"},   {s.Mid(6), ""},
      {s.Mid(9, 1), ""},    {s.Mid(1, -1), ""},    {s.Right(2), "ef"},     {s.Right(99), "abcdef"},
      {s.Right(-2), ""},    {s.SpanIncluding("cba"), "abc"},               {s.SpanExcluding("dx"), "abc"},
      {s.SpanIncluding("x"), ""},                  {s.SpanExcluding(""), "abcdef"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, FindingRespectsStartAndEnd) {
  const CStringW s(u"a.b.c");
  EXPECT_EQ(s.Find(u'.'), 1);
  EXPECT_EQ(s.Find(u'.', 2), 3);
  EXPECT_EQ(s.Find(u'.', 4), -1);
  EXPECT_EQ(s.Find(u'.', 5), -1);
  EXPECT_EQ(s.Find(u'.', -1), -1);
  EXPECT_EQ(s.Find(u"b.c"), 2);
  EXPECT_EQ(s.Find(u"", 5), 5);
  EXPECT_EQ(s.Find(u"", 6), -1);
  EXPECT_EQ(s.Find(u"c.", 0), -1);
  EXPECT_EQ(s.ReverseFind(u'.'), 3);
  EXPECT_EQ(s.ReverseFind(u'x'), -1);
  EXPECT_EQ(s.FindOneOf(u"cb"), 2);
  EXPECT_EQ(s.FindOneOf(u""), -1);
}

TEST(CString, ReplaceRemoveInsertDelete) {
  CStringA s("aaa-aaa");
  EXPECT_EQ(s.Replace("aa", "b"), 2);
  EXPECT_EQ(s, "ba-ba");
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Replace("a", nullptr), 2);
  EXPECT_EQ(s, "b-b");
  EXPECT_EQ(s.Replace('b', 'c'), 2);
  EXPECT_EQ(s.Replace('x', 'y'), 0);
  // The replacement may come from the string itself.
  CStringA self("ab");
  EXPECT_EQ(self.Replace(self.GetString(), "x"), 1);
  EXPECT_EQ(self, "x");

  CStringW w(u"a-b-c");
  EXPECT_EQ(w.Remove(u'-'), 2);
  EXPECT_EQ(w, u"abc");
  EXPECT_EQ(w.Insert(1, u"XY"), 5);
  EXPECT_EQ(w.Insert(99, u'!'), 6);
  EXPECT_EQ(w.Insert(-5, u'<'), 7);
  EXPECT_EQ(w, u"<aXYbc!");
  EXPECT_EQ(w.Delete(1, 3), 4);
  EXPECT_EQ(w, u"<bc!");
  EXPECT_EQ(w.Delete(2, 99), 2);
  EXPECT_EQ(w.Delete(5), 2);
  EXPECT_EQ(w.Delete(0, -1), 2);
  EXPECT_EQ(w, u"<b");
}

TEST(CString, TrimDefaultAndSets) {
  CStringA a(" \t\r\nword \n");
  EXPECT_EQ(a.Trim(), "word");
  CStringA b("xxyhixy");
  EXPECT_EQ(b.TrimLeft("xy"), "hixy");
  EXPECT_EQ(b.TrimRight('y'), "hix");
  CStringA c("--");
  EXPECT_EQ(c.Trim('-'), "");
  CStringW w(u"\u3000\u00A0 wide\u2003");
  EXPECT_EQ(w.Trim(), u"wide");
  CStringW keep(u"\u00E9t\u00E9");
  EXPECT_EQ(keep.Trim(), u"\u00E9t\u00E9");
}

TEST(CString, CaseMappingNarrowAsciiWideUnicode) {
  CStringA a("Stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9 Ab");
  a.MakeUpper();
  EXPECT_EQ(a, "STRA\xC3\x9F" "E \xC3\xA9T\xC3\xA9 AB");  // UTF-8 bytes untouched
  a.MakeLower();
  EXPECT_EQ(a, "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9 ab");
  CStringW w(u"\u00E9t\u00E9 \u0391\u03B2 \U0001D11E");
  w.MakeUpper();
  EXPECT_EQ(w, u"\u00C9T\u00C9 \u0391\u0392 \U0001D11E");
  w.MakeLower();
  EXPECT_EQ(w, u"\u00E9t\u00E9 \u03B1\u03B2 \U0001D11E");

  EXPECT_EQ(CStringA("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CStringA("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CStringA("abcd").CompareNoCase("ABC"), 0);
  EXPECT_NE(CStringA("\xC3\xA9").CompareNoCase("\xC3\x89"), 0);
  EXPECT_EQ(CStringW(u"\u00C9T\u00C9").CompareNoCase(u"\u00E9t\u00E9"), 0);
  // Narrow order is unsigned byte order: non-ASCII sorts after ASCII.
  EXPECT_LT(CStringA("z").Compare("\xC3\xA9"), 0);
  EXPECT_LT(CStringA("a"), CStringA("b"));
  EXPECT_LT(CStringW(u"B"), u"a");
}

TEST(CString, ReverseKeepsUtf8SequencesWhole) {
  CStringA a("ab\xC3\xA9\xF0\x9D\x84\x9E");
  a.MakeReverse();
  EXPECT_EQ(a, "\xF0\x9D\x84\x9E\xC3\xA9" "ba");
  CStringW w(u"abc");
  EXPECT_EQ(w.MakeReverse(), u"cba");
}

TEST(CString, TokenizeSkipsRunsOfDelimiters) {
  const CStringA s(";;a;b c;;d;");
  int pos = 0;
  CStringArray tokens;
  for (CStringA t = s.Tokenize("; ", pos); pos != -1; t = s.Tokenize("; ", pos)) tokens.Add(t);
  ASSERT_EQ(tokens.GetSize(), 4);
  EXPECT_EQ(tokens[0], "a");
  EXPECT_EQ(tokens[1], "b");
  EXPECT_EQ(tokens[2], "c");
  EXPECT_EQ(tokens[3], "d");

  pos = 0;
  EXPECT_EQ(CStringA(";;;").Tokenize(";", pos), "");
  EXPECT_EQ(pos, -1);
  pos = 0;
  EXPECT_EQ(CStringA("").Tokenize(";", pos), "");
  EXPECT_EQ(pos, -1);
  // Without delimiters the rest is one token, and the next call ends the loop.
  pos = 1;
  const CStringW w(u"abc");
  EXPECT_EQ(w.Tokenize(u"", pos), u"bc");
  EXPECT_EQ(w.Tokenize(u"", pos), u"");
  EXPECT_EQ(pos, -1);
  pos = -1;
  EXPECT_MFC_THROW(w.Tokenize(u",", pos), CInvalidArgException);
}

TEST(CString, BufferAccess) {
  CStringA s("abc");
  char* p = s.GetBuffer(10);
  strcpy(p, "0123456789");  // ten units and the terminator fit
  s.ReleaseBuffer();
  EXPECT_EQ(s, "0123456789");
  p = s.GetBuffer(0);
  p[3] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, "012");
  p = s.GetBufferSetLength(2);
  EXPECT_EQ(s.GetLength(), 2);
  p[1] = 'X';
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "0X");
  CStringW w;
  char16_t* q = w.GetBuffer(4);
  q[0] = u'h';
  q[1] = u'i';
  w.ReleaseBuffer(2);
  EXPECT_EQ(w, u"hi");
  EXPECT_MFC_THROW(w.ReleaseBuffer(9), CInvalidArgException);
}

TEST(CString, ValueSemantics) {
  CStringA a("one");
  CStringA b = a;
  b += "two";
  EXPECT_EQ(a, "one");
  EXPECT_EQ(b, "onetwo");
  EXPECT_EQ("x" + a + 'y', "xoney");
  a = a;  // self-assignment
  EXPECT_EQ(a, "one");
  a = a.GetString() + 1;  // from its own text
  EXPECT_EQ(a, "ne");
  CStringA nul("a\0b", 3);
  EXPECT_EQ(nul.GetLength(), 3);
  EXPECT_EQ(CStringA('-', 3), "---");
}

TEST(CString, LoadStringFromTheResourceTable) {
  QvSetStringResource(4711, u"Caf\u00E9 %d");
  CStringA a("unchanged");
  EXPECT_TRUE(a.LoadString(4711));
  EXPECT_EQ(a, "Caf\xC3\xA9 %d");
  CStringW w;
  EXPECT_TRUE(w.LoadString(4711));
  EXPECT_EQ(w, u"Caf\u00E9 %d");
  QvSetStringResource(4711, nullptr);
  EXPECT_FALSE(a.LoadString(4711));
  EXPECT_EQ(a, "Caf\xC3\xA9 %d");
}

}  // namespace
