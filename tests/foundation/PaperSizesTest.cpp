// Paper sizes: the table's rows, the nearest standard size and page-size names against pdfinfo's.
#include <gtest/gtest.h>

#include <regex>

#include "ProgramRun.h"
#include "TempTree.h"
#include "foundation/PaperSizes.h"

namespace {

ASFixed Fixed(double v) { return static_cast<ASFixed>(v * 65536.0); }
ASFixedRect Size(double w, double h) { return ASFixedRect{0, Fixed(h), Fixed(w), 0}; }

TEST(PaperSizes, TableRowsAndLookups) {
  EXPECT_EQ(GetPageSizeCount(), 22);
  int id = -1, width = 0, height = 0;
  CString name;
  ASSERT_TRUE(GetPageSizeRowByIndex(17, id, width, height, name));
  EXPECT_EQ(id, 6);
  EXPECT_EQ(width, 612);
  EXPECT_EQ(height, 792);
  EXPECT_STREQ(name.GetString(), "Letter (8.5 x 11 in)");
  EXPECT_EQ(FindPageSizeIndex(9), 21);
  EXPECT_EQ(FindPageSizeIndex(99), -1);
  EXPECT_EQ(GetPageSizeWidth(14), 1585);
  EXPECT_EQ(GetPageSizeHeight(99), 0);
  EXPECT_FALSE(GetPageSizeIdByIndex(22, id));
  EXPECT_FALSE(GetPageSizeNameByIndex(-1, name));
  ASFixedRect r;
  EXPECT_FALSE(GetPageSizeRect(99, r));
  ASSERT_TRUE(GetPageSizeRect(4, r));
  EXPECT_EQ(r.right, 595 * fixedOne);
  EXPECT_EQ(r.top, 842 * fixedOne);
  EXPECT_EQ(r.left, 0);
  const PaperSize a4(4), unset, custom(100, 200, 7);
  EXPECT_EQ(a4.Width, 595);
  EXPECT_EQ(a4.IsSet, 1);
  EXPECT_EQ(unset.SizeId, 9);
  EXPECT_EQ(unset.IsSet, 0);
  EXPECT_EQ(custom.SizeId, 9);
  EXPECT_EQ(custom.Tag, 7);
}

TEST(PaperSizes, NearestSizeAndNames) {
  EXPECT_EQ(FindStandardPageSize(600, 800, 100), 6) << "Letter at 20 before A4 at 47";
  EXPECT_EQ(FindStandardPageSize(600, 800, 19), 9);
  struct Case {
    double w, h;
    int tolerance;
    const char* name;
  } cases[] = {
      {595, 842, 2, "A4 (210 x 297 mm)"},
      {842, 595, 2, "A4 (210 x 297 mm) Landscape"},
      {612, 792, 0, "Letter (8.5 x 11 in)"},
      {613, 792, 0, "Custom Size (8.5 x 11.0 in)"},
      {1224, 1584, 5, "Custom Size (17.0 x 22.0 in)"},
      {595.276, 841.89, 2, "A4 (210 x 297 mm)"},
  };
  for (const Case& c : cases) {
    CString text;
    DescribePageSize(Size(c.w, c.h), c.tolerance, text);
    EXPECT_STREQ(text.GetString(), c.name) << c.w << " x " << c.h;
  }
}

// The names match pdfinfo's paper names for the sizes both know.
TEST(PaperSizes, NamesAgreeWithPdfinfo) {
  qvtest::TempTree tree;
  const std::string fixture = qvtest::DataPath("page/qpdf_rotate_0_90_180_270.pdf");
  qvtest::ProgramRun run = qvtest::RunProgram({"pdfinfo", fixture});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts \((\w+)\))")));
  CString text;
  DescribePageSize(Size(std::stod(m[1]), std::stod(m[2])), 2, text);
  EXPECT_EQ(std::string(text.GetString()).substr(0, m[3].length()), m[3].str());
}

}  // namespace
