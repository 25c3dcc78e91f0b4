// Pages made from HTML by the host's converter (WeasyPrint): the processing summary, HTML code and
// templates, read back with pdftotext and qpdf.
#include "document/AcrobatDoc.h"

#include <string>

#include "DocumentHost.h"
#include "document/HtmlPages.h"
#include "page/AcrobatPage.h"
#include "platform/win/PathMap.h"

namespace {

// Builds PDFs from HTML and judges them by what independent tools read back. A summary page is
// checked twice, as the HTML text that was written and as the PDF beside it, while HTML code and
// filled templates go through a document that has to be saved before its text can be read. The
// fixture's folder holds the inputs and the results, so a second summary of the same name meets
// the PDF of the first.
class HtmlPages : public DocumentHost {
 protected:
  // The "-" sends the extracted text to standard output, where RunProgram picks it up, so no text
  // file is left in the folder.
  std::string Text(const std::string& file) { return qvtest::RunProgram({"pdftotext", L(file), "-"}).output; }
};

TEST_F(HtmlPages, TheSummaryNamesEveryInputWithItsTextEscapedAndItsLinkEncoded) {
  // The name carries a space, "<", "&" and ">", which need one treatment in the visible text and
  // another in the link.
  m_tree.Write("in/a <&> b.pdf", "x");
  CStringWArray inputs;
  inputs.Add(W("in/a <&> b.pdf"));
  inputs.Add(W("in"));
  ASSERT_TRUE(WriteProcessingSummaryPageW(W("summary.htm"), u"Run <1> & done", inputs, W("out dir"), false));
  const std::string html = m_tree.Read("summary.htm");
  EXPECT_NE(html.find("a &lt;&amp;&gt; b.pdf"), std::string::npos);
  EXPECT_EQ(html.find("a <&> b.pdf"), std::string::npos);
  std::string linuxPath;
  ASSERT_TRUE(QvWindowsToLinuxPath(m_tree.WindowsW("in/a"), linuxPath));
  // The encoded tail is spelled out by hand: space is %20, "<" is %3C, "&" is %26 and ">" is %3E.
  // The slashes of the folder path stay as they are.
  const std::string url = "file://" + linuxPath + "%20%3C%26%3E%20b.pdf";
  EXPECT_NE(html.find("href=\"" + url + "\""), std::string::npos) << html;

  const std::string text = Text("summary.pdf");
  for (const std::string& expected : {std::string("Run <1> & done"), std::string("Processing Date:"),
                                      std::string("a <&> b.pdf"), std::string("Output Folder:")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // The links are real URI links to those files.
  const std::string json = qvtest::RunProgram({"qpdf", "--json", L("summary.pdf")}).output;
  // The PDF has to hold the same encoded address as the href, so the converter must neither decode
  // nor encode it again.
  EXPECT_NE(json.find(url), std::string::npos);

  // Nothing to list: neither heading. A second run gets a PDF name of its own.
  ASSERT_TRUE(WriteProcessingSummaryPageW(W("summary.htm"), u"Empty", CStringWArray(), CStringW(), false));
  const std::string bare = m_tree.Read("summary.htm");
  EXPECT_EQ(bare.find("Input File(s)"), std::string::npos);
  EXPECT_EQ(bare.find("Output Folder"), std::string::npos);
  EXPECT_NE(Text("summary.pdf").find("Run <1>"), std::string::npos);  // the first PDF stays
  EXPECT_NE(Text("summary_1.pdf").find("Empty"), std::string::npos);
  // A file that cannot be written: false.
  EXPECT_FALSE(WriteProcessingSummaryPageW(W("missing/folder/x.htm"), u"x", CStringWArray(), CStringW(), false));
}

TEST_F(HtmlPages, HtmlCodeAndTemplatesBecomePages) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateFromHtmlCode(u"<p style=\"margin:0\">Hello from HTML code</p>"));
  ASSERT_GE(doc.GetNumPages(), 1);
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASFixedRect crop, media;
  PDPageGetCropBox(page.m_pdPage, &crop);
  PDPageGetMediaBox(page.m_pdPage, &media);
  EXPECT_LT(crop.top - crop.bottom, media.top - media.bottom);  // cropped to the text
  ASSERT_TRUE(doc.SaveAsW(W("code.pdf")));
  EXPECT_NE(Text("code.pdf").find("Hello from HTML code"), std::string::npos);

  m_tree.Write("template.htm", "<h1>{{TITLE}}</h1><p>{{BODY}}</p>");
  CMapStringWToStringW replacements;
  replacements.SetAt(u"{{TITLE}}", u"Quarterly report");
  // Replacements go in as HTML, not as plain text: "&amp;" here is read back as "&" from the page.
  replacements.SetAt(u"{{BODY}}", u"Figures &amp; notes");
  CAcrobatDoc filled;
  ASSERT_TRUE(filled.CreateFromHtmlTemplate(W("template.htm"), replacements));
  ASSERT_TRUE(filled.SaveAsW(W("template.pdf")));
  const std::string text = Text("template.pdf");
  EXPECT_NE(text.find("Quarterly report"), std::string::npos);
  EXPECT_NE(text.find("Figures & notes"), std::string::npos);
  EXPECT_FALSE(filled.CreateFromHtmlTemplate(W("none.htm"), replacements));
  // Just one message is there, so the successful fill before it has left none behind.
  ASSERT_EQ(filled.m_arrMessages.GetSize(), 1);
  EXPECT_EQ(std::u16string(filled.m_arrMessages[0].GetString()), u"Cannot open a template HTML file.");
}

}  // namespace
