// Host text, PDF text and Cos strings through the real host tables, after the plug-in's handshake.
#include "foundation/HostText.h"

#include <cstring>
#include <string>

#include "../hostapi/HostSession.h"
#include "TempTree.h"
#include "foundation/HostErrorText.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"
#include "platform/win/WinUiAnswers.h"

namespace {

class HostText : public HostSession {};

std::string Bytes(const char* p, size_t n) { return std::string(p, n); }

// Every BMP character except NUL and the surrogates, in one text.
std::u16string AllBmpCharacters() {
  std::u16string all;
  for (unsigned c = 1; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  return all;
}

TEST_F(HostText, WideNarrowAndHostTextRoundTripForEveryBmpCharacter) {
  const std::u16string all = AllBmpCharacters();
  const std::string utf8 = QvUtf16ToUtf8(all);

  ASText fromWide = StringToASTextW(CStringW(all.data(), static_cast<int>(all.size())));
  ASSERT_NE(nullptr, ASTextToString(fromWide));
  EXPECT_EQ(utf8, std::string(ASTextToString(fromWide)));
  ASTextDestroy(fromWide);

  ASText fromNarrow = StringToASText(utf8.c_str());
  CStringW back;
  ASTextToStringW(back, fromNarrow);
  EXPECT_EQ(all, back.Std());
  ASTextDestroy(fromNarrow);

  CStringW none(u"x");
  ASTextToStringW(none, nullptr);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(nullptr, ASTextToString(nullptr));
}

TEST_F(HostText, SupplementaryCharactersSurviveToo) {
  const CStringW text(u"a\U0001F600b\U00010400");
  ASText t = StringToASTextW(text);
  CStringW back;
  ASTextToStringW(back, t);
  EXPECT_EQ(text, back);
  EXPECT_EQ(std::string("a\xF0\x9F\x98\x80" "b\xF0\x90\x90\x80"), std::string(ASTextToString(t)));
  ASTextDestroy(t);
}

TEST_F(HostText, PdfTextInBothEncodings) {
  // PDFDocEncoding: 0xE9 is e acute, 0x80 the bullet, 0xA0 the euro sign.
  CASText doc("caf\xE9 \x80 \xA0", 8);
  EXPECT_EQ(std::u16string(u"caf\u00e9 \u2022 \u20ac"), std::u16string(doc.GetUnicode()));
  CASText utf16("\xFE\xFF\x00" "A\x20\xAC\xD8\x3D\xDE\x00", 10);
  EXPECT_EQ(std::u16string(u"A\u20ac\U0001F600"), std::u16string(utf16.GetUnicode()));
  CStringW wide;
  PdfTextToStringW("\xFE\xFF\x00" "B", 4, wide);
  EXPECT_EQ(CStringW(u"B"), wide);
  PdfTextToStringW(nullptr, 3, wide);
  EXPECT_TRUE(wide.IsEmpty());

  char* copy = utf16.CopyAsPDFText();
  EXPECT_EQ(Bytes("\xFE\xFF\x00" "A\x20\xAC\xD8\x3D\xDE\x00\x00\x00", 12), Bytes(copy, 12));
  ASfree(copy);
  CASText empty;
  char* emptyCopy = empty.CopyAsPDFText();
  EXPECT_EQ(Bytes("\xFE\xFF\x00\x00", 4), Bytes(emptyCopy, 4));
  ASfree(emptyCopy);

  CASText set;
  set.SetStringW(CStringW(u"\u00e9t\u00e9"));
  EXPECT_EQ(std::u16string(u"\u00e9t\u00e9"), std::u16string(set.GetUnicode()));
  set.SetPDFText(nullptr, 0);
  EXPECT_EQ(std::u16string(), std::u16string(set.GetUnicode()));
  CASText dup(utf16.Get());
  EXPECT_EQ(std::u16string(u"A\u20ac\U0001F600"), std::u16string(dup.GetUnicode()));
  CASText encoded(CStringW(u"plain"));
  EXPECT_STREQ("plain", encoded.GetEncoded());
}

TEST_F(HostText, HostTranslationBetweenHostAndPdfText) {
  int size = 0;
  char* pdf = TranslateToPdfText("caf\xC3\xA9", false, size);
  ASSERT_NE(nullptr, pdf);
  EXPECT_EQ(Bytes("caf\xE9", 4), Bytes(pdf, static_cast<size_t>(size)));
  CString host;
  EXPECT_TRUE(PdfTextToHostString(pdf, host));
  EXPECT_EQ(CString("caf\xC3\xA9"), host);
  ASfree(pdf);

  char* unicode = TranslateToPdfText("\xE2\x82\xAC", true, size);
  EXPECT_EQ(Bytes("\xFE\xFF\x20\xAC", 4), Bytes(unicode, static_cast<size_t>(size)));
  EXPECT_TRUE(PdfTextToHostString(unicode, host)) << "UTF-16 PDF text is not cut at its zero bytes";
  EXPECT_EQ(CString("\xE2\x82\xAC"), host);
  ASfree(unicode);
  EXPECT_EQ(nullptr, TranslateToPdfText(nullptr, false, size));

  const WCHAR wide[] = u"\u03a9x";
  char* fromWide = TranslateToPdfTextW(wide, 2, size);
  EXPECT_EQ(Bytes("\xFE\xFF\x03\xA9\x00x", 6), Bytes(fromWide, static_cast<size_t>(size)));
  ASfree(fromWide);
}

TEST_F(HostText, Utf16BigEndianBuffers) {
  int size = 0;
  char* buffer = MakeUtf16BEWithBOM(u"A\u20ac", 2, size);
  EXPECT_EQ(6, size);
  EXPECT_EQ(Bytes("\xFE\xFF\x00" "A\x20\xAC\x00\x00", 8), Bytes(buffer, 8));
  ASfree(buffer);
  const BYTE little[] = {0x41, 0x00, 0xAC, 0x20};
  char* swapped = BytesToUtf16BEWithBOM(little, 2);
  EXPECT_EQ(Bytes("\xFE\xFF\x00" "A\x20\xAC\x00\x00", 8), Bytes(swapped, 8));
  ASfree(swapped);
}

TEST_F(HostText, CosStringsAlwaysUtf16WithMark) {
  PDDoc doc = PDDocCreate();
  CosDoc cos = PDDocGetCosDoc(doc);
  CosObj s = StringToCosString(cos, CStringW(u"A"));
  ASSERT_EQ(CosString, CosObjGetType(s));
  EXPECT_FALSE(CosObjIsIndirect(s));
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(s, &length);
  EXPECT_EQ(Bytes("\xFE\xFF\x00" "A", 4), Bytes(bytes, static_cast<size_t>(length)));

  CASText text(s);
  EXPECT_EQ(std::u16string(u"A"), std::u16string(text.GetUnicode()));
  CASText fromInteger(CosNewInteger(cos, false, 5));
  EXPECT_EQ(std::u16string(), std::u16string(fromInteger.GetUnicode()));
  EXPECT_FALSE(text.SetFromCosString(CosNewInteger(cos, false, 7)));
  EXPECT_EQ(std::u16string(), std::u16string(text.GetUnicode()));
  EXPECT_TRUE(text.SetFromCosString(StringToCosString(cos, CStringW(u"\u00e9\U0001F600"))));
  EXPECT_EQ(std::u16string(u"\u00e9\U0001F600"), std::u16string(text.GetUnicode()));
  PDDocClose(doc);
}

TEST_F(HostText, ErrorTextOfTheHandledException) {
  const ASErrorCode code = ASRegisterErrorString(ErrSuppressable, "The custom step failed.");
  const size_t before = QvUiJournal().size();
  CString text;
  DURING
    ASRaise(code);
  HANDLER
    GetHostErrorText(text);
    ShowHostError();
  END_HANDLER
  EXPECT_EQ(CString("The custom step failed."), text);
  const std::vector<QvUiRecord> journal = QvUiJournal();
  ASSERT_EQ(before + 1, journal.size());
  EXPECT_EQ("alert", journal.back().kind);
  EXPECT_EQ("The custom step failed.", journal.back().text);

  DURING
    ASRaise(ErrBuildCode(0, 1, 7));
  HANDLER
    ShowHostError();
  END_HANDLER
  EXPECT_EQ(before + 1, QvUiJournal().size()) << "codes below 0x10000000 show nothing";
}

TEST_F(HostText, WordTextFromTheWordFinder) {
  const CStringW path(QvLinuxToWindowsPath(qvtest::DataPath("pdf/groff_ms_gropdf.pdf")).c_str());
  ASPathName pathName = CreateTextPathName(path);
  ASSERT_NE(nullptr, pathName);
  PDDoc doc = PDDocOpen(pathName, ASGetDefaultFileSys(), nullptr, true);
  ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
  PDWordFinder finder = PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, WXE_XY_SORT, nullptr);
  PDWord first = nullptr;
  ASInt32 count = 0;
  PDWordFinderAcquireWordList(finder, 0, &first, nullptr, nullptr, &count);
  CStringW all;
  for (ASInt32 i = 0; i < count; ++i) {
    CStringW word(u"stale");
    GetWordText(PDWordFinderGetNthWord(finder, i), 64, word);
    all += word;
    all += u' ';
  }
  PDWordFinderReleaseWordList(finder, 0);
  PDWordFinderDestroy(finder);
  PDDocClose(doc);
  EXPECT_GT(count, 10);
  EXPECT_NE(-1, all.Find(u"Pump")) << std::string(CString(all));
  EXPECT_NE(-1, all.Find(u"Station"));
}

TEST(Utf8Counting, CharactersAndBytes) {
  const char run[] = "\x41\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(3, Utf8CharCount(run, 6));
  EXPECT_EQ(2, Utf8CharCount(run, 3));
  EXPECT_EQ(3, Utf8ByteCount(run, 2));
  EXPECT_EQ(6, Utf8ByteCount(run, 9));
  EXPECT_EQ(1, Utf8CharCount("\xF0\x9F\x98\x80", 4));
  EXPECT_EQ(1, Utf8CharCount("a\0b", 3)) << "stops at a zero byte";
}

TEST(Utf8Conversion, WideUtf8AndAnsi) {
  CStringW wide(u"stale");
  EXPECT_FALSE(Utf8ToWide("", 0, wide));
  EXPECT_TRUE(wide.IsEmpty());
  EXPECT_TRUE(Utf8ToWide("caf\xC3\xA9\xF0\x9F\x98\x80", 9, wide));
  EXPECT_EQ(CStringW(u"caf\u00e9\U0001F600"), wide);
  int bytes = 0;
  char* utf8 = WideToUtf8(u"\u20ac\U0001F600", 3, bytes);
  EXPECT_EQ(7, bytes);
  EXPECT_EQ(Bytes("\xE2\x82\xAC\xF0\x9F\x98\x80\0", 8), Bytes(utf8, 8));
  delete[] utf8;
  CString ansi;
  EXPECT_TRUE(WideToAnsi(u"a\xD800" "b", 3, ansi));
  EXPECT_EQ(CString("a\xEF\xBF\xBD" "b"), ansi) << "a lone surrogate becomes the default character";
}

}  // namespace
