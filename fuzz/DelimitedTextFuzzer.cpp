// CSV and tab-delimited text as the lookup tables and data sources read it: every record of the file,
// the header's fields looked up, read again from the start, in both separators.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "foundation/DelimitedTextReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qvfuzz::PrivateUserFolders() + "/table.csv";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (WCHAR separator : {u',', u'\t'}) {
    try {
      CDelimitedTextReader reader;
      if (!reader.Open(CString(("Z:" + file).c_str()), separator)) continue;
      CStringWArray fields;
      int index = 0;
      reader.FindField(u"Password", false, index);
      for (int pass = 0; pass < 2; ++pass) {
        while (reader.ReadRecord(fields)) {
          CStringW field;
          if (fields.GetSize() > 0) reader.GetField(0, field);
        }
        reader.Restart();
      }
      CStringArray narrow;
      if (reader.Rewind())
        while (reader.ReadRecordA(narrow)) {
        }
    } catch (CException* e) {
      e->Delete();  // an index outside the header: the reader's documented refusal
    } catch (const CTextFileException&) {
    }
  }
  return 0;
}
