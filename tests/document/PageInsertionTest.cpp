// Pages added to a document: from another document or file, blank, of text lines, copies of a page and
// pages rebuilt from elements; checked in the saved files with qpdf and pdftotext.
#include "document/AcrobatDoc.h"

#include "DocumentHost.h"
#include "page/AcrobatPage.h"

namespace {

class PageInsertion : public DocumentHost {
 protected:
  std::string Text(const std::string& file, int page) {
    const std::string p = std::to_string(page);
    return qvtest::RunProgram({"pdftotext", "-f", p, "-l", p, L(file), "-"}).output;
  }
  std::string SaveAndCheck(CAcrobatDoc& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    return name;
  }
  ASFixedRect CropBox(CAcrobatDoc& doc, int index) {
    CAcrobatPage page;
    ASFixedRect box{};
    EXPECT_TRUE(doc.GetPage(page, index));
    EXPECT_TRUE(page.GetCropBox(box));
    return box;
  }
};

TEST_F(PageInsertion, PagesOfAnotherDocumentAndFile) {
  Copy("rl_report_multiline.pdf");
  Copy("rl_outlines_labels.pdf");
  const std::string before = qvtest::ReadBytes(L("rl_outlines_labels.pdf"));
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("rl_report_multiline.pdf")));
  {
    CAcrobatDoc source;
    ASSERT_TRUE(source.OpenW(W("rl_outlines_labels.pdf")));
    // A count past the source's end is cut; a first page past it inserts nothing and succeeds.
    EXPECT_TRUE(doc.InsertPages(source, 0, 5, 10));
    EXPECT_EQ(doc.GetNumPages(), 5);
    EXPECT_TRUE(doc.InsertPages(source, 0, 7, 1));
    EXPECT_EQ(doc.GetNumPages(), 5);
    // A position outside the target is the host's refusal.
    EXPECT_FALSE(doc.InsertPages(source, 9, 0, 1));
  }
  EXPECT_TRUE(doc.InsertFile(N("rl_outlines_labels.pdf"), -1, 1, 1));
  EXPECT_TRUE(doc.AppendFile(N("rl_outlines_labels.pdf"), doc.GetNumPages() - 1));
  EXPECT_FALSE(doc.AppendFile(N("missing.pdf"), 0));
  EXPECT_EQ(doc.GetNumPages(), 13);
  SaveAndCheck(doc, "out.pdf");
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--show-npages", L("out.pdf")}).output, "13\n");
  EXPECT_NE(Text("out.pdf", 2).find("RPT000101"), std::string::npos);
  EXPECT_NE(Text("out.pdf", 5).find("RPT000102"), std::string::npos);
  EXPECT_EQ(qvtest::ReadBytes(L("rl_outlines_labels.pdf")), before);
}

TEST_F(PageInsertion, BlankPagesTakeTheirNeighboursSize) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  ASSERT_TRUE(doc.InsertBlankPage(5));
  ASFixedRect first = CropBox(doc, 0);
  EXPECT_EQ(first.right - first.left, Int32ToFixed(612));
  EXPECT_EQ(std::abs(first.top - first.bottom), Int32ToFixed(828));

  CAcrobatDoc report;
  Copy("rl_report_multiline.pdf");
  ASSERT_TRUE(report.OpenW(W("rl_report_multiline.pdf")));
  const CosObj firstPage = report.GetPageCosObj(0);
  ASSERT_TRUE(report.InsertBlankPage(-1));  // appended after page 2
  EXPECT_EQ(report.GetNumPages(), 4);
  EXPECT_TRUE(CosObjEqual(report.GetPageCosObj(0), firstPage));
  ASSERT_TRUE(report.InsertBlankPageEx(-1));  // before page 0
  EXPECT_EQ(report.GetNumPages(), 5);
  EXPECT_TRUE(CosObjEqual(report.GetPageCosObj(1), firstPage));
  ASFixedRect a4 = CropBox(report, 0);
  EXPECT_NEAR(ASFixedToFloat(a4.right - a4.left), 595.28, 0.01);
}

TEST_F(PageInsertion, TextPagesCopiesAndRebuiltPages) {
  CAcrobatDoc doc;
  CStringArray lines;
  lines.Add("First line of the cover");
  lines.Add("Second line");
  const ASFixedRect box{0, Int32ToFixed(300), Int32ToFixed(400), 0};
  ASSERT_TRUE(doc.AppendTextPage(lines, box, Int32ToFixed(99), Int32ToFixed(250)));
  CStringWArray wide;
  wide.Add(CStringW(u"\u0391\u03b8\u03ae\u03bd\u03b1 page"));
  ASSERT_TRUE(doc.AppendTextPageW(wide, box, 0, Int32ToFixed(250)));
  ASSERT_TRUE(doc.CopyPageContents(1, 0));
  Copy("rl_report_multiline.pdf");
  CAcrobatDoc report;
  ASSERT_TRUE(report.OpenW(W("rl_report_multiline.pdf")));
  ASSERT_TRUE(doc.CopyPageElementsToNewPage(report, 2, 1));
  EXPECT_FALSE(doc.CopyPageContents(0, 17));
  EXPECT_TRUE(doc.SetPagesPrivateString(0, 2, "qv-mark"));
  EXPECT_FALSE(doc.SetPagesPrivateString(3, 6, "qv-mark"));
  ASSERT_EQ(doc.GetNumPages(), 4);
  SaveAndCheck(doc, "built.pdf");
  EXPECT_EQ(Text("built.pdf", 1), "First line of the cover\nSecond line\n\n\f");
  EXPECT_NE(Text("built.pdf", 2).find("\u0391\u03b8\u03ae\u03bd\u03b1 page"), std::string::npos);
  EXPECT_EQ(Text("built.pdf", 3), Text("built.pdf", 1));
  EXPECT_NE(Text("built.pdf", 4).find("RPT000102"), std::string::npos);
}

TEST_F(PageInsertion, BookmarksAtLevels) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc.InsertBlankPage(i));
  doc.AddBookmarkAtLevel("folder", 0, -1);
  doc.AddBookmarkAtLevel("first", 1, 1);
  doc.AddBookmarkAtLevel("deep", 5, 2);  // the tree ends below "first"
  doc.AddBookmarkAtLevel("second", 0, 0);
  SaveAndCheck(doc, "marks.pdf");
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=outlines", L("marks.pdf")}).output;
  const size_t folder = json.find("\"title\": \"folder\"");
  const size_t first = json.find("\"title\": \"first\"");
  const size_t deep = json.find("\"title\": \"deep\"");
  const size_t second = json.find("\"title\": \"second\"");
  ASSERT_NE(folder, std::string::npos);
  ASSERT_NE(deep, std::string::npos);
  // qpdf writes a bookmark's kids before its title: deep inside first inside folder, then second.
  EXPECT_TRUE(deep < first && first < folder && folder < second);
  const size_t firstPage = json.find("\"destpageposfrom1\": 2");
  EXPECT_TRUE(firstPage < deep);
  EXPECT_EQ(json.find("\"destpageposfrom1\": 3"), json.rfind("\"destpageposfrom1\"", deep));
}

}  // namespace
