// The filename-to-password table as text: what the editor writes reads back unchanged, and how typed
// lines become entries.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PluginHost.h"
#include "plugin/DlgEditLookupTable.h"
#include "resources/SecurityDialogIds.h"

namespace {

class LookupTableTest : public PluginHost {};

std::map<std::string, std::string> Entries(const CMapStringToString& table) {
  std::map<std::string, std::string> out;
  POSITION pos = table.GetStartPosition();
  while (pos != nullptr) {
    CString key, value;
    table.GetNextAssoc(pos, key, value);
    out[key.GetString()] = value.GetString();
  }
  return out;
}

TEST_F(LookupTableTest, EveryEntryReadsBackUnchangedThroughTheDialog) {
  const std::map<std::string, std::string> entries = {
      {"plain.pdf", "a\"b"},        {"c,d.pdf", "c,d"},       {"quote.pdf", "\"starts"},
      {"both.pdf", "x,\"y\",z"},     {"ends.pdf", "ends\""},   {"doubled.pdf", "\"\""},
      {"caf\xc3\xa9.pdf", "p\xc3\xa4ss"}, {"semi;colon.pdf", "tab\there"},
  };
  CMapStringToString table;
  for (const auto& e : entries) table.SetAt(e.first.c_str(), e.second.c_str());

  CDlgEditLookupTable dlg;
  dlg.m_pFileMapping = &table;
  std::string shown;
  QvUiSetDialogDriver(IDD_EDIT_LOOKUP_TABLE, [&](HWND h) {
    shown = QvUiText(h, IDC_LOOKUP_TABLE_TEXT);
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_NE(shown.find("plain.pdf, \"a\"\"b\"\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"c,d.pdf\", \"c,d\"\r\n"), std::string::npos) << shown;
  EXPECT_EQ(Entries(table), entries);
}

TEST_F(LookupTableTest, RandomTablesReadBackUnchanged) {
  // Fields drawn from the characters that matter to the reader: separators, quotes, blanks inside.
  const char alphabet[] = "ab,\"\" x;\t'\\";
  unsigned state = 12345;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  auto field = [&](bool fileName) {
    std::string text(1, fileName ? 'f' : 'p');  // never empty, never blank at the ends
    const unsigned length = next(8);
    for (unsigned i = 0; i < length; ++i) {
      char c = alphabet[next(sizeof alphabet - 1)];
      if (fileName && (c == '"' || c == '\\' || c == '\t')) c = ',';  // not allowed in file names
      text += c;
    }
    return text + (fileName ? ".pdf" : "!");
  };
  for (int round = 0; round < 300; ++round) {
    std::map<std::string, std::string> entries;
    const unsigned count = 1 + next(4);
    for (unsigned i = 0; i < count; ++i) entries[field(true)] = field(false);
    CMapStringToString table;
    for (const auto& e : entries) table.SetAt(e.first.c_str(), e.second.c_str());
    const CString text = CDlgEditLookupTable::FormatTable(table);
    CMapStringToString back;
    CDlgEditLookupTable::ParseTable(text, back);
    ASSERT_EQ(Entries(back), entries) << text.GetString();
  }
}

TEST_F(LookupTableTest, TypedLinesBecomeEntries) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"a.pdf, one\r\nb.pdf,two\n\n\rc.pdf ,  three  ", {{"a.pdf", "one"}, {"b.pdf", "two"}, {"c.pdf", "three"}}},
      // An unquoted comma splits the file name; a quoted one belongs to it.
      {"x,y.pdf, pw\r\n\"p,q.pdf\", pw", {{"x", "y.pdf"}, {"p,q.pdf", "pw"}}},
      {"only-one-field.pdf\r\n, no-name\r\nno-password.pdf, \r\n", {}},
      {"  Report.PDF  ,  Secret  ", {{"report.pdf", "Secret"}}},
      {"a.pdf, first\r\nA.PDF, second", {{"a.pdf", "second"}}},
      {"a.pdf, pw, extra, fields", {{"a.pdf", "pw"}}},
      {"bad<name>?.pdf, pw", {{"bad_name__.pdf", "pw"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CMapStringToString table;
    table.SetAt("stale.pdf", "gone");
    CDlgEditLookupTable::ParseTable(c.text, table);
    EXPECT_EQ(Entries(table), c.expected);
  }
  // A name cut to the longest valid length keeps none of the blanks the cut left at its end, so that the
  // table reads back the same through the dialog's text.
  CMapStringToString table;
  const std::string longName = std::string(236, 'a') + std::string(10, ' ') + "b.pdf";
  CDlgEditLookupTable::ParseTable((longName + ", pw").c_str(), table);
  EXPECT_EQ(Entries(table), (std::map<std::string, std::string>{{std::string(236, 'a'), "pw"}}));
}

TEST_F(LookupTableTest, CancelLeavesTheTableAlone) {
  CMapStringToString table;
  table.SetAt("a.pdf", "pw");
  CDlgEditLookupTable dlg;
  dlg.m_pFileMapping = &table;
  QvUiSetDialogDriver(IDD_EDIT_LOOKUP_TABLE, [](HWND h) {
    QvUiType(h, IDC_LOOKUP_TABLE_TEXT, "");
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(Entries(table), (std::map<std::string, std::string>{{"a.pdf", "pw"}}));
}

}  // namespace
