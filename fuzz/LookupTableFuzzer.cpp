// The password lookup table as typed into its dialog ("file name, password" lines, quotes around a field
// with a comma or a quote): any text reads into a table, and the table written back as the dialog shows
// it reads into the same table.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "plugin/DlgEditLookupTable.h"

namespace {

std::map<std::string, std::string> Entries(const CMapStringToString& table) {
  std::map<std::string, std::string> out;
  for (POSITION pos = table.GetStartPosition(); pos;) {
    CString name, password;
    table.GetNextAssoc(pos, name, password);
    out[name.GetString()] = password.GetString();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CDlgEditLookupTable::kMaxTextLength) return 0;  // the edit control takes no more
  CMapStringToString table;
  CDlgEditLookupTable::ParseTable(CString(qvfuzz::Text(data, size).c_str()), table);
  CMapStringToString again;
  CDlgEditLookupTable::ParseTable(CDlgEditLookupTable::FormatTable(table), again);
  if (Entries(again) != Entries(table)) __builtin_trap();
  return 0;
}
