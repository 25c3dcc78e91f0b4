// Query files as search-and-comment reads them: every record a term or a directive, in both separators.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "foundation/TextFile.h"
#include "platform/win/Utf.h"
#include "search/SearchQueryFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qvfuzz::PrivateUserFolders() + "/queries.txt";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (WCHAR separator : {u',', u'\t'}) {
    CSearchQueryOptions options;
    options.Separator = separator;
    options.QueryFile = CStringW(QvUtf8ToUtf16("Z:" + file).c_str());
    CHighlightTextArray items;
    bool matchCase = false, wholeWords = false;
    try {
      ReadSearchQueryFile(options, items, matchCase, wholeWords);
    } catch (const CTextFileException&) {
    }
  }
  return 0;
}
