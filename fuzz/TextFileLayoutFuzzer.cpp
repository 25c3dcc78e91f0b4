// Fuzz target: a text file opened as a document, as the insertion of files converts it: laid out by the
// document model itself (no byte-order mark) or by the host's text handler (a mark, or nothing to lay
// out). Both must end in a document or in false; the document's text is read back through the words of
// its first page.
#include <cstdint>

#include "FuzzSupport.h"
#include "document/AcrobatDoc.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/PathMap.h"

namespace {

void ReadFirstPageWords(PDDoc doc) {
  PDWordFinder finder = PDDocCreateWordFinderUCS(doc, 0, 0, nullptr);
  PDWord first = nullptr;
  ASInt32 count = 0;
  PDWordFinderAcquireWordList(finder, 0, &first, nullptr, nullptr, &count);
  PDWordFinderReleaseWordList(finder, 0);
  PDWordFinderDestroy(finder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::PrivateUserFolders();
  qvfuzz::ImportHostTables();
  qvfuzz::InputFile input(data, size, ".txt");
  if (input.Path().empty()) return 0;
  CAcrobatDoc doc;
  if (doc.OpenConverted(QvLinuxToWindowsPathA(input.Path()).c_str(), nullptr, CStringArray()) && doc.GetNumPages() > 0) {
    try {
      ReadFirstPageWords(doc.m_pdDoc);
    } catch (const HostException&) {
    }
  }
  return 0;
}
