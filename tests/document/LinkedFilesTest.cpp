// A document's linked files appended into it once each, with bookmarks and redirected links when asked,
// and the exact report; checked in the saved file with qpdf and pdftotext.
#include "document/AcrobatDoc.h"

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/AcrobatBookmark.h"
#include "document/LinkProcessing.h"
#include "document/MergeLinkedFilesResult.h"

namespace {

// Each test builds a one-page PDF whose link annotations name other files, lets MergeLinkedFiles
// append those files to the open document, and then compares the counters, the report and the
// pages with exact expectations. The order of names handed to WriteLinkingDocument matters beyond
// the page itself: GetExternalReferences returns the links in that order, so the tests address a
// file by its link's index. Fixtures are copied under new names first, which lets one document
// stand in under several spellings.
class LinkedFiles : public DocumentHost {
 protected:
  // One page whose links lead to the files in order (GoToR to their first page).
  std::string WriteLinkingDocument(const std::string& name, const std::vector<std::string>& files) {
    std::string annots = "/Annots [";
    // Annotation i is referred to as object 4 + i, which holds only while the annotations pushed
    // below follow directly on the page's own objects and in the same order. Ten files give 4 0 R
    // to 13 0 R.
    for (size_t i = 0; i < files.size(); ++i) annots += std::to_string(4 + i) + " 0 R ";
    annots += "]";
    std::vector<std::string> objects = qvtest::OnePageObjects(std::string(), annots);
    for (size_t i = 0; i < files.size(); ++i) {
      // The rectangles are 20 high and start 30 apart, so no two links overlap: the first spans
      // 700 to 720, the tenth 430 to 450.
      const int y = 700 - 30 * static_cast<int>(i);
      objects.push_back("<< /Type /Annot /Subtype /Link /Rect [72 " + std::to_string(y) + " 200 " +
                        std::to_string(y + 20) + "] /Border [0 0 0] /A << /S /GoToR /F (" + files[i] +
                        ") /D [0 /Fit] >> >>");
    }
    qvtest::WritePdfObjects(L(name), objects);
    return name;
  }
  // Page is 1-based, as pdftotext counts. The same number as first and last page limits the output
  // to that page, and "-" sends it to standard output, where it is captured.
  std::string Text(const std::string& file, int page) {
    const std::string p = std::to_string(page);
    return qvtest::RunProgram({"pdftotext", "-f", p, "-l", p, L(file), "-"}).output;
  }
};

TEST_F(LinkedFiles, EachFileAppendedOnceWithTheExactReport) {
  Copy("rl_report_multiline.pdf", "annex.pdf");
  Copy("rl_invoice.pdf", "other.pdf");
  // Another file whose name differs only in case: its key is annex.pdf's, so it is never opened.
  Copy("rl_outlines_labels.pdf", "ANNEX.PDF");
  Copy("damaged_truncated.pdf", "damaged.pdf");
  Copy("qpdf_enc_aes_128.pdf", "locked.pdf");
  Copy("qpdf_enc_owner_only_restricted.pdf", "restricted.pdf");
  m_tree.Write("notes.txt", "not a PDF\n");
  std::vector<std::string> inputs = {"annex.pdf", "damaged.pdf", "locked.pdf", "restricted.pdf", "notes.txt"};
  // Taken before the merge and compared at the end, to show that neither appended nor refused
  // files are written to.
  std::vector<std::string> before;
  for (const auto& f : inputs) before.push_back(qvtest::ReadBytes(L(f)));
  // The second spelling of annex.pdf, the own file and the second link to the missing file are not tried.
  WriteLinkingDocument("doc.pdf", {"annex.pdf", "missing.pdf", "ANNEX.PDF", "doc.pdf", "other.pdf", "missing.pdf",
                                   "damaged.pdf", "locked.pdf", "restricted.pdf", "notes.txt"});
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("doc.pdf")));
  CExternalReferenceArray references;
  ASSERT_TRUE(doc.GetExternalReferences(references));
  // There is one entry per link, repeated and unusable targets included; dropping duplicates is
  // left to the merge.
  ASSERT_EQ(references.GetSize(), 10);
  auto narrow = [&](int i) { return CString(references[i].File); };

  CMergeLinkedFilesResult result;
  result.m_bAddBookmarks = true;
  result.m_bSkipNonPdf = true;
  // Filled beforehand so that the exact comparison below also shows the old report is replaced,
  // not extended.
  result.m_strReport = u"left over";
  CString error;
  ASSERT_TRUE(doc.MergeLinkedFiles(result, error));
  EXPECT_TRUE(error.IsEmpty());
  // One linking page, three from annex.pdf and one from other.pdf.
  EXPECT_EQ(doc.GetNumPages(), 5);
  // Ten links less the second spelling, the document itself and the repeated missing file leave
  // seven tries: two appended here, five failed below.
  EXPECT_EQ(result.m_nAppended, 2);
  EXPECT_EQ(result.m_nFailed, 5);
  EXPECT_EQ(result.m_nLinksAdjusted, 0);
  CString errors;
  // Errors are numbered on their own from 1, in link order, so the indexes 1, 6, 7, 8 and 9 are
  // the failing files' places in the link list. The text file counts as failed even though a
  // setting asked for it to be skipped.
  errors.Format("1. The file does not exist at this location: %s. \n"
                "2. Error opening the file: %s. It can be corrupted or password protected.\n"
                "3. Error opening the file: %s. It can be corrupted or password protected.\n"
                "4. Document security settings do not allow appending this document: %s.\n"
                "5. Conversion of the non-PDF file is skipped due to settings: %s.\n",
                narrow(1).GetString(), narrow(6).GetString(), narrow(7).GetString(), narrow(8).GetString(),
                narrow(9).GetString());
  const CStringW expected = CStringW(u"THE \"MERGE LINKED FILES\" PROCESSING REPORT\n\n"
                                     u"2 file(s) have been appended to the document.\n"
                                     u"5 file(s) failed to append to the document.\n"
                                     u"0 link(s) have been adjusted.\n"
                                     u"0 bookmarks have been adjusted.\n"
                                     u"\nFILES APPENDED:\n\n1. ") +
                            references[0].File + u" (at page 2)\n2. " + references[4].File +
                            u" (at page 5)\n\nERRORS:\n\n" + CStringW(errors);
  EXPECT_EQ(std::u16string(result.m_strReport.GetString()), std::u16string(expected.GetString()));

  // A bookmark per appended file, titled with its name and leading to its first page.
  CArray<PDBookmark, const PDBookmark&> bookmarks;
  ASSERT_TRUE(doc.GetBookmarks(bookmarks));
  ASSERT_EQ(bookmarks.GetSize(), 2);
  // FindBookmarkPage counts from 0 while the report counts from 1: page 1 here is "at page 2"
  // there, and 4 is "at page 5".
  int page = -1;
  EXPECT_TRUE(doc.FindBookmarkPage("annex.pdf", page));
  EXPECT_EQ(page, 1);
  EXPECT_TRUE(doc.FindBookmarkPage("other.pdf", page));
  EXPECT_EQ(page, 4);

  ASSERT_TRUE(doc.SaveAsW(W("out.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("out.pdf")));
  EXPECT_NE(Text("out.pdf", 2).find("Quarterly Report"), std::string::npos);
  EXPECT_NE(Text("out.pdf", 4).find("Quarterly Report"), std::string::npos);
  EXPECT_NE(Text("out.pdf", 5).find("INV-2024-0042"), std::string::npos);
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(qvtest::ReadBytes(L(inputs[i])), before[i]) << inputs[i];
}

TEST_F(LinkedFiles, LinksLeadToTheAppendedPagesWhenAsked) {
  Copy("rl_report_multiline.pdf", "annex.pdf");
  // Different content under the second spelling shows which file was taken: the linking page and
  // the three report pages make 4, while the one-page invoice alone would give 2 and both files 5.
  Copy("rl_invoice.pdf", "Annex.pdf");
  WriteLinkingDocument("doc.pdf", {"annex.pdf", "Annex.pdf"});
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("doc.pdf")));
  CMergeLinkedFilesResult result;
  result.m_bAdjustLinks = true;
  CString error;
  ASSERT_TRUE(doc.MergeLinkedFiles(result, error));
  EXPECT_EQ(result.m_nAppended, 1);
  EXPECT_EQ(doc.GetNumPages(), 4);
  EXPECT_EQ(result.m_nLinksAdjusted, 2);  // both spellings
  EXPECT_NE(result.m_strReport.Find(u"1 file(s) have been appended to the document.\n"), -1);
  EXPECT_NE(result.m_strReport.Find(u"2 link(s) have been adjusted.\n"), -1);
  // The heading is left out altogether when no file failed.
  EXPECT_EQ(result.m_strReport.Find(u"ERRORS"), -1);
  CExternalReferenceArray references;
  doc.GetExternalReferences(references);
  // A redirected link leads to a page of this document, so it no longer counts as an external
  // reference.
  EXPECT_EQ(references.GetSize(), 0);
}

TEST_F(LinkedFiles, RefusalsSayWhy) {
  struct Case {
    std::string file;
    const char* error;
  };
  Copy("rl_report_multiline.pdf");
  Copy("qpdf_enc_owner_only_restricted.pdf");
  const std::vector<Case> cases = {
      {"rl_report_multiline.pdf", "The current document does not have any linked files."},
      {"qpdf_enc_owner_only_restricted.pdf", "Document security settings do not permit document modifications."},
  };
  for (const auto& c : cases) {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W(c.file)));
    CMergeLinkedFilesResult result;
    CString error;
    EXPECT_FALSE(doc.MergeLinkedFiles(result, error));
    EXPECT_EQ(error, c.error);
    // A refusal comes before any report is written.
    EXPECT_TRUE(result.m_strReport.IsEmpty());
  }
  CAcrobatDoc none;
  CMergeLinkedFilesResult result;
  // With no document open the call fails without a reason, but it still has to clear the caller's
  // old text.
  CString error = "old";
  EXPECT_FALSE(none.MergeLinkedFiles(result, error));
  EXPECT_TRUE(error.IsEmpty());
}

}  // namespace
