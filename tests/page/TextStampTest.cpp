// Text stamps on saved files: centred on every page of the rotated fixture (behind and on top), placed
// lines in standard and Unicode fonts read back by pdftotext, opacity seen in pixels, settings through
// cabinets, and the font tables.
#include "DrawingChecks.h"
#include "foundation/StampFonts.h"
#include "page/TextStamp.h"
#include "platform/mfc/ui/CDC.h"

namespace {

using pagetest::Fx;
using pagetest::Page;

// Fixture whose tests save a stamped document into the temporary tree and then read it back from
// disk, so they check the written file and not the state in memory.
class TextStamps : public PageHost {
 protected:
  // Writes through the Windows form of the path, then has qpdf check the same file through its
  // Linux form, which is returned for the readers. Both checks are EXPECT, so a failed save still
  // returns a path and shows up again in whatever reads it.
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
};

// The content stream of each page as qpdf --qdf writes it.
std::vector<std::string> PageContents(const std::string& qdf) {
  std::vector<std::string> pages;
  const std::string marker = "%% Contents for page ";
  // Searching on from at + 1 keeps the same marker from being found twice.
  for (size_t at = qdf.find(marker); at != std::string::npos; at = qdf.find(marker, at + 1)) {
    // The 7 is the length of "stream\n", so the text begins with the first byte of the content
    // itself. It then runs up to the next "endstream".
    const size_t start = qdf.find("stream\n", at) + 7;
    pages.push_back(qdf.substr(start, qdf.find("endstream", start) - start));
  }
  return pages;
}

TEST_F(TextStamps, CentredStampsReachEveryPageBehindOrOnTop) {
  for (bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "behind" : "on top");
    // Each pass uses file names of its own, so the second one does not work on the output of the
    // first.
    const std::string name = behind ? "behind.pdf" : "top.pdf";
    m_tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("page/qpdf_rotate_0_90_180_270.pdf")));
    PageDocument& doc = OpenFile(name);
    CTextStamp stamp;
    stamp.SetText("Café Stamp");
    stamp.Angle = 0;
    stamp.FontSize = 30;
    stamp.RenderMode = 0;
    stamp.FontName = 4;
    stamp.BehindText = behind;
    stamp.MCTag = "Stamp";
    // The page index counts from 0, so 1 is page 2. The last argument true spreads the stamp over
    // all pages; the next test passes false and finds the text on page 2 alone.
    EXPECT_TRUE(stamp.DrawOnPage(doc.m_pdDoc, 1, true));
    const std::string saved = Save(doc, "out-" + name);
    for (int page = 1; page <= 4; ++page) {
      // Every page takes page 2's geometry (rotated by 90): the line reads upright there.
      EXPECT_NE(drawtest::PlainText(saved, page).find(page == 2 || page == 4 ? "Café Stamp" : "Caf"), std::string::npos)
          << "page " << page;
    }
    const std::vector<std::string> contents = PageContents(drawtest::Qdf(saved));
    // The loop below would pass on an empty list, so the count has to be settled first.
    ASSERT_EQ(contents.size(), 4u);
    for (const std::string& c : contents) {
      ASSERT_NE(c.find("/Stamp BMC"), std::string::npos);
      // "/Stamp BMC" is 10 characters long. Behind the text, the stream has to open with the tag,
      // because what is painted first lies underneath; on top, something else must come before it.
      // Comparing with behind tests both directions in one line.
      EXPECT_EQ(c.compare(0, 10, "/Stamp BMC") == 0, behind) << c.substr(0, 80);
    }
  }
}

TEST_F(TextStamps, OnePageFormTagsAnEmptyTagAsWatermark) {
  PageDocument& doc = OpenPages({Page(), Page()});
  CTextStamp stamp;
  stamp.SetTextW(CStringW(u"Entwurf"));
  stamp.Angle = 0;
  stamp.MCTag = "";
  EXPECT_TRUE(stamp.DrawOnPage(doc.m_pdDoc, 1, false));
  // The fallback tag is written back into the stamp itself, so the caller's object is changed by
  // drawing.
  EXPECT_STREQ(stamp.MCTag.GetString(), "Watermark");
  const std::string saved = Save(doc, "one.pdf");
  EXPECT_EQ(drawtest::PlainText(saved, 1).find("Entwurf"), std::string::npos);
  EXPECT_NE(drawtest::PlainText(saved, 2).find("Entwurf"), std::string::npos);
  // A stamp built without arguments has no text until it is given one.
  CTextStamp empty;
  EXPECT_TRUE(empty.DrawOnPage(doc.m_pdDoc, 0, true)) << "an empty text draws nothing and succeeds";
}

TEST_F(TextStamps, OpacityIsClampedAndRendersLighter) {
  // The stored value is held to 0..1, and values just under 1 become 1: 0.9995 is stored as 1.0
  // while 0.999 stays as given, so the limit lies between these two.
  struct Case {
    double given, stored;
  } cases[] = {{-0.5, 0}, {0.9995, 1.0}, {1.2, 1.0}, {0.999, 0.999}, {0.3, 0.3}};
  for (const Case& c : cases) {
    // std::to_string writes six decimals, as in "o0.300000.pdf", which gives each case a file of
    // its own.
    PageDocument& doc = OpenPages({Page()}, "o" + std::to_string(c.given) + ".pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    CTextStamp stamp;
    stamp.SetText("MMMM");
    stamp.Angle = 0;
    stamp.FontSize = 96;
    stamp.RenderMode = 0;
    stamp.FontName = 5;
    stamp.FillOpacity = c.given;
    // DrawAt works on content the caller has already acquired, and the caller commits it
    // afterwards. The adjusted opacity is read from the stamp after this call.
    EXPECT_TRUE(stamp.DrawAt(doc.m_pdDoc, page.GetContent(), Fx(100), Fx(400), true));
    EXPECT_DOUBLE_EQ(stamp.FillOpacity, c.stored) << c.given;
    page.CommitContent();
    page.Close();
    // Comparing doubles exactly works here because both sides come from the same literals. Only
    // one translucent and one opaque case are rendered.
    if (c.given != 0.3 && c.given != 1.2) continue;
    const std::string name = "o" + std::to_string(c.given) + "-out.pdf";
    Save(doc, name);
    const drawtest::Pixels p = drawtest::Render(m_tree, name, 1);
    // The text starts at (100, 400), so this point is 8 to the right and 30 above the baseline,
    // within the left stem of the first M at size 96.
    const unsigned char* stem = p.At(108, 430);
    ASSERT_TRUE(stem);
    // Black at opacity 0.3 over white gives about 255 * 0.7 = 178, and the bounds leave room on
    // both sides of it.
    if (c.given == 0.3) {
      EXPECT_GT(stem[0], 150) << "lighter";
      EXPECT_LT(stem[0], 215);
    } else {
      EXPECT_LT(stem[0], 40) << "opaque";
    }
  }
}

TEST_F(TextStamps, LinesStepDownInStandardAndUnicodeFonts) {
  PageDocument& doc = OpenPages({Page(), Page()});
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    CTextStamp stamp;
    stamp.Angle = 0;
    stamp.FontSize = 10;
    stamp.RenderMode = 0;
    stamp.FontName = 4;
    CStringArray lines;
    lines.Add("First Zürich");
    lines.Add("Second €5");
    lines.Add("Third Ωmega");
    // The step of 12 differs from the font size of 10, so the distances measured below show that
    // the step sets the spacing: the lines go to y 700, 688 and 676. No CommitContent follows,
    // unlike after DrawAt, yet the saved file must hold the lines.
    EXPECT_TRUE(stamp.DrawLines(doc.m_pdDoc, page.GetPage(), page.GetContent(), Fx(72), Fx(700), Fx(12), lines));
    page.Close();
  }
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 1));
    ASSERT_TRUE(page.AcquireContent());
    CTextStamp stamp;
    stamp.Angle = 0;
    stamp.FontSize = 12;
    stamp.RenderMode = 0;
    CStringWArray lines;
    lines.Add(CStringW(u"Ελληνικά γράμματα"));
    lines.Add(CStringW(u"Кириллица"));
    EXPECT_TRUE(stamp.DrawLinesW(doc.m_pdDoc, page.GetPage(), page.GetContent(), Fx(72), Fx(700), Fx(14), lines));
    page.Close();
  }
  const std::string saved = Save(doc, "lines.pdf");
  const std::vector<drawtest::Word> words = drawtest::Words(saved, 1);
  const auto first = drawtest::Find(words, "First"), second = drawtest::Find(words, "Second"),
             third = drawtest::Find(words, "Third");
  // Each word must occur exactly once before its element 0 is used.
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  // The word boxes measure y downwards from the top of the page, so a lower line has the larger
  // yMin and the difference is positive.
  EXPECT_NEAR(second[0].yMin - first[0].yMin, 12, 0.5);
  EXPECT_NEAR(third[0].yMin - second[0].yMin, 12, 0.5);
  EXPECT_NEAR(first[0].xMin, third[0].xMin, 0.1);
  const std::string text = drawtest::PlainText(saved, 1);
  EXPECT_NE(text.find("First Zürich"), std::string::npos) << text;
  EXPECT_NE(text.find("Second €5"), std::string::npos) << text;
  EXPECT_NE(text.find("Third ?mega"), std::string::npos) << "no Omega in WinAnsiEncoding: " << text;
  const std::string unicode = drawtest::PlainText(saved, 2);
  EXPECT_NE(unicode.find("Ελληνικά γράμματα"), std::string::npos) << unicode;
  EXPECT_NE(unicode.find("Кириллица"), std::string::npos) << unicode;
}

TEST_F(TextStamps, SettingsRoundTripThroughCabinets) {
  // The constructor argument is the font size, read back below as 24. Position, alignment, angle
  // and tag differ from the loader's defaults checked further down, so a setting lost on the way
  // cannot pass by matching its default.
  CTextStamp stamp(24);
  stamp.SetTextW(CStringW(u"Vertraulich – intern"));
  stamp.FillOpacity = 0.4;
  stamp.FillColor.SetRGB(1, 0, 0);
  stamp.Angle = 30;
  stamp.FontName = 9;
  stamp.FontNameString = "Courier New Bold";
  stamp.BehindText = true;
  stamp.StrokeLineWidth = Fx(2.5);
  stamp.PosX = Fx(36);
  stamp.AlignV = 2;
  stamp.MCTag = "Confidential";
  ASCab parent = ASCabNew();
  ASSERT_TRUE(stamp.SaveToSubCab("Stamp", parent));
  CTextStamp back;
  ASSERT_TRUE(back.LoadFromSubCab("Stamp", parent));
  CStringW text;
  back.GetTextW(text);
  EXPECT_EQ(pagetest::Utf8(text), "Vertraulich – intern");
  EXPECT_DOUBLE_EQ(back.FillOpacity, 0.4);
  EXPECT_EQ(back.FillColor, stamp.FillColor);
  EXPECT_EQ(back.Angle, 30);
  EXPECT_EQ(back.FontSize, 24);
  EXPECT_EQ(back.FontName, 9);
  EXPECT_STREQ(back.FontNameString.GetString(), "Courier New Bold");
  EXPECT_TRUE(back.BehindText);
  EXPECT_EQ(back.StrokeLineWidth, Fx(2.5));
  EXPECT_EQ(back.PosX, Fx(36));
  EXPECT_EQ(back.AlignV, 2);
  EXPECT_STREQ(back.MCTag.GetString(), "Confidential");
  // The copy must carry the text as well as the plain fields.
  CTextStamp copy(back);
  EXPECT_EQ(copy.Angle, 30);
  copy.GetTextW(text);
  EXPECT_EQ(pagetest::Utf8(text), "Vertraulich – intern");
  // A cabinet with the text alone: the loader's own defaults.
  ASCab onlyText = ASCabNew();
  ASCabPutText(onlyText, "Text", ASTextFromPDText("x"));
  CTextStamp loaded;
  ASSERT_TRUE(loaded.LoadFromCab(onlyText));
  EXPECT_EQ(loaded.Angle, 0);
  EXPECT_EQ(loaded.FontSize, 70);
  EXPECT_EQ(loaded.RenderMode, 1);
  EXPECT_EQ(loaded.AlignV, 1);
  EXPECT_EQ(loaded.PosX, 0);
  EXPECT_STREQ(loaded.MCTag.GetString(), "Watermark");
  EXPECT_FALSE(loaded.LoadFromCab(nullptr));
  // The test made both cabinets and destroys both; the stamp's sub-cabinet inside parent gets no
  // call of its own.
  ASCabDestroy(onlyText);
  ASCabDestroy(parent);
  EXPECT_STREQ(GetBase14FontName(6), "Helvetica-Oblique");
  EXPECT_STREQ(GetWindowsFontName(11), "Courier New Bold Italic");
  // The fourteen names have indexes 0 to 13, so 14 is the first one past the end. Indexes outside
  // a table give null.
  EXPECT_EQ(GetBase14FontName(14), nullptr);
  EXPECT_EQ(GetWindowsFontName(-1), nullptr);
}

TEST_F(TextStamps, FaceNamesAndDescriptions) {
  // A FontNameString that is not empty wins over the font number, as in the third case, where 6
  // alone would give "Arial Italic". Number 14 has no name, so the description keeps just the
  // comma and the size.
  struct Case {
    int font;
    const char* fontNameString;
    int size;
    const char* description;
  } cases[] = {
      {4, "", 12, "Arial, 12 pt"},
      {6, "", 12, "Arial Italic, 12 pt"},
      {6, "Courier New Bold Italic", 9, "Courier New Bold Italic, 9 pt"},
      {14, "", 12, ", 12 pt"},
  };
  for (const Case& c : cases) {
    CTextStamp stamp;
    stamp.FontName = c.font;
    stamp.FontNameString = c.fontNameString;
    stamp.FontSize = c.size;
    CString description;
    stamp.GetFontDescription(description);
    EXPECT_STREQ(description.GetString(), c.description);
  }
}

// The preview on a memory bitmap: fill-colour pixels, and no drawn pixel outside the measured (or the
// clipping) rectangle.
class StampPreview : public TextStamps {
 protected:
  static const int kWidth = 400, kHeight = 160;
  void SetUp() override {
    TextStamps::SetUp();
    m_dc.CreateCompatibleDC(nullptr);
    // At 32 bits per pixel a row takes exactly kWidth * 4 bytes without padding, which the
    // indexing in Count relies on.
    m_bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    // A new memory DC holds only a one-pixel bitmap, so drawing needs this one selected. The
    // earlier bitmap is kept because it has to go back before the DC is deleted.
    m_previous = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, 0xFFFFFF);
  }
  void TearDown() override {
    m_dc.SelectObject(m_previous);
    m_dc.DeleteDC();
    TextStamps::TearDown();
  }
  // Counts of red pixels, and of drawn (non-white) pixels outside the rectangle widened to the right by
  // `lean` pixels.
  void Count(const RECT& rect, int& red, int& outside, int lean = 0) {
    std::vector<BYTE> bits(static_cast<size_t>(kWidth) * kHeight * 4);
    m_bitmap.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
    red = outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Pixel (20, 30), for example, starts at byte (30 * 400 + 20) * 4 = 48080.
        const BYTE* p = &bits[(static_cast<size_t>(y) * kWidth + x) * 4];  // B, G, R, X
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        // The thresholds take in nearly pure red only, so pale edge pixels from smoothing do not
        // count as red. They do count as drawn in the test below, where right and bottom are
        // exclusive, as usual for a RECT.
        if (p[2] > 200 && p[1] < 60 && p[0] < 60) ++red;
        if (!white && (x < rect.left || x >= rect.right + lean || y < rect.top || y >= rect.bottom)) ++outside;
      }
  }
  static CTextStamp RedStamp(const char* text, int font, int size) {
    CTextStamp stamp;
    stamp.SetText(text);
    stamp.FontName = font;
    stamp.FontSize = size;
    stamp.FillColor.SetRGB(1, 0, 0);
    return stamp;
  }
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_previous = nullptr;
};

TEST_F(StampPreview, DrawsInFillColourInsideTheMeasuredRectangleOnly) {
  for (int font : {4, 5, 6, 0, 9}) {
    SCOPED_TRACE("font " + std::to_string(font));
    // Count looks at the whole bitmap, so pixels left by the previous font would be taken for
    // drawing outside the rectangle.
    m_dc.FillSolidRect(0, 0, kWidth, kHeight, 0xFFFFFF);
    CTextStamp stamp = RedStamp("Draft Qjy", font, 40);
    RECT measured{0, 0, 0, 0};
    stamp.DrawPreview(&m_dc, 20, 30, 1.0, &measured);
    EXPECT_EQ(measured.left, 20);
    EXPECT_EQ(measured.top, 30);
    EXPECT_GT(measured.right - measured.left, 100);
    EXPECT_GE(measured.bottom - measured.top, 40);  // the font is 40 pixels of character height
    EXPECT_LT(measured.bottom - measured.top, 60);
    int red = 0, outside = 0;
    // An oblique face leans past its last advance, which the measurement leaves out (as GDI's does).
    Count(measured, red, outside, font == 6 ? 3 : 0);
    EXPECT_GT(red, 200);
    EXPECT_EQ(outside, 0);
  }
  // Half the scale, half the size.
  m_dc.FillSolidRect(0, 0, kWidth, kHeight, 0xFFFFFF);
  CTextStamp big = RedStamp("Draft", 4, 96);
  RECT half{0, 0, 0, 0};
  big.DrawPreview(&m_dc, 0, 0, 0.5, &half);
  // Size 96 at scale 0.5 gives 48 pixels of character height. The rectangle starts at y 0, so its
  // bottom is also its height.
  EXPECT_GE(half.bottom, 48);
  EXPECT_LT(half.bottom, 70);
  // Nothing for an empty text.
  m_dc.FillSolidRect(0, 0, kWidth, kHeight, 0xFFFFFF);
  CTextStamp empty = RedStamp("", 4, 40);
  RECT untouched{1, 2, 3, 4};
  empty.DrawPreview(&m_dc, 20, 30, 1.0, &untouched);
  // The caller's rectangle keeps its old values when there is nothing to measure.
  EXPECT_EQ(untouched.right, 3);
  int red = 0, outside = 0;
  // No pixel lies inside an empty rectangle, so an outside count of 0 means the bitmap is still
  // entirely white.
  Count(RECT{0, 0, 0, 0}, red, outside);
  EXPECT_EQ(outside, 0);
}

TEST_F(StampPreview, AlignmentAndClipping) {
  // Bottom-right alignment at (380, 140): the text ends left of x and above y.
  CTextStamp stamp = RedStamp("Draft", 4, 40);
  RECT measured{0, 0, 0, 0};
  stamp.DrawPreviewAligned(&m_dc, 380, 140, 1.0, TA_RIGHT | TA_BOTTOM, &measured);
  int red = 0, outside = 0;
  // The box ends exactly at the anchor point (380, 140). Its 60 pixels of height match the upper
  // bound the previous test sets for this font and size.
  Count(RECT{250, 80, 380, 140}, red, outside);
  EXPECT_GT(red, 100);
  EXPECT_EQ(outside, 0);

  // Clipped to a rectangle smaller than the text.
  m_dc.FillSolidRect(0, 0, kWidth, kHeight, 0xFFFFFF);
  // This is 60 by 30 pixels, while text of this size measures at least 40 in height, so the
  // clipping really has something to cut off.
  const RECT clip{10, 10, 70, 40};
  stamp.DrawPreviewInRect(&m_dc, 1.0, 0, &clip);
  Count(clip, red, outside);
  // Some red is required too, since drawing nothing at all would also leave no pixel outside.
  EXPECT_GT(red, 50);
  EXPECT_EQ(outside, 0);
}

}  // namespace
