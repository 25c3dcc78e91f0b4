// Small PDF files made by the tests: one page with the given content stream, written by QPDF
// (optionally encrypted), and byte-level files: sound ones that QPDF's writer stumbles over, and
// damaged ones.
#pragma once

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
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

// A one-page RC4 file whose encryption dictionary is wrong about its key: revision 2 (40-bit keys) with
// /Length 128, while its strings and streams were encrypted with the 128-bit key of revision 3. Readers
// follow the revision, so they decrypt it with the wrong key and its compressed page content does not
// decode. Both passwords are empty: it opens with full access. `content` uses the font /F1 (Helvetica).
inline std::string PdfWithWrongKeyLength(const std::string& content) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
      "/BaseFont /Helvetica >> >> >> >>"));
  page.replaceKey("/Contents", q.newStream(content));
  q.addPage(page, false);
  auto write = [&](bool revision3) {
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStaticID(true);
    w.setObjectStreamMode(qpdf_o_disable);
    if (revision3) {
      w.setR3EncryptionParametersInsecure("", "", true, true, true, true, true, true, qpdf_r3p_full);
    } else {
      w.setR2EncryptionParametersInsecure("", "", true, true, true, true);
    }
    w.write();
    std::shared_ptr<Buffer> bytes = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
  };
  std::string file = write(true);
  const std::string revision2 = write(false);
  // The revision 2 dictionary's password values (same /ID, same /P) under the revision 3 file's key
  // length; the hexadecimal strings have the same size, so no offset moves.
  for (const char* key : {"/O", "/U", "/P", "/ID"}) {
    const std::regex value(std::string(key) + " (<[0-9a-f]+>|-?[0-9]+|\\[<[0-9a-f]+><[0-9a-f]+>\\])");
    std::smatch from, to;
    if (!std::regex_search(revision2, from, value) || !std::regex_search(file, to, value) ||
        from.length(1) != to.length(1)) {
      throw std::runtime_error(std::string("unexpected ") + key + " in a written encryption dictionary");
    }
    if (std::string(key) == "/P" || std::string(key) == "/ID") {
      if (from.str(1) != to.str(1)) throw std::runtime_error(std::string(key) + " differs between the revisions");
      continue;
    }
    file.replace(static_cast<size_t>(to.position(1)), static_cast<size_t>(to.length(1)), from.str(1));
  }
  for (const auto& change : {std::make_pair("/R 3 ", "/R 2 "), std::make_pair("/V 2 ", "/V 1 ")}) {
    const size_t at = file.find(change.first);
    if (at == std::string::npos) throw std::runtime_error(std::string("no ") + change.first);
    file.replace(at, 5, change.second);
  }
  return file;
}

// What QPDF itself says when it cannot read the file (repair allowed) and its pages; empty when it can.
inline std::string QpdfReadFailure(const std::string& path) {
  QPDF q;
  q.setSuppressWarnings(true);
  try {
    q.processFile(path.c_str());
    q.getAllPages();
  } catch (const QPDFExc& e) {
    return e.getMessageDetail();
  }
  return std::string();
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
