// Plain text given to the host's conversion to PDF, as an unattended run converts a ".txt" of its input
// folder: any bytes decode, lay out and are written, or are refused with a reason (too many pages); what
// is written is a PDF that QPDF reads with at least one page and no more than the limit.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "FuzzSupport.h"
#include "host/engine/conversion/TextToPdf.h"

// fontconfig keeps a block of its configuration for the life of the process.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string output = qvfuzz::PrivateUserFolders() + "/text.pdf";
  std::remove(output.c_str());
  try {
    host::conversion::WriteTextAsPdf(host::conversion::DecodePlainText(qvfuzz::Text(data, size)), output);
  } catch (const std::runtime_error&) {
    return 0;
  }
  QPDF pdf;
  pdf.processFile(output.c_str());
  const size_t pages = QPDFPageDocumentHelper(pdf).getAllPages().size();
  if (pages < 1 || pages > 10000) __builtin_trap();
  return 0;
}
