// Rules over the pages of a document (CAcrobatDoc::SearchText): what each rule appends, the order of rules
// on a page, pages, areas in displayed coordinates, fonts, formats, the progress monitor, and agreement
// with pdftotext on real files.
#include "SearchHost.h"

#include <map>
#include <numeric>
#include <regex>

#include "ProgramRun.h"
#include "document/TextSearchRule.h"
#include "foundation/TextEncoding.h"
#include "search/DocumentTextSearch.h"

namespace {

using searchtest::Line;
using searchtest::PageSpec;
using searchtest::Utf8;

CTextSearchRule Rule(const char16_t* pattern, bool regex = true) {
  CTextSearchRule rule;
  rule.RegExp = pattern;
  rule.UseRegExp = regex;
  rule.MatchCase = true;
  return rule;
}

// "page:text" of every match of the rule.
std::vector<std::string> Found(const CTextSearchRule& rule) {
  std::vector<std::string> out;
  for (INT_PTR i = 0; i < rule.Matches.GetSize(); ++i)
    out.push_back(std::to_string(rule.Matches[i].Page) + ":" + Utf8(rule.Matches[i].FoundText));
  return out;
}

struct MonitorLog {
  int begun = 0, ended = 0, duration = -1;
  std::vector<int> values;
  std::vector<std::string> texts;
};
MonitorLog* gMonitorLog = nullptr;

ASProgressMonitorRec MakeMonitor() {
  ASProgressMonitorRec m{};
  m.size = sizeof m;
  m.beginOperation = [](void*) { ++gMonitorLog->begun; };
  m.endOperation = [](void*) { ++gMonitorLog->ended; };
  m.setDuration = [](ASInt32 d, void*) { gMonitorLog->duration = d; };
  m.setCurrValue = [](ASInt32 v, void*) { gMonitorLog->values.push_back(v); };
  m.setText = [](ASText t, void*) {
    CStringW text;
    ASTextToStringW(text, t);
    gMonitorLog->texts.push_back(Utf8(text));
  };
  return m;
}

class DocumentTextSearch : public SearchHost {
 protected:
  CAcrobatDoc& Doc(const std::vector<PageSpec>& pages, const std::string& name) {
    OpenPages(pages, name);
    return *m_docs.back();
  }
  // Page i holds "page<i+1> apple" and, on odd pages, "pear".
  CAcrobatDoc& TenPages() {
    std::vector<PageSpec> pages;
    for (int i = 0; i < 10; ++i)
      pages.emplace_back(Line(1, 12, 72, 700, "page" + std::to_string(i + 1) + " apple") +
                         (i % 2 ? Line(1, 12, 72, 600, "pear") : std::string()));
    return Doc(pages, "ten.pdf");
  }
};

TEST_F(DocumentTextSearch, RulesAppendWhatTheyFindWithZeroBasedPagesAndTheirSource) {
  CAcrobatDoc& doc = TenPages();
  CTextSearchRuleArray rules;
  rules.Add(Rule(u"pear"));
  rules.Add(Rule(u"page1\\d?"));
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(Found(rules[0]), (std::vector<std::string>{"1:pear", "3:pear", "5:pear", "7:pear", "9:pear"}));
  EXPECT_EQ(Found(rules[1]), (std::vector<std::string>{"0:page1", "9:page10"}));
  const CFindTextEntryW& entry = rules[0].Matches[0];
  EXPECT_EQ(Utf8(entry.Source), Utf8(CStringW(doc.GetFilePath())));
  EXPECT_EQ(entry.TermIndex, -1);
  EXPECT_EQ(entry.RuleIndex, -1);
  EXPECT_NEAR(searchtest::Pt(entry.BoundingRect.left), 72, 0.5);
  EXPECT_GT(entry.BoundingRect.top, entry.BoundingRect.bottom);
  // Matches grow over further searches until the caller empties them.
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(rules[0].Matches.GetSize(), 10);
}

TEST_F(DocumentTextSearch, StopSearchOnMatchKeepsTheRulesHitsAndSkipsTheRulesAfterItOnThatPage) {
  CAcrobatDoc& doc = Doc({PageSpec(Line(1, 12, 72, 700, "one two three")), PageSpec(Line(1, 12, 72, 700, "one"))},
                         "stop.pdf");
  CTextSearchRuleArray rules;
  rules.Add(Rule(u"t\\w+"));
  rules[0].StopSearchOnMatch = true;
  rules.Add(Rule(u"one"));
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(Found(rules[0]), (std::vector<std::string>{"0:two", "0:three"}));
  EXPECT_EQ(Found(rules[1]), (std::vector<std::string>{"1:one"}));
}

TEST_F(DocumentTextSearch, PatternsFormatsAndPageRanges) {
  CAcrobatDoc& doc = TenPages();
  CTextSearchRuleArray rules;
  // A format comment replaces Format, whatever it held.
  rules.Add(Rule(u"page(\\d+)(?#format=p\\1)"));
  rules[0].Format = u"ignored";
  rules[0].PageRange.PageSelection = 2;
  rules[0].PageRange.FirstPage = 2;
  rules[0].PageRange.LastPage = 4;
  rules.Add(Rule(u"(unbalanced"));  // does not compile: nothing, silently
  rules.Add(Rule(u"(apple)", false));  // plain text: the parentheses are text
  rules.Add(Rule(u"APPLE", false));
  rules[3].MatchCase = false;
  rules[3].Format = u"[\\0]";
  rules[3].PageRange.PageSelection = 2;
  rules[3].PageRange.LastPageExpression = "1";  // an expression end: resolved per document
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(Found(rules[0]), (std::vector<std::string>{"2:p3", "3:p4", "4:p5"}));
  EXPECT_EQ(Utf8(rules[0].Format), "p\\1");
  EXPECT_TRUE(rules[1].Matches.IsEmpty());
  EXPECT_TRUE(rules[2].Matches.IsEmpty());
  EXPECT_EQ(Found(rules[3]), (std::vector<std::string>{"0:[apple]"}));
}

TEST_F(DocumentTextSearch, AllPagesDropsAnOddEvenSubset) {
  CAcrobatDoc& doc = TenPages();
  CTextSearchRuleArray rules;
  rules.Add(Rule(u"apple"));
  rules[0].PageRange.PageSubset = 1;  // odd pages, but the selection is all pages
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(rules[0].Matches.GetSize(), 10);
}

TEST_F(DocumentTextSearch, AreasAreInDisplayedCoordinatesAndFontsFilterWords) {
  const std::string content = Line(1, 12, 72, 100, "Low") + Line(1, 12, 72, 700, "High") +
                              Line(2, 12, 400, 700, "High");
  CAcrobatDoc& doc = Doc({PageSpec(content, 0), PageSpec(content, 90)}, "areas.pdf");
  CTextSearchRuleArray rules;
  rules.Add(Rule(u"Low|High"));
  rules[0].UseArea = true;
  // The displayed left half: on the upright page x below 300; on the page turned by 90 degrees, whose
  // displayed left is the page's bottom, y below 396.
  rules[0].Area = ASFixedRect{FloatToASFixed(0), FloatToASFixed(0), FloatToASFixed(300), FloatToASFixed(792)};
  rules.Add(Rule(u"High"));
  rules[1].FontFilter.MatchFontName = true;
  rules[1].FontFilter.FontName = "Times";
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(Found(rules[0]), (std::vector<std::string>{"0:Low", "0:High", "1:Low"}));
  ASSERT_EQ(Found(rules[1]), (std::vector<std::string>{"0:High", "1:High"}));
  EXPECT_NEAR(searchtest::Pt(rules[1].Matches[0].BoundingRect.left), 400, 0.5);
}

TEST_F(DocumentTextSearch, TheMonitorSeesEveryFourthPageAndAlwaysEnds) {
  CAcrobatDoc& doc = TenPages();
  MonitorLog log;
  gMonitorLog = &log;
  ASProgressMonitorRec monitor = MakeMonitor();
  doc.m_pProgressMonitor = &monitor;
  CTextSearchRuleArray rules;
  rules.Add(Rule(u"apple"));
  ASSERT_TRUE(doc.SearchText(rules, false));
  EXPECT_EQ(log.begun, 1);
  EXPECT_EQ(log.ended, 1);
  EXPECT_EQ(log.duration, 10);
  EXPECT_EQ(log.values, (std::vector<int>{1, 5, 9}));
  EXPECT_EQ(log.texts, (std::vector<std::string>{"Searching text...", "Processing page 1 out of 10",
                                                 "Processing page 5 out of 10", "Processing page 9 out of 10"}));
  // Nothing to search: false and the monitor untouched; a document without pages begins and ends it.
  CTextSearchRuleArray none;
  EXPECT_FALSE(doc.SearchText(none, false));
  EXPECT_EQ(log.begun, 1);
  CAcrobatDoc& empty = Doc({}, "empty.pdf");
  empty.m_pProgressMonitor = &monitor;
  EXPECT_TRUE(empty.SearchText(rules, false));
  EXPECT_EQ(log.begun, 2);
  EXPECT_EQ(log.ended, 2);
  EXPECT_EQ(rules[0].Matches.GetSize(), 10);
  gMonitorLog = nullptr;
  CAcrobatDoc closed;
  EXPECT_FALSE(closed.SearchText(rules, false));
}

// Per page, how often each of a fixture's frequent words stands as a whole word: the rules' matches
// against pdftotext's text of the same pages.
TEST_F(DocumentTextSearch, WordCountsAgreeWithPdftotextOnRealFiles) {
  for (const char* fixture : {"rl_base14_positions.pdf", "rl_report_multiline.pdf", "cairo_truetype_links.pdf",
                              "lo_writer_report.pdf", "qpdf_rotate_0_90_180_270.pdf"}) {
    SCOPED_TRACE(fixture);
    OpenFixture(fixture);
    CAcrobatDoc& doc = *m_docs.back();
    const qvtest::ProgramRun text = qvtest::RunProgram({"pdftotext", "-q", "-enc", "UTF-8", m_tree.Linux(fixture), "-"});
    ASSERT_EQ(text.exitCode, 0);
    // Pages of pdftotext's text, and the words of four letters or more by frequency.
    std::vector<std::string> pages(1);
    for (char c : text.output) {
      if (c == '\f') pages.emplace_back();
      else pages.back() += c;
    }
    const std::regex word("[A-Za-z]{4,}");
    std::map<std::string, int> frequency;
    for (const std::string& page : pages)
      for (auto it = std::sregex_iterator(page.begin(), page.end(), word); it != std::sregex_iterator(); ++it)
        ++frequency[it->str()];
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& f : frequency) byCount.emplace_back(-f.second, f.first);
    std::sort(byCount.begin(), byCount.end());
    CTextSearchRuleArray rules;
    for (size_t i = 0; i < byCount.size() && i < 4; ++i) {
      rules.Add(Rule(CStringW(CString(byCount[i].second.c_str())), false));
      rules[rules.GetSize() - 1].WholeWords = true;
    }
    ASSERT_FALSE(rules.IsEmpty());
    ASSERT_TRUE(doc.SearchText(rules, false));
    for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
      const std::string term = Utf8(rules[r].RegExp);
      const std::regex whole("\\b" + term + "\\b");
      std::vector<int> expected(static_cast<size_t>(doc.GetNumPages()), 0), got(expected.size(), 0);
      for (size_t p = 0; p < pages.size() && p < expected.size(); ++p)
        expected[p] = static_cast<int>(std::distance(std::sregex_iterator(pages[p].begin(), pages[p].end(), whole),
                                                     std::sregex_iterator()));
      for (INT_PTR m = 0; m < rules[r].Matches.GetSize(); ++m) {
        EXPECT_EQ(Utf8(rules[r].Matches[m].FoundText), term);
        ++got.at(static_cast<size_t>(rules[r].Matches[m].Page));
      }
      EXPECT_EQ(got, expected) << term;
      EXPECT_GT(std::accumulate(expected.begin(), expected.end(), 0), 0) << term;
    }
  }
}

}  // namespace
