// Text on memory device contexts: which face a font name resolves to, metric-compatible widths, the box
// DrawText measures and where drawn text lands, colours, alignment, clipping and the background.
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
  HGDIOBJ oldFont = nullptr;
  HFONT font = nullptr;
  int w, h;
  Canvas(int width, int height) : bitmap(CreateBitmap(width, height, 1, 32, nullptr)), w(width), h(height) {
    oldBitmap = SelectObject(dc, bitmap);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void Use(int height, const char* face, int weight = FW_NORMAL, bool italic = false) {
    HFONT f = CreateFontA(height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, 0,
                          PROOF_QUALITY, 0, face);
    HGDIOBJ previous = SelectObject(dc, f);
    if (oldFont == nullptr) oldFont = previous;
    if (font != nullptr) DeleteObject(font);
    font = f;
  }
  ~Canvas() {
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (font != nullptr) DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The smallest rectangle holding every pixel that is not `background`; empty when there is none.
  RECT Ink(COLORREF background = RGB(255, 255, 255)) const {
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (GetPixel(dc, x, y) == background) continue;
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
    }
    return r;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) n += GetPixel(dc, x, y) == c;
    }
    return n;
  }
};

std::string FileOf(int height, const char* face, int weight = FW_NORMAL, bool italic = false, DWORD pitch = 0) {
  HFONT f = CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, pitch, face);
  std::string file;
  QvResolvedFontFile(f, &file, nullptr);
  DeleteObject(f);
  return file.substr(file.rfind('/') + 1);
}

TEST(GdiText, FaceNamesResolveToMetricCompatibleFacesOrTheDefaultFaces) {
  struct Case {
    const char* face;
    int weight;
    bool italic;
    DWORD pitch;
    const char* file;
  };
  const Case cases[] = {
      {"Arial", FW_NORMAL, false, 0, "LiberationSans-Regular.ttf"},
      {"Arial", FW_BOLD, false, 0, "LiberationSans-Bold.ttf"},
      {"Times New Roman", FW_NORMAL, true, 0, "LiberationSerif-Italic.ttf"},
      {"Courier New", FW_NORMAL, false, 0, "LiberationMono-Regular.ttf"},
      // Style words in the face name act as the style.
      {"Arial Bold Italic", FW_NORMAL, false, 0, "LiberationSans-BoldItalic.ttf"},
      {"Arial, Bold", 0, false, 0, "LiberationSans-Bold.ttf"},
      {"Courier New Italic", FW_NORMAL, false, 0, "LiberationMono-Italic.ttf"},
      // Unknown faces: the mapper's defaults by pitch and family.
      {"No Such Face", FW_NORMAL, false, 0, "LiberationSans-Regular.ttf"},
      {"No Such Face", FW_NORMAL, false, FF_ROMAN, "LiberationSerif-Regular.ttf"},
      {"No Such Face", FW_NORMAL, false, FIXED_PITCH, "LiberationMono-Regular.ttf"},
      {"", FW_NORMAL, false, 0, "LiberationSans-Regular.ttf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileOf(-12, c.face, c.weight, c.italic, c.pitch), c.file) << c.face << " " << c.weight;
  }
  // Faces fontconfig knows by another name stay themselves.
  EXPECT_NE(FileOf(-12, "Symbol").find("Symbol"), std::string::npos);
}

TEST(GdiText, AdvancesAreThoseOfTheWindowsFaces) {
  // At one pixel per font unit the advances are the faces' own: 1479 units for "H" in Arial and in Times
  // New Roman, 1229 for every character of Courier New.
  Canvas c(4, 4);
  SIZE s{};
  c.Use(-2048, "Arial");
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "H", 1, &s));
  EXPECT_EQ(s.cx, 1479);
  c.Use(-2048, "Times New Roman");
  GetTextExtentPoint32A(c.dc, "H", 1, &s);
  EXPECT_EQ(s.cx, 1479);
  c.Use(-2048, "Courier New");
  GetTextExtentPoint32A(c.dc, "Mi", 2, &s);
  EXPECT_EQ(s.cx, 2 * 1229);

  // The cell height comes from the face's Windows ascent and descent.
  c.Use(-100, "Arial");
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
  EXPECT_EQ(tm.tmAscent, 91);   // 1854 of 2048 units
  EXPECT_EQ(tm.tmDescent, 21);  // 434 of 2048 units
  EXPECT_EQ(tm.tmHeight, 112);
  EXPECT_EQ(tm.tmInternalLeading, 12);
  GetTextExtentPoint32A(c.dc, "HH", 2, &s);
  SIZE one{};
  GetTextExtentPoint32A(c.dc, "H", 1, &one);
  EXPECT_EQ(s.cx, 2 * one.cx);
  EXPECT_EQ(s.cy, 112);
  // A positive height asks for the cell height.
  c.Use(112, "Arial");
  GetTextMetricsA(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 112);
  // Narrow text is UTF-8: one character of two bytes measures as one character.
  c.Use(-40, "Arial");
  SIZE e{}, w{};
  GetTextExtentPoint32A(c.dc, "\xC3\xA9", 2, &e);
  GetTextExtentPoint32W(c.dc, u"\u00e9", 1, &w);
  EXPECT_EQ(e.cx, w.cx);
  EXPECT_GT(e.cx, 10);
}

TEST(GdiText, TextLandsInTheBoxDrawTextMeasuresInTheTextColour) {
  Canvas c(400, 120);
  c.Use(-48, "Arial");
  RECT box{30, 20, 30, 20};
  const char* text = "Hillo World";
  const int height = DrawTextA(c.dc, text, -1, &box, DT_CALCRECT);
  SIZE s{};
  GetTextExtentPoint32A(c.dc, text, static_cast<int>(std::strlen(text)), &s);
  EXPECT_EQ(height, s.cy);
  EXPECT_EQ(box.right - box.left, s.cx);
  EXPECT_EQ(box.bottom - box.top, s.cy);
  EXPECT_EQ(c.Ink().right, 0);  // measuring draws nothing

  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(0, 0, 200));
  ASSERT_TRUE(TextOutA(c.dc, 30, 20, text, static_cast<int>(std::strlen(text))));
  const RECT ink = c.Ink();
  EXPECT_GE(ink.left, box.left);
  EXPECT_GE(ink.top, box.top);
  EXPECT_LE(ink.right, box.right);
  EXPECT_LE(ink.bottom, box.bottom);
  // The ink fills most of the box: the capitals reach from near the top of the cell to the baseline.
  EXPECT_LT(ink.left - box.left, 8);
  EXPECT_LT(ink.top - box.top, 12);
  EXPECT_GT(ink.right - ink.left, s.cx * 9 / 10);
  EXPECT_GT(c.Count(RGB(0, 0, 200)), 300);  // full-coverage stems in exactly the text colour
  // DrawText puts the same text at the same place.
  Canvas d(400, 120);
  d.Use(-48, "Arial");
  SetBkMode(d.dc, TRANSPARENT);
  SetTextColor(d.dc, RGB(0, 0, 200));
  RECT at{30, 20, 400, 120};
  EXPECT_EQ(DrawTextA(d.dc, text, -1, &at, DT_LEFT | DT_TOP | DT_NOPREFIX), s.cy);
  const RECT drawn = d.Ink();
  EXPECT_EQ(drawn.left, ink.left);
  EXPECT_EQ(drawn.bottom, ink.bottom);
}

TEST(GdiText, OpaqueBackgroundFillsTheTextCell) {
  Canvas c(200, 60);
  c.Use(-20, "Arial");
  SetBkColor(c.dc, RGB(255, 255, 0));
  SetTextColor(c.dc, RGB(0, 0, 0));
  SIZE s{};
  GetTextExtentPoint32A(c.dc, "ab", 2, &s);
  TextOutA(c.dc, 10, 5, "ab", 2);  // a new context paints opaquely in its background colour
  EXPECT_EQ(GetPixel(c.dc, 10, 5), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(c.dc, 10 + s.cx - 1, 5 + s.cy - 1), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(c.dc, 10 + s.cx, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 10, 5 + s.cy), RGB(255, 255, 255));
}

TEST(GdiText, AlignmentPlacesTheReferencePoint) {
  struct Case {
    UINT align;
    int left, right, top, bottom;  // the cell relative to the point (w = width, h = height, a = ascent)
  };
  Canvas probe(4, 4);
  probe.Use(-30, "Arial");
  SIZE s{};
  GetTextExtentPoint32A(probe.dc, "Ab", 2, &s);
  TEXTMETRICA tm{};
  GetTextMetricsA(probe.dc, &tm);
  const int w = s.cx, h = s.cy, a = tm.tmAscent;
  const Case cases[] = {
      {TA_LEFT | TA_TOP, 0, w, 0, h},
      {TA_RIGHT | TA_TOP, -w, 0, 0, h},
      {TA_CENTER | TA_BOTTOM, -w / 2, w - w / 2, -h, 0},
      {TA_LEFT | TA_BASELINE, 0, w, -a, h - a},
  };
  for (const Case& k : cases) {
    Canvas c(200, 100);
    c.Use(-30, "Arial");
    SetBkColor(c.dc, RGB(0, 255, 0));  // the opaque cell shows where the text was put
    EXPECT_EQ(SetTextAlign(c.dc, k.align), 0u);
    TextOutA(c.dc, 100, 50, "Ab", 2);
    const RECT cell = c.Ink();
    EXPECT_EQ(cell.left, 100 + k.left) << k.align;
    EXPECT_EQ(cell.right, 100 + k.right) << k.align;
    EXPECT_EQ(cell.top, 50 + k.top) << k.align;
    EXPECT_EQ(cell.bottom, 50 + k.bottom) << k.align;
  }
}

TEST(GdiText, ClippedOutputStaysInsideItsRectangle) {
  Canvas c(200, 60);
  c.Use(-40, "Arial");
  SetBkColor(c.dc, RGB(0, 255, 0));  // the opaque text cell, far larger than the rectangle, shows the clip
  RECT clip{10, 10, 40, 30};
  ASSERT_TRUE(ExtTextOutA(c.dc, 10, 10, ETO_CLIPPED, &clip, "WWWW", 4, nullptr));
  const RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_GT(c.Count(RGB(0, 0, 0)), 20);
  SetBkMode(c.dc, TRANSPARENT);
  // An opaque rectangle is filled in the background colour whatever the text covers.
  SetBkColor(c.dc, RGB(255, 0, 0));
  RECT opaque{100, 10, 150, 50};
  ExtTextOutA(c.dc, 100, 10, ETO_OPAQUE | ETO_CLIPPED, &opaque, "", 0, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 149, 49), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 150, 49), RGB(255, 255, 255));
}

TEST(GdiText, DrawTextLaysOutLinesCentresAndWraps) {
  Canvas c(300, 200);
  c.Use(-20, "Arial");
  TEXTMETRICA tm{};
  GetTextMetricsA(c.dc, &tm);
  RECT box{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(c.dc, "one\ntwo\r\nthree", -1, &box, DT_CALCRECT), 3 * tm.tmHeight);
  SIZE three{};
  GetTextExtentPoint32A(c.dc, "three", 5, &three);
  EXPECT_EQ(box.right, three.cx);
  // Words wrap at the rectangle's width.
  RECT narrow{0, 0, three.cx + 2, 0};
  EXPECT_EQ(DrawTextA(c.dc, "three three three", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  // A prefix character is not shown unless DT_NOPREFIX says so.
  SIZE plain{}, amp{};
  RECT r1{0, 0, 0, 0}, r2{0, 0, 0, 0};
  DrawTextA(c.dc, "&Save", -1, &r1, DT_CALCRECT);
  DrawTextA(c.dc, "&Save", -1, &r2, DT_CALCRECT | DT_NOPREFIX);
  GetTextExtentPoint32A(c.dc, "Save", 4, &plain);
  GetTextExtentPoint32A(c.dc, "&Save", 5, &amp);
  EXPECT_EQ(r1.right, plain.cx);
  EXPECT_EQ(r2.right, amp.cx);
  // Centred on one line: the ink's centre is the rectangle's.
  SetBkMode(c.dc, TRANSPARENT);
  RECT area{0, 0, 300, 200};
  DrawTextA(c.dc, "Mid", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const RECT ink = c.Ink();
  EXPECT_NEAR((ink.left + ink.right) / 2, 150, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 100, tm.tmHeight / 3);
}

TEST(GdiText, BoldAndItalicChangeTheInk) {
  auto ink = [](int weight, bool italic, const char* face) {
    Canvas c(200, 60);
    c.Use(-30, face, weight, italic);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 5, 5, "lllll", 5);
    int dark = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 200; ++x) dark += GetRValue(GetPixel(c.dc, x, y)) < 128;
    }
    return dark;
  };
  const int regular = ink(FW_NORMAL, false, "Arial");
  EXPECT_GT(ink(FW_BOLD, false, "Arial"), regular * 5 / 4);
  // "Symbol" has no bold face: the bold is made from the regular one.
  EXPECT_GT(ink(FW_BOLD, false, "Symbol"), ink(FW_NORMAL, false, "Symbol"));
  EXPECT_GT(regular, 0);
}

}  // namespace
