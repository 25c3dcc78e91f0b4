// Small PDF files made by the tests: one page with the given content stream, written by QPDF
// (optionally encrypted), and byte-level files QPDF reads but cannot use.
#pragma once

#include <string>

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

}  // namespace hosttest
