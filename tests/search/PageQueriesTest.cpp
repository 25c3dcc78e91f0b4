// Page queries of output documents on ten-page documents the tests write: both evaluators on every
// target, spans, padding to even page counts, output documents left empty, and conditions whose areas
// differ on one page.
#include "OutputDocumentsHost.h"
#include "page/PageTests.h"

namespace {

using outputtest::Describe;
using outputtest::HeaderArea;
using outputtest::PageText;
using outputtest::Pages;
using outputtest::Regex;

CRangeOfPages QueryRange(int target, const char16_t* first, const char16_t* last = u"") {
  CRangeOfPages range;
  range.Query.Enable = true;
  range.Query.Target = target;
  range.Query.FirstPageQuery = Regex(first);
  range.Query.LastPageQuery = Regex(last);
  return range;
}

CGroupOfPageRangesArray OneOutput(const CRangeOfPages& range) {
  CGroupOfPageRangesArray groups;
  CGroupOfPageRanges group;
  group.Ranges.Add(range);
  groups.Add(group);
  return groups;
}

class PageQueries : public OutputDocumentsHost {
 protected:
  // Both evaluators on one query range over the whole document.
  void ExpectBoth(CAcrobatDoc& doc, const CRangeOfPages& range, const std::string& resolved,
                  const std::string& expanded) {
    CGroupOfPageRangesArray groups = OneOutput(range);
    ASSERT_TRUE(doc.ResolvePageQueries(groups, 0, -1));
    EXPECT_EQ(Describe(groups), resolved) << "resolved";
    ExpectOutputsHoldTheirPages(groups);
    groups = OneOutput(range);
    ASSERT_TRUE(doc.ExpandPageQueries(groups));
    EXPECT_EQ(Describe(groups), expanded) << "expanded";
  }
};

TEST_F(PageQueries, TargetsOfBothEvaluators) {
  std::vector<PageText> texts = Pages(10);
  texts[2].body = texts[6].body = "START";
  texts[4].body = texts[8].body = "END";
  texts[5].body = "START END";
  texts[3].header = texts[7].header = "Invoice";
  CAcrobatDoc& doc = Write("queries.pdf", texts);

  struct Case {
    const char* name;
    CRangeOfPages range;
    const char* resolved;
    const char* expanded;
  };
  CRangeOfPages excluding = QueryRange(3, u"START", u"END");
  excluding.Query.ExcludeLastPage = true;
  const Case cases[] = {
      {"the first matching page", QueryRange(0, u"Invoice"), "3-3", "3-3"},
      {"every matching page", QueryRange(1, u"Invoice"), "3-3,7-7", "3-3,7-7"},
      // The span opened on page 5 ends there only when the opening page is tested against the end too.
      {"spans", QueryRange(3, u"START", u"END"), "2-4,5-8", "2-4,5-5,6-8"},
      {"spans without their last page", excluding, "2-3,5-7", "2-3,5-7"},
      {"a start without an end", QueryRange(3, u"pg9", u"END"), "", ""},
      {"a query that finds nothing", QueryRange(1, u"absent"), "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ExpectBoth(doc, test.range, test.resolved, test.expanded);
  }
}

TEST_F(PageQueries, PagesWithFeatures) {
  // Page 4 is rotated and stamped; 5 only rotated, 6 only stamped.
  CAcrobatDoc& doc = Write("features.pdf", Pages(10), [](QPDF& q, std::vector<QPDFPageObjectHelper>& pages) {
    for (size_t i : {4u, 5u}) pages[i].getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    for (size_t i : {4u, 6u}) {
      pages[i].getObjectHandle().replaceKey(
          "/Annots", QPDFObjectHandle::newArray({q.makeIndirectObject(QPDFObjectHandle::parse(
                         "<< /Type /Annot /Subtype /Stamp /Rect [100 100 200 150] /Name /Approved >>"))}));
    }
  });
  CRangeOfPages range;
  range.Query.Enable = true;
  range.Query.Target = 2;
  range.Query.PageAttributeArray.Add(kFeatureRotatedPage);
  range.Query.PageAttributeArray.Add(kFeatureRubberStamp);
  ExpectBoth(doc, range, "4-4", "4-4");
}

TEST_F(PageQueries, PaddingAndDroppedOutputs) {
  std::vector<PageText> texts = Pages(10);
  texts[1].body = texts[3].body = texts[5].body = "odd";
  texts[2].body = texts[4].body = "even";
  CAcrobatDoc& doc = Write("padding.pdf", texts);

  CGroupOfPageRangesArray groups;
  for (const char16_t* pattern : {u"odd", u"even", u"nowhere"}) {
    CRangeOfPages range = QueryRange(1, pattern);
    range.PadToEvenNumberOfPages = true;
    CGroupOfPageRanges group;
    group.Title = pattern;
    group.Ranges.Add(range);
    groups.Add(group);
  }
  // A fixed range stays as it is.
  groups[1].AddRange(9, 1, 3);
  ASSERT_TRUE(doc.ResolvePageQueries(groups, 0, -1));
  ASSERT_EQ(groups.GetSize(), 2);  // the output whose query found nothing is gone
  EXPECT_EQ(Describe(groups), "1-1,3-3,5-5 | 2-2,4-4,9-9");
  EXPECT_EQ(groups[0].Title, u"odd");
  EXPECT_FALSE(groups[0].Ranges[0].PadToEvenNumberOfPages);
  EXPECT_FALSE(groups[0].Ranges[1].PadToEvenNumberOfPages);
  EXPECT_TRUE(groups[0].Ranges[2].PadToEvenNumberOfPages);
  for (INT_PTR r = 0; r < groups[1].Ranges.GetSize(); ++r) EXPECT_FALSE(groups[1].Ranges[r].PadToEvenNumberOfPages);
  EXPECT_FALSE(groups[0].Ranges[0].Query.Enable);

  // A span starting beyond the document changes nothing.
  CGroupOfPageRangesArray untouched = OneOutput(QueryRange(1, u"odd"));
  EXPECT_TRUE(doc.ResolvePageQueries(untouched, 11, -1));
  EXPECT_TRUE(untouched[0].Ranges[0].Query.Enable);
  CGroupOfPageRanges group;
  EXPECT_TRUE(doc.EvaluatePageQuery(QueryRange(1, u"odd").Query, group, 11, -1));
  EXPECT_EQ(group.Ranges.GetSize(), 0);
  // Only a query that is enabled and defined runs; an expression must compile.
  CRangeOfPages disabled = QueryRange(1, u"odd");
  disabled.Query.Enable = false;
  EXPECT_FALSE(doc.EvaluatePageQuery(disabled.Query, group, 0, -1));
  EXPECT_FALSE(doc.EvaluatePageQuery(QueryRange(1, u"").Query, group, 0, -1));
  EXPECT_FALSE(doc.EvaluatePageQuery(QueryRange(1, u"(odd").Query, group, 0, -1));
  CGroupOfPageRangesArray empty;
  EXPECT_FALSE(doc.ResolvePageQueries(empty, 0, -1));
  // A span clamped to pages 2..3.
  ASSERT_TRUE(doc.EvaluatePageQuery(QueryRange(1, u"odd|even").Query, group, 2, 3));
  ASSERT_EQ(group.Ranges.GetSize(), 2);
  EXPECT_EQ(group.Ranges[0].StartPage, 2);
  EXPECT_EQ(group.Ranges[1].StartPage, 3);
}

TEST_F(PageQueries, EachConditionReadsTheTextOfItsOwnArea) {
  std::vector<PageText> texts = Pages(10);
  texts[1].header = "Chapter";
  texts[1].body = "closing";
  texts[3].body = "Chapter closing";
  texts[4].header = "closing";
  CAcrobatDoc& doc = Write("areas.pdf", texts);
  // The header query first reads page 1's header; the whole-page query on the same page must still see
  // the body.
  CGroupOfPageRangesArray groups;
  CRangeOfPages header = QueryRange(1, u"Chapter");
  header.Query.FirstPageQuery.UseAreaFilter = true;
  header.Query.FirstPageQuery.Area = HeaderArea();
  CRangeOfPages whole = QueryRange(1, u"closing");
  // A span opened in the header and closed anywhere on a page.
  CRangeOfPages span = QueryRange(3, u"Chapter", u"closing");
  span.Query.FirstPageQuery.UseAreaFilter = true;
  span.Query.FirstPageQuery.Area = HeaderArea();
  for (const CRangeOfPages& range : {header, whole, span}) {
    CGroupOfPageRanges group;
    group.Ranges.Add(range);
    groups.Add(group);
  }
  ASSERT_TRUE(doc.ResolvePageQueries(groups, 0, -1));
  EXPECT_EQ(Describe(groups), "1-1 | 1-1,3-3,4-4 | 1-3");
}

}  // namespace
