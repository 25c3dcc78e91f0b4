// Small page operations: private page data read back after a save and a reopen (and from files written
// by QPDF), text lines added by a text stamp (pdftotext -bbox), the image encoder chosen by an extension,
// the quadrilateral of one character of a word and a Cos string of a text's bytes.
#include <cstring>
#include <regex>

#include "DrawingChecks.h"
#include "page/CosValueText.h"
#include "page/ImageEncoders.h"
#include "page/PagePrivateData.h"
#include "page/WordCharQuad.h"

namespace {

using drawtest::Find;
using drawtest::Word;
using pagetest::Fx;
using pagetest::Line;
using pagetest::Page;
using pagetest::Pt;

class SmallPageOperations : public PageHost {
 protected:
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
  std::string Value(CAcrobatPage& page, const char* key, bool expectFound) {
    CStringW value(u"left over");
    EXPECT_EQ(GetPagePrivateString(page.GetPage(), key, value), expectFound) << key;
    EXPECT_EQ(page.HasPrivateString(key), expectFound) << key;
    return pagetest::Utf8(value);
  }
};

TEST_F(SmallPageOperations, PrivateDataReadsBackAfterSaveAndReopen) {
  {
    PageDocument& doc = OpenPages({Page(), Page()}, "plain.pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    EXPECT_FALSE(page.HasPrivateString("Mark")) << "no private data yet";
    EXPECT_TRUE(page.SetPrivateString("Mark"));
    EXPECT_TRUE(SetPagePrivateString(page.GetPage(), "Two", CStringW(u"A\u00e9")));
    EXPECT_TRUE(SetPagePrivateString(page.GetPage(), "Wide", CStringW(u"\u03a9\u20ac\U0001F600")));
    page.Close();
    Save(doc, "marked.pdf");
  }
  PageDocument& doc = OpenFile("marked.pdf");
  CAcrobatPage page, other;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(doc.GetPage(other, 1));
  EXPECT_EQ(Value(page, "Mark", true), "");
  EXPECT_EQ(Value(page, "Two", true), "A\u00e9");
  EXPECT_EQ(Value(page, "Wide", true), "\u03a9\u20ac\U0001F600") << "surrogate pairs kept";
  EXPECT_EQ(Value(page, "Missing", false), "");
  EXPECT_EQ(Value(other, "Mark", false), "") << "the other page carries nothing";
  EXPECT_FALSE(CAcrobatPage().HasPrivateString("Mark")) << "a wrapper without a page";
}

// Data written by another producer: an odd byte is dropped, values of the wrong type and a store that
// is no dictionary give false, never a crash.
TEST_F(SmallPageOperations, ForeignPrivateDataIsReadOrRefused) {
  Page odd, number, indirect;
  odd.extra = "/ZENDRIK << /Odd (A\\000B) /Number 5 /Empty () >>";
  number.extra = "/ZENDRIK 7";
  indirect.extra = "/ZENDRIK << /Key <48006900> >>";
  PageDocument& doc = OpenPages({odd, number, indirect}, "foreign.pdf");
  CAcrobatPage p0, p1, p2;
  ASSERT_TRUE(doc.GetPage(p0, 0));
  ASSERT_TRUE(doc.GetPage(p1, 1));
  ASSERT_TRUE(doc.GetPage(p2, 2));
  EXPECT_EQ(Value(p0, "Odd", true), "A");
  EXPECT_EQ(Value(p0, "Empty", true), "");
  EXPECT_EQ(Value(p0, "Number", false), "");
  EXPECT_EQ(Value(p1, "Key", false), "");
  EXPECT_EQ(Value(p2, "Key", true), "Hi");
}

// Two lines 12 points apart in 12-point text from x = 10, wide and narrow, filled and stroked.
TEST_F(SmallPageOperations, TextLinesStandTwelvePointsApart) {
  PageDocument& doc = OpenPages({Page(), Page()});
  CAcrobatPage wide, narrow;
  ASSERT_TRUE(doc.GetPage(wide, 0));
  ASSERT_TRUE(doc.GetPage(narrow, 1));
  CStringWArray wideLines;
  wideLines.Add(u"First \u03a9mega");
  wideLines.Add(u"Second line");
  EXPECT_TRUE(wide.AddTextW(Fx(10), Fx(700), wideLines));
  CStringArray narrowLines;
  narrowLines.Add("Upper caf\xc3\xa9");
  narrowLines.Add("Lower line");
  narrowLines.Add("Third");
  EXPECT_TRUE(narrow.AddText(Fx(10), Fx(500), narrowLines));
  wide.Close();
  narrow.Close();
  EXPECT_FALSE(CAcrobatPage().AddTextW(Fx(10), Fx(700), wideLines)) << "no page, no content";
  const std::string saved = Save(doc, "lines.pdf");

  struct Case {
    int page;
    const char* first;
    const char* second;
    double baseline;  // of the first line, y up
  } cases[] = {{1, "First", "Second", 700}, {2, "Upper", "Lower", 500}, {2, "Lower", "Third", 488}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const std::vector<Word> words = drawtest::Words(saved, c.page);
    const std::vector<Word> a = Find(words, c.first), b = Find(words, c.second);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].yMax - a[0].yMax, 12, 0.2);
    EXPECT_NEAR(a[0].yMax - a[0].yMin, b[0].yMax - b[0].yMin, 0.2);
    EXPECT_NEAR(a[0].xMin, 10, 1);
    EXPECT_NEAR(b[0].xMin, 10, 1);
    // The word box of 12-point text spans about the font size; the baseline lies inside it.
    EXPECT_GT(a[0].yMax - a[0].yMin, 10);
    EXPECT_LT(a[0].yMax - a[0].yMin, 15);
    EXPECT_GT(792 - c.baseline, a[0].yMin);
    EXPECT_LT(792 - c.baseline, a[0].yMax);
  }
  const std::string text = drawtest::PlainText(saved);
  EXPECT_NE(text.find("First \u03a9mega"), std::string::npos) << text;
  EXPECT_NE(text.find("Upper caf\u00e9"), std::string::npos) << text;

  const std::string qdf = drawtest::Qdf(saved);
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(\b2 Tr\b)"))) << "fill and stroke";
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(/BaseFont /Helvetica\b)"))) << "narrow lines in Helvetica";
  EXPECT_TRUE(std::regex_search(qdf, std::regex(R"(\b0 w\b)"))) << "the thinnest stroke";
}

TEST_F(SmallPageOperations, EncoderFoundByExtensionIgnoringCase) {
  UINT count = 0, size = 0;
  ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &size), Gdiplus::Ok);
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  ASSERT_EQ(Gdiplus::GetImageEncoders(count, size, codecs), Gdiplus::Ok);
  auto clsidOf = [&](const GUID& format) {
    for (UINT i = 0; i < count; ++i)
      if (codecs[i].FormatID == format) return codecs[i].Clsid;
    return GUID_NULL;
  };
  ASSERT_NE(clsidOf(ImageFormatBMP), GUID_NULL);
  struct Case {
    const char* extension;
    GUID expected;
  } cases[] = {{".bmp", clsidOf(ImageFormatBMP)}, {".DIB", clsidOf(ImageFormatBMP)},
               {".Rle", clsidOf(ImageFormatBMP)}, {".jpeg", clsidOf(ImageFormatJPEG)},
               {".jfif", clsidOf(ImageFormatJPEG)}, {".tif", clsidOf(ImageFormatTIFF)},
               {".gif", clsidOf(ImageFormatGIF)}, {".PNG", clsidOf(ImageFormatPNG)},
               {".pdf", GUID_NULL},          {"bmp", GUID_NULL},
               {".", GUID_NULL},             {"", GUID_NULL}};
  for (const Case& c : cases) EXPECT_EQ(FindEncoderForExtension(c.extension, codecs, count), c.expected) << c.extension;
  EXPECT_EQ(FindEncoderForExtension(".bmp", codecs, 0), GUID_NULL);

  // The first codec that lists the extension wins; a codec without a list is passed over.
  Gdiplus::ImageCodecInfo own[3];
  std::memset(own, 0, sizeof own);
  own[0].Clsid.Data1 = 1;
  own[1].Clsid.Data1 = 2;
  own[1].FilenameExtension = u"*.XYZ;;*.TGA";
  own[2].Clsid.Data1 = 3;
  own[2].FilenameExtension = u"*.tga";
  EXPECT_EQ(FindEncoderForExtension(".tga", own, 3).Data1, 2u);
  EXPECT_EQ(FindEncoderForExtension(".xyz", own, 3).Data1, 2u);
  EXPECT_EQ(FindEncoderForExtension(".tga", own, 1), GUID_NULL);
}

// Each character's quadrilateral, by index, from the word finder's bytes (UTF-8, or UTF-16 for the
// Unicode finder): left edges rising from the word's start to its end; past the last, false.
TEST_F(SmallPageOperations, WordCharacterQuadrilaterals) {
  // "Café" in Helvetica 20 at (100, 400): C 0.722, a 0.556, f 0.278, é 0.556 of the size.
  PageDocument& doc = OpenPages({Page(Line(1, 20, 100, 400, "Caf\\351"))});
  const double left[] = {100, 114.44, 125.56, 131.12}, right = 142.24;
  PDWordFinder finders[] = {
      WordFinder(doc),
      PDDocCreateWordFinderUCS(doc.m_pdDoc, 0, WXE_XY_SORT, nullptr),
  };
  m_finders.push_back(std::unique_ptr<_t_PDWordFinder, void (*)(PDWordFinder)>(
      finders[1], [](PDWordFinder f) { PDWordFinderDestroy(f); }));
  for (PDWordFinder wf : finders) {
    PDWord first = nullptr;
    ASInt32 n = 0;
    PDWordFinderAcquireWordList(wf, 0, &first, nullptr, nullptr, &n);
    ASSERT_EQ(n, 1);
    PDWord word = PDWordFinderGetNthWord(wf, 0);
    SCOPED_TRACE("word bytes " + std::to_string(PDWordGetLength(word)));
    for (int i = 0; i < 4; ++i) {
      ASFixedQuad quad;
      ASSERT_TRUE(GetWordCharQuad(word, i, quad)) << i;
      EXPECT_NEAR(Pt(quad.bl.h), left[i], 0.1) << i;
      EXPECT_NEAR(Pt(quad.br.h), i < 3 ? left[i + 1] : right, 0.1) << i;
      EXPECT_NEAR(Pt(quad.tl.v) - Pt(quad.bl.v), Pt(quad.tr.v) - Pt(quad.br.v), 0.01);
      EXPECT_GT(Pt(quad.tl.v), 400);
    }
    ASFixedQuad quad;
    EXPECT_FALSE(GetWordCharQuad(word, 4, quad));
    ASSERT_TRUE(GetWordCharQuad(word, -1, quad)) << "below the first: the first";
    EXPECT_NEAR(Pt(quad.bl.h), 100, 0.1);
    PDWordFinderReleaseWordList(wf, 0);
  }
}

// The text's bytes as they are, zero and high bytes included, in a direct string.
TEST_F(SmallPageOperations, CosStringKeepsTheTextsBytes) {
  PageDocument& doc = OpenPages({Page()});
  const std::string bytes("caf\xc3\xa9\0(x)\\", 10);
  const CosObj s = NewCosStringFromText(doc.GetCosDoc(), CString(bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_EQ(CosObjGetType(s), CosString);
  EXPECT_FALSE(CosObjIsIndirect(s));
  ASTArraySize length = 0;
  const char* value = CosStringValue(s, &length);
  EXPECT_EQ(std::string(value, static_cast<size_t>(length)), bytes);
  length = 7;
  CosStringValue(NewCosStringFromText(doc.GetCosDoc(), CString()), &length);
  EXPECT_EQ(length, 0);
}

}  // namespace
