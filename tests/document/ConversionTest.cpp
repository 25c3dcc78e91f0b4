// Files of other kinds into documents and documents into other kinds of file through the host's real
// conversion handlers; the refused kinds, the fallback extension, the extensions the host converts, views
// opened on files, and the extract settings file.
#include "document/Conversion.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentHost.h"
#include "PageMarks.h"
#include "document/AcrobatDoc.h"
#include "foundation/ExtractBySearchSettings.h"
#include "host/ui/DocViews.h"

// fontconfig leaks a block while it parses its configuration files (poppler's rendering of the PNG
// output loads it), outside anything this program holds.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class Conversion : public DocumentHost {
 protected:
  bool OpenConverted(const std::string& name, const char* fallback = nullptr) {
    return m_doc.OpenConverted(N(name), fallback, m_refused);
  }
  std::string PdfText(const std::string& relative) { return qvtest::RunProgram({"pdftotext", L(relative), "-"}).output; }
  // The left edge of the first word pdftotext finds; -1 without one.
  double FirstWordLeft(const std::string& relative) {
    const std::string boxes = qvtest::RunProgram({"pdftotext", "-bbox", L(relative), "-"}).output;
    const size_t at = boxes.find("<word xMin=\"");
    return at == std::string::npos ? -1 : std::atof(boxes.c_str() + at + 12);
  }
  // The lines of a text that are not empty, without surrounding blanks.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const size_t b = line.find_first_not_of(" \f\r");
      if (b != std::string::npos) lines.push_back(line.substr(b, line.find_last_not_of(" \f\r") - b + 1));
    }
    return lines;
  }

  CAcrobatDoc m_doc;
  CStringArray m_refused;
};

TEST_F(Conversion, PdfByExtensionOrFirstBytesOtherKindsThroughTheHostsHandlers) {
  Copy("rl_report_multiline.pdf", "report.PDF");
  Copy("rl_report_multiline.pdf", "scan-without-extension");
  m_tree.Write("notes.text", "Converted by the host\n");
  ASSERT_TRUE(OpenConverted("report.PDF"));
  EXPECT_EQ(m_doc.GetNumPages(), 3);
  ASSERT_TRUE(OpenConverted("scan-without-extension"));
  EXPECT_EQ(m_doc.GetNumPages(), 3);
  ASSERT_TRUE(OpenConverted("notes.text"));
  EXPECT_EQ(m_doc.GetNumPages(), 1);
  ASSERT_TRUE(m_doc.SaveAs(N("notes.pdf")));
  EXPECT_NE(PdfText("notes.pdf").find("Converted by the host"), std::string::npos);
  EXPECT_NEAR(FirstWordLeft("notes.pdf"), 54, 1);  // the host's text layout
}

// Plain text without a byte-order mark is laid out by the document itself: 80 characters a line from 10
// points in, 62 lines a page, empty lines left out. With a mark, or empty, it goes to the host's handler.
TEST_F(Conversion, PlainTextIsLaidOutInLinesOfEightyAndPagesOfSixtyTwo) {
  std::string digits;
  for (int i = 0; i < 20; ++i) digits += "0123456789";
  std::string text = digits + "\r\n\n";  // 200 characters: 80, 80 and 40
  for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + "\n";
  text += "caf\xC3\xA9 \xE2\x82\xAC " + std::string(72, 'x') + "\xF0\x9F\x98\x80" + "tail\n";  // a pair at 80
  m_tree.Write("notes \xC3\xA9.txt", text);
  ASSERT_TRUE(m_doc.OpenConvertedW(W("notes \xC3\xA9.txt").GetString(), nullptr, m_refused));
  ASSERT_TRUE(m_doc.SaveAs(N("laid-out.pdf")));
  const std::vector<std::string> pages = qvtest::PageTexts(L("laid-out.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> first = Lines(pages[0]);
  ASSERT_EQ(first.size(), 62u);  // three pieces of the long line and 59 rows; the empty line is left out
  EXPECT_EQ(first[0], digits.substr(0, 80));
  EXPECT_EQ(first[1], digits.substr(80, 80));
  EXPECT_EQ(first[2], digits.substr(160));
  EXPECT_EQ(first[61], "row 59");
  const std::vector<std::string> second = Lines(pages[1]);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0], "row 60");
  EXPECT_EQ(second[1], "caf\xC3\xA9 \xE2\x82\xAC " + std::string(72, 'x'));  // the pair goes whole to the next line
  EXPECT_EQ(second[2].substr(0, 1), "?");  // outside the standard font's characters
  EXPECT_EQ(second[2].substr(second[2].size() - 4), "tail");
  EXPECT_NEAR(FirstWordLeft("laid-out.pdf"), 10, 1);

  // A mark, or nothing to lay out: the host's handler, which makes a page of its own.
  m_tree.Write("marked.txt", "\xEF\xBB\xBFMarked text\n");
  m_tree.Write("empty.txt", "");
  for (const char* name : {"marked.txt", "empty.txt"}) {
    ASSERT_TRUE(OpenConverted(name)) << name;
    EXPECT_EQ(m_doc.GetNumPages(), 1) << name;
  }
  ASSERT_TRUE(OpenConverted("marked.txt"));
  ASSERT_TRUE(m_doc.SaveAs(N("marked.pdf")));
  EXPECT_NEAR(FirstWordLeft("marked.pdf"), 54, 1);
  CAcrobatDoc direct;
  EXPECT_FALSE(direct.CreateFromTextFile(N("marked.txt").GetString(), ASFixedRect{0, Int32ToFixed(792), Int32ToFixed(612), 0}));
  EXPECT_FALSE(direct.CreateFromTextFile(N("missing.txt").GetString(), ASFixedRect{0, Int32ToFixed(792), Int32ToFixed(612), 0}));
  EXPECT_EQ(direct.m_pdDoc, nullptr);
}

// PostScript is converted by Ghostscript, found by its extension or by its first bytes; a PostScript file
// that Ghostscript cannot run gives no document.
TEST_F(Conversion, PostScriptIsConvertedNotOpenedAsPdf) {
  CStringArray extensions;
  GetToPdfExtensions(extensions);
  bool offered = false;
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i) offered = offered || extensions[i] == CString("ps");
  if (!offered) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string program =
      "%!PS-Adobe-3.0\n/Helvetica findfont 14 scalefont setfont\n"
      "72 700 moveto (Printed by a PostScript program) show\nshowpage\n"
      "72 700 moveto (Second sheet) show\nshowpage\n";
  m_tree.Write("drawing.ps", program);
  m_tree.Write("print-job", program);  // known by its first bytes
  m_tree.Write("plain.ps", "%!\n/Helvetica findfont 12 scalefont setfont 72 700 moveto (Header-less) show showpage\n");
  struct {
    const char* name;
    const char* text;
    int pages;
  } cases[] = {{"drawing.ps", "Printed by a PostScript program", 2},
               {"print-job", "Printed by a PostScript program", 2},
               {"plain.ps", "Header-less", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenConverted(c.name)) << c.name;
    EXPECT_EQ(m_doc.GetNumPages(), c.pages) << c.name;
    ASSERT_TRUE(m_doc.SaveAs(N("converted.pdf"))) << c.name;
    const std::string text = PdfText("converted.pdf");
    EXPECT_NE(text.find(c.text), std::string::npos) << c.name << ": " << text;
  }
  m_tree.Write("broken.ps", "%!PS-Adobe-3.0\n72 700 moveto (unclosed show\n");
  EXPECT_FALSE(OpenConverted("broken.ps"));
  EXPECT_EQ(m_doc.m_pdDoc, nullptr);
}

TEST_F(Conversion, RefusedKindsAreNeverHandedOver) {
  for (const char* name : {"archive.ZIP", "font.ttf", "mail.eml", "README", "data.csv"}) m_tree.Write(name, "some text\n");
  m_refused.Add("CSV");
  for (const char* name : {"archive.ZIP", "font.ttf", "mail.eml", "README", "data.csv", "missing.txt"}) {
    EXPECT_FALSE(OpenConverted(name)) << name;
    EXPECT_EQ(m_doc.m_pdDoc, nullptr) << name;
  }
  // The refusal comes before the fallback too.
  EXPECT_FALSE(OpenConverted("archive.ZIP", "txt"));
}

// A fallback "txt" lays the file out as text; any other fallback is a second enumeration of the handlers.
TEST_F(Conversion, TheFallbackExtensionGetsASecondEnumeration) {
  m_tree.Write("server.log", "started\nstopped\n");
  EXPECT_FALSE(OpenConverted("server.log"));      // no handler lists "log"
  EXPECT_FALSE(OpenConverted("server.log", ""));  // an empty extension matches none
  ASSERT_TRUE(OpenConverted("server.log", "text"));
  EXPECT_EQ(m_doc.GetNumPages(), 1);
  ASSERT_TRUE(m_doc.SaveAs(N("by-handler.pdf")));
  EXPECT_NEAR(FirstWordLeft("by-handler.pdf"), 54, 1);
  ASSERT_TRUE(m_doc.OpenConvertedW(W("server.log").GetString(), u"TXT", m_refused));
  ASSERT_TRUE(m_doc.SaveAs(N("laid-out.pdf")));
  EXPECT_NEAR(FirstWordLeft("laid-out.pdf"), 10, 1);
  EXPECT_EQ(Lines(PdfText("laid-out.pdf")), (std::vector<std::string>{"started", "stopped"}));
}

TEST_F(Conversion, SaveAsFormatByExtensionOrIdentifier) {
  Copy("rl_report_multiline.pdf", "report.pdf");
  ASSERT_TRUE(m_doc.Open(N("report.pdf")));
  ASSERT_TRUE(m_doc.SaveAsFormat(N("report.txt"), nullptr));
  EXPECT_NE(m_tree.Read("report.txt").find("Quarterly Report Q1 2024"), std::string::npos);
  ASSERT_TRUE(m_doc.SaveAsFormatW(W("pages.img"), "PDFHOST.FROM-PDF.PNG"));  // the identifier, letter case ignored
  EXPECT_TRUE(m_tree.Exists("pages-3.img"));
  EXPECT_FALSE(m_doc.SaveAsFormat(N("report.docx"), nullptr));
  EXPECT_FALSE(m_doc.SaveAsFormat(N("report.txt"), "com.example.none"));
  EXPECT_FALSE(m_doc.SaveAsFormatW(CStringW(), nullptr));
  CAcrobatDoc empty;
  EXPECT_FALSE(empty.SaveAsFormat(N("empty.txt"), nullptr));
}

TEST_F(Conversion, TheExtensionsTheHostConverts) {
  CStringArray extensions;
  extensions.Add("stale");
  ASSERT_TRUE(GetToPdfExtensions(extensions));
  ASSERT_GE(extensions.GetSize(), 2);
  EXPECT_EQ(extensions[0], CString("txt"));
  EXPECT_EQ(extensions[1], CString("text"));
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i) EXPECT_NE(extensions[i], CString("stale"));
}

TEST_F(Conversion, ViewsOnFiles) {
  Copy("rl_report_multiline.pdf", "report.pdf");
  AVDoc view = OpenDocumentView(N("report.pdf"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(PDDocGetNumPages(AVDocGetPDDoc(view)), 3);
  AVDocClose(view, true);
  EXPECT_EQ(OpenDocumentViewW(W("missing.pdf")), nullptr);
  m_tree.Write("broken.pdf", "not a PDF");
  EXPECT_EQ(OpenDocumentView(N("broken.pdf")), nullptr);
  EXPECT_FALSE(OpenInViewer(N("broken.pdf")));
  EXPECT_FALSE(OpenInViewerW(W("missing.pdf")));
  EXPECT_TRUE(IsPdfOrPostScriptFile(N("report.pdf")));
}

ASBool CountQuad(void* count, ASInt32, ASFixedQuad) {
  ++*static_cast<int*>(count);
  return true;
}

// The file in a window at a page, zoom and view mode, the area selected as a graphic or as the words in it
// and scrolled into view, with drawing held off meanwhile; a host error leaves no window open.
TEST_F(Conversion, AreasShownAsGraphicOrTextSelections) {
  Copy("rl_report_multiline.pdf", "report.pdf");  // A4, three pages
  const size_t viewsBefore = host::ui::OpenViewCount();
  const ASFixedRect area{Int32ToFixed(72), Int32ToFixed(700), Int32ToFixed(300), Int32ToFixed(600)};
  AVDoc view = ShowAreaAsGraphicSelection(N("report.pdf"), 1, Int32ToFixed(2), area, PDUseThumbs);
  ASSERT_NE(view, nullptr);
  const host::ui::PageViewState& state = view->pageView.state;
  EXPECT_EQ(view->pageView.pageNum, 1);
  EXPECT_EQ(state.zoom, Int32ToFixed(2));
  EXPECT_EQ(view->viewMode, PDUseThumbs);
  EXPECT_EQ(AVDocGetSelectionType(view), ASAtomFromString("Bitmap"));
  ASSERT_NE(view->selection.data, nullptr);
  EXPECT_EQ(view->selection.data->rect.top, area.top);
  EXPECT_TRUE(view->selection.highlighted);
  EXPECT_TRUE(state.revealed);
  EXPECT_EQ(state.revealedRect.left, 144);  // at twice the size
  EXPECT_EQ(state.revealedRect.top, 284);   // 2 x (841.89 - 700)
  EXPECT_TRUE(state.revealFavorLeft && state.revealFavorTop);
  EXPECT_EQ(state.revealMargin, 40);
  EXPECT_EQ(state.operations, 1);
  EXPECT_EQ(state.openOperations, 0);
  AVDocClose(view, true);

  // No area: the page at the zoom, nothing selected.
  view = ShowAreaAsGraphicSelection(N("report.pdf"), 2, Int32ToFixed(1), ASFixedRect{}, PDUseNone);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->pageView.pageNum, 2);
  EXPECT_EQ(AVDocGetSelectionType(view), ASAtomNull);
  EXPECT_FALSE(view->pageView.state.revealed);
  AVDocClose(view, true);

  // The footer "Page 2 of 3" (pdftotext: x 274.6 to 320.7, y 805.4 to 813.8 from the top); "RPT000102" to
  // its right stays out.
  const ASFixedRect footer{Int32ToFixed(268), Int32ToFixed(40), Int32ToFixed(330), Int32ToFixed(25)};
  view = ShowAreaAsTextSelection(N("report.pdf"), 1, Int32ToFixed(1), footer, PDUseBookmarks, 1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->pageView.state.zoomType, 1);
  EXPECT_EQ(AVDocGetSelectionType(view), ASAtomFromString("Text"));
  const PDTextSelect text = static_cast<PDTextSelect>(AVDocGetSelection(view));
  int quads = 0;
  PDTextSelectEnumQuads(text, CountQuad, &quads);
  EXPECT_EQ(quads, 4);
  EXPECT_EQ(PDTextSelectGetPage(text), 1);
  EXPECT_TRUE(view->pageView.state.revealed);
  AVDocClose(view, true);

  // A page the file lacks, a view mode the host does not know, a missing file: no window, none left open.
  EXPECT_EQ(ShowAreaAsGraphicSelection(N("report.pdf"), 3, Int32ToFixed(1), area, PDUseNone), nullptr);
  EXPECT_EQ(ShowAreaAsTextSelection(N("report.pdf"), 0, Int32ToFixed(1), footer, 42, 0), nullptr);
  EXPECT_EQ(ShowAreaAsGraphicSelection(N("missing.pdf"), 0, Int32ToFixed(1), area, PDUseNone), nullptr);
  EXPECT_EQ(host::ui::OpenViewCount(), viewsBefore);
}

TEST_F(Conversion, ExtractSettingsGoToACabinetFile) {
  CExtractBySearchSettings settings;
  settings.SearchList = u"invoice";
  settings.MatchCase = true;
  ASSERT_TRUE(SaveExtractSettingsToFile(settings, W("extract.cab")));
  CExtractBySearchSettings read;
  ASSERT_TRUE(LoadExtractSettingsFromFile(read, W("extract.cab")));
  EXPECT_EQ(read.SearchList, CStringW(u"invoice"));
  EXPECT_TRUE(read.MatchCase);
  EXPECT_EQ(read.Prefix, CStringW());  // written empty, read as written
  EXPECT_FALSE(SaveExtractSettingsToFile(settings, W("no/such/folder/extract.cab")));
  EXPECT_FALSE(LoadExtractSettingsFromFile(read, W("missing.cab")));
}

}  // namespace
