// Text centred on a page's crop box, found again by pdftotext -bbox.
#include "document/AcrobatDoc.h"

#include <cstdio>
#include <string>

#include "DocumentHost.h"

namespace {

struct Box {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The box of the first word of the page as pdftotext sees it; false when the word is not there.
bool WordBox(const std::string& linuxPath, int page, const std::string& word, Box& box) {
  const std::string p = std::to_string(page);
  const std::string out = qvtest::RunProgram({"pdftotext", "-f", p, "-l", p, "-bbox", linuxPath, "-"}).output;
  const size_t at = out.find(">" + word + "<");
  if (at == std::string::npos) return false;
  const size_t start = out.rfind("<word", at);
  return std::sscanf(out.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box.xMin, &box.yMin,
                     &box.xMax, &box.yMax) == 4;
}

class CenteredText : public DocumentHost {};

TEST_F(CenteredText, TheTextLandsOnTheCropBoxCentreOfTheChosenPage) {
  Copy("rl_report_multiline.pdf", "report.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("report.pdf")));
  // A crop box off the media box's centre on page 2.
  CosDictPut(doc.GetPageCosObj(1), ASAtomFromString("CropBox"),
             [&] {
               const CosDoc cos = doc.GetCosDoc();
               CosObj a = CosNewArray(cos, false, 4);
               const int edges[] = {100, 200, 500, 600};
               for (int i = 0; i < 4; ++i) CosArrayPut(a, i, CosNewInteger(cos, false, edges[i]));
               return a;
             }());
  EXPECT_TRUE(doc.AddCenteredPageText(false, 1, "MIDDLE", 24, 0, 2, 0.5f, false));
  EXPECT_TRUE(doc.AddCenteredPageText(true, 0, "", 24, 0, 0, 1.0f, false));  // nothing to draw
  ASSERT_TRUE(doc.SaveAsW(W("centred.pdf")));
  Box box;
  ASSERT_TRUE(WordBox(L("centred.pdf"), 2, "MIDDLE", box));
  // pdftotext measures from the media box's top left: the crop box's centre (300, 400) is (300, 441.89).
  EXPECT_NEAR((box.xMin + box.xMax) / 2, 300, 3);
  EXPECT_NEAR((box.yMin + box.yMax) / 2, 841.89 - 400, 6);
  EXPECT_FALSE(WordBox(L("centred.pdf"), 1, "MIDDLE", box));
}

}  // namespace
