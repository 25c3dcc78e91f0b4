// The page selection record: its description, its ends resolved against a real 10-page file, the pages
// it includes, the expressions a user types with their messages, its cabinet form, and the checks of
// page numbers beside it.
#include "document/PageSelection.h"

#include <memory>

#include "DocumentHost.h"
#include "document/AcrobatDoc.h"
#include "document/PageNumberChecks.h"
#include "foundation/CabinetAccess.h"
#include "host/ui/DocViews.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinUiAnswers.h"

namespace {

struct CabDeleter {
  void operator()(_t_ASCabinetRec* cab) const { ASCabDestroy(cab); }
};
using Cab = std::unique_ptr<_t_ASCabinetRec, CabDeleter>;

CString Described(const CPageSelection& selection) {
  CString text;
  selection.Describe(text);
  return text;
}

std::vector<int> Included(const CPageSelection& selection, int count) {
  std::vector<int> pages;
  for (int i = 0; i < count; ++i)
    if (selection.IsPageIncluded(i)) pages.push_back(i);
  return pages;
}

class PageSelectionDoc : public DocumentHost {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_doc.OpenW(W(Copy("anchors_ten_pages.pdf"))));
    QvUiReset();
  }
  void TearDown() override {
    host::ui::CloseAllViews();
    QvUiReset();
  }
  std::vector<std::string> MessageBoxes() {
    std::vector<std::string> texts;
    for (const QvUiRecord& r : QvUiJournal())
      if (r.kind == "messagebox") texts.push_back(r.text);
    return texts;
  }
  CAcrobatDoc m_doc;
};

TEST(PageSelection, DescriptionsFromTheRecordAndFromPlainValues) {
  CPageSelection s;
  EXPECT_EQ(Described(s), "Process All Pages");
  s.PageSelection = 2;
  EXPECT_EQ(Described(s), "Process Pages: 1 to Last Page");
  s.PageSubset = 2;
  EXPECT_EQ(Described(s), "Process Pages: 1 to Last Page (Even Pages Only)");
  s.FirstPage = 2;
  s.LastPage = 6;
  s.PageSubset = 1;
  EXPECT_EQ(Described(s), "Process Pages: 3 to 7 (Odd Pages Only)");
  s.FirstPageExpression = " b:Intro";
  s.LastPageExpression = "last";
  s.PageSubset = 5;
  EXPECT_EQ(Described(s), "Process Pages:  b:Intro to last");  // shown as stored
  s.PageSelection = 1;
  EXPECT_EQ(Described(s), "Process Only Current Page");
  s.PageSelection = 9;
  EXPECT_EQ(Described(s), "Process All Pages");

  struct Case {
    int first, last, selection, subset;
    const char* text;
  } cases[] = {
      {0, -1, 0, 0, "Process All Pages"},
      {3, 4, 7, 1, "Process All Pages (Odd Pages Only)"},
      {3, 4, 1, 2, "Process Only Current Page (Even Pages Only)"},
      {3, -1, 2, 0, "Process Pages: 4 to Last Page"},
      {3, 4, 2, 3, "Process Pages: 4 to 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribePageSelection(c.first, c.last, c.selection, c.subset), c.text);
}

TEST(PageSelection, SubsetsAndRangeDecideTheIncludedPages) {
  CPageSelection s;
  s.PageSubset = 1;  // odd page numbers: even indexes
  EXPECT_EQ(Included(s, 6), (std::vector<int>{0, 2, 4}));
  s.PageSubset = 2;
  EXPECT_EQ(Included(s, 6), (std::vector<int>{1, 3, 5}));
  s.PageSubset = 0;
  s.PageSelection = 2;
  s.FirstPage = 2;
  s.LastPage = 4;
  EXPECT_EQ(Included(s, 8), (std::vector<int>{2, 3, 4}));
  s.LastPage = -1;
  EXPECT_EQ(Included(s, 6), (std::vector<int>{2, 3, 4, 5}));
  s.PageSelection = 1;  // the stored ends, not the view
  EXPECT_EQ(Included(s, 4), (std::vector<int>{2, 3}));
  s.Valid = false;
  EXPECT_TRUE(Included(s, 6).empty());

  // Widened by pages before and after.
  CPageSelection w;
  w.PageSelection = 2;
  w.FirstPage = 5;
  w.LastPage = 7;
  std::vector<int> within;
  for (int i = 0; i < 12; ++i)
    if (w.IsPageIncludedWithin(i, 2, 1)) within.push_back(i);
  EXPECT_EQ(within, (std::vector<int>{3, 4, 5, 6, 7, 8}));
  w.LastPage = -1;
  w.PageSubset = 2;
  within.clear();
  for (int i = 0; i < 12; ++i)
    if (w.IsPageIncludedWithin(i, 2, 1)) within.push_back(i);
  EXPECT_EQ(within, (std::vector<int>{3, 5, 7, 9, 11}));

  EXPECT_TRUE(IsPageInSubset(4, 1));
  EXPECT_FALSE(IsPageInSubset(3, 1));
  EXPECT_TRUE(IsPageInSubset(3, 2));
  EXPECT_TRUE(IsPageInSubset(3, 7));
}

TEST(PageSelection, NumbersTakenFromExpressions) {
  CPageSelection s;
  s.FirstPageExpression = " 1 ";
  s.LastPageExpression = "0";
  s.TakeOneBasedNumbersFromExpressions();
  EXPECT_EQ(s.FirstPage, 0);
  EXPECT_EQ(s.LastPage, -1);
  s.FirstPageExpression = "12b";
  s.LastPageExpression = "last";
  s.LastPage = 4;
  s.TakeNumbersFromExpressions();
  EXPECT_EQ(s.FirstPage, 12);
  EXPECT_EQ(s.LastPage, 4);  // keywords leave the end alone
  s.LastPageExpression = "-3";
  s.TakeOneBasedNumbersFromExpressions();
  EXPECT_EQ(s.FirstPage, 11);
  EXPECT_EQ(s.LastPage, 4);
}

TEST_F(PageSelectionDoc, EndsResolveAgainstEachDocument) {
  CPageSelection s;
  s.PageSelection = 2;
  s.FirstPage = 4;
  s.LastPage = 1;
  EXPECT_TRUE(s.ResolveExpressions(m_doc.m_pdDoc));
  EXPECT_EQ(s.FirstPage, 1);
  EXPECT_EQ(s.LastPage, 4);

  struct Case {
    const char* first;
    const char* last;
    bool ok;
    int firstPage, lastPage;
    bool valid;
  } cases[] = {
      {"b:Chapter 2 Results", "last", true, 4, 9, true},
      {"l:A-1", "  l:ii ", true, 1, 6, true},  // exchanged into order; blanks trimmed
      {"before", "r:3", true, 7, -1, true},   // a first end before the first page opens the range
      {"b:No such title", "5", false, 4, -1, false},
      {"3", "d:missing", false, 2, -1, false},
  };
  for (const Case& c : cases) {
    s.FirstPageExpression = c.first;
    s.LastPageExpression = c.last;
    EXPECT_EQ(s.ResolveExpressions(m_doc.m_pdDoc), c.ok) << c.first << " " << c.last;
    EXPECT_EQ(s.FirstPage, c.firstPage) << c.first << " " << c.last;
    EXPECT_EQ(s.LastPage, c.lastPage) << c.first << " " << c.last;
    EXPECT_EQ(s.Valid, c.valid) << c.first << " " << c.last;
    EXPECT_EQ(s.FirstPageExpression, c.first);  // kept for the next document
  }
}

TEST_F(PageSelectionDoc, PageRangeOfAllPagesKeepsTheSubset) {
  CPageSelection s;
  s.PageSubset = 1;
  s.FirstPageExpression = "b:Contents";  // would not resolve
  int first = -5, last = -5;
  ASSERT_TRUE(s.GetPageRange(m_doc.m_pdDoc, first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(s.PageSubset, 1);
  EXPECT_TRUE(s.Valid);
  EXPECT_EQ(Included(s, 10), (std::vector<int>{0, 2, 4, 6, 8}));

  s.PageSelection = 2;
  s.FirstPageExpression = "-3";
  s.LastPageExpression = "";
  s.LastPage = -1;
  ASSERT_TRUE(s.GetPageRange(m_doc.m_pdDoc, first, last));
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(Included(s, 10), (std::vector<int>{8}));

  s.PageSelection = 4;
  first = last = 42;
  EXPECT_FALSE(s.GetPageRange(m_doc.m_pdDoc, first, last));
  EXPECT_EQ(first, 42);
  EXPECT_EQ(last, 42);
}

TEST_F(PageSelectionDoc, CurrentPageIsThePageTheViewShows) {
  CPageSelection s;
  s.PageSelection = 1;
  int first = -1, last = -1;
  ASSERT_TRUE(s.GetPageRange(m_doc.m_pdDoc, first, last));  // no view: every page
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);

  AVDoc view = m_doc.OpenView(u"Anchors");
  ASSERT_NE(view, nullptr);
  AVPageViewGoTo(AVDocGetPageView(view), 6);
  ASSERT_TRUE(s.GetPageRange(AVDocGetPDDoc(view), first, last));
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 6);
}

TEST_F(PageSelectionDoc, TypedExpressionsWithTheirMessages) {
  struct Case {
    const char* expression;
    bool ok;
    int page;
    const char* error;
  } cases[] = {
      {"3", true, 2, ""},
      {"-1", true, 9, ""},
      {"0", false, 0, "Invalid page number. Page numbering start with 1."},
      {"11", false, 9, "Page number 11 is greater than a total number of pages (10)."},
      {"-11", false, 0, "Page number resolves to a negative page index: -1."},
      {" 5", false, 0, "Invalid page number specified."},
      {"5x", false, 0, "Invalid page number specified."},
      {"x", false, 0, "Unrecognized page reference keyword: x"},
      {"b:", false, 0, "Unrecognized page reference keyword: b:"},
      {"", false, 0, ""},
      {"  ", false, 0, ""},
      {"LAST", true, 9, ""},
      {"b:Appendix A Data<<1", true, 5, ""},
      {"l:A-1", true, 6, ""},
      {"b:Contents", false, -1, "Keyword does not resolve to a valid page: b:Contents"},
  };
  for (const Case& c : cases) {
    int page = 33;
    CString error = "stale";
    EXPECT_EQ(ResolvePageNumberExpression(m_doc.m_pdDoc, c.expression, page, error), c.ok) << c.expression;
    EXPECT_EQ(page, c.page) << c.expression;
    EXPECT_EQ(error, c.error) << c.expression;
  }

  CPageSelection s;
  s.FirstPageExpression = "0";
  s.LastPageExpression = "b:Contents";
  CStringArray messages;
  EXPECT_FALSE(ValidatePageSelectionExpressions(s, m_doc.m_pdDoc, messages));
  ASSERT_EQ(messages.GetSize(), 2);
  EXPECT_EQ(messages[0], "Invalid page number. Page numbering start with 1.");
  EXPECT_EQ(messages[1], "Keyword does not resolve to a valid page: b:Contents");
  s.FirstPageExpression = "2";
  s.LastPageExpression = "last";
  EXPECT_TRUE(ValidatePageSelectionExpressions(s, m_doc.m_pdDoc, messages));
  EXPECT_EQ(messages.GetSize(), 0);
}

TEST_F(PageSelectionDoc, TypedPageNumbersAreCheckedInMessageBoxes) {
  struct Case {
    int first, last;
    bool check;
    bool ok;
    const char* message;
  } cases[] = {
      {0, 0, true, false, "Starting page number is less than 1. Please enter a valid page number."},
      {1, 0, false, false, "Ending page number is less than 1. Please enter a valid page number."},
      {5, 3, true, false, "Starting page number is greater than ending page number.\nPlease enter a valid page number."},
      {2, 99, false, true, nullptr},
      {2, 99, true, true, nullptr},  // no active document
  };
  for (const Case& c : cases) {
    QvUiReset();
    EXPECT_EQ(ValidatePageRange(c.first, c.last, c.check), c.ok) << c.first << " " << c.last;
    const std::vector<std::string> shown = MessageBoxes();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.message);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
  QvUiReset();
  EXPECT_TRUE(ValidateStartPage(500, true));  // no active document
  ASSERT_NE(m_doc.OpenView(u"Anchors"), nullptr);
  EXPECT_TRUE(ValidateStartPage(10, true));
  EXPECT_FALSE(ValidateStartPage(11, true));
  EXPECT_FALSE(ValidatePageRange(2, 11, true));
  EXPECT_TRUE(ValidatePageRange(2, 11, false));
  EXPECT_EQ(MessageBoxes(), (std::vector<std::string>{
                                "Page number (11) is greater than number of pages in the current document "
                                "(10).\nPlease enter a valid page number.",
                                "Ending page number (11) is greater than number of pages in the document "
                                "(10).\nPlease enter a valid page number."}));
}

TEST_F(PageSelectionDoc, CabinetRoundTrip) {
  Cab parent(ASCabNew());
  CPageSelection s;
  s.FirstPage = 3;
  s.LastPage = 8;
  s.PageSelection = 2;
  s.PageSubset = 2;
  s.FirstPageExpression = "b:Chapter 2 Results";
  s.LastPageExpression = "r:1";
  s.Valid = false;
  ASSERT_TRUE(s.SaveToSubCab("Pages", parent.get()));
  ASCab sub = ASCabGetCab(parent.get(), "Pages");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ASCabNumEntries(sub), 6);
  EXPECT_EQ(ASCabGetInt(sub, "PageSubset", -1), 2);
  EXPECT_EQ(GetCabString("LastPageExpression", sub, ""), "r:1");

  CPageSelection loaded;
  loaded.LoadFromSubCab("Pages", parent.get());
  EXPECT_EQ(loaded.FirstPage, 3);
  EXPECT_EQ(loaded.LastPage, 8);
  EXPECT_EQ(loaded.PageSelection, 2);
  EXPECT_EQ(loaded.PageSubset, 2);
  EXPECT_EQ(loaded.FirstPageExpression, "b:Chapter 2 Results");
  EXPECT_EQ(loaded.LastPageExpression, "r:1");
  EXPECT_TRUE(loaded.Valid);  // not stored

  loaded.LoadFromSubCab("Missing", parent.get());  // unchanged
  EXPECT_EQ(loaded.FirstPage, 3);
  EXPECT_EQ(loaded.LastPageExpression, "r:1");

  Cab empty(ASCabNew());
  ASSERT_TRUE(loaded.LoadFromCab(empty.get()));
  EXPECT_EQ(loaded.FirstPage, 0);
  EXPECT_EQ(loaded.LastPage, -1);
  EXPECT_EQ(loaded.PageSelection, 0);
  EXPECT_EQ(loaded.PageSubset, 0);
  EXPECT_TRUE(loaded.FirstPageExpression.IsEmpty());
  EXPECT_TRUE(loaded.LastPageExpression.IsEmpty());
  EXPECT_FALSE(loaded.LoadFromCab(nullptr));
  EXPECT_FALSE(s.SaveToCab(nullptr));
}

}  // namespace
