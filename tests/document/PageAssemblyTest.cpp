// Pages extracted, appended, deleted, moved, reversed and replaced; the saved files are read back with
// pdftotext, whose "Page index N" line names each page of the seven-page source.
#include "document/AcrobatDoc.h"

#include <regex>
#include <vector>

#include "DocumentHost.h"
#include "host/ui/Progress.h"
#include "page/AcrobatPage.h"

namespace {

class PageAssembly : public SevenPageSource {
 protected:
  // The source page each page of the saved document shows, in order.
  std::vector<int> Pages(CAcrobatDoc& doc) {
    const std::string name = "out" + std::to_string(++m_saved) + ".pdf";
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    const std::string text = qvtest::RunProgram({"pdftotext", L(name), "-"}).output;
    std::vector<int> pages;
    for (const std::string& page : Split(text)) {
      std::smatch m;
      pages.push_back(std::regex_search(page, m, std::regex("Page index (\\d)")) ? std::stoi(m[1]) : -1);
    }
    return pages;
  }
  static std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> pages;
    size_t begin = 0;
    for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', begin)) {
      pages.push_back(text.substr(begin, ff - begin));
      begin = ff + 1;
    }
    return pages;
  }
  static CDWordArray List(std::initializer_list<DWORD> pages) {
    CDWordArray list;
    for (DWORD p : pages) list.Add(p);
    return list;
  }

  int m_saved = 0;
};

TEST_F(PageAssembly, ExtractionByListAndMap) {
  struct Case {
    std::initializer_list<DWORD> list;
    bool sort, duplicates;
    std::vector<int> expected;
  } cases[] = {
      {{5, 2, 5}, true, false, {2, 5}},
      {{5, 2, 5}, false, true, {5, 2, 5}},
      {{6, 0, 9}, false, false, {6, 0}},  // a page past the end is not copied
  };
  for (const Case& c : cases) {
    CAcrobatDoc target;
    CDWordArray list = List(c.list);
    EXPECT_TRUE(m_source.ExtractPageList(target, list, c.sort, c.duplicates, false));
    EXPECT_EQ(Pages(target), c.expected);
  }
  CAcrobatDoc target;
  CPageIndexMap map;
  map[4] = 0;
  map[1] = 0;
  ASSERT_TRUE(m_source.ExtractPagesInMap(target, map, true));
  EXPECT_EQ(map[1], 0);
  EXPECT_EQ(map[4], 1);
  CString title;
  EXPECT_EQ(m_source.GetInfo("Title", title), target.GetInfo("Title", title));  // properties came along
  EXPECT_EQ(Pages(target), (std::vector<int>{1, 4}));
  CAcrobatDoc none;
  CDWordArray empty;
  EXPECT_TRUE(m_source.ExtractPageList(none, empty, true, false, false));
}

TEST_F(PageAssembly, CancelledExtractionFails) {
  host::ui::TripCancel(2);
  CAcrobatDoc target;
  CDWordArray list = List({0, 1, 2, 3, 4});
  EXPECT_FALSE(m_source.ExtractPages(target, list, true));
  EXPECT_EQ(target.GetNumPages(), 2);
  host::ui::ResetProgress();
  host::ui::TripCancel(1);
  CAcrobatDoc second;
  EXPECT_FALSE(m_source.ExtractPageList(second, list, false, false, true));
}

TEST_F(PageAssembly, SubsetsAndAppends) {
  struct Case {
    int start, count, options;
    std::vector<int> expected;
  } cases[] = {
      {0, 5, 0, {0, 1, 2, 3, 4}}, {0, 5, 1, {0, 2, 4}}, {0, 5, 2, {1, 3}},       {0, 5, 1 | 4, {4, 2, 0}},
      {1, 4, 1, {2, 4}},          {1, 4, 2, {1, 3}},    {0, 3, 16, {6}}, {1, 2, 16 | 4, {6, 5}},
  };
  for (const Case& c : cases) {
    CAcrobatDoc target;
    ASSERT_TRUE(target.CreateNew());
    EXPECT_TRUE(m_source.InsertPageSubset(target, c.start, c.count, c.options)) << c.options;
    EXPECT_EQ(Pages(target), c.expected) << c.start << " " << c.count << " " << c.options;
  }
  // With the placeholder kept, the caller removes it.
  CAcrobatDoc kept;
  ASSERT_TRUE(kept.CreateNew());
  EXPECT_TRUE(m_source.InsertPageSubset(kept, 2, 2, 0, true));
  EXPECT_EQ(Pages(kept), (std::vector<int>{-1, 2, 3}));

  CAcrobatDoc appended;
  ASSERT_TRUE(appended.CreateNew());
  EXPECT_TRUE(m_source.AppendPageList(appended, List({3, 0, 3})));
  CPageIndexMap map;
  map[6] = 1;
  map[0] = 5;
  EXPECT_TRUE(m_source.AppendPagesInMap(appended, map));
  EXPECT_TRUE(m_source.AppendPageList(appended, List({2, 40})));  // nothing to append past the end
  EXPECT_EQ(Pages(appended), (std::vector<int>{3, 0, 3, 5, 1, 2}));
}

TEST_F(PageAssembly, DeletionLeavesNoDocumentEmpty) {
  EXPECT_TRUE(m_source.DeletePageList(List({1, 3, 12}), true, false, nullptr));
  EXPECT_EQ(Pages(m_source), (std::vector<int>{0, 2, 4, 5, 6}));
  ASSERT_TRUE(m_source.DeletePages(1, 4));
  // The last page goes and a notice page stays.
  EXPECT_TRUE(m_source.DeletePageList(List({0}), false, false, nullptr));
  ASSERT_EQ(m_source.GetNumPages(), 1);
  std::vector<int> pages = Pages(m_source);
  const std::string notice = qvtest::RunProgram({"pdftotext", L("out" + std::to_string(m_saved) + ".pdf"), "-"}).output;
  EXPECT_NE(notice.find("All pages from this document have been deleted"), std::string::npos);

  // A stub keeps the one page: no notice page beside it.
  CAcrobatDoc single;
  Copy("rl_invoice.pdf");
  ASSERT_TRUE(single.OpenW(W("rl_invoice.pdf")));
  EXPECT_TRUE(single.DeletePageList(List({0}), false, true, u"Removed for review"));
  ASSERT_EQ(single.GetNumPages(), 1);
  ASSERT_TRUE(single.SaveAsW(W("stub.pdf")));
  const std::string stub = qvtest::RunProgram({"pdftotext", L("stub.pdf"), "-"}).output;
  EXPECT_NE(stub.find("Removed for review"), std::string::npos);
  EXPECT_EQ(stub.find("INV-2024"), std::string::npos);
}

TEST_F(PageAssembly, DeletionByAnchors) {
  CArray<CPageAnchorPair> pairs;
  pairs.Add(CPageAnchorPair{"2", ""});
  pairs.Add(CPageAnchorPair{"b:No such title", "last"});
  pairs.Add(CPageAnchorPair{"6", "last"});
  pairs.Add(CPageAnchorPair{"30", ""});
  int deleted = 0;
  CStringWArray errors;
  EXPECT_TRUE(m_source.DeletePagesByAnchors(pairs, deleted, errors));
  EXPECT_EQ(deleted, 3);
  ASSERT_EQ(errors.GetSize(), 2);
  EXPECT_EQ(CString(errors[0]), "Invalid page reference: b:No such title");
  EXPECT_EQ(CString(errors[1]), "Invalid page reference: 30");
  EXPECT_EQ(Pages(m_source), (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(PageAssembly, MovesReversalAndReplacement) {
  ASSERT_TRUE(m_source.DeletePages(6, 6));
  EXPECT_TRUE(m_source.MovePageRange(-1, 1, 3, 5, 1));
  EXPECT_EQ(Pages(m_source), (std::vector<int>{0, 3, 1, 4, 2, 5}));
  EXPECT_TRUE(m_source.MovePages(1, 4));
  EXPECT_EQ(Pages(m_source), (std::vector<int>{0, 2, 4, 1, 3, 5}));
  EXPECT_FALSE(m_source.MovePages(2, 6));

  Copy("rl_outlines_labels.pdf", "other.pdf");
  EXPECT_TRUE(m_source.ReplacePagesFromFile(N("other.pdf"), 0, 6, 4));  // the count is cut to one page
  EXPECT_TRUE(m_source.ReplacePagesFromFile(N("other.pdf"), 0, 9, 1));
  EXPECT_FALSE(m_source.ReplacePagesFromFile(N("missing.pdf"), 0, 0, 1));
  EXPECT_EQ(Pages(m_source), (std::vector<int>{6, 2, 4, 1, 3, 5}));
}

}  // namespace
