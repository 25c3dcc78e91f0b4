// The host's converters on real files: plain text laid out as PDF (checked with pdftotext), HTML, images
// and PostScript through the installed programs, a document written as text (against pdftotext's words)
// and as PNG pages, and the program runner's time limit.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <iterator>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "TempTree.h"
#include "host/engine/conversion/Converters.h"
#include "host/engine/conversion/ExternalProgram.h"
#include "host/engine/conversion/PdfExport.h"
#include "host/engine/conversion/TextToPdf.h"
#include "host/engine/pdf/Document.h"

// fontconfig leaks a block while it parses its configuration files (poppler's rendering loads it), outside
// anything this program holds.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace conversion = host::conversion;

namespace {

const conversion::ToPdfConverter* ToPdf(const std::string& id) {
  for (const auto& c : conversion::ToPdfConverters())
    if (c.id == id) return &c;
  return nullptr;
}

const conversion::FromPdfConverter* FromPdf(const std::string& id) {
  for (const auto& c : conversion::FromPdfConverters())
    if (c.id == id) return &c;
  return nullptr;
}

struct Reports {
  conversion::Reporter Sink() {
    return [this](conversion::ReportKind kind, const std::string& text) { lines.push_back({kind, text}); };
  }
  bool Has(conversion::ReportKind kind, const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.first == kind && l.second.find(part) != std::string::npos; });
  }
  std::vector<std::pair<conversion::ReportKind, std::string>> lines;
};

std::string PdfText(const std::string& path) { return qvtest::RunProgram({"pdftotext", "-layout", path, "-"}).output; }

int PageCount(const std::string& path) {
  const std::string info = qvtest::RunProgram({"pdfinfo", path}).output;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The left edge of the first word of that text, as pdftotext -bbox gives it; -1 when it is not there.
double WordLeft(const std::string& path, const std::string& word) {
  const std::string boxes = qvtest::RunProgram({"pdftotext", "-bbox", path, "-"}).output;
  const size_t at = boxes.find(">" + word + "</word>");
  if (at == std::string::npos) return -1;
  const size_t x = boxes.rfind("xMin=\"", at);
  return x == std::string::npos ? -1 : std::atof(boxes.c_str() + x + 6);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

void OpenFixture(host::pdf::Document& doc, const qvtest::TempTree& tree, const std::string& name) {
  tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("pdf/" + name)));
  doc.path = tree.Linux(name);
  host::pdf::Load(doc, host::pdf::ReadFile(doc.path, std::string(), true));
}

TEST(TextToPdf, DecodesByMarkThenUtf8ThenWindows1252) {
  const std::vector<std::pair<std::string, std::u32string>> cases = {
      {"plain ASCII", U"plain ASCII"},
      {"\xEF\xBB\xBF" "caf\xC3\xA9 \xCE\xB1", U"caf\u00E9 \u03B1"},
      {"caf\xE9 \x80 \x81", U"caf\u00E9 \u20AC \uFFFD"},  // not UTF-8: Windows-1252
      {std::string("\xFF\xFE" "a\0\xB1\x03", 6), U"a\u03B1"},
      {std::string("\xFE\xFF\xD8\x3D\xDE\x00\xD8\x00", 8), U"\U0001F600\uFFFD"},  // a pair, then a lone surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(conversion::DecodePlainText(c.first), c.second) << c.first;
}

TEST(TextToPdf, LaysOutLinesWrapsLongOnesAndBreaksPages) {
  qvtest::TempTree tree;
  std::string text = "First line\tafter a tab\r\nGreek \xCE\xB1\xCE\xB2\xCE\xB3 and Cyrillic \xD0\xB6\xD0\xB7\n";
  text += std::string(100, 'x') + "\n";  // wider than the page: wrapped
  text += "emoji \xF0\x9F\x98\x80 end\n";
  text += "before the break\fon page two\n";
  for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + "\n";  // overflows page two
  tree.Write("in.txt", text);
  Reports reports;
  const conversion::ToPdfConverter* converter = ToPdf(conversion::kTextToPdfId);
  ASSERT_NE(converter, nullptr);
  ASSERT_TRUE(converter->convert(tree.Linux("in.txt"), tree.Linux("out.pdf"), reports.Sink()));
  EXPECT_TRUE(reports.lines.empty());
  EXPECT_TRUE(qvtest::QpdfCheck(tree.Linux("out.pdf")));
  EXPECT_EQ(PageCount(tree.Linux("out.pdf")), 3);
  const std::string out = PdfText(tree.Linux("out.pdf"));
  EXPECT_NEAR(WordLeft(tree.Linux("out.pdf"), "after"), 54 + 16 * 6.02, 0.5);  // the tab reaches column 16
  EXPECT_NE(out.find("Greek \xCE\xB1\xCE\xB2\xCE\xB3 and Cyrillic \xD0\xB6\xD0\xB7"), std::string::npos);
  EXPECT_NE(out.find("emoji ? end"), std::string::npos);  // outside the font's plane
  const std::vector<std::string> words = Words(out);
  const auto x = std::find_if(words.begin(), words.end(), [](const std::string& w) { return w[0] == 'x'; });
  ASSERT_NE(x, words.end());
  EXPECT_EQ(x->size() + (x + 1)->size(), 100u);  // one run of x, cut in two
  EXPECT_LT(x->size(), 100u);
  const size_t pageTwo = out.find('\f');
  ASSERT_NE(pageTwo, std::string::npos);
  EXPECT_LT(out.find("before the break"), pageTwo);
  EXPECT_GT(out.find("on page two"), pageTwo);
  EXPECT_GT(out.find("row 60"), out.find('\f', pageTwo + 1));  // a full page continues on the next
}

TEST(TextToPdf, EmptyFileGivesOneBlankPage) {
  qvtest::TempTree tree;
  tree.Write("empty.txt", "");
  Reports reports;
  ASSERT_TRUE(ToPdf(conversion::kTextToPdfId)->convert(tree.Linux("empty.txt"), tree.Linux("out.pdf"), reports.Sink()));
  EXPECT_EQ(PageCount(tree.Linux("out.pdf")), 1);
}

// Form feeds in a row make one break, and none at the start or the end makes an empty page; pages are
// told apart by the page text pdftotext gives.
TEST(TextToPdf, FormFeedsInARowMakeOneBreak) {
  struct Case {
    std::string text;
    std::vector<std::string> pages;
  };
  const std::vector<Case> cases = {
      {"one\f\f\ftwo", {"one", "two"}},
      {"\f\fone", {"one"}},
      {"one\ftwo\f", {"one", "two"}},
      {"one\n\f\ntwo", {"one", "two"}},  // the blank line belongs to page two
      {std::string(256 * 1024, '\f'), {""}},
  };
  for (const Case& c : cases) {
    qvtest::TempTree tree;
    tree.Write("in.txt", c.text);
    Reports reports;
    ASSERT_TRUE(ToPdf(conversion::kTextToPdfId)->convert(tree.Linux("in.txt"), tree.Linux("out.pdf"), reports.Sink()));
    std::vector<std::string> pages;
    std::istringstream text(PdfText(tree.Linux("out.pdf")));
    for (std::string page; std::getline(text, page, '\f');) {
      const std::vector<std::string> words = Words(page);
      pages.push_back(words.empty() ? "" : words.front());
    }
    EXPECT_EQ(pages, c.pages) << c.text.substr(0, 20);
  }
}

TEST(TextToPdf, TextOfTooManyPagesIsRefused) {
  qvtest::TempTree tree;
  std::string text;
  for (int i = 0; i < 10001; ++i) text += "x\f";
  tree.Write("in.txt", text);
  Reports reports;
  EXPECT_FALSE(ToPdf(conversion::kTextToPdfId)->convert(tree.Linux("in.txt"), tree.Linux("out.pdf"), reports.Sink()));
  EXPECT_TRUE(reports.Has(conversion::ReportKind::Error, "more than 10000 pages")) << reports.lines.size();
  EXPECT_FALSE(tree.Exists("out.pdf"));
}

TEST(TextToPdf, MissingInputIsReportedAsAnError) {
  qvtest::TempTree tree;
  Reports reports;
  EXPECT_FALSE(ToPdf(conversion::kTextToPdfId)->convert(tree.Linux("none.txt"), tree.Linux("out.pdf"), reports.Sink()));
  EXPECT_TRUE(reports.Has(conversion::ReportKind::Error, "could not be read"));
}

TEST(ProgramConverters, HtmlThroughWeasyPrint) {
  const conversion::ToPdfConverter* converter = ToPdf(conversion::kHtmlToPdfId);
  if (!converter) GTEST_SKIP() << "weasyprint is not installed";
  qvtest::TempTree tree;
  tree.Write("page.htm", "<html><body><h1>Quarterly figures</h1><p>Revenue grew by 12 percent.</p></body></html>");
  Reports reports;
  ASSERT_TRUE(converter->convert(tree.Linux("page.htm"), tree.Linux("out.pdf"), reports.Sink()));
  const std::string out = PdfText(tree.Linux("out.pdf"));
  EXPECT_NE(out.find("Quarterly figures"), std::string::npos) << out;
  EXPECT_NE(out.find("Revenue grew by 12 percent."), std::string::npos);
}

TEST(ProgramConverters, JpegAndPngThroughImg2pdf) {
  const conversion::ToPdfConverter* converter = ToPdf(conversion::kImageToPdfId);
  if (!converter) GTEST_SKIP() << "img2pdf is not installed";
  qvtest::TempTree tree;
  tree.Write("in.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/rl_attachment.pdf")));
  for (const std::string kind : {"png", "jpeg"}) {
    ASSERT_EQ(qvtest::RunProgram({"pdftoppm", "-" + kind, "-r", "30", "-singlefile", tree.Linux("in.pdf"), tree.Linux("img")}).exitCode, 0);
    const std::string image = tree.Linux(kind == "png" ? "img.png" : "img.jpg");
    Reports reports;
    ASSERT_TRUE(converter->convert(image, tree.Linux(kind + ".pdf"), reports.Sink())) << kind;
    EXPECT_EQ(PageCount(tree.Linux(kind + ".pdf")), 1);
    const std::string images = qvtest::RunProgram({"pdfimages", "-list", tree.Linux(kind + ".pdf")}).output;
    EXPECT_NE(images.find(kind == "png" ? "image" : "jpeg"), std::string::npos) << images;
  }
}

// Ghostscript writes the pages a PostScript program prints; a program that fails is reported with
// Ghostscript's exit code, and a '%' in the output name is a plain character.
TEST(ProgramConverters, PostScriptThroughGhostscript) {
  const conversion::ToPdfConverter* converter = ToPdf(conversion::kPostScriptToPdfId);
  if (!converter) GTEST_SKIP() << "Ghostscript is not installed";
  EXPECT_EQ(converter->extensions, std::vector<std::string>{"ps"});
  qvtest::TempTree tree;
  tree.Write("report.ps",
             "%!PS-Adobe-3.0\n/Times-Roman findfont 16 scalefont setfont\n"
             "72 720 moveto (Quarterly figures in PostScript) show showpage\n"
             "72 720 moveto (Appendix) show showpage\n");
  Reports reports;
  ASSERT_TRUE(converter->convert(tree.Linux("report.ps"), tree.Linux("100%d.pdf"), reports.Sink()));
  EXPECT_TRUE(qvtest::QpdfCheck(tree.Linux("100%d.pdf")));
  EXPECT_EQ(PageCount(tree.Linux("100%d.pdf")), 2);
  const std::string out = PdfText(tree.Linux("100%d.pdf"));
  EXPECT_NE(out.find("Quarterly figures in PostScript"), std::string::npos) << out;
  EXPECT_NE(out.find("Appendix"), std::string::npos);

  tree.Write("broken.ps", "%!PS-Adobe-3.0\n72 720 moveto (unclosed show\n");
  Reports failed;
  EXPECT_FALSE(converter->convert(tree.Linux("broken.ps"), tree.Linux("broken.pdf"), failed.Sink()));
  EXPECT_TRUE(failed.Has(conversion::ReportKind::Error, "ended with exit code")) << ::testing::PrintToString(failed.lines);
}

TEST(ProgramConverters, AFailingProgramReportsItsOutputAndExitCode) {
  const conversion::ToPdfConverter* converter = ToPdf(conversion::kImageToPdfId);
  if (!converter) GTEST_SKIP() << "img2pdf is not installed";
  qvtest::TempTree tree;
  tree.Write("fake.png", "this is text, not an image");
  Reports reports;
  EXPECT_FALSE(converter->convert(tree.Linux("fake.png"), tree.Linux("out.pdf"), reports.Sink()));
  EXPECT_TRUE(reports.Has(conversion::ReportKind::Error, "ended with exit code"));
  EXPECT_TRUE(std::any_of(reports.lines.begin(), reports.lines.end(),
                          [](const auto& l) { return l.first == conversion::ReportKind::Warning; }));
}

TEST(ProgramConverters, ProgramsAreOfferedOnlyWhenInstalled) {
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  qvtest::TempTree empty;
  setenv("PATH", empty.Path().c_str(), 1);
  conversion::ResetConverters();
  std::vector<std::string> ids;
  for (const auto& c : conversion::ToPdfConverters()) ids.push_back(c.id);
  setenv("PATH", saved.c_str(), 1);
  conversion::ResetConverters();
  EXPECT_EQ(ids, std::vector<std::string>{conversion::kTextToPdfId});
  ASSERT_EQ(conversion::FromPdfConverters().size(), 2u);
}

TEST(PdfExport, TextHasTheWordsPdftotextFindsPageByPage) {
  qvtest::TempTree tree;
  host::pdf::Document doc;
  OpenFixture(doc, tree, "rl_report_multiline.pdf");
  const std::string text = conversion::DocumentText(doc);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);
  const std::string oracle = qvtest::RunProgram({"pdftotext", tree.Linux("rl_report_multiline.pdf"), "-"}).output;
  // pdftotext joins a word hyphenated at a line end; the words of the file keep the hyphen.
  std::string joined = text;
  for (size_t at = joined.find("-\n"); at != std::string::npos; at = joined.find("-\n", at)) joined.erase(at, 2);
  std::vector<std::string> ours = Words(joined), theirs = Words(oracle);
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  std::vector<std::string> onlyOurs, onlyTheirs;
  std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
  std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
  EXPECT_TRUE(onlyOurs.empty() && onlyTheirs.empty()) << ::testing::PrintToString(onlyOurs) << " / " << ::testing::PrintToString(onlyTheirs) << text;
  EXPECT_NE(text.find("keep the inter-\nnational orders"), std::string::npos);
  EXPECT_NE(text.find("\nPage 1 of 3 RPT000101\n\f"), std::string::npos);
}

TEST(PdfExport, PngPagesGoToNumberedFilesAtTheResolution) {
  EXPECT_EQ(conversion::PageImagePaths("/t/out.png", 1), std::vector<std::string>{"/t/out.png"});
  EXPECT_EQ(conversion::PageImagePaths("/t.d/out", 2), (std::vector<std::string>{"/t.d/out-1", "/t.d/out-2"}));
  qvtest::TempTree tree;
  host::pdf::Document doc;
  OpenFixture(doc, tree, "qpdf_rotate_0_90_180_270.pdf");
  Reports reports;
  ASSERT_TRUE(FromPdf(conversion::kPdfToPngId)->convert(doc, tree.Linux("pages.png"), reports.Sink()));
  const std::string first = tree.Read("pages-1.png");
  const std::string second = tree.Read("pages-2.png");
  EXPECT_TRUE(tree.Exists("pages-4.png"));
  EXPECT_FALSE(tree.Exists("pages.png"));
  const auto a = PngSize(first), b = PngSize(second);
  EXPECT_GT(a.first, 0);
  EXPECT_EQ(a.first, b.second);  // page 2 is turned by 90 degrees
  EXPECT_EQ(a.second, b.first);
}

TEST(PdfExport, AnUnwritableTargetIsReported) {
  qvtest::TempTree tree;
  host::pdf::Document doc;
  OpenFixture(doc, tree, "rl_attachment.pdf");
  Reports reports;
  EXPECT_FALSE(FromPdf(conversion::kPdfToTextId)->convert(doc, tree.Linux("missing/out.txt"), reports.Sink()));
  EXPECT_FALSE(FromPdf(conversion::kPdfToPngId)->convert(doc, tree.Linux("missing/out.png"), reports.Sink()));
  EXPECT_TRUE(reports.Has(conversion::ReportKind::Error, "could not be written"));
}

TEST(ExternalProgram, StopsAProgramThatRunsTooLong) {
  const auto start = std::chrono::steady_clock::now();
  const conversion::ProgramRun run = conversion::RunProgram({"/bin/sleep", "20"}, 1);
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(run.timedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const conversion::ProgramRun missing = conversion::RunProgram({"/nonexistent/program"}, 1);
  EXPECT_FALSE(missing.started);
}

}  // namespace
