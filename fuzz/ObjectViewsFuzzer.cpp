// Fuzz target: objects read one at a time out of an object stream. The bytes are an object stream's data
// (after two bytes for its /N and /First) in a file whose cross-reference stream places objects 5 to 8 in
// it and whose form lists them as fields. Each object, and what the field readers make of it, must read
// through views as QPDF reads it in a second instance of the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/FormFields.h"
#include "host/engine/pdf/ObjectViews.h"
#include "testkit/ObjectStreamPdf.h"

namespace {

namespace pdf = host::pdf;

void Fail(int number, const char* what) {
  std::fprintf(stderr, "object views: object %d: %s\n", number, what);
  std::abort();
}

void Read(pdf::Document& doc, const std::string& bytes) {
  auto q = std::make_shared<QPDF>();
  q->setSuppressWarnings(true);
  q->setAttemptRecovery(true);
  q->processMemoryFile("fuzz.pdf", bytes.data(), bytes.size());
  pdf::Load(doc, q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  qvtest::ObjectStreamPdf file;
  file.plain = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R] >> >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> >>"};
  file.compressed = {"null", "null", "null", "null"};
  file.raw = true;
  file.rawCount = data[0] % 8;
  file.rawFirst = data[1];
  file.rawData.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string bytes = file.Bytes();
  try {
    pdf::Document viewed;
    pdf::Document plain;
    Read(viewed, bytes);
    Read(plain, bytes);
    pdf::UseObjectViews(viewed);
    for (int n = 5; n <= 8; ++n) {
      QPDFObjectHandle mine = viewed.Qpdf().getObject(n, 0);
      QPDFObjectHandle theirs = plain.Qpdf().getObject(n, 0);
      if (pdf::IsFieldDict(mine, &viewed) != pdf::IsFieldDict(theirs)) Fail(n, "field or not");
      if (pdf::FieldFullName(mine, &viewed) != pdf::FieldFullName(theirs)) Fail(n, "full name");
      if (pdf::FieldFlags(mine, &viewed) != pdf::FieldFlags(theirs)) Fail(n, "flags");
      if (pdf::IsTerminalField(mine, &viewed) != pdf::IsTerminalField(theirs)) Fail(n, "terminal or not");
      if (pdf::ReadView(viewed, mine).unparseResolved() != theirs.unparseResolved()) Fail(n, "the object");
    }
  } catch (const host::Error&) {
    // An unreadable file: the host reports it; nothing to check.
  } catch (const std::exception&) {
  }
  return 0;
}
