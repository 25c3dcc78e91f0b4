#include "host/engine/conversion/Converters.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "host/engine/conversion/ExternalProgram.h"
#include "host/engine/conversion/PdfExport.h"
#include "host/engine/conversion/TextToPdf.h"
#include "platform/win/WinProcess.h"

namespace host {
namespace conversion {

const char kTextToPdfId[] = "pdfhost.to-pdf.text";
const char kHtmlToPdfId[] = "pdfhost.to-pdf.html";
const char kImageToPdfId[] = "pdfhost.to-pdf.image";
const char kPostScriptToPdfId[] = "pdfhost.to-pdf.postscript";
const char kPdfToTextId[] = "pdfhost.from-pdf.text";
const char kPdfToPngId[] = "pdfhost.from-pdf.png";

namespace {

constexpr int kProgramTimeoutSeconds = 300;
constexpr int kImageDpi = 150;
constexpr std::streamoff kMaxTextBytes = 64 << 20;

struct Registry {
  std::vector<ToPdfConverter> toPdf;
  std::vector<FromPdfConverter> fromPdf;
};

std::unique_ptr<Registry>& Instance() {
  static std::unique_ptr<Registry> registry;
  return registry;
}

// Runs a work step that reports its failure by an exception.
template <class Work>
bool Reported(const Reporter& report, Work&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    report(ReportKind::Error, e.what());
    return false;
  }
}

// Each line the program wrote to its error output becomes a warning; a failure an error.
bool RunConverterProgram(const std::vector<std::string>& argv, const std::string& output, const Reporter& report) {
  const ProgramRun run = RunProgram(argv, kProgramTimeoutSeconds);
  std::istringstream lines(run.errorOutput);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) report(ReportKind::Warning, line);
  const std::string program = argv.front();
  if (!run.started) {
    report(ReportKind::Error, program + " could not be started.");
    return false;
  }
  if (run.timedOut) {
    report(ReportKind::Error, program + " did not finish within " + std::to_string(kProgramTimeoutSeconds) + " seconds.");
    return false;
  }
  if (run.exitCode != 0) {
    report(ReportKind::Error, program + " ended with exit code " + std::to_string(run.exitCode) + ".");
    return false;
  }
  std::ifstream written(output, std::ios::binary);
  if (!written || written.peek() == std::ifstream::traits_type::eof()) {
    report(ReportKind::Error, program + " wrote no output.");
    return false;
  }
  return true;
}

std::unique_ptr<Registry> Discover() {
  auto registry = std::make_unique<Registry>();
  registry->toPdf.push_back({kTextToPdfId, "Plain text", {"txt", "text"},
                             [](const std::string& input, const std::string& output, const Reporter& report) {
                               return Reported(report, [&] {
                                 std::ifstream in(input, std::ios::binary | std::ios::ate);
                                 if (!in) throw std::runtime_error("The text file could not be read.");
                                 // More text than the page limit holds is refused before it is read.
                                 if (in.tellg() > kMaxTextBytes)
                                   throw std::runtime_error("The text file is larger than 64 MB; it is not converted.");
                                 in.seekg(0);
                                 const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                                 WriteTextAsPdf(DecodePlainText(bytes), output);
                               });
                             }});
  const std::string weasyprint = QvFindProgram("weasyprint");
  if (!weasyprint.empty()) {
    registry->toPdf.push_back({kHtmlToPdfId, "HTML", {"html", "htm"},
                               [weasyprint](const std::string& input, const std::string& output, const Reporter& report) {
                                 return RunConverterProgram({weasyprint, "--", input, output}, output, report);
                               }});
  }
  const std::string img2pdf = QvFindProgram("img2pdf");
  if (!img2pdf.empty()) {
    registry->toPdf.push_back({kImageToPdfId, "JPEG and PNG images", {"jpg", "jpeg", "png"},
                               [img2pdf](const std::string& input, const std::string& output, const Reporter& report) {
                                 return RunConverterProgram({img2pdf, "--output", output, "--", input}, output, report);
                               }});
  }
  // Ghostscript's PDF writer, as ps2pdf runs it; the output name doubles '%', which Ghostscript reads
  // as a page-number field.
  const std::string gs = QvFindProgram("gs");
  if (!gs.empty()) {
    registry->toPdf.push_back({kPostScriptToPdfId, "PostScript", {"ps"},
                               [gs](const std::string& input, const std::string& output, const Reporter& report) {
                                 std::string target;
                                 for (char c : output) target += c == '%' ? std::string("%%") : std::string(1, c);
                                 return RunConverterProgram({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                                             "-sDEVICE=pdfwrite", "-sOutputFile=" + target, "-f", input},
                                                            output, report);
                               }});
  }
  registry->fromPdf.push_back({kPdfToTextId, "Plain text", {"txt"},
                               [](pdf::Document& doc, const std::string& output, const Reporter& report) {
                                 return Reported(report, [&] {
                                   const std::string text = DocumentText(doc);
                                   std::ofstream out(output, std::ios::binary | std::ios::trunc);
                                   if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
                                     throw std::runtime_error("The text could not be written.");
                                 });
                               }});
  registry->fromPdf.push_back({kPdfToPngId, "PNG images of the pages", {"png"},
                               [](pdf::Document& doc, const std::string& output, const Reporter& report) {
                                 return Reported(report, [&] { WritePagesAsPng(doc, output, kImageDpi); });
                               }});
  return registry;
}

Registry& Current() {
  std::unique_ptr<Registry>& registry = Instance();
  if (!registry) registry = Discover();
  return *registry;
}

}  // namespace

const std::vector<ToPdfConverter>& ToPdfConverters() { return Current().toPdf; }
const std::vector<FromPdfConverter>& FromPdfConverters() { return Current().fromPdf; }
void ResetConverters() { Instance().reset(); }

}  // namespace conversion
}  // namespace host
