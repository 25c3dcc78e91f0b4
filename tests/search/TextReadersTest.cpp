// The narrow page text readers of a document: expression lists over a page span (on a real invoice and on
// written pages), the whole document's text against pdftotext page by page, text inside several areas,
// and the one-line description of a search rule's area in each unit.
#include <set>

#include "../hostapi/HostSession.h"
#include "ProgramRun.h"
#include "SearchHost.h"
#include "document/TextSearchRule.h"
#include "host/api/core/HostFacts.h"

namespace {

using searchtest::Line;

ASFixedRect Area(double left, double top, double right, double bottom) {
  return ASFixedRect{FloatToASFixed(left), FloatToASFixed(top), FloatToASFixed(right), FloatToASFixed(bottom)};
}

std::string Records(const CArray<CFindTextEntry, const CFindTextEntry&>& results) {
  std::string out;
  for (INT_PTR i = 0; i < results.GetSize(); ++i) {
    const CFindTextEntry& e = results[i];
    out += std::to_string(e.Page) + ":" + std::to_string(e.Index) + ":" + e.Source.GetString() + ":" +
           e.Text.GetString() + ";";
  }
  return out;
}

// The words of a text that hold only ASCII letters and digits.
std::set<std::string> PlainWords(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  bool plain = true;
  for (char c : text + " ") {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty() && plain) words.insert(word);
      word.clear();
      plain = true;
    } else {
      word += c;
      plain = plain && std::isalnum(static_cast<unsigned char>(c));
    }
  }
  return words;
}

class TextReaders : public SearchHost {};

TEST_F(TextReaders, ExpressionsInAPageSpan) {
  CAcrobatDoc& invoice = *m_docs.emplace_back(std::make_unique<CAcrobatDoc>());
  m_tree.Write("invoice.pdf", qvtest::ReadBytes(qvtest::DataPath("search/rl_invoice.pdf")));
  ASSERT_TRUE(invoice.OpenW(W("invoice.pdf")));
  CStringArray expressions;
  expressions.Add("INV-\\d+-\\d+");
  expressions.Add("");
  expressions.Add("\\d{4}-\\d{2}-\\d{2}");
  CArray<CFindTextEntry, const CFindTextEntry&> results;
  // The box of the invoice number, top right (pdftotext: 420..501 by 45..56).
  const ASFixedRect box = Area(410, 40, 520, 60);
  ASSERT_TRUE(invoice.FindRegexListInPages(0, 0, &box, false, false, false, expressions, results));
  EXPECT_EQ(Records(results), "0:0:INV-\\d+-\\d+:INV-2024-0042;");
  ASSERT_TRUE(invoice.FindRegexListInPages(0, 3, nullptr, false, false, false, expressions, results));
  EXPECT_EQ(Records(results),
            "0:0:INV-\\d+-\\d+:INV-2024-0042;0:2:\\d{4}-\\d{2}-\\d{2}:2024-03-15;"
            "0:2:\\d{4}-\\d{2}-\\d{2}:2024-04-14;");
  ASSERT_TRUE(invoice.FindRegexInPages(0, 0, &box, false, false, false, "inv-\\d+", results));
  EXPECT_EQ(Records(results), "0:0:inv-\\d+:INV-2024;");
  EXPECT_TRUE(invoice.FindRegexInPages(0, 0, nullptr, true, false, false, "inv-", results));
  EXPECT_EQ(results.GetSize(), 0);  // the case counts
  EXPECT_FALSE(invoice.FindRegexInPages(0, 0, nullptr, false, false, false, nullptr, results));

  // The second expression matching twice on one page; a broken one passed over.
  OpenPages({{Line(1, 12, 72, 700, "alpha A-1")}, {Line(1, 12, 72, 700, "beta B-2 and B-3 alphabet")}}, "two.pdf");
  expressions.RemoveAll();
  expressions.Add("(broken");
  expressions.Add("B-\\d");
  expressions.Add("alpha");
  ASSERT_TRUE(m_docs.back()->FindRegexListInPages(0, 1, nullptr, false, true, false, expressions, results));
  EXPECT_EQ(Records(results), "0:2:alpha:alpha;1:1:B-\\d:B-2;1:1:B-\\d:B-3;");
  CAcrobatDoc none;
  EXPECT_FALSE(none.FindRegexListInPages(0, 0, nullptr, false, false, false, expressions, results));
}

TEST_F(TextReaders, DocumentTextAgreesWithPdftotext) {
  OpenFixture("lo_writer_report.pdf");
  CAcrobatDoc& doc = *m_docs.back();
  CString text;
  ASSERT_TRUE(doc.GetDocumentText(text, nullptr, false, false, "\f"));
  std::vector<std::string> pages;
  std::string all(text.GetString());
  for (size_t start = 0;;) {
    const size_t end = all.find('\f', start);
    pages.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(pages.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const std::string theirs = qvtest::RunProgram({"pdftotext", "-f", std::to_string(p + 1), "-l",
                                                   std::to_string(p + 1), m_tree.Linux("lo_writer_report.pdf"), "-"})
                                   .output;
    const std::set<std::string> ours = PlainWords(pages[static_cast<size_t>(p)]), expected = PlainWords(theirs);
    EXPECT_GT(expected.size(), 25u);
    EXPECT_EQ(ours, expected) << "page " << p;
  }
}

TEST_F(TextReaders, SeparatorsAndAreas) {
  OpenPages({{Line(1, 12, 72, 700, "first") + Line(1, 12, 300, 700, "right")}, {""}, {Line(1, 12, 72, 100, "third")}},
            "three.pdf");
  CAcrobatDoc& doc = *m_docs.back();
  CString text;
  ASSERT_TRUE(doc.GetDocumentText(text, nullptr, false, false, "\r\n\r\n"));
  EXPECT_STREQ(text, "first right\n\r\n\r\n\r\n\r\nthird\n");
  // Only the left half of each page.
  const ASFixedRect left = Area(0, 0, 200, 792);
  ASSERT_TRUE(doc.GetDocumentText(text, &left, true, false, "|"));
  EXPECT_STREQ(text, "first ||third\n");
  CAcrobatDoc none;
  EXPECT_FALSE(none.GetDocumentText(text, nullptr, false, false, ""));
  EXPECT_TRUE(text.IsEmpty());

  CArray<ASFixedRect, const ASFixedRect&> areas;
  areas.Add(Area(250, 80, 400, 100));
  areas.Add(Area(50, 80, 120, 100));
  ASSERT_TRUE(doc.GetTextInAreas(0, areas, text, false));
  EXPECT_STREQ(text, "first right\n");
  areas.RemoveAt(1);
  ASSERT_TRUE(doc.GetTextInAreas(0, areas, text, false));
  EXPECT_STREQ(text, "right\n");
  EXPECT_FALSE(doc.GetTextInAreas(3, areas, text, false));
  EXPECT_FALSE(doc.GetTextInAreas(-1, areas, text, false));
}

TEST_F(TextReaders, AreaDescriptionsInEachUnit) {
  auto& prefs = host::Facts().preferences;
  const auto saved = prefs;
  CTextSearchRule rule;
  rule.UseArea = true;
  rule.Area = Area(72, 144, 216, 288);
  struct Case {
    int pageUnits;
    const char* expected;
  };
  const Case cases[] = {
      {2, "Left: 25.4, Right: 76.2, Top: 50.8, Bottom: 101.6 mm"},
      {1, "Left:  1.0, Right:  3.0, Top:  2.0, Bottom:  4.0 in"},
      {0, "Left: 72.0, Right: 216.0, Top: 144.0, Bottom: 288.0 pt"},
  };
  CString text;
  for (const Case& c : cases) {
    prefs[host::HostFacts::kPrefPageUnits] = c.pageUnits;
    rule.GetAreaDescription(text);
    EXPECT_STREQ(text, c.expected);
  }
  rule.Area.bottom = rule.Area.top;  // no height
  rule.GetAreaDescription(text);
  EXPECT_STREQ(text, "Search Whole Page For Text");
  rule.Area = Area(72, 144, 216, 288);
  rule.UseArea = false;
  rule.GetAreaDescription(text);
  EXPECT_STREQ(text, "Search Whole Page For Text");
  prefs = saved;
}

}  // namespace
