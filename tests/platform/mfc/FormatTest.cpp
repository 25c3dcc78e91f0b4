// Format of both widths with the class library's conversion rules.
#include "platform/mfc/Mfc.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

CStringA Narrow(const char* format, va_list args) {
  CStringA s;
  s.FormatV(format, args);
  return s;
}
CStringA NarrowV(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CStringA s = Narrow(format, args);
  va_end(args);
  return s;
}
CStringW WideV(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  CStringW s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

TEST(Format, TextOfOwnAndOtherWidth) {
  const CStringW wide(u"w\u00E9");
  const CStringA narrow("n\xC3\xA9");
  CStringA a;
  a.Format("[%s|%S|%hs|%ls|%ws]", narrow, wide, "h", u"l", u"w");
  EXPECT_EQ(a, "[n\xC3\xA9|w\xC3\xA9|h|l|w]");
  CStringW w;
  w.Format(u"[%s|%S|%hs|%ls|%hS|%lS]", wide, narrow, "h", u"l", "hS", u"lS");
  EXPECT_EQ(w, u"[w\u00E9|n\u00E9|h|l|hS|lS]");
  // The same through a va_list, as a variadic caller passes it on.
  EXPECT_EQ(NarrowV("%s-%S", "a", u"\u00E9"), "a-\xC3\xA9");
  EXPECT_EQ(WideV(u"%s-%S", u"a", "\xC3\xA9"), u"a-\u00E9");
}

TEST(Format, CharactersOfBothWidths) {
  CStringA a;
  a.Format("%c%C%3c|%-3c|", 'a', u'\u00E9', 'b', 'c');
  EXPECT_EQ(a, "a\xC3\xA9  b|c  |");
  CStringW w;
  w.Format(u"%c%C%lc", u'\u00E9', 'x', u'y');
  EXPECT_EQ(w, u"\u00E9xy");
  EXPECT_EQ(WideV(u"%c%C", u'\u4E2D', 'z'), u"\u4E2Dz");
}

TEST(Format, NullTextPrintsNull) {
  CStringA a;
  a.Format("%s|%S", static_cast<const char*>(nullptr), nullptr);
  EXPECT_EQ(a, "(null)|(null)");
  CStringW w;
  w.Format(u"%s", static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(w, u"(null)");
  EXPECT_EQ(NarrowV("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Format, WidthAndPrecisionOfTextCountTargetUnits) {
  // Wide target: units of UTF-16, the surrogate pair counting two.
  CStringW w;
  w.Format(u"[%5s][%-4s][%.2s][%4S]", u"\u00E9\u00E9", u"ab", u"\u00E9\u00E9\u00E9", "\xC3\xA9");
  EXPECT_EQ(w, u"[   \u00E9\u00E9][ab  ][\u00E9\u00E9][   \u00E9]");
  // Narrow target: bytes, and a precision never splits a UTF-8 sequence.
  CStringA a;
  a.Format("[%5s][%.3s][%.2S][%*s][%.*s]", "\xC3\xA9", "a\xC3\xA9z", u"\u00E9\u00E9", 4, "ab", 1, "xyz");
  EXPECT_EQ(a, "[   \xC3\xA9][a\xC3\xA9][\xC3\xA9][  ab][x]");
  a.Format("[%.2s]", "a\xC3\xA9");
  EXPECT_EQ(a, "[a]");
  a.Format("[%-*s]", -3, "a");  // a negative width from * left-justifies
  EXPECT_EQ(a, "[a  ]");
}

TEST(Format, IntegerSizes) {
  const long long big = 1234567890123LL;
  CStringA a;
  a.Format("%I64d|%I64u|%I64x|%lld|%llu|%Id", -big, 18446744073709551615ULL, 0xABCDEF0123ULL, big, 1ULL << 40, big);
  EXPECT_EQ(a, "-1234567890123|18446744073709551615|abcdef0123|1234567890123|1099511627776|1234567890123");
  // %d and %ld are 32-bit, as on Windows; %hd 16-bit.
  a.Format("%d|%ld|%lu|%hd|%u|%hhu", 0x100000005LL, -1, 4294967295U, 70000, -1, 257);
  EXPECT_EQ(a, "5|-1|4294967295|4464|4294967295|1");
  a.Format("%5d|%-5d|%05d|%+d|% d|%x|%X|%#x|%o|%.3d", 42, 42, 42, 42, 42, 255, 255, 255, 8, 7);
  EXPECT_EQ(a, "   42|42   |00042|+42| 42|ff|FF|0xff|10|007");
  CStringW w;
  w.Format(u"%I64d %d %u", static_cast<LONGLONG>(-5), -7, 7U);
  EXPECT_EQ(w, u"-5 -7 7");
  EXPECT_EQ(NarrowV("%I64d|%d|%I64u", -big, 17, 5ULL), "-1234567890123|17|5");
  EXPECT_EQ(WideV(u"%lld|%hd|%ld", big, 65535, -2), u"1234567890123|-1|-2");
}

TEST(Format, FloatsUseTheClassicLocale) {
  const char* old = setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may not exist; the result must not depend on it anyway
  CStringA a;
  a.Format("%f|%.2f|%8.3f|%e|%g|%G|%.0f", 1.5, 2.345, -3.14159, 12345.678, 0.0001, 1e20, 2.5f);
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(a, "1.500000|2.35|  -3.142|1.234568e+04|0.0001|1E+20|2");
  CStringW w;
  w.Format(u"%.1f", 0.25);
  EXPECT_EQ(w, u"0.2");
  EXPECT_EQ(WideV(u"%5.1f", 9.96), u" 10.0");
}

TEST(Format, PercentPointerAndOddSpecs) {
  CStringA a;
  int x = 0;
  a.Format("100%%|%p", reinterpret_cast<void*>(0x12ab));
  EXPECT_EQ(a, "100%|00000000000012AB");
  a.Format("%d%n|%q", 1, &x);  // %n stores nothing; an unknown conversion stays as it is
  EXPECT_EQ(x, 0);
  EXPECT_EQ(a, "1|%q");
  a.Format("tail %", 1);
  EXPECT_EQ(a, "tail %");
  a.Format("%d %s");  // missing arguments read as zero and null
  EXPECT_EQ(a, "0 (null)");
}

TEST(Format, AppendFormatAndSelfArgument) {
  CStringA a("n=");
  a.AppendFormat("%d", 3);
  a.AppendFormat(",%s", a);  // the argument is the string being appended to
  EXPECT_EQ(a, "n=3,n=3");
  a.Format("<%s>", a);
  EXPECT_EQ(a, "<n=3,n=3>");
  CStringW w(u"x");
  w.AppendFormat(u"%d%s", 1, CStringW(u"y"));
  EXPECT_EQ(w, u"x1y");
}

TEST(Format, ExceptionMessagesNameTheFile) {
  CFileException e(CFileException::fileNotFound, 2, "Z:\\no\\such.txt");
  char buffer[256];
  EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Z:\\no\\such.txt was not found.");
  char small[5];
  e.GetErrorMessage(small, sizeof small);
  EXPECT_STREQ(small, "Z:\\n");
}

}  // namespace
