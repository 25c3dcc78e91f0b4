// Page-range descriptions parsed into ranges, and ranges and queries described.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/PageRanges.h"
#include "platform/win/Utf.h"

namespace {

struct Range {
  int start, count, options;
  bool operator==(const Range& o) const { return start == o.start && count == o.count && options == o.options; }
};

std::vector<Range> Ranges(const CGroupOfPageRanges& group) {
  std::vector<Range> out;
  for (INT_PTR i = 0; i < group.Ranges.GetSize(); ++i)
    out.push_back({group.Ranges[i].StartPage, group.Ranges[i].NumPages, group.Ranges[i].Options});
  return out;
}

std::string Utf8(const CStringW& text) { return QvUtf16ToUtf8(std::u16string(text.GetString())); }

TEST(PageRangeDescriptions, ItemsBecomeRangesOrSayWhyNot) {
  struct Case {
    const char* description;
    bool ok;
    std::vector<Range> ranges;
    std::vector<std::string> messages;
  };
  const std::string item = "One of the pages (or page ranges) is not correctly specified. Please check item number ";
  const Case cases[] = {
      // Odd and even together are stored as every page (no bit), as ranges keep them.
      {"1, 3-5, 10-8", true, {{0, 1, 0}, {2, 3, 0}, {7, 3, RANGE_REVERSE}}, {}},
      {"2-6E,2-6e,2-6D", true, {{1, 5, RANGE_EVEN_PAGES}, {1, 5, RANGE_EVEN_PAGES}, {1, 5, RANGE_ODD_PAGES}}, {}},
      {"4E", true, {{3, 1, 0}}, {}},
      {"7L, 2-9L", true, {{6, 1, 0x13}, {1, 8, 0x13}}, {}},
      {" 1 - 9 , 5 ", true, {{0, 9, 0}, {4, 1, 0}}, {}},
      {"1,2,3-0", false, {{0, 1, 0}, {1, 1, 0}}, {item + "3 (3-0)."}},
      {"0", false, {}, {item + "1 (0)."}},
      {"x", false, {}, {"Invalid character encountered in the page range description.", item + "1 (x)."}},
      {"1,,2", false, {{0, 1, 0}}, {"Empty page range description string.", item + "2 ()."}},
      {"\"open", false, {}, {item + "1 (\"open)."}},
      {"''", false, {}, {item + "1 ('')."}},
      {"", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    CGroupOfPageRanges group;
    CStringArray messages;
    EXPECT_EQ(ParsePageRangeDescription(group, c.description, ',', messages), c.ok);
    EXPECT_EQ(Ranges(group), c.ranges);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < messages.GetSize(); ++i) got.push_back(messages[i].GetString());
    EXPECT_EQ(got, c.messages);
  }
}

TEST(PageRangeDescriptions, QuotedTextsAndPatternsBecomeQueries) {
  CGroupOfPageRanges group;
  CStringArray messages;
  ASSERT_TRUE(ParsePageRangeDescription(group, "\"Invoice, total\";Regex=^Page \\d+;'x'", ';', messages));
  ASSERT_EQ(group.Ranges.GetSize(), 3);
  EXPECT_TRUE(group.Ranges[0].Query.Enable);
  EXPECT_EQ(group.Ranges[0].Query.Target, 1);
  EXPECT_EQ(Utf8(group.Ranges[0].Query.FirstPageQuery.Pattern), "Invoice, total");
  EXPECT_FALSE(group.Ranges[0].Query.FirstPageQuery.UseRegExp);
  EXPECT_TRUE(group.Ranges[1].Query.FirstPageQuery.UseRegExp);
  EXPECT_EQ(Utf8(group.Ranges[1].Query.FirstPageQuery.Pattern), "^Page \\d+");
  EXPECT_EQ(Utf8(group.Ranges[0].GetDescriptionW()), "Query Set of Pages Matching \"Invoice, total\"");
  EXPECT_FALSE(ParsePageRangeDescription(group, "Regex=", ',', messages));
}

TEST(PageRangeDescriptions, RangesAndQueriesReadAsOneLine) {
  CRangeOfPages range;
  range.SetPages(2, 5, 0x02 | 0x04);
  range.ComputeActualPages();
  EXPECT_EQ(Utf8(range.GetDescriptionW()), "Even Pages from 3 to 7 (2 pages), Reverse Order");
  range.SetPages(0, 1, 0x03);
  range.ComputeActualPages();
  range.SubTitle = "Cover: ";
  EXPECT_EQ(Utf8(range.GetDescriptionW()), "Cover: All Pages from 1 to 1 (1 page)");
  range.SubTitle.Empty();
  range.SetPages(4, 3, 0x03 | 0x10 | 0x08);
  range.Watermark = "COPY";
  EXPECT_EQ(Utf8(range.GetDescriptionW()), "All Pages from 5 to 3 (3 pages), From Last Page, Watermark: COPY");

  CPageQuery query;
  query.Target = 3;
  query.FirstPageQuery.Pattern = u"Start";
  query.LastPageQuery.Pattern = u"End";
  EXPECT_EQ(Utf8(query.GetDescriptionW()), "Query Page Range Matching \"Start\" And \"End\"");
  query.Target = 2;
  EXPECT_EQ(Utf8(query.GetDescriptionW()), "Query Set of Pages Containing:  ");
  query.Target = 0;
  EXPECT_EQ(std::string(query.GetDescription().GetString()), "Query Single Page Matching \"Start\"");
}

}  // namespace
