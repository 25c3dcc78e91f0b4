// Small PDF files made by the tests: one page with the given content stream, written by QPDF
// (optionally encrypted), and byte-level files: sound ones that QPDF's writer stumbles over, and
// damaged ones.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace hosttest {

// A one-page PDF (200 x 200 points, no resources) whose page content is `content`; encrypted with
// AES-256 when `userPassword` is not empty (permissions password "owner").
inline void WriteOnePagePdf(const std::string& path, const std::string& content,
                            const std::string& userPassword = std::string()) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle page = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
  page.replaceKey("/Contents", q.newStream(content));
  q.addPage(page, false);
  QPDFWriter w(q, path.c_str());
  w.setStaticID(true);
  if (!userPassword.empty()) {
    w.setR6EncryptionParameters(userPassword.c_str(), "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
  }
  w.write();
}

// A file that QPDF reads (its cross-reference table is rebuilt) but whose trailer names no catalog.
constexpr const char* kPdfWithoutRoot =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Page >>\nendobj\n"
    "trailer\n<< /Size 2 >>\n"
    "%%EOF\n";

// One object of a file written byte by byte.
struct RawObject {
  int number;
  int generation;
  std::string body;
};

// A PDF written byte by byte: each section's objects in order, then its cross-reference table and
// trailer (object 1 is the catalog; `trailerExtra` goes into every trailer). A later section is an
// incremental update of the earlier ones.
inline std::string RawPdf(const std::vector<std::vector<RawObject>>& sections, const std::string& trailerExtra = "") {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  char line[96];
  int size = 1;
  long previous = -1;
  for (const auto& section : sections) {
    std::vector<std::pair<const RawObject*, size_t>> offsets;
    for (const RawObject& object : section) {
      offsets.emplace_back(&object, out.size());
      std::snprintf(line, sizeof line, "%d %d obj\n", object.number, object.generation);
      out += line + object.body + "\nendobj\n";
      if (object.number >= size) size = object.number + 1;
    }
    const long xref = static_cast<long>(out.size());
    out += "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& entry : offsets) {
      std::snprintf(line, sizeof line, "%d 1\n%010zu %05d n \n", entry.first->number, entry.second, entry.first->generation);
      out += line;
    }
    std::snprintf(line, sizeof line, "trailer\n<< /Size %d /Root 1 0 R ", size);
    out += line + trailerExtra;
    if (previous >= 0) out += " /Prev " + std::to_string(previous);
    out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    previous = xref;
  }
  return out;
}

// A page under the page tree node 2.
inline RawObject RawPage(int number, int generation = 0, int parent = 2) {
  return {number, generation,
          "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 200 200] /Contents 9 0 R >>"};
}
// Its content: a line.
inline RawObject RawContent() { return {9, 0, "<< /Length 16 >>\nstream\n0 0 m 90 90 l S\nendstream"}; }

// Sound files.
inline std::string RawOnePagePdf(const std::string& trailerExtra = "") {
  return RawPdf({{{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                  RawPage(3), RawContent()}},
                trailerExtra);
}
// A string in the trailer: QPDF writes a linearized and encrypted form of it that does not read back.
inline std::string PdfWithTrailerString() { return RawOnePagePdf("/Source (scanner 7)"); }
// No pages: QPDF cannot linearize it.
inline std::string PdfWithoutPages() {
  return RawPdf({{{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"}}});
}
// Object 3 in generations 0 and 1 (an update reused its number), both pages: QPDF cannot linearize it.
inline std::string PdfWithTwoGenerations() {
  return RawPdf({{{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                  RawPage(3), RawContent()},
                 {{2, 0, "<< /Type /Pages /Kids [3 0 R 3 1 R] /Count 2 >>"}, RawPage(3, 1)}});
}

// Damaged files.
// A page tree node that is its own kid.
inline std::string PdfWithPageTreeLoop() {
  return RawPdf({{{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                  RawPage(3),
                  {4, 0, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>"},
                  RawContent()}});
}
// A page tree `depth` nodes deep with one page at the bottom.
inline std::string PdfWithDeepPageTree(int depth) {
  std::vector<RawObject> objects = {{1, 0, "<< /Type /Catalog /Pages 10 0 R >>"}, RawContent()};
  for (int i = 0; i < depth; ++i) {
    const int node = 10 + i;
    objects.push_back({node, 0, "<< /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R] /Count 1 >>"});
  }
  objects.push_back(RawPage(10 + depth, 0, 10 + depth - 1));
  return RawPdf({objects});
}

}  // namespace hosttest
