// The word finder's walk and the content model read text through one interpreter: every string a
// page shows reaches both at the same place, with the same text state, whatever operators place it.
#include "host/engine/content/ContentParser.h"
#include "host/engine/words/TextWalk.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <string>
#include <vector>

namespace {

using namespace host::content;

struct Glyph {
  std::string bytes;  // of the character
  Point corners[4];
};

// A page with Helvetica as F1 and a form Fm1 (drawing text itself) under a matrix.
struct OnePage {
  QPDF qpdf;
  QPDFObjectHandle page;
  explicit OnePage(const std::string& content, const std::string& form) {
    qpdf.emptyPDF();
    QPDFObjectHandle font = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    QPDFObjectHandle fm = qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, form));
    fm.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    fm.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    fm.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[0.5 0.2 -0.2 0.5 100 50]"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fm1", fm);
    resources.replaceKey("/XObject", xobjects);
    page = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, content)));
    QPDFPageDocumentHelper(qpdf).addPage(page, false);
  }
};

void Add(const TextRun& run, const Matrix& toPage, std::vector<Glyph>& out) {
  for (const PlacedChar& c : run.Layout(toPage)) {
    Glyph g;
    g.bytes = run.bytes.substr(c.offset, static_cast<size_t>(c.info.length));
    for (int i = 0; i < 4; ++i) g.corners[i] = c.corners[i];
    out.push_back(g);
  }
}

void ModelGlyphs(Content& c, const Matrix& toPage, std::vector<Glyph>& out) {
  for (auto& e : c.elements) {
    if (e->Kind() == kKindText) {
      auto& t = static_cast<TextElement&>(*e);
      for (const TextRun& r : t.runs) Add(r, t.matrix.Then(toPage), out);
    } else if (e->Kind() == kKindContainer) {
      ModelGlyphs(*static_cast<ContainerElement&>(*e).content, toPage, out);
    } else if (e->Kind() == kKindForm) {
      auto& f = static_cast<FormElement&>(*e);
      QPDFObjectHandle m = f.xobject.object.getDict().getKey("/Matrix");
      Matrix fm{m.getArrayItem(0).getNumericValue(), m.getArrayItem(1).getNumericValue(), m.getArrayItem(2).getNumericValue(),
                m.getArrayItem(3).getNumericValue(), m.getArrayItem(4).getNumericValue(), m.getArrayItem(5).getNumericValue()};
      ModelGlyphs(*f.GetContent(), fm.Then(f.matrix).Then(toPage), out);
    }
  }
}

TEST(TextWalk, WordsAndTheContentModelPlaceEveryGlyphAlike) {
  // Every text state and positioning operator, TJ adjustments, a rotated and scaled CTM saved and
  // restored, and a form under a matrix that starts from its own state.
  OnePage doc(
      "q 1 0 0 1 10 20 cm BT /F1 12 Tf 72 700 Td 1.5 Tc 4 Tw 90 Tz 14 TL (Hello World) Tj T* 2 Ts (up) Tj 0 Ts "
      "[(Ke) -120.5 (rn) 300 (ed)] TJ 0 -20 TD (next) ' 3 1 (quoted words) \" ET Q "
      "q 0.8 0.6 -0.6 0.8 200 100 cm BT /F1 9 Tf 5 0 0 5 0 0 Tm 0.2 0 Td (rotated) Tj ET Q "
      "/Fm1 Do BT /F1 10 Tf 1 0 0 1 300 300 Tm /P <</MCID 1>> BDC (marked) Tj EMC ET",
      "BT /F1 20 Tf 10 10 Td 120 Tz (In form) Tj ET");
  std::vector<Glyph> walked, modelled;
  FontCache fonts;
  host::words::TextWalk::WalkPage(doc.page, fonts, [&](const TextRun& run, const Matrix& ctm) { Add(run, ctm, walked); });
  ModelGlyphs(*ContentParser::ParsePage(doc.page), Matrix(), modelled);
  ASSERT_EQ(walked.size(), modelled.size());
  ASSERT_EQ(walked.size(), 55u);
  for (size_t i = 0; i < walked.size(); ++i) {
    EXPECT_EQ(walked[i].bytes, modelled[i].bytes) << i;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(walked[i].corners[k].x, modelled[i].corners[k].x, 1e-9) << i;
      EXPECT_NEAR(walked[i].corners[k].y, modelled[i].corners[k].y, 1e-9) << i;
    }
  }
}

}  // namespace

namespace {

// Forms Fm0..Fm16, each showing a letter and drawing the next four times: some four billion forms
// from a few kilobytes.
QPDFObjectHandle DeepFormsPage(QPDF& qpdf) {
  qpdf.emptyPDF();
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", qpdf.makeIndirectObject(QPDFObjectHandle::parse(
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
  QPDFObjectHandle next;
  for (int level = 16; level >= 0; --level) {
    std::string content = "BT /F1 1 Tf (x) Tj ET";
    if (next.isInitialized()) content += " /Fm Do /Fm Do /Fm Do /Fm Do";
    QPDFObjectHandle form = qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, content));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    if (next.isInitialized()) {
      QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
      xobjects.replaceKey("/Fm", next);
      resources.replaceKey("/XObject", xobjects);
    }
    form.getDict().replaceKey("/Resources", resources);
    next = form;
  }
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Fm", next);
  resources.replaceKey("/XObject", xobjects);
  QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", qpdf.makeIndirectObject(QPDFObjectHandle::newStream(
                                   &qpdf, "BT /F1 12 Tf 72 700 Td (Title) Tj ET /Fm Do BT /F1 12 Tf 72 600 Td (End) Tj ET")));
  QPDFPageDocumentHelper(qpdf).addPage(page, false);
  return page;
}

void LoadForms(Content& c, int& loaded) {
  for (auto& e : c.elements) {
    if (e->Kind() != kKindForm) continue;
    ++loaded;
    LoadForms(*static_cast<FormElement&>(*e).GetContent(), loaded);
  }
}

// Reading stops once the forms of a page have taken the page's work budget: the word finder keeps
// what it read, the content model refuses to read more forms of that page.
TEST(TextWalk, FormsDrawingFormsStopAtThePagesWorkBudget) {
  QPDF qpdf;
  QPDFObjectHandle page = DeepFormsPage(qpdf);
  FontCache fonts;
  std::vector<std::string> shown;
  host::words::TextWalk::WalkPage(page, fonts, [&](const TextRun& run, const Matrix&) { shown.push_back(run.bytes); });
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), "Title");
  EXPECT_EQ(shown.back(), "End");
  EXPECT_GT(shown.size(), 1000u);  // forms are read until the budget is spent
  EXPECT_LT(shown.size(), static_cast<size_t>(WorkBudget::kPerPage / WorkBudget::kPerForm));

  auto content = ContentParser::ParsePage(page);
  int loaded = 0;
  try {
    LoadForms(*content, loaded);
    FAIL() << "every form was read";
  } catch (const ContentParseError& e) {
    EXPECT_NE(std::string(e.what()).find("more work than a page may take"), std::string::npos);
  }
  EXPECT_GT(loaded, 1000);
  EXPECT_LT(loaded, WorkBudget::kPerPage / WorkBudget::kPerForm + 1);
}

}  // namespace
