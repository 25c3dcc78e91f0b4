// Form flattening checked in saved files: no widget or form left (qpdf), the values become page text
// (pdftotext), pages render as the form did (pdftoppm), and where each appearance lands, pixel by pixel.
#include "document/AcrobatDoc.h"

#include <map>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/FormField.h"
#include "document/MergeSettings.h"
#include "host/api/commands/BuiltInCommands.h"
#include "testkit/RenderCompare.h"

namespace {

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// An appearance filling its whole 20 x 20 box with the colour ("r g b").
std::string Fill(const std::string& colour) { return Stream("/BBox [0 0 20 20]", colour + " rg 0 0 20 20 re f"); }

class Flattening : public DocumentHost {
 protected:
  std::string Qdf(const std::string& file) {
    return qvtest::RunProgram({"qpdf", "--qdf", "--object-streams=disable", L(file), "-"}).output;
  }
  std::string Text(const std::string& file) { return qvtest::RunProgram({"pdftotext", L(file), "-"}).output; }
  // The colour of the page point (72 dpi rendering of the first page) as "r,g,b", each 0 or 255.
  std::string Colour(const std::string& file, int x, int y) {
    const auto pages = contenttest::Render(L(file), m_tree.Linux(""), "render-point", 72);
    contenttest::Image image;
    if (pages.empty() || !contenttest::ReadPpm(pages[0], image)) return "no rendering";
    for (const auto& p : pages) unlink(p.c_str());
    const size_t at = (static_cast<size_t>(image.height - y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    std::string text;
    for (int c = 0; c < 3; ++c) text += std::string(c ? "," : "") + (image.pixels[at + c] > 127 ? "255" : "0");
    return text;
  }

  // Annotations in this order: a check box showing "Yes" (red), a link, a radio kid whose type comes from
  // its parent and whose appearance has no resources (green, the page inherits them from its tree node),
  // a text field whose appearance is turned a quarter (red below blue once mapped), a hidden field, and a
  // check box without a state.
  std::string WriteForm(const std::string& name) {
    qvtest::WritePdfObjects(
        L(name),
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] /Resources << /ProcSet [/PDF] >> >>",
         "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R 6 0 R 8 0 R 9 0 R 10 0 R] >>",
         "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes /Rect [50 700 70 720] "
         "/AP << /N << /Yes 11 0 R /Off 12 0 R >> >> >>",
         "<< /Type /Annot /Subtype /Link /Rect [300 300 350 350] /Border [0 0 0] /A << /S /URI /URI (http://a.b/) >> >>",
         "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /AS /on /Rect [100 600 130 630] /AP << /N << /on 13 0 R >> >> >>",
         "<< /FT /Btn /Ff 32768 /T (choice) /V /on /Kids [6 0 R] >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (turned) /Rect [200 500 210 520] /AP << /N 14 0 R >> >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (hidden) /F 2 /Rect [400 400 440 440] /AP << /N 13 0 R >> >>",
         "<< /Type /Annot /Subtype /Widget /FT /Btn /T (nostate) /Rect [50 600 70 620] "
         "/AP << /N << /Yes 11 0 R /Off 12 0 R >> >> >>",
         Fill("1 0 0"), Fill("0 0 1"), Stream("/BBox [0 0 30 30]", "0 1 0 rg 0 0 30 30 re f"),
         Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 10] /Matrix [0 1 -1 0 0 0] /Resources << >>",
                "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 0 10 10 re f")});
    return name;
  }
};

TEST_F(Flattening, FormFixturesBecomePageContentThatRendersTheSame) {
  struct Case {
    std::string file;
    std::vector<std::string> values;
  };
  // LibreOffice writes empty appearances for its text and choice fields: what shows is no text.
  const std::vector<Case> cases = {
      {"rl_acroform.pdf", {"Jane Example", "1250.00", "Germany"}},
      {"lo_form_pdfa2b.pdf", {"Formular-Nr. REG-2024-0815"}},
      {"qpdf_objstm_acroform.pdf", {"Jane Example", "1250.00", "Germany"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Copy(c.file);
    const std::string before = qvtest::ReadBytes(L(c.file));
    const std::string out = "flat-" + c.file;
    {
      CAcrobatDoc doc;
      ASSERT_TRUE(doc.OpenW(W(c.file)));
      EXPECT_TRUE(doc.FlattenFormFields());
      EXPECT_EQ(doc.CountWidgets(), 0);
      ASSERT_TRUE(doc.SaveAsW(W(out)));
    }
    EXPECT_TRUE(qvtest::QpdfCheck(L(out)));
    const std::string objects = Qdf(out);
    EXPECT_EQ(objects.find("/Widget"), std::string::npos);
    EXPECT_EQ(objects.find("/AcroForm"), std::string::npos);
    const std::string text = Text(out);
    for (const auto& value : c.values) EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;

    const auto a = contenttest::Render(L(c.file), m_tree.Linux(""), "render-before", contenttest::kCompareDpi);
    const auto b = contenttest::Render(L(out), m_tree.Linux(""), "render-after", contenttest::kCompareDpi);
    ASSERT_FALSE(a.empty());
    for (const auto& d : contenttest::Compare(a, b)) {
      EXPECT_FALSE(d.sizeMismatch) << "page " << d.page;
      EXPECT_LE(d.differing, contenttest::kAllowedDifference) << "page " << d.page;
    }
    for (const auto& f : a) unlink(f.c_str());
    for (const auto& f : b) unlink(f.c_str());
    EXPECT_EQ(qvtest::ReadBytes(L(c.file)), before);
  }
}

TEST_F(Flattening, ValuesFilledInBeforeAreWhatIsFlattened) {
  Copy("lo_form_pdfa2b.pdf");
  Copy("rl_acroform.pdf");
  struct Case {
    std::string file;
    std::map<std::u16string, std::u16string> values;
  };
  const std::vector<Case> cases = {
      {"lo_form_pdfa2b.pdf", {{u"applicant_name", u"Erika Beispiel"}, {u"member_id", u"M-20417"}, {u"branch", u"Hamburg"}}},
      {"rl_acroform.pdf", {{u"customer_name", u"John Other"}, {u"amount", u"99.50"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = "filled-" + c.file;
    {
      CAcrobatDoc doc;
      ASSERT_TRUE(doc.OpenW(W(c.file)));
      CMapStringWToStringW values;
      for (const auto& v : c.values) values.SetAt(CStringW(v.first.c_str()), CStringW(v.second.c_str()));
      int count = 0;
      ASSERT_TRUE(doc.SetFieldValuesW(values, count, false, CStringW()));
      EXPECT_TRUE(doc.FlattenFormFields());
      ASSERT_TRUE(doc.SaveAsW(W(out)));
    }
    EXPECT_TRUE(qvtest::QpdfCheck(L(out)));
    const std::string text = Text(out);
    for (const auto& v : c.values) {
      const CString value(CStringW(v.second.c_str()));
      EXPECT_NE(text.find(value.GetString()), std::string::npos) << value.GetString() << " in " << text;
    }
  }
}

TEST_F(Flattening, AMergeToldToFlattenTakesEachFormAsPageContent) {
  Copy("rl_acroform.pdf");
  Copy("lo_form_pdfa2b.pdf");
  const std::string before = qvtest::ReadBytes(L("rl_acroform.pdf"));
  CArray<CMergeOptions> inputs;
  for (const char* file : {"rl_acroform.pdf", "lo_form_pdfa2b.pdf", "rl_acroform.pdf"}) {
    CMergeOptions rec;
    rec.InputDocument = W(file);
    rec.LastPage = -1;
    rec.NumPagesPerInsert = 1;
    inputs.Add(rec);
  }
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.CreateNew());
    ASSERT_TRUE(doc.MergeDocuments(0, -1, inputs, false, false, 0, true, false));
    EXPECT_EQ(doc.GetNumPages(), 3);
    ASSERT_TRUE(doc.SaveAsW(W("merged.pdf")));
  }
  EXPECT_TRUE(qvtest::QpdfCheck(L("merged.pdf")));
  const std::string objects = Qdf("merged.pdf");
  EXPECT_EQ(objects.find("/Widget"), std::string::npos);
  EXPECT_EQ(objects.find("/AcroForm"), std::string::npos);
  for (int page : {1, 3}) {
    const std::string p = std::to_string(page);
    const std::string text = qvtest::RunProgram({"pdftotext", "-f", p, "-l", p, L("merged.pdf"), "-"}).output;
    EXPECT_NE(text.find("Jane Example"), std::string::npos) << page;
  }
  EXPECT_EQ(qvtest::ReadBytes(L("rl_acroform.pdf")), before);
}

TEST_F(Flattening, AppearancesLandOnTheirRectanglesAndOnlyDrawnWidgetsShow) {
  WriteForm("form.pdf");
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("form.pdf")));
    EXPECT_TRUE(doc.FlattenFormFields());
    ASSERT_TRUE(doc.SaveAsW(W("flat.pdf")));
  }
  EXPECT_TRUE(qvtest::QpdfCheck(L("flat.pdf")));
  const std::string objects = Qdf("flat.pdf");
  EXPECT_EQ(objects.find("/Widget"), std::string::npos);
  EXPECT_EQ(objects.find("/AcroForm"), std::string::npos);
  EXPECT_NE(objects.find("/Link"), std::string::npos);
  struct Point {
    int x, y;
    std::string colour;
  };
  const std::vector<Point> points = {
      {60, 710, "255,0,0"},       // the "Yes" state drawn
      {115, 615, "0,255,0"},      // the kid of a field, drawn with its page's inherited resources
      {205, 505, "255,0,0"},      // the turned appearance mapped onto the rectangle
      {205, 515, "0,0,255"},      //
      {420, 420, "255,255,255"},  // hidden: not drawn
      {60, 610, "255,255,255"},   // no state: not drawn
  };
  for (const auto& p : points) EXPECT_EQ(Colour("flat.pdf", p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Flattening, WidgetsOfNoFieldKeepTheFormAndParentCyclesEnd) {
  // The widget's parents lead back to each other and none has a type: it is no field's and stays.
  std::vector<std::string> objects = qvtest::OnePageObjects("/AcroForm << /Fields [5 0 R] >>", "/Annots [4 0 R]");
  objects.push_back("<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 0 10 10] /AP << /N 7 0 R >> >>");
  objects.push_back("<< /T (a) /Parent 6 0 R /Kids [4 0 R] >>");
  objects.push_back("<< /T (b) /Parent 5 0 R /Kids [5 0 R] >>");
  objects.push_back(Fill("1 0 0"));
  qvtest::WritePdfObjects(L("cycle.pdf"), objects);
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("cycle.pdf")));
  EXPECT_TRUE(doc.FlattenFormFields());
  EXPECT_EQ(doc.CountWidgets(), 1);
  EXPECT_TRUE(CosDictKnown(doc.GetCatalog(), ASAtomFromString("AcroForm")));
  EXPECT_TRUE(doc.RemoveAcroForm());
  EXPECT_FALSE(doc.RemoveAcroForm());
}

TEST_F(Flattening, XfaFormsGoToTheHostsScriptAndRefusalsChangeNothing) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [8 0 R] /XFA (<xdp/>) >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 /MediaBox [0 0 612 792] >>"};
  for (int i = 0; i < 5; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R >>");
  objects.push_back("<< /FT /Tx /T (x) >>");
  qvtest::WritePdfObjects(L("xfa.pdf"), objects);
  host::api::ResetJavaScriptCommand();
  host::api::JavaScriptCommandAnswer().status = kAVCommandDone;
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("xfa.pdf")));
  EXPECT_TRUE(doc.FlattenFormFields());
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  EXPECT_EQ(host::api::RecordedScripts()[0].script, "this.flattenPages(0,4);");
  EXPECT_TRUE(CosDictKnown(doc.GetCatalog(), ASAtomFromString("AcroForm")));
  host::api::JavaScriptCommandAnswer().status = kAVCommandInError;
  EXPECT_FALSE(doc.FlattenFormFields());

  // Without the forms table the host knows no form: nothing changes, and the script route fails.
  const HFT saved = gFormsHFT;
  gFormsHFT = nullptr;
  EXPECT_TRUE(doc.FlattenFormFields());
  EXPECT_FALSE(doc.FlattenAllPagesByScript());
  gFormsHFT = saved;
  EXPECT_TRUE(CosDictKnown(doc.GetCatalog(), ASAtomFromString("AcroForm")));
  EXPECT_EQ(host::api::RecordedScripts().size(), 2u);

  // A document that may not be changed keeps its form.
  Copy("qpdf_enc_owner_only_restricted.pdf");
  CAcrobatDoc locked;
  ASSERT_TRUE(locked.OpenW(W("qpdf_enc_owner_only_restricted.pdf")));
  EXPECT_FALSE(locked.FlattenFormFields());
}

}  // namespace
