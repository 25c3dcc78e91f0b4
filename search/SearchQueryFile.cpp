#include "search/SearchQueryFile.h"

#include "foundation/DelimitedTextReader.h"
#include "foundation/Escaping.h"
#include "foundation/RegularExpression.h"
#include "foundation/StringEscaping.h"

namespace {

// A yes/no directive: the whole trimmed field, case ignored.
bool ReadSwitch(const CStringW& field, const char16_t* name, bool& value) {
  CStringW text = field;
  text.Trim();
  const CStringW yes = CStringW(name) + u"=yes", no = CStringW(name) + u"=no";
  if (text.CompareNoCase(yes) == 0) {
    value = true;
    return true;
  }
  if (text.CompareNoCase(no) == 0) {
    value = false;
    return true;
  }
  return false;
}

}  // namespace

bool ReadSearchQueryFile(const CSearchQueryOptions& options, CHighlightTextArray& items, bool& matchCase,
                         bool& wholeWords) {
  matchCase = options.MatchCase;
  wholeWords = options.WholeWords;
  CDelimitedTextReader reader;
  if (!reader.OpenW(options.QueryFile, options.Separator) || !reader.Rewind()) return false;
  CRegularExpression colorDirective, headerDirective;
  colorDirective.CompileW(u"^color=([A-Z0-9]+)");
  headerDirective.CompileW(u"^header=([^\\r\\n]+)");
  COLORREF colour = options.Colour;
  CStringW author;
  CStringWArray fields;
  while (reader.ReadRecord(fields)) {
    if (fields.GetSize() == 0) continue;
    if (fields.GetSize() == 1) {
      CStringW value;
      if (colorDirective.GetGroupW(fields[0], 0, 1, value)) {
        colour = ParseHexColor(CString(value));
      } else if (headerDirective.GetGroupW(fields[0], 0, 1, value)) {
        author = value;
      } else if (!ReadSwitch(fields[0], u"matchcase", matchCase)) {
        ReadSwitch(fields[0], u"wholewords", wholeWords);
      }
      continue;
    }
    CHighlightText item;
    item.Text = fields[0];
    if (!author.IsEmpty()) {
      // Braces and commas would end the inline option early.
      CStringW escaped = author;
      EncodeCharAsEntityW(u'}', escaped);
      EncodeCharAsEntityW(u',', escaped);
      item.Text += u",{author:" + escaped + u"}";
    }
    item.Color = static_cast<int>(colour);
    item.PageNum = -1;
    for (INT_PTR i = 1; i < fields.GetSize(); ++i) {
      if (i > 1) item.Note += u";";
      item.Note += fields[i];
    }
    EncodeCharAsEntityW(u',', item.Note);
    items.Add(item);
  }
  return true;
}
