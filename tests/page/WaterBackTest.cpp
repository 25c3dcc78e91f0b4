// The watermark command's parameters and the host's "WaterBackCmd" run on real files: defaults, cabinet
// files, the inputs a run hands over, and where pdftotext finds the stamped text.
#include "DrawingChecks.h"
#include "foundation/CabFile.h"
#include "host/api/commands/CommandHandles.h"
#include "page/WaterBackParams.h"

namespace {

class WaterBack : public PageHost {};

TEST_F(WaterBack, DefaultsDifferBetweenGettersAndSetDefaults) {
  CWaterBackParams params;
  CString type, encoding;
  int start = 9, end = 9;
  bool even = false, odd = false;
  params.GetFontType(type, encoding);
  params.GetPageRange(start, end, even, odd);
  EXPECT_STREQ(type.GetString(), "True Type");
  EXPECT_STREQ(encoding.GetString(), "ANSI");
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, -1);
  EXPECT_TRUE(even && odd);
  EXPECT_FALSE(params.SetText(CStringW(u"no cabinet")));
  EXPECT_EQ(params.Run(nullptr, "x.pdf"), 4) << "nothing runs without a cabinet";
  params.SetDefaults();
  params.GetFontType(type, encoding);
  params.GetPageRange(start, end, even, odd);
  EXPECT_STREQ(type.GetString(), "TrueType");
  EXPECT_STREQ(encoding.GetString(), "WinAnsiEncoding");
  EXPECT_EQ(start, -1);
  params.SetFontType("Type1", "");
  params.GetFontType(type, encoding);
  EXPECT_STREQ(type.GetString(), "Type1");
  EXPECT_STREQ(encoding.GetString(), "WinAnsiEncoding") << "an empty encoding is not written";
  CColorValue color;
  color.SetRGB(0.25, 0.5, 0.75);
  params.SetColor(color);
  CColorValue back;
  params.GetColor(back);
  EXPECT_EQ(back, color);
}

TEST_F(WaterBack, CabinetFilesKeepOtherKeys) {
  const CString file(m_tree.Windows("stamps.cab").c_str());
  ASCab other = ASCabNew();
  ASCab keep = ASCabNew();
  ASCabPutInt(keep, "Marker", 7);
  ASCabPutCab(other, "Other", keep);
  ASSERT_TRUE(SaveCabToFile(file, other));
  ASCabDestroy(other);
  CWaterBackParams saved;
  saved.SetDefaults();
  saved.SetText(CStringW(u"Entwurf \\201C C:\\Temp"));
  ASSERT_TRUE(saved.SaveToFile(file, "Draft"));
  saved.SetText(CStringW(u"second"));
  ASSERT_TRUE(saved.SaveToFile(file, "Draft"));
  ASCab loaded = LoadCabFromFile(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(ASCabGetInt(ASCabGetCab(loaded, "Other"), "Marker", 0), 7);
  ASCabDestroy(loaded);
  CWaterBackParams read;
  EXPECT_FALSE(read.LoadFromFile(file, "Missing"));
  CStringW text;
  read.GetText(text);
  EXPECT_EQ(pagetest::Utf8(text), "{filename} <<filecounter>>") << "a failed load leaves the file-name stamp";
  ASSERT_TRUE(read.LoadFromFile(file, "Draft"));
  read.GetText(text);
  EXPECT_EQ(pagetest::Utf8(text), "second");
}

TEST_F(WaterBack, InputsNameTheFileAndTheDocument) {
  PageDocument& doc = OpenPages({pagetest::Page()});
  CWaterBackParams params;
  params.SetDefaults();
  AVCommand command = AVCommandNew(ASAtomFromString("WaterBackCmd"));
  ASSERT_TRUE(command);
  EXPECT_NE(params.SetInputs(command, doc.m_pdDoc, "C:\\Docs\\report.final.pdf"), 4);
  ASCab inputs = command->inputs;
  ASSERT_TRUE(inputs);
  EXPECT_STREQ(ASCabGetString(inputs, "BaseFileName"), "report.final");
  EXPECT_STREQ(ASCabGetString(inputs, "OrigExtension"), "pdf");
  EXPECT_EQ(ASCabGetPointer(inputs, "PDDoc", "PDDoc"), static_cast<void*>(doc.m_pdDoc));
  AVCommandDestroy(command);
}

// Pages 2 and 3 of four (0-based 1..2), even pages only: page 2 alone carries the stamp.
TEST_F(WaterBack, RunStampsTheChosenPagesOnly) {
  struct Case {
    int start, end;
    bool even, odd, background;
    std::vector<int> stamped;  // 1-based
  } cases[] = {
      {1, 2, true, true, false, {2, 3}},
      {1, 2, true, false, true, {2}},
      {-1, -1, false, true, false, {1, 3}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "report.final" + std::to_string(n++) + ".pdf";
    m_tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("page/qpdf_rotate_0_90_180_270.pdf")));
    PageDocument& doc = OpenFile(name);
    CWaterBackParams params;
    params.SetDefaults();
    params.SetText(CStringW(u"STAMPWORD Café"));
    params.SetFont("Helvetica", 20);
    params.SetPageRange(c.start, c.end, c.even, c.odd);
    ASCabPutBool(params.GetCab(), "BACKGROUND", c.background);
    ASCabPutDouble(params.GetCab(), "OPACITY", 0.3);
    ASCabPutInt(params.GetCab(), "ROTATION", 0);
    EXPECT_EQ(params.Run(doc.m_pdDoc, CString(m_tree.Windows(name).c_str())), 2);
    ASSERT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW("out-" + name).c_str())));
    const std::string saved = m_tree.Linux("out-" + name);
    EXPECT_TRUE(qvtest::QpdfCheck(saved));
    for (int page = 1; page <= 4; ++page) {
      const bool want = std::find(c.stamped.begin(), c.stamped.end(), page) != c.stamped.end();
      const std::string text = drawtest::PlainText(saved, page);
      EXPECT_EQ(text.find("STAMPWORD Café") != std::string::npos, want) << name << " page " << page << "\n" << text;
    }
    const std::string qdf = drawtest::Qdf(saved);
    EXPECT_EQ(drawtest::Count(qdf, "/Watermark BMC"), c.stamped.size());
  }
}

TEST_F(WaterBack, WithoutTextOrFromAFileNothingRuns) {
  PageDocument& doc = OpenPages({pagetest::Page()});
  CWaterBackParams params;
  params.SetDefaults();
  EXPECT_EQ(params.Run(doc.m_pdDoc, "a.pdf"), 4) << "no text";
  params.SetText(CStringW(u"x"));
  ASCabPutBool(params.GetCab(), "FROM_FILE", true);
  EXPECT_EQ(params.Run(doc.m_pdDoc, "a.pdf"), 4) << "from a file";
  ASCabPutBool(params.GetCab(), "FROM_FILE", false);
  EXPECT_EQ(params.Run(nullptr, "a.pdf"), 4) << "no document";
  params.ShowDialog();  // the host's dialog answers cancelled; the parameters stay
  CStringW text;
  params.GetText(text);
  EXPECT_EQ(pagetest::Utf8(text), "x");
}

}  // namespace
