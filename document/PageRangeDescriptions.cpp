// Page-range descriptions parsed into ranges, and ranges and queries described in one readable line.
#include <cstdio>

#include "document/PageRanges.h"
#include "foundation/KeyTextTable.h"
#include "foundation/StringParser.h"
#include "page/PageTests.h"

namespace {

CStringW Table(const char* key, const char* defaultText) { return CStringW(CString(GetTableString(key, defaultText))); }

CStringW Quoted(const CStringW& text) { return u"\"" + text + u"\""; }

bool AppendQueryRange(CGroupOfPageRanges& output, const CString& pattern, bool regExp) {
  if (pattern.IsEmpty()) return false;
  CRangeOfPages range;
  range.Query.Enable = true;
  range.Query.Target = 1;
  range.Query.FirstPageQuery.Pattern = CStringW(pattern);
  range.Query.FirstPageQuery.UseRegExp = regExp;
  range.Query.FirstPageQuery.MatchCase = false;
  range.Query.FirstPageQuery.WholeWords = false;
  range.Query.FirstPageQuery.UseAreaFilter = false;
  output.Ranges.Add(range);
  return true;
}

}  // namespace

bool ParsePageRangeItem(CGroupOfPageRanges& output, const CString& itemText, CStringArray& messages) {
  CString item(itemText);
  item.Trim();
  if (item.IsEmpty()) {
    messages.Add("Empty page range description string.");
    return false;
  }
  const char first = item[0];
  if (first == '"' || first == '\'') {
    if (item.GetLength() < 2 || item[item.GetLength() - 1] != first) return false;
    return AppendQueryRange(output, item.Mid(1, item.GetLength() - 2), false);
  }
  if (item.Left(6) == "Regex=") return AppendQueryRange(output, item.Mid(6), true);
  item.Remove(' ');
  item.MakeUpper();
  for (int i = 0; i < item.GetLength(); ++i) {
    const char c = item[i];
    if (!((c >= '0' && c <= '9') || c == 'E' || c == 'D' || c == 'L' || c == '-' || c == '"')) {
      messages.Add("Invalid character encountered in the page range description.");
      return false;
    }
  }
  unsigned a = 0, b = 0;
  const int read = std::sscanf(item.GetString(), "%u-%u", &a, &b);
  if (read < 1 || a == 0 || (read == 2 && b == 0)) return false;
  const char last = item[item.GetLength() - 1];
  int options = 0x03;
  if (read == 2) {
    if (last == 'E') options = 0x02;
    if (last == 'D') options = 0x01;
  } else {
    b = a;
  }
  if (last == 'L') options |= 0x10;
  if (b < a) options |= 0x04;
  const unsigned low = a < b ? a : b, high = a < b ? b : a;
  output.AddRange(static_cast<int>(low) - 1, static_cast<int>(high - low) + 1, options);
  return true;
}

bool ParsePageRangeDescription(CGroupOfPageRanges& output, const CString& descriptionText, char separator,
                               CStringArray& messages) {
  CString description(descriptionText);
  if (description.IsEmpty()) return false;
  description.Trim();
  const StringParserOptions options{separator, '"', 0, 0, 1, 1};
  CStringParser parser;
  const CStringW wide(description);
  parser.Parse(wide.GetString(), options);
  if (parser.GetCount() <= 0) return false;
  for (int i = 0; i < parser.GetCount(); ++i) {
    const CString item(CStringW(parser.GetField(i)));
    if (!ParsePageRangeItem(output, item, messages)) {
      CString message;
      message.Format("One of the pages (or page ranges) is not correctly specified. Please check item number %d (%s).",
                     i + 1, item.GetString());
      messages.Add(message);
      return false;
    }
  }
  return true;
}

CStringW CPageQuery::GetDescriptionW() const {
  const CStringW matching = Table("IDS_MATCHING", "Matching") + u" " + Quoted(FirstPageQuery.Pattern);
  CStringW title, match;
  switch (Target) {
    case 3:
      title = Table("IDS_PAGE_RANGE", "Page Range");
      match = matching + u" " + Table("IDS_AND", "And") + u" " + Quoted(LastPageQuery.Pattern);
      break;
    case 2: {
      title = Table("IDS_SET_OF_PAGES_CONTAINING_SC", "Set of Pages Containing:") + u" ";
      for (INT_PTR i = 0; i < PageAttributeArray.GetSize(); ++i) {
        if (i > 0) title += u", ";
        const char* kind = GetElementKindName(static_cast<int>(PageAttributeArray[i]));
        title += CStringW(CString(kind ? kind : ""));
      }
      break;
    }
    case 1:
      title = Table("IDS_SET_OF_PAGES", "Set of Pages");
      match = matching;
      break;
    default:
      title = Table("IDS_SINGLE_PAGE", "Single Page");
      match = matching;
      break;
  }
  return Table("IDS_QUERY", "Query") + u" " + title + u" " + match;
}

CString CPageQuery::GetDescription() const { return CString(GetDescriptionW()); }

CStringW CRangeOfPages::GetDescriptionW() const {
  if (Query.Enable) return Query.GetDescriptionW();
  int first = StartPage + 1, last = StartPage + NumPages, count = NumActualPages;
  if (Options & 0x10) {
    last = StartPage + 2 - NumPages;
    if (last < 1) last = 1;
    count = (last > first ? last - first : first - last) + 1;
  }
  const CString unit(count == 1 ? GetTableString("IDS_PAGE", "page") : GetTableString("IDS_PAGES", "pages"));
  const int pages = Options & 0x03;
  const char* format = pages == 0x02   ? GetTableString("IDS_FORMAT_EVEN_PAGES_FROM", "Even Pages from %d to %d (%d %s)")
                       : pages == 0x01 ? GetTableString("IDS_FORMAT_ODD_PAGES_FROM", "Odd Pages from %d to %d (%d %s)")
                                       : GetTableString("IDS_FORMAT_ALL_PAGES_FROM", "All Pages from %d to %d (%d %s)");
  CString text;
  text.Format(format, first, last, count, unit.GetString());
  CStringW result(text);
  if (Options & 0x04) result += u", " + Table("IDS_REVERSE_ORDER", "Reverse Order");
  if (Options & 0x10) result += u", From Last Page";
  if ((Options & 0x08) && !Watermark.IsEmpty()) result += u", " + Table("IDS_WATERMARK", "Watermark") + u": " + CStringW(Watermark);
  return CStringW(SubTitle) + result;
}

CString CRangeOfPages::GetDescription() const { return CString(GetDescriptionW()); }
