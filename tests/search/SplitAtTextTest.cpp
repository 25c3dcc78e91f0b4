// Splitting documents at the pages a condition finds: ten-page documents the tests write (blank pages,
// texts inside and outside a header area, A4, Letter and rotated sizes, stamp annotations, keywords)
// and real files; every output document is written with `qpdf --pages` and read back with `pdftotext`.
#include "OutputDocumentsHost.h"

namespace {

using outputtest::Describe;
using outputtest::HeaderArea;
using outputtest::PageText;
using outputtest::Pages;
using outputtest::Regex;

class SplitAtText : public OutputDocumentsHost {};

// One row of the table. setUp edits ten default pages and a condition; expected is the text
// Describe must give for the outputs: zero-based inclusive page ranges, outputs separated by " |
// ", the ranges of one output joined by commas, and after a colon the text that names the output.
struct SplitCase {
  const char* name;
  // The modes used in these tests: 0 and 1 blank pages, 2 found text, 3 change of area text, 4
  // change of matched text, 5 page size, 6 stamps, 7 keywords.
  unsigned mode;
  std::function<void(std::vector<PageText>&, CTextMatchCondition&)> setUp;
  const char* expected;
  double tolerance = 0;
  // The rows leave this false; TwoKeywordHitsOnOnePage passes true.
  bool allowDuplicates = false;
};

// Invoice numbers on pages 3 and 7 of ten.
void Invoices(std::vector<PageText>& p, CTextMatchCondition& c) {
  // The index is zero-based like the expected ranges. The pattern matches only "INV-1", so the
  // output is named by that and not by the whole line.
  p[3].body = "Invoice INV-1";
  p[7].body = "Invoice INV-2";
  c.Pattern = u"INV-\\d+";
  c.UseRegExp = true;
}

TEST_F(SplitAtText, TenPageDocumentsByEveryCondition) {
  const SplitCase cases[] = {
      {"blank pages separate and belong to none", 0,
       [](std::vector<PageText>& p, CTextMatchCondition&) { p[3].blank = p[4].blank = true; }, "0-2 | 5-9"},
      {"a blank first page belongs to no output", 0,
       [](std::vector<PageText>& p, CTextMatchCondition&) { p[0].blank = true; }, "1-9"},
      {"no blank page: the whole document", 0, [](std::vector<PageText>&, CTextMatchCondition&) {}, "0-9"},
      {"all pages blank: nothing", 1,
       [](std::vector<PageText>& p, CTextMatchCondition&) { for (auto& t : p) t.blank = true; }, "", 0.01},
      {"split pages begin outputs", 2, Invoices, "3-6:INV-1 | 7-9:INV-2"},
      {"pages before the first match", 2,
       [](std::vector<PageText>& p, CTextMatchCondition& c) { Invoices(p, c), c.IncludePagesBeforeFirstMatch = true; },
       "0-2: | 3-6:INV-1 | 7-9:INV-2"},
      {"separator pages excluded", 2,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // Pages 3 and 7 drop out of the outputs they begin: 3-6 shrinks to 4-6 and 7-9 to 8-9.
         // Pages 0-2 hold no separator and stay whole.
         Invoices(p, c), c.ExcludeSeparatorPages = c.IncludePagesBeforeFirstMatch = true;
       },
       "0-2: | 4-6:INV-1 | 8-9:INV-2"},
      {"split pages end outputs", 2,
       [](std::vector<PageText>& p, CTextMatchCondition& c) { Invoices(p, c), c.PrevBreakPage = true; },
       "0-3:INV-1 | 4-7:INV-1 | 8-9:INV-2"},
      {"nothing found: the whole document", 2,
       [](std::vector<PageText>&, CTextMatchCondition& c) { c.Pattern = u"INV-\\d+"; }, "0-9:"},
      {"only matches inside the area", 2,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // Both texts fit the pattern, but only the one on page 2 lies in the header area. Page 6
         // therefore does not split, and pages 0-1 are dropped as pages before the first match.
         p[2].header = "Order 17";
         p[6].body = "Order 99";
         c.Pattern = u"Order \\d+";
         c.UseRegExp = true;
         c.UseAreaFilter = true;
         c.Area = HeaderArea();
       },
       "2-9:Order 17"},
      {"a plain pattern is not an expression", 2,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // Read as an expression, 1+1 would mean two or more ones: it would match "11" on page 6
         // and miss "1+1" on page 4. The expected start at page 4 shows the literal reading.
         p[4].body = "cost 1+1";
         p[6].body = "cost 11";
         c.Pattern = u"1+1";
       },
       "4-9:1+1"},
      {"the same area text on every page", 3,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // The text does not change after page 0, so there is one output and not one for each
         // page.
         for (auto& t : p) t.header = "ACME Ltd";
         c.Area = HeaderArea();
       },
       "0-9:ACME Ltd"},
      {"area text changes", 3,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // The only change is at page 4. If the empty header of page 6 counted as a change, the
         // second output would be cut there.
         for (size_t i = 0; i < p.size(); ++i) p[i].header = i < 4 ? "Alpha" : "Beta";
         p[6].header.clear();  // no area text: no change
         c.Area = HeaderArea();
       },
       "0-3:Alpha | 4-9:Beta"},
      {"matched text changes, outputs of one text joined", 4,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // Page 2 repeats the text of page 0 and so does not split; pages without text stay with
         // the output before them. Splits fall at pages 0, 3 and 6.
         const char* owners[] = {"Customer 1", "", "Customer 1", "Customer 2", "", "", "Customer 1", "", "", ""};
         for (size_t i = 0; i < p.size(); ++i) p[i].body = owners[i];
         c.Pattern = u"Customer \\d+";
         c.UseRegExp = true;
         // Joins 0-2 and 6-9, both named "Customer 1", into one output at the place of the first.
         // Otherwise there would be three outputs.
         c.CombineIntoOneDocumentBasedOnText = true;
       },
       "0-2,6-9:Customer 1 | 3-5:Customer 2"},
      {"stamps carry the text", 6,
       [](std::vector<PageText>&, CTextMatchCondition&) {}, "2-5:Approved | 6-9:Rejected"},
      {"keywords, whole words", 7,
       [](std::vector<PageText>& p, CTextMatchCondition& c) {
         // "pineapple" contains a keyword but not as a whole word, so page 4 does not split.
         // "Pear" matches the keyword "pear" despite its case, and the output takes the spelling
         // of the page.
         p[2].body = "an apple";
         p[4].body = "pineapple";
         p[5].body = "one Pear";
         c.Pattern = u"apple\r\npear";
         c.WholeWords = true;
       },
       "2-4:apple | 5-9:Pear"},
  };
  for (const SplitCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<PageText> texts = Pages(10);
    CTextMatchCondition condition;
    // Set before setUp runs, so that a row can still switch it on.
    condition.IncludePagesBeforeFirstMatch = false;
    test.setUp(texts, condition);
    // The address difference gives the row's index, which keeps file names distinct. It needs test
    // to be a reference into the array; a copy would have an unrelated address.
    const std::string name = std::string("case") + std::to_string(&test - cases) + ".pdf";
    CAcrobatDoc& doc = Write(name, texts, [&](QPDF& q, std::vector<QPDFPageObjectHelper>& pages) {
      if (test.mode != 6) return;
      // Zero-based page index and stamp text. The index is kept as a string to share the array
      // with the text and is converted below.
      const char* stamps[][2] = {{"2", "Approved"}, {"6", "Rejected"}};
      for (auto& stamp : stamps) {
        QPDFObjectHandle annot = q.makeIndirectObject(QPDFObjectHandle::parse(
            std::string("<< /Type /Annot /Subtype /Stamp /Rect [300 600 400 650] /Contents (") + stamp[1] + ") >>"));
        // This replaces the page's whole annotation array, so a page can take only one annotation
        // this way. The stamps and the text note are on different pages.
        pages[static_cast<size_t>(std::stoi(stamp[0]))].getObjectHandle().replaceKey(
            "/Annots", QPDFObjectHandle::newArray({annot}));
      }
      // A text annotation is no stamp.
      pages[4].getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray({q.makeIndirectObject(
          QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (Note) >>"))}));
    });
    CGroupOfPageRangesArray groups;
    // True is also expected when there are no outputs, as for the document of blank pages only. A
    // failure here ends the whole test, so later rows do not run.
    ASSERT_TRUE(doc.SplitByCondition(groups, test.mode, test.tolerance, condition, test.allowDuplicates));
    EXPECT_EQ(Describe(groups), test.expected);
    ExpectOutputsHoldTheirPages(groups);
  }
}

TEST_F(SplitAtText, PageSizesAsDisplayed) {
  // A4 portrait, an A4 page turned by its rotation (no change as displayed), then Letter.
  CAcrobatDoc& doc = Write("sizes.pdf", Pages(6), [](QPDF&, std::vector<QPDFPageObjectHelper>& pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
      const char* box = i < 2 ? "[0 0 595 842]" : i == 2 ? "[0 0 842 595]" : "[0 0 612 792]";
      pages[i].getObjectHandle().replaceKey("/MediaBox", QPDFObjectHandle::parse(box));
      // The turned box of 842 by 595 shows as 595 by 842 after the rotation, the same as pages 0
      // and 1. Comparing raw boxes would report a split at page 2.
      if (i == 2) pages[i].getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    }
  });
  CDWordArray pages;
  CStringArray texts;
  const CTextMatchCondition none;
  ASSERT_TRUE(doc.FindSplitPages(pages, texts, 5, 0.001, none));
  // The first page counts as a split too, so the two sizes give two entries. pages and texts run
  // in parallel: entry i of one belongs to entry i of the other.
  ASSERT_EQ(pages.GetSize(), 2);
  EXPECT_EQ(pages[0], 0u);
  // The numbers agree with whole centimetres, rounded down: 595 by 842 points is 20.99 by 29.70
  // cm. Likewise 612 by 792 is 21.59 by 27.94 cm, giving 21 by 27.
  EXPECT_STREQ(texts[0], "Size 20 by 29");
  EXPECT_EQ(pages[1], 3u);
  EXPECT_STREQ(texts[1], "Size 21 by 27");
  CGroupOfPageRangesArray groups;
  ASSERT_TRUE(doc.SplitByCondition(groups, 5, 0.001, none, false));
  EXPECT_EQ(Describe(groups), "0-2:Size 20 by 29 | 3-5:Size 21 by 27");
  ExpectOutputsHoldTheirPages(groups);
}

TEST_F(SplitAtText, ConditionsThatCannotRunFindNothing) {
  CAcrobatDoc& doc = Write("plain.pdf", Pages(3));
  CGroupOfPageRangesArray groups;
  groups.Add(CGroupOfPageRanges());  // existing entries stay untouched on failure
  CDWordArray pages;
  CStringArray texts;
  // Unlike groups, these two arrays must come back empty from a failed call, so they start with
  // stale entries.
  pages.Add(9);
  texts.Add("stale");
  EXPECT_FALSE(doc.FindSplitPages(pages, texts, 2, 0, Regex(u"(unclosed")));
  EXPECT_EQ(pages.GetSize(), 0);
  EXPECT_EQ(texts.GetSize(), 0);
  EXPECT_FALSE(doc.SplitByCondition(groups, 4, 0, Regex(u"[z-a]"), false));
  // A size step that rounds to 0 points would divide by zero.
  EXPECT_FALSE(doc.FindSplitPages(pages, texts, 5, 0, CTextMatchCondition()));
  // Greater than zero, yet still too small to round to one point.
  EXPECT_FALSE(doc.FindSplitPages(pages, texts, 5, 1e-9, CTextMatchCondition()));
  EXPECT_FALSE(doc.SplitByCondition(groups, 5, -0.001, CTextMatchCondition(), false));
  EXPECT_FALSE(doc.SplitByCondition(groups, 8, 0, CTextMatchCondition(), false));
  EXPECT_FALSE(doc.FindSplitPages(pages, texts, -1, 0, CTextMatchCondition()));
  // Only the entry added at the start is left: none of the failed SplitByCondition calls added or
  // removed anything.
  EXPECT_EQ(groups.GetSize(), 1);
}

TEST_F(SplitAtText, TwoKeywordHitsOnOnePage) {
  std::vector<PageText> texts = Pages(10);
  texts[3].body = "red then blue";
  CAcrobatDoc& doc = Write("hits.pdf", texts);
  CTextMatchCondition condition;
  condition.Pattern = u"red\r\nblue";
  condition.IncludePagesBeforeFirstMatch = false;
  CDWordArray pages;
  CStringArray found;
  ASSERT_TRUE(doc.FindSplitPages(pages, found, 7, 0, condition));
  ASSERT_EQ(pages.GetSize(), 2);
  EXPECT_EQ(pages[0], 3u);
  EXPECT_EQ(pages[1], 3u);
  // The order in which the two keywords are reported is not fixed here; the expectations below are
  // built from whatever order came back.
  const std::string first(found[0].GetString()), second(found[1].GetString());

  CGroupOfPageRangesArray groups;
  // Without duplicates the page begins one output, named by its first hit.
  ASSERT_TRUE(doc.SplitByCondition(groups, 7, 0, condition, false));
  EXPECT_EQ(Describe(groups), "3-9:" + first);
  groups.RemoveAll();
  // With duplicates each hit gets its own output over the same pages, the later hit first.
  ASSERT_TRUE(doc.SplitByCondition(groups, 7, 0, condition, true));
  EXPECT_EQ(Describe(groups), "3-9:" + second + " | 3-9:" + first);
  groups.RemoveAll();
  // Joining works on equal texts only, so these two outputs stay apart. Excluding separators takes
  // page 3 out of both, which leaves 4-9.
  condition.CombineIntoOneDocumentBasedOnText = true;
  condition.ExcludeSeparatorPages = true;
  ASSERT_TRUE(doc.SplitByCondition(groups, 7, 0, condition, true));
  EXPECT_EQ(Describe(groups), "4-9:" + second + " | 4-9:" + first);
}

TEST_F(SplitAtText, EveryNPages) {
  CAcrobatDoc& doc = Write("seven.pdf", Pages(7));
  CGroupOfPageRangesArray groups;
  groups.Add(CGroupOfPageRanges());
  ASSERT_TRUE(doc.SplitEveryNPages(groups, 3, RANGE_ODD_PAGES | RANGE_EVEN_PAGES));
  // Seven pages in steps of three leave one page over, which becomes a short last output. The
  // entry added beforehand does not show in the result.
  EXPECT_EQ(Describe(groups), "0-2 | 3-5 | 6-6");
  ExpectOutputsHoldTheirPages(groups);
  EXPECT_FALSE(doc.SplitEveryNPages(groups, 0, 3));
  // No file has been opened in this document, so the split must be refused.
  CAcrobatDoc none;
  EXPECT_FALSE(none.SplitEveryNPages(groups, 3, 3));
}

TEST_F(SplitAtText, RealReportsAtFoundText) {
  // Each page's footer "Page n of 3" differs: every page begins an output named by it.
  CAcrobatDoc& report = *m_docs.emplace_back(std::make_unique<CAcrobatDoc>());
  m_tree.Write("report.pdf", qvtest::ReadBytes(qvtest::DataPath("search/rl_report_multiline.pdf")));
  ASSERT_TRUE(report.OpenW(W("report.pdf")));
  // This document does not come from Write, so the source name is set by hand. It has to follow
  // the document whose outputs are written, and changes again below for writer.pdf.
  m_source = "report.pdf";
  CGroupOfPageRangesArray groups;
  ASSERT_TRUE(report.SplitByCondition(groups, 4, 0, Regex(u"Page \\d+ of 3"), false));
  EXPECT_EQ(Describe(groups), "0-0:Page 1 of 3 | 1-1:Page 2 of 3 | 2-2:Page 3 of 3");
  for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
    const std::string text = WriteAndRead(groups[g], "report" + std::to_string(g) + ".pdf");
    EXPECT_NE(text.find("Page " + std::to_string(g + 1) + " of 3"), std::string::npos) << text;
    // The footer of another page must be absent. The remainder wraps round: output 0 is checked
    // for page 2, output 1 for page 3 and output 2 for page 1.
    EXPECT_EQ(text.find("Page " + std::to_string((g + 1) % 3 + 1) + " of 3"), std::string::npos);
  }

  CAcrobatDoc& writer = *m_docs.emplace_back(std::make_unique<CAcrobatDoc>());
  m_tree.Write("writer.pdf", qvtest::ReadBytes(qvtest::DataPath("search/lo_writer_report.pdf")));
  ASSERT_TRUE(writer.OpenW(W("writer.pdf")));
  m_source = "writer.pdf";
  CTextMatchCondition chapter;
  chapter.Pattern = u"Regional notes";
  // Keeps page 0, which comes before the chapter, as an output with an empty name; it is read back
  // below as groups[0].
  chapter.IncludePagesBeforeFirstMatch = true;
  groups.RemoveAll();
  ASSERT_TRUE(writer.SplitByCondition(groups, 2, 0, chapter, false));
  EXPECT_EQ(Describe(groups), "0-0: | 1-2:Regional notes");
  const std::string before = WriteAndRead(groups[0], "writer0.pdf"), after = WriteAndRead(groups[1], "writer1.pdf");
  EXPECT_NE(before.find("1 Introduction"), std::string::npos);
  EXPECT_EQ(before.find("Regional notes"), std::string::npos);
  EXPECT_NE(after.find("2 Regional notes"), std::string::npos);
  // No later page splits again, so the second output runs to the end of the document and holds the
  // next chapter too.
  EXPECT_NE(after.find("3 Budget"), std::string::npos);
  EXPECT_EQ(after.find("1 Introduction"), std::string::npos);
}

}  // namespace
