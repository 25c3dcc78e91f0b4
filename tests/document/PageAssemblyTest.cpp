// Pages extracted, appended, deleted, moved, reversed and replaced; the saved files are read back with
// pdftotext, whose "Page index N" line names each page of the seven-page source.
#include "document/AcrobatDoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "DocumentHost.h"
#include "PageMarks.h"
#include "document/PageAnchors.h"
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

// Pages found by text go, or stay as stubs with the default notice.
TEST_F(PageAssembly, DeletionByText) {
  struct Case {
    const char16_t* terms;
    bool regExp, matchCase, stub;
    int found;
    std::vector<int> expected;
  } cases[] = {
      {u"Section marker: Chapter", false, false, false, 2, {0, 1, 3, 5, 6}},
      {u"discussion\r\n\r\nAPPENDIX", false, false, false, 2, {0, 1, 2, 3, 4}},
      {u"Page index [01],", true, false, false, 2, {2, 3, 4, 5, 6}},
      {u"discussion", false, true, false, 0, {0, 1, 2, 3, 4, 5, 6}},
      {u"Appendix", false, false, true, 1, {0, 1, 2, 3, 4, 5, -1}},
  };
  for (const Case& c : cases) {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("seven.pdf")));
    CPageTextQuery query;
    query.Terms = c.terms;
    query.UseRegExp = c.regExp;
    query.MatchCase = c.matchCase;
    query.ReplaceWithStub = c.stub;
    int found = -1;
    EXPECT_TRUE(doc.DeletePagesWithText(query, found)) << CString(CStringW(c.terms));
    EXPECT_EQ(found, c.found) << CString(CStringW(c.terms));
    EXPECT_EQ(Pages(doc), c.expected) << CString(CStringW(c.terms));
    if (c.stub) {
      const std::vector<std::string> texts = qvtest::PageTexts(L("out" + std::to_string(m_saved) + ".pdf"));
      ASSERT_EQ(texts.size(), 7u);
      EXPECT_NE(texts[6].find("This page has been deleted"), std::string::npos);
    }
  }
  CPageTextQuery empty;
  int found = -1;
  EXPECT_FALSE(m_source.DeletePagesWithText(empty, found));
  EXPECT_EQ(found, 0);
}

// Crop boxes of the pages a split of an A4 page makes, as (left bottom right top) in points.
TEST_F(PageAssembly, SplitPageIntoParts) {
  using Box = std::vector<int>;
  struct Case {
    int mode, rotate;
    std::vector<ASFixedRect> rects;  // in the page's rotated, cropped space
    std::vector<Box> boxes;
  } cases[] = {
      {1, 0, {}, {{0, 421, 595, 842}, {0, 0, 595, 421}}},
      {2, 0, {}, {{0, 421, 298, 842}, {298, 421, 595, 842}, {0, 0, 298, 421}, {298, 0, 595, 421}}},
      // Turned pages: the cuts follow the stored box, the parts run as the page is displayed, from its top
      // left corner; a page shown in landscape reads its left half first, each half from the top.
      {1, 90, {}, {{0, 0, 595, 421}, {0, 421, 595, 842}}},
      {2, 90, {}, {{0, 0, 298, 421}, {298, 0, 595, 421}, {0, 421, 298, 842}, {298, 421, 595, 842}}},
      {1, 180, {}, {{0, 0, 595, 421}, {0, 421, 595, 842}}},
      {2, 180, {}, {{298, 0, 595, 421}, {0, 0, 298, 421}, {298, 421, 595, 842}, {0, 421, 298, 842}}},
      {1, 270, {}, {{0, 421, 595, 842}, {0, 0, 595, 421}}},
      {2, 270, {}, {{298, 421, 595, 842}, {0, 421, 298, 842}, {298, 0, 595, 421}, {0, 0, 298, 421}}},
      {0, 0, {{0, Int32ToFixed(842), Int32ToFixed(595), Int32ToFixed(742)}, {0, Int32ToFixed(742), Int32ToFixed(595), 0}},
       {{0, 742, 595, 842}, {0, 0, 595, 742}}},
  };
  for (const Case& c : cases) {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("seven.pdf")));
    if (c.rotate) {
      CAcrobatPage page;
      ASSERT_TRUE(doc.GetPage(page, 0));
      page.SetRotate(static_cast<ASInt16>(c.rotate));
    }
    CArray<ASFixedRect> rects;
    for (const ASFixedRect& r : c.rects) rects.Add(r);
    ASSERT_TRUE(doc.SplitPage(0, 0, rects, c.mode)) << c.mode << " " << c.rotate;
    ASSERT_EQ(doc.GetNumPages(), 6 + static_cast<int>(c.boxes.size()));
    for (size_t k = 0; k < c.boxes.size(); ++k) {
      CAcrobatPage page;
      ASSERT_TRUE(doc.GetPage(page, static_cast<int>(k)));
      ASFixedRect media{}, crop{};
      page.GetMediaBox(media);
      page.GetCropBox(crop);
      const Box box{ASFixedRoundToInt32(crop.left), ASFixedRoundToInt32(crop.bottom), ASFixedRoundToInt32(crop.right), ASFixedRoundToInt32(crop.top)};
      EXPECT_EQ(box, c.boxes[k]) << c.mode << " " << c.rotate << " part " << k;
      EXPECT_EQ(media.top, crop.top);
      EXPECT_EQ(page.GetRotate(), c.rotate);
    }
    // Every part shows the page's own content; the part holding its heading reads it.
    const std::vector<int> pages = Pages(doc);
    const auto parts = pages.begin() + static_cast<long>(c.boxes.size());
    EXPECT_NE(std::find(pages.begin(), parts, 0), parts);
    EXPECT_EQ(std::vector<int>(parts, pages.end()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("seven.pdf")));
  CArray<ASFixedRect> none;
  EXPECT_TRUE(doc.SplitPage(3, 3, none, 1));  // halves need no rectangles
  EXPECT_FALSE(doc.SplitPage(0, 0, none, 0));
  EXPECT_FALSE(doc.SplitPage(0, 0, none, 3));
  EXPECT_FALSE(doc.SplitPage(8, 8, none, 2));
  EXPECT_EQ(doc.GetNumPages(), 8);
}

TEST_F(PageAssembly, PageContentMovesAndLabelsGo) {
  CAcrobatPage page;
  ASFixedRect before{}, after{};
  ASSERT_TRUE(m_source.GetPage(page, 2));
  ASSERT_TRUE(page.GetContentBBox(before, false));
  page.Close();
  EXPECT_TRUE(m_source.MovePageContent(2, Int32ToFixed(30), Int32ToFixed(-50)));
  ASSERT_TRUE(m_source.GetPage(page, 2));
  ASSERT_TRUE(page.GetContentBBox(after, false));
  page.Close();
  EXPECT_NEAR(ASFixedToFloat(after.left - before.left), 30, 0.01);
  EXPECT_NEAR(ASFixedToFloat(after.top - before.top), -50, 0.01);
  EXPECT_FALSE(m_source.MovePageContent(7, 0, 0));

  int visited = -1, removed = -1;
  EXPECT_TRUE(m_source.RemovePageLabels(visited, removed));
  EXPECT_EQ(visited, 7);
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(Pages(m_source), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // qpdf shows an empty label tree as one plain range from the first page.
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=pagelabels", L("out1.pdf")}).output;
  EXPECT_EQ(json.find("\"/S\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\"/P\""), std::string::npos) << json;
}

TEST_F(PageAssembly, BookmarkedPagesExtracted) {
  struct Case {
    bool useTitles;
    std::vector<const char16_t*> titles;
    std::vector<int> expected;
    size_t bookmarks;
  } cases[] = {
      {false, {u"Contents"}, {0, 1, 2, 3, 4, 5, 6}, 11},
      {true, {u"  CONTENTS ", u"2.2 discussion", u""}, {1, 5}, 0},
      {true, {u"Chapter 2 Results", u"2.1.1 Table of values"}, {4}, 3},
      {true, {u" "}, {0, 1, 2, 3, 4, 5, 6}, 11},  // no usable title: every bookmark
  };
  for (const Case& c : cases) {
    CStringWArray titles;
    for (const char16_t* t : c.titles) titles.Add(t);
    CAcrobatDoc target;
    ASSERT_TRUE(m_source.ExtractBookmarkedPages(target, c.useTitles, titles));
    EXPECT_EQ(Pages(target), c.expected);
    const std::string json =
        qvtest::RunProgram({"qpdf", "--json", "--json-key=outlines", L("out" + std::to_string(m_saved) + ".pdf")}).output;
    size_t count = 0;
    for (size_t at = json.find("\"title\""); at != std::string::npos; at = json.find("\"title\"", at + 1)) ++count;
    EXPECT_EQ(count, c.bookmarks);
  }
  CStringWArray missing;
  missing.Add(u"No such bookmark");
  CAcrobatDoc nothing;
  EXPECT_TRUE(m_source.ExtractBookmarkedPages(nothing, true, missing));
  EXPECT_EQ(nothing.GetNumPages(), 0);
  Copy("rl_invoice.pdf");
  CAcrobatDoc invoice, target;
  ASSERT_TRUE(invoice.OpenW(W("rl_invoice.pdf")));
  EXPECT_FALSE(invoice.ExtractBookmarkedPages(target, false, missing));  // no bookmarks
}

TEST_F(PageAssembly, PagesWithTextSavedToFile) {
  struct Case {
    bool keepOrder, duplicates, overwrite, intoFolder;
    std::string file;
    std::vector<int> expected;
  } cases[] = {
      {false, false, false, false, "p_seven.pdf", {2, 3, 6}},
      {true, true, false, false, "p_seven (1).pdf", {6, 6, 2, 3}},
      {false, true, true, false, "p_seven.pdf", {2, 3, 6, 6}},
      {false, false, false, true, "found/p_seven.pdf", {2, 3, 6}},
  };
  ASSERT_EQ(mkdir(L("found").c_str(), 0755), 0);
  for (const Case& c : cases) {
    CPageTextQuery query;
    query.Terms = u"Appendix\nSection marker: 1.";
    query.Prefix = u"p_";
    query.KeepMatchOrder = c.keepOrder;
    query.AllowDuplicates = c.duplicates;
    query.OverwriteExisting = c.overwrite;
    if (c.intoFolder) query.OutputFolder = W("found");
    int matches = -1;
    EXPECT_TRUE(m_source.ExtractPagesWithTextToFile(query, matches)) << c.file;
    EXPECT_EQ(matches, 4);
    EXPECT_TRUE(qvtest::QpdfCheck(L(c.file)));
    EXPECT_EQ(qvtest::PageMarks(L(c.file)).size(), c.expected.size());
    std::vector<int> pages;
    for (const std::string& mark : qvtest::PageMarks(L(c.file))) pages.push_back(mark[0] == 'A' ? mark[1] - '0' : -1);
    EXPECT_EQ(pages, c.expected) << c.file;
  }
  EXPECT_FALSE(m_tree.Exists("p_seven (2).pdf"));

  // Without prefix or suffix, overwriting would hit the source: it gets a numbered name instead.
  CPageTextQuery same;
  same.Terms = u"Appendix";
  same.OverwriteExisting = true;
  int found = -1;
  EXPECT_TRUE(m_source.ExtractPagesWithTextToFile(same, found));
  EXPECT_EQ(found, 2);
  EXPECT_EQ(qvtest::PageMarks(L("seven (1).pdf")), (std::vector<std::string>{"A6"}));

  // The extracted pages leave the source, as stubs when asked.
  CPageTextQuery query;
  query.Terms = u"Section marker: 1.";
  query.Suffix = u"_terms";
  query.DeleteExtractedPages = true;
  int matches = -1;
  EXPECT_TRUE(m_source.ExtractPagesWithTextToFile(query, matches));
  EXPECT_EQ(matches, 2);
  EXPECT_EQ(Pages(m_source), (std::vector<int>{0, 1, 4, 5, 6}));
  EXPECT_TRUE(m_tree.Exists("seven_terms.pdf"));

  query.Terms = u"no such words";
  EXPECT_TRUE(m_source.ExtractPagesWithTextToFile(query, matches));
  EXPECT_EQ(matches, 0);
  EXPECT_FALSE(m_tree.Exists("seven_terms (1).pdf"));
  EXPECT_EQ(m_source.GetNumPages(), 5);
}

TEST_F(PageAssembly, OutputPathsOfTextQueries) {
  CPageTextQuery query;
  query.Prefix = u"a_";
  query.Suffix = u"_z";
  CStringW path;
  EXPECT_FALSE(query.GetOutputPath(u"name", path));
  query.OutputFolder = W("dir");
  ASSERT_TRUE(query.GetOutputPath(u"name", path));
  EXPECT_EQ(query.OutputFolder, W("dir") + u"\\");
  EXPECT_EQ(path, W("dir/a_name_z.pdf"));
  ASSERT_EQ(mkdir(L("dir").c_str(), 0755), 0);
  m_tree.Write("dir/a_name_z.pdf", "taken");
  ASSERT_TRUE(query.GetOutputPath(u"name", path));
  EXPECT_EQ(path, W("dir/a_name_z (1).pdf"));
  query.OverwriteExisting = true;
  ASSERT_TRUE(query.GetOutputPath(u"name", path));
  EXPECT_EQ(path, W("dir/a_name_z.pdf"));
}

}  // namespace
