// The file conversions this host offers, found once per process: plain text to PDF (always), HTML to PDF
// through WeasyPrint, JPEG and PNG images to PDF through img2pdf and PostScript to PDF through Ghostscript
// (each only when the program is installed), and PDF to plain text (the word finder's words) and to PNG
// pages (poppler). Nothing else is offered: other kinds of file have no converter here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/engine/pdf/Document.h"

namespace host {
namespace conversion {

// What a converter tells while it works.
enum class ReportKind { Note = 0, Warning = 1, Error = 2 };
using Reporter = std::function<void(ReportKind kind, const std::string& message)>;

struct ToPdfConverter {
  std::string id;           // unique identifier
  std::string description;  // the kind of file it reads
  std::vector<std::string> extensions;
  // Writes a new PDF file at `output` from the file at `input` (Linux paths); false once it has reported why.
  std::function<bool(const std::string& input, const std::string& output, const Reporter& report)> convert;
};

struct FromPdfConverter {
  std::string id;
  std::string description;
  std::vector<std::string> extensions;
  // Writes the document as `output` (a Linux path; how pages map to files is the converter's); false once
  // it has reported why.
  std::function<bool(pdf::Document& doc, const std::string& output, const Reporter& report)> convert;
};

const std::vector<ToPdfConverter>& ToPdfConverters();
const std::vector<FromPdfConverter>& FromPdfConverters();
// Looks for the external programs again on the next call (tests change PATH).
void ResetConverters();

// Identifiers of the converters.
extern const char kTextToPdfId[];
extern const char kHtmlToPdfId[];
extern const char kImageToPdfId[];
extern const char kPostScriptToPdfId[];
extern const char kPdfToTextId[];
extern const char kPdfToPngId[];

}  // namespace conversion
}  // namespace host
