// Text run edits on saved files: "ABCDE" split so that "BCD" is recoloured (pixels by pdftoppm, text by
// pdftotext), in forms, in rotated text and on rotated pages; rectangles that hold no character change
// nothing; the run splitter's cases; splitting per character; rewriting matched runs.
#include "DrawingChecks.h"
#include "page/ContentWalkCallbacks.h"
#include "page/TextRunEdits.h"

namespace {

using drawtest::Pixels;
using pagetest::Form;
using pagetest::Fx;
using pagetest::Page;
using pagetest::Rect;

// Helvetica 24 from x 100: A 100-116, B 116-132, C 132-149.3, D 149.3-166.7, E 166.7-182.7.
const char* const kAbcde = "BT /F1 24 Tf 100 500 Td (ABCDE) Tj ET\n";
// Meets the centres of B, C and D only.
ASFixedRect OverBcd() { return Rect(118, 520, 165, 495); }

CColorValue Rgb(double r, double g, double b) {
  CColorValue c;
  c.SetRGB(r, g, b);
  return c;
}

// Red and black pixels inside a box of page points (x0..x1, y0..y1, y up).
struct Inks {
  int red = 0, black = 0;
};
Inks CountInks(const Pixels& p, double x0, double x1, double y0, double y1) {
  Inks inks;
  for (double x = x0; x <= x1; x += 1)
    for (double y = y0; y <= y1; y += 1) {
      const unsigned char* c = p.At(x, y);
      if (!c) continue;
      if (c[0] > 180 && c[1] < 90 && c[2] < 90) ++inks.red;
      if (c[0] < 90 && c[1] < 90 && c[2] < 90) ++inks.black;
    }
  return inks;
}

// The texts of the element's runs.
std::vector<std::string> RunTexts(PDEText text) {
  std::vector<std::string> texts;
  for (ASInt32 r = 0; r < PDETextGetNumRuns(text); ++r) {
    ASUns8 bytes[64] = {0};
    const ASInt32 n = PDETextGetText(text, kPDETextRun, r, bytes);
    texts.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  }
  return texts;
}

// "<text> red" or "<text> black" for every run of the page's top-level text elements, by their fill colour.
std::vector<std::string> ColouredRuns(CAcrobatPage& page) {
  std::vector<std::string> runs;
  if (!page.AcquireContent()) return runs;
  for (ASInt32 e = 0; e < PDEContentGetNumElems(page.GetContent()); ++e) {
    const PDEElement element = PDEContentGetElem(page.GetContent(), e);
    if (PDEObjectGetType(element) != kPDEText) continue;
    const std::vector<std::string> texts = RunTexts(element);
    for (size_t r = 0; r < texts.size(); ++r) {
      PDEGraphicState state;
      PDETextGetGState(element, kPDETextRun, static_cast<ASInt32>(r), &state, sizeof state);
      const bool red = PDEColorSpaceGetNumComps(state.fillColorSpec.space) == 3 &&
                       state.fillColorSpec.value.color[0] == fixedOne && state.fillColorSpec.value.color[1] == 0;
      runs.push_back(texts[r] + (red ? " red" : " black"));
    }
  }
  page.ReleaseContent();
  return runs;
}

// The decoded content streams of every page and form of the file.
std::string AllContent(const std::string& path) {
  QPDF q;
  q.processFile(path.c_str());
  std::string all;
  auto data = [](QPDFObjectHandle stream) {
    std::shared_ptr<Buffer> b = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
  };
  for (QPDFObjectHandle page : q.getAllPages()) {
    for (QPDFObjectHandle& s : page.getPageContents()) all += data(s);
    QPDFObjectHandle xobjects = page.getKey("/Resources").getKey("/XObject");
    if (xobjects.isDictionary())
      for (auto& item : xobjects.ditems()) all += data(item.second);
  }
  return all;
}

class TextRunEdits : public PageHost {
 protected:
  std::string Save(PageDocument& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW(name).c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    return m_tree.Linux(name);
  }
};

TEST_F(TextRunEdits, TheRectangleRecoloursBcdOfAbcde) {
  Page rotated(kAbcde, 90);
  Page inForm("q 1 0 0 1 50 -200 cm /Fm1 Do Q\n");  // the form's "ABCDE" is shown from (150, 300)
  Form form;
  form.name = "Fm1";
  form.content = kAbcde;
  inForm.forms = {form};
  // Upwards from (300, 100): A 100-116, ..., E 166.7-182.7 along y.
  Page turnedText("BT /F1 24 Tf 0 1 -1 0 300 100 Tm (ABCDE) Tj ET\n");
  PageDocument& doc = OpenPages({Page(kAbcde), inForm, turnedText, rotated});
  const ASFixedRect areas[] = {OverBcd(), Rect(168, 320, 215, 295), Rect(276, 165, 300, 118), OverBcd()};
  for (int i = 0; i < 4; ++i) {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    EXPECT_TRUE(page.SetTextColorInRect(areas[i], Rgb(1, 0, 0))) << "page " << i + 1;
    EXPECT_TRUE(page.m_bContentChanged);
  }
  const std::string saved = Save(doc, "recoloured.pdf");

  // Page 1 horizontal, page 2 in the form, page 3 upwards (stops along y).
  const Pixels one = drawtest::Render(m_tree, "recoloured.pdf", 1);
  EXPECT_EQ(CountInks(one, 100, 115, 500, 516).red, 0);
  EXPECT_GT(CountInks(one, 100, 115, 500, 516).black, 20) << "A stays black";
  for (double x0 : {117.0, 133.0, 150.0}) {
    EXPECT_GT(CountInks(one, x0, x0 + 15, 500, 516).red, 20) << "red at " << x0;
    EXPECT_EQ(CountInks(one, x0, x0 + 15, 500, 516).black, 0) << "no black at " << x0;
  }
  EXPECT_EQ(CountInks(one, 168, 182, 500, 516).red, 0);
  EXPECT_GT(CountInks(one, 168, 182, 500, 516).black, 20) << "E stays black";

  const Pixels two = drawtest::Render(m_tree, "recoloured.pdf", 2);
  EXPECT_GT(CountInks(two, 150, 165, 300, 316).black, 20);
  EXPECT_GT(CountInks(two, 167, 215, 300, 316).red, 60);
  EXPECT_EQ(CountInks(two, 167, 215, 300, 316).black, 0);
  EXPECT_GT(CountInks(two, 218, 232, 300, 316).black, 20);

  const Pixels three = drawtest::Render(m_tree, "recoloured.pdf", 3);
  EXPECT_GT(CountInks(three, 280, 300, 100, 115).black, 20);
  EXPECT_GT(CountInks(three, 280, 300, 117, 165).red, 60);
  EXPECT_EQ(CountInks(three, 280, 300, 117, 165).black, 0);
  EXPECT_GT(CountInks(three, 280, 300, 168, 182).black, 20);

  // The rotated page is recoloured in page space: its runs are coloured as those of page 1.
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 3));
  EXPECT_EQ(ColouredRuns(page), (std::vector<std::string>{"A black", "BCD red", "E black"}));

  for (int p = 1; p <= 4; ++p)
    EXPECT_NE(drawtest::PlainText(saved, p).find("ABCDE"), std::string::npos) << "page " << p;
}

TEST_F(TextRunEdits, RectanglesHoldingNoCharacterChangeNothing) {
  PageDocument& doc = OpenPages({Page(kAbcde)}, "plain.pdf");
  const std::string before = AllContent(m_tree.Linux("plain.pdf"));
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  // Far from the text; over the right edge of E but not its centre; two such at once.
  EXPECT_FALSE(page.SetTextColorInRect(Rect(300, 700, 400, 600), Rgb(1, 0, 0)));
  EXPECT_FALSE(page.SetTextColorInRect(Rect(178, 520, 190, 495), Rgb(1, 0, 0)));
  CFixedRectArray both;
  both.Add(Rect(178, 520, 190, 495));
  both.Add(Rect(90, 520, 103, 495));
  EXPECT_FALSE(page.SetTextColorInRects(both, Rgb(1, 0, 0)));
  EXPECT_FALSE(page.m_bContentChanged);
  page.Close();
  EXPECT_EQ(AllContent(Save(doc, "untouched.pdf")), before);
}

TEST_F(TextRunEdits, SplittingARunAtARectangle) {
  struct Case {
    const char* name;
    ASFixedRect rect;
    bool answer;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      {"middle inside", OverBcd(), false, {"A", "BCD", "E"}},
      {"whole run inside", Rect(90, 520, 190, 495), true, {"ABCDE"}},
      {"only the first inside", Rect(100, 520, 110, 495), true, {"A", "BCDE"}},
      {"only the last inside", Rect(170, 520, 180, 495), false, {"ABCD", "E"}},
      {"edges given the other way round", Rect(165, 495, 118, 520), false, {"A", "BCD", "E"}},
      {"nothing inside", Rect(300, 700, 400, 600), false, {"ABCDE"}},
  };
  for (const Case& c : cases) {
    PageDocument& doc = OpenPages({Page(kAbcde)}, std::string(c.name) + ".pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    const PDEText text = PDEContentGetElem(page.GetContent(), 0);
    const ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
    EXPECT_EQ(SplitTextRunAtRect(text, 0, c.rect, identity), c.answer) << c.name;
    EXPECT_EQ(RunTexts(text), c.runs) << c.name;
    page.ReleaseContent();
  }
}

TEST_F(TextRunEdits, ColourSpacesPerCharacterRunsAndRewrites) {
  // F4 is Helvetica on StandardEncoding: code 174 is the "fi" ligature.
  const Page ligature("BT /F4 24 Tf 100 500 Td (\\256nd) Tj ET\nBT /F1 24 Tf 100 400 Td (other) Tj ET\n");
  PageDocument& doc = OpenPages({Page(kAbcde), Page(kAbcde), ligature});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CColorValue cyan;
  cyan.SetCMYK(1, 0, 0, 0);
  EXPECT_TRUE(page.SetTextColorInRect(OverBcd(), cyan));
  PDEGraphicState state;
  PDETextGetGState(PDEContentGetElem(page.GetContent(), 0), kPDETextRun, 1, &state, sizeof state);
  EXPECT_EQ(PDEColorSpaceGetNumComps(state.fillColorSpec.space), 4) << "CMYK stays CMYK";
  EXPECT_EQ(state.fillColorSpec.value.color[0], fixedOne);
  page.ReleaseContent();

  CAcrobatPage perChar;
  ASSERT_TRUE(doc.GetPage(perChar, 1));
  EXPECT_TRUE(perChar.SplitAllRunsPerChar());
  EXPECT_FALSE(perChar.m_bContentAcquired);
  ASSERT_TRUE(perChar.AcquireContent());
  EXPECT_EQ(RunTexts(PDEContentGetElem(perChar.GetContent(), 0)),
            (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  perChar.ReleaseContent();

  // The matched run is written again from its layout text, the ligature as two letters; the other stays.
  CAcrobatPage rewritten;
  ASSERT_TRUE(doc.GetPage(rewritten, 2));
  EXPECT_FALSE(rewritten.RewriteRunsMatching("fin"));
  EXPECT_FALSE(rewritten.m_bContentAcquired);
  rewritten.WalkRunTexts();
  EXPECT_FALSE(rewritten.m_bContentAcquired);
  rewritten.Close();
  const std::string saved = Save(doc, "rewritten.pdf");
  const std::string content = AllContent(saved);
  EXPECT_NE(content.find("(find)"), std::string::npos) << content;
  EXPECT_NE(content.find("(other)"), std::string::npos);
  EXPECT_NE(content.find("(C)"), std::string::npos) << "the characters of page 2 stay runs of their own";
  EXPECT_NE(drawtest::PlainText(saved, 2).find("ABCDE"), std::string::npos);
  EXPECT_NE(drawtest::PlainText(saved, 3).find("find"), std::string::npos);
}

// Runs of a composite font hold two-byte codes: rewriting them with single-byte text would garble them, so
// they stay as they are; the ASCII runs of a simple font beside them are rewritten.
TEST_F(TextRunEdits, RewritingLeavesRunsOfTwoByteFontsAlone) {
  PageDocument& doc = OpenFixture("cairo_cjk_wqy.pdf");
  const std::string before = drawtest::PlainText(m_tree.Linux("cairo_cjk_wqy.pdf"));
  ASSERT_NE(before.find("\xE5\x8F\x91\xE7\xA5\xA8\xE7\xBC\x96\xE5\x8F\xB7"), std::string::npos) << before;  // 发票编号
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  EXPECT_FALSE(page.RewriteRunsMatching("\xE5\x8F\x91\xE7\xA5\xA8|INV"));
  page.Close();
  const std::string after = drawtest::PlainText(Save(doc, "rewritten.pdf"));
  EXPECT_EQ(after, before);
}

}  // namespace
