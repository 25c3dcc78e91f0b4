// The page-range records: the pages a range yields, output documents built from ranges and from search
// texts, copies that stay apart, the cabinet forms read back, highlight lists, and page-range tokens.
#include "document/PageRanges.h"

#include <memory>

#include "DocumentHost.h"
#include "document/PageText.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

struct CabDeleter {
  void operator()(_t_ASCabinetRec* cab) const { ASCabDestroy(cab); }
};
using Cab = std::unique_ptr<_t_ASCabinetRec, CabDeleter>;

using PageRanges = qvtest::PluginSession;

std::vector<int> Yielded(const CGroupOfPageRanges& group, int numPages) {
  std::vector<int> pages;
  for (int n = 0;; ++n) {
    const int page = group.GetSourcePage(n, numPages);
    if (page < 0) return pages;
    pages.push_back(page);
  }
}

TEST(PageRangeRecords, DerivedPagesOfOddEvenAndReverseRanges) {
  struct Case {
    int start, count, options;
    int first, last, actual, step, optionsAfter;
    std::vector<int> pages;
  } cases[] = {
      {2, 5, RANGE_EVEN_PAGES, 3, 5, 2, 2, RANGE_EVEN_PAGES, {3, 5}},
      {2, 5, RANGE_ODD_PAGES, 2, 6, 3, 2, RANGE_ODD_PAGES, {2, 4, 6}},
      {2, 5, RANGE_ODD_PAGES | RANGE_EVEN_PAGES | RANGE_REVERSE, 2, 6, 5, 1, RANGE_REVERSE, {6, 5, 4, 3, 2}},
      {0, 1, RANGE_EVEN_PAGES, 2, 1, 0, 2, RANGE_EVEN_PAGES, {}},  // nothing: page numbers from 1 kept
  };
  for (const Case& c : cases) {
    CGroupOfPageRanges group;
    group.AddRange(c.start, c.count, c.options);
    ASSERT_EQ(group.Ranges.GetSize(), 1);
    const CRangeOfPages& r = group.Ranges[0];
    EXPECT_EQ(r.FirstPage, c.first) << c.start << "+" << c.count << "/" << c.options;
    EXPECT_EQ(r.LastPage, c.last) << c.options;
    EXPECT_EQ(r.NumActualPages, c.actual) << c.options;
    EXPECT_EQ(r.Step, c.step) << c.options;
    EXPECT_EQ(r.Options, c.optionsAfter) << c.options;
    EXPECT_EQ(Yielded(group, 10), c.pages) << c.options;
    for (size_t n = 0; n < c.pages.size(); ++n) EXPECT_EQ(r.FindPage(c.pages[n], 10), static_cast<int>(n));
  }

  CGroupOfPageRanges group;
  group.AddRange(-1, 0, 3);
  const CRangeOfPages& r = group.Ranges[0];
  EXPECT_EQ(r.StartPage, 0);
  EXPECT_EQ(r.NumPages, 0);
  EXPECT_EQ(r.Options & 3, 0);  // both subset bits mean every page and are cleared
  EXPECT_EQ(r.TransparencyLevel, 50);
  EXPECT_EQ(r.WatermarkFontSize, 45);
  EXPECT_TRUE(r.WatermarkBehindText);
  EXPECT_EQ(r.Query.Target, 1);
}

TEST(PageRangeRecords, CopiesKeepTheirOwnPropertiesAndRanges) {
  CGroupOfPageRanges source;
  source.AddRange(0, 3, 0);
  source.Filename = u"out.pdf";
  source.SetProperty("SearchText", "alpha");
  source.SetAuthor("Jane");
  CGroupOfPageRanges copy(source);
  copy.SetProperty("SearchText", "beta");
  copy.AddRange(5, 1, 0);
  copy.Ranges[0].Watermark = "DRAFT";
  CString value;
  ASSERT_TRUE(source.GetProperty("SearchText", value));
  EXPECT_EQ(value, "alpha");
  ASSERT_TRUE(copy.GetAuthor(value));
  EXPECT_EQ(value, "Jane");
  EXPECT_EQ(source.Ranges.GetSize(), 1);
  EXPECT_TRUE(source.Ranges[0].Watermark.IsEmpty());
  EXPECT_EQ(copy.Filename, u"out.pdf");

  CTextMatchCondition a;
  a.Pattern = u"INV-\\d+";
  a.UseRegExp = a.MatchCase = a.UseAreaFilter = true;
  a.Area = ASFixedRect{Int32ToFixed(10), Int32ToFixed(700), Int32ToFixed(300), Int32ToFixed(600)};
  a.AllowDuplicateSplitPages = true;
  CTextMatchCondition b;
  b = a;
  a.Pattern = u"other";
  EXPECT_EQ(b.Pattern, u"INV-\\d+");
  EXPECT_TRUE(b.UseRegExp && b.MatchCase && b.UseAreaFilter && b.AllowDuplicateSplitPages);
  EXPECT_EQ(b.Area.top, Int32ToFixed(700));

  CFindTextEntry entry;
  EXPECT_EQ(entry.Page, -1);
  EXPECT_EQ(entry.Index, -1);
  CHighlightText item;
  EXPECT_EQ(item.PageNum, -1);
  EXPECT_EQ(item.Color, 255);
}

TEST_F(PageRanges, OutputDocumentsRoundTripThroughCabinets) {
  CGroupOfPageRanges group;
  group.Filename = u"Zusammenfassung – März.pdf";
  group.Title = u"Title";
  group.AddRange(2, 5, RANGE_EVEN_PAGES | RANGE_REVERSE | RANGE_WATERMARK);
  group.Ranges[0].Watermark = "COPY";
  group.Ranges[0].SubTitle = "Part";
  group.Ranges[0].TransparencyLevel = 20;
  group.Ranges[0].PadToEvenNumberOfPages = true;
  CPageQuery& q = group.Ranges[0].Query;
  q.Enable = true;
  q.Target = 2;
  q.PageAttributeArray.Add(4);
  q.PageAttributeArray.Add(7);
  q.FirstPageQuery.Pattern = u"Total";
  q.FirstPageQuery.IncludePagesBeforeFirstMatch = false;
  q.LastPageQuery.Area = ASFixedRect{Int32ToFixed(1), Int32ToFixed(4), Int32ToFixed(3), Int32ToFixed(2)};
  group.AddRange(9, 1, 0);
  group.SetEmailTo("a@example.org");
  group.SetCopyRequested(true);

  Cab cab(ASCabNew());
  ASSERT_TRUE(group.WriteToCab(cab.get(), "Doc"));
  CGroupOfPageRanges back;
  back.SetProperty("stale", "x");
  back.ReadFromCab(cab.get(), "Doc");
  EXPECT_EQ(back.Filename, group.Filename);
  EXPECT_EQ(back.Title, u"Title");
  ASSERT_EQ(back.Ranges.GetSize(), 2);
  const CRangeOfPages& r = back.Ranges[0];
  EXPECT_EQ(r.StartPage, 2);
  EXPECT_EQ(r.NumPages, 5);
  EXPECT_EQ(r.Options, RANGE_EVEN_PAGES | RANGE_REVERSE | RANGE_WATERMARK);
  EXPECT_EQ(r.Watermark, "COPY");
  EXPECT_EQ(r.SubTitle, "Part");
  EXPECT_EQ(r.TransparencyLevel, 20);
  EXPECT_TRUE(r.PadToEvenNumberOfPages);
  EXPECT_EQ(r.FirstPage, 3);
  EXPECT_EQ(r.LastPage, 5);
  EXPECT_EQ(r.NumActualPages, 2);
  EXPECT_TRUE(r.Query.Enable);
  EXPECT_EQ(r.Query.Target, 2);
  ASSERT_EQ(r.Query.PageAttributeArray.GetSize(), 2);
  EXPECT_EQ(r.Query.PageAttributeArray[1], 7u);
  EXPECT_EQ(r.Query.FirstPageQuery.Pattern, u"Total");
  EXPECT_FALSE(r.Query.FirstPageQuery.IncludePagesBeforeFirstMatch);
  EXPECT_EQ(r.Query.LastPageQuery.Area.left, Int32ToFixed(1));
  EXPECT_EQ(r.Query.LastPageQuery.Area.bottom, Int32ToFixed(2));
  EXPECT_EQ(Yielded(back, 10), (std::vector<int>{5, 3, 9}));
  CString value;
  EXPECT_TRUE(back.GetEmailTo(value));
  EXPECT_EQ(value, "a@example.org");
  EXPECT_TRUE(back.IsCopyRequested());
  EXPECT_FALSE(back.HasProperty("stale"));
}

TEST_F(PageRanges, HighlightListsStopAtTheFirstMissingNumber) {
  Cab parent(ASCabNew());
  ASCab list = ASCabNew();
  const char* keys[] = {"0", "1", "3"};
  for (int i = 0; i < 3; ++i) {
    ASCab item = ASCabNew();
    PutCabStringW("Text", item, i == 0 ? CStringW(u"Überschrift") : CStringW(u"second"));
    PutCabStringW("Note", item, u"note");
    if (i == 0) ASCabPutInt(item, "PageNum", 4);
    ASCabPutInt(item, "Color", 0xFF00);
    ASCabPutCab(list, keys[i], item);
  }
  ASCabPutCab(parent.get(), "Highlights", list);

  CHighlightTextArray items;
  items.Add(CHighlightText());  // appended to, not emptied
  LoadHighlightTextList(parent.get(), "Highlights", items);
  ASSERT_EQ(items.GetSize(), 3);
  EXPECT_EQ(items[1].Text, u"Überschrift");
  EXPECT_EQ(items[1].PageNum, 4);
  EXPECT_EQ(items[1].Color, 0xFF00);
  EXPECT_EQ(items[2].Note, u"note");
  EXPECT_EQ(items[2].PageNum, 0);  // a missing "PageNum" reads 0, unlike a new item's -1
  LoadHighlightTextList(parent.get(), "None", items);
  EXPECT_EQ(items.GetSize(), 3);

  CHighlightText kept;
  kept.Text = u"kept";
  kept.LoadFromCab(parent.get(), "None");
  EXPECT_EQ(kept.Text, u"kept");
  EXPECT_EQ(kept.PageNum, -1);
}

TEST(PageRangeRecords, SearchTextRangesJoinUnderTheirText) {
  CGroupOfPageRangesArray groups;
  EXPECT_TRUE(AddSearchTextPageRange(groups, 2, 4, 10, "INV-1", true));
  EXPECT_TRUE(AddSearchTextPageRange(groups, 2, 4, 10, "INV-1", true));
  EXPECT_TRUE(AddSearchTextPageRange(groups, 6, 6, 10, "INV-2", true));
  EXPECT_TRUE(AddSearchTextPageRange(groups, 7, 8, 10, "INV-2", false));
  ASSERT_EQ(groups.GetSize(), 3);
  ASSERT_EQ(groups[0].Ranges.GetSize(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(groups[0].Ranges[i].StartPage, 2);
    EXPECT_EQ(groups[0].Ranges[i].NumActualPages, 3);
  }
  CString text;
  ASSERT_TRUE(groups[2].GetProperty("SearchText", text));
  EXPECT_EQ(text, "INV-2");
  EXPECT_EQ(groups[2].Ranges.GetSize(), 1);

  const int refused[][2] = {{-1, 3}, {3, 10}, {5, 4}, {0, -1}};
  for (const auto& r : refused) EXPECT_FALSE(AddSearchTextPageRange(groups, r[0], r[1], 10, "x", true));
  EXPECT_EQ(groups.GetSize(), 3);
}

TEST(PageRangeRecords, SelectionsOnOneLineOrColumnMerge) {
  auto at = [](int x, int y) { return ASFixedPoint{Int32ToFixed(x), Int32ToFixed(y)}; };
  CPageTextSelection a{3, at(10, 700), at(50, 700), at(10, 688), at(50, 688)};
  CPageTextSelection b{3, at(60, 700), at(90, 700), at(60, 688), at(90, 688)};
  CPageTextSelection merged;
  ASSERT_TRUE(MergePageTextSelections(a, b, merged));
  EXPECT_EQ(merged.Page, 3);
  EXPECT_EQ(merged.TopLeft.h, Int32ToFixed(10));
  EXPECT_EQ(merged.TopRight.h, Int32ToFixed(90));
  EXPECT_EQ(merged.BottomRight.v, Int32ToFixed(688));

  CPageTextSelection below{3, at(10, 680), at(50, 680), at(10, 668), at(50, 668)};  // same column
  ASSERT_TRUE(MergePageTextSelections(a, below, merged));
  EXPECT_EQ(merged.TopLeft.v, Int32ToFixed(700));
  EXPECT_EQ(merged.BottomRight.v, Int32ToFixed(668));

  CPageTextSelection elsewhere{3, at(200, 500), at(250, 500), at(200, 488), at(260, 488)};
  EXPECT_FALSE(MergePageTextSelections(a, elsewhere, merged));
  b.Page = 4;
  EXPECT_FALSE(MergePageTextSelections(a, b, merged));
}

TEST(PageRangeRecords, RangeTokens) {
  struct Case {
    const char* token;
    bool ok;
    const char* first;
    const char* last;
  } cases[] = {
      {" 3 - 7 ", true, "3", "7"},  {"b:Intro-last", true, "b:Intro", "last"}, {"12", true, "12", ""},
      {"l:iv", true, "l:iv", ""},   {"3-x", false, "", ""},                    {"", false, "", ""},
      {"B:Intro", false, "", ""},  // keywords are matched with their case
  };
  for (const Case& c : cases) {
    CString first = "old", last = "old";
    EXPECT_EQ(ParsePageRangeToken(c.token, first, last), c.ok) << c.token;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.token;
      EXPECT_EQ(last, c.last) << c.token;
    }
  }
}

}  // namespace
