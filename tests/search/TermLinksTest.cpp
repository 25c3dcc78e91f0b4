// Links over search terms on a real report, saved and read back by QPDF: one link per occurrence over the
// word pdftotext finds there, the term's action, qpdf --check; case and whole-word options; the text under
// the links recoloured (pdftoppm); a cancelled run; a single link made from a rectangle and an action text.
#include <algorithm>
#include <map>
#include <regex>

#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "SearchHost.h"
#include "document/LinkAppearance.h"
#include "host/ui/Progress.h"
#include "search/TermLinks.h"
#include "tests/page/DrawingChecks.h"

namespace {

const double kPageHeight = 841.8898;  // A4

struct SavedLink {
  int page = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
  std::string action;  // "URI <address>" or "GoTo <page index> <fit>"
};

std::vector<SavedLink> ReadLinks(const std::string& path) {
  QPDF q;
  q.processFile(path.c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
  std::map<QPDFObjGen, int> numbers;
  for (size_t i = 0; i < pages.size(); ++i) numbers[pages[i].getObjectHandle().getObjGen()] = static_cast<int>(i);
  std::vector<SavedLink> links;
  for (size_t i = 0; i < pages.size(); ++i) {
    for (QPDFAnnotationObjectHelper& a : pages[i].getAnnotations("/Link")) {
      SavedLink link;
      link.page = static_cast<int>(i);
      QPDFObjectHandle::Rectangle r = a.getRect();
      link.left = r.llx, link.bottom = r.lly, link.right = r.urx, link.top = r.ury;
      QPDFObjectHandle action = a.getObjectHandle().getKey("/A");
      if (action.isDictionary() && action.getKey("/S").isName()) {
        const std::string kind = action.getKey("/S").getName();
        if (kind == "/URI") link.action = "URI " + action.getKey("/URI").getStringValue();
        QPDFObjectHandle d = action.getKey("/D");
        if (kind == "/GoTo" && d.isArray() && d.getArrayNItems() >= 2)
          link.action = "GoTo " + std::to_string(numbers[d.getArrayItem(0).getObjGen()]) + " " +
                        d.getArrayItem(1).getName();
      }
      links.push_back(link);
    }
  }
  return links;
}

// The words of the original file that the expression matches, per page (0-based).
std::vector<std::vector<drawtest::Word>> WordsMatching(const std::string& path, int pages, const std::regex& e) {
  std::vector<std::vector<drawtest::Word>> found(static_cast<size_t>(pages));
  for (int p = 0; p < pages; ++p)
    for (const drawtest::Word& w : drawtest::Words(path, p + 1))
      if (std::regex_search(w.text, e)) found[static_cast<size_t>(p)].push_back(w);
  return found;
}

// Each link lies over one of the words (within a point and a half across, its middle inside the word's
// height) and each word has exactly one link.
void ExpectOneLinkPerWord(const std::vector<SavedLink>& links, const std::vector<std::vector<drawtest::Word>>& words,
                          const std::string& action) {
  for (size_t p = 0; p < words.size(); ++p) {
    std::vector<int> perWord(words[p].size(), 0);
    for (const SavedLink& link : links) {
      if (link.page != static_cast<int>(p) || link.action != action) continue;
      const double middle = kPageHeight - (link.top + link.bottom) / 2;
      bool over = false;
      for (size_t w = 0; w < words[p].size(); ++w) {
        const drawtest::Word& word = words[p][w];
        if (link.left > word.xMin - 1.5 && link.right < word.xMax + 1.5 && middle > word.yMin && middle < word.yMax) {
          ++perWord[w];
          over = true;
        }
      }
      EXPECT_TRUE(over) << action << " link on page " << p + 1 << " at " << link.left << "," << link.bottom;
    }
    for (size_t w = 0; w < perWord.size(); ++w)
      EXPECT_EQ(perWord[w], 1) << action << " over '" << words[p][w].text << "' on page " << p + 1;
  }
}

size_t Total(const std::vector<std::vector<drawtest::Word>>& words) {
  size_t n = 0;
  for (const auto& page : words) n += page.size();
  return n;
}

class TermLinks : public SearchHost {
 protected:
  static CTermAction Term(const char16_t* term, const char16_t* action) {
    CTermAction t;
    t.Term = term;
    t.Action = action;
    return t;
  }
};

TEST_F(TermLinks, EveryOccurrenceOfTwoTermsGetsALinkWithItsAction) {
  CAcrobatDoc& doc = Fixture("rl_report_multiline.pdf");
  const std::string original = m_tree.Linux("rl_report_multiline.pdf");
  CTermActionArray terms;
  terms.Add(Term(u"units", u"uri:https://example.com/units"));
  terms.Add(Term(u"  quarter ", u"2,FitPage"));
  terms.Add(Term(u"units", u"uri:https://example.com/other"));  // known already: the first action stays
  terms.Add(Term(u"   ", u"uri:https://example.com/blank"));
  CLinkAppearance look;
  look.ChangeTextColor = true;
  look.TextColor.SetRGB(1, 0, 0);
  host::ui::ResetProgress();
  int count = -1;
  doc.LinkSearchTerms(terms, look, 0, 2, false, true, count);
  EXPECT_EQ(host::ui::DocProgress().text, "Searching document...");
  EXPECT_EQ(host::ui::DocProgress().duration, 3);

  const auto units = WordsMatching(original, 3, std::regex(R"(^\W*units\W*$)", std::regex::icase));
  const auto quarter = WordsMatching(original, 3, std::regex(R"(^\W*quarter\W*$)", std::regex::icase));
  ASSERT_GT(Total(units), 3u);
  ASSERT_GT(Total(quarter), 1u);
  EXPECT_EQ(count, static_cast<int>(Total(units) + Total(quarter)));
  const std::string saved = Save(doc, "linked.pdf");
  const std::vector<SavedLink> links = ReadLinks(saved);
  EXPECT_EQ(links.size(), Total(units) + Total(quarter));
  ExpectOneLinkPerWord(links, units, "URI https://example.com/units");
  ExpectOneLinkPerWord(links, quarter, "GoTo 1 /Fit");

  // The words under the links are red now; the text reads as before.
  for (int p = 0; p < 3; ++p) {
    if (units[static_cast<size_t>(p)].empty()) continue;
    const drawtest::Word& word = units[static_cast<size_t>(p)].front();
    const drawtest::Pixels pixels = drawtest::Render(m_tree, "linked.pdf", p + 1);
    int red = 0;
    for (double x = word.xMin + 1; x < word.xMax - 3; x += 0.5)
      for (double y = word.yMin + 1; y < word.yMax - 1; y += 0.5)
        if (pixels.Is(x, kPageHeight - y, 255, 0, 0, 90)) ++red;
    EXPECT_GT(red, 5) << "page " << p + 1;
    break;
  }
  EXPECT_EQ(drawtest::PlainText(saved), drawtest::PlainText(original));
}

TEST_F(TermLinks, CaseAndWholeWordOptions) {
  struct Case {
    bool matchCase, wholeWords;
    const char* words;  // the words of pdftotext that must get one link each
  };
  const Case cases[] = {
      {false, false, R"(quarter)"},        // "Quarterly" too
      {true, false, R"(Quarter)"},         // "Quarterly" only
      {true, true, R"(^\W*Quarter\W*$)"},  // no word "Quarter" at all
  };
  int run = 0;
  for (const Case& c : cases) {
    const std::string name = "options" + std::to_string(run++) + ".pdf";
    m_tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("search/rl_report_multiline.pdf")));
    CAcrobatDoc& doc = *m_docs.emplace_back(std::make_unique<CAcrobatDoc>());
    ASSERT_TRUE(doc.OpenW(W(name)));
    CTermActionArray terms;
    terms.Add(Term(u"Quarter", u"uri:https://example.com/q"));
    int count = -1;
    doc.LinkSearchTerms(terms, CLinkAppearance(), 0, 2, c.matchCase, c.wholeWords, count);
    const std::regex pattern(c.words, c.matchCase ? std::regex::ECMAScript : std::regex::icase);
    const auto words = WordsMatching(m_tree.Linux(name), 3, pattern);
    EXPECT_EQ(count, static_cast<int>(Total(words))) << c.words;
    ExpectOneLinkPerWord(ReadLinks(Save(doc, "saved-" + name)), words, "URI https://example.com/q");
  }
}

TEST_F(TermLinks, CancelAndArgumentsThatMakeNothing) {
  CAcrobatDoc& doc = Fixture("rl_report_multiline.pdf");
  CTermActionArray terms;
  terms.Add(Term(u"units", u"uri:https://example.com/units"));
  int count = -1;
  doc.LinkSearchTerms(terms, CLinkAppearance(), 2, 1, false, true, count);
  EXPECT_EQ(count, 0);
  doc.LinkSearchTerms(CTermActionArray(), CLinkAppearance(), 0, 2, false, true, count);
  EXPECT_EQ(count, 0);
  CAcrobatDoc none;
  none.LinkSearchTerms(terms, CLinkAppearance(), 0, 2, false, true, count);
  EXPECT_EQ(count, 0);

  // Cancelled before the second page: only the first page has links.
  host::ui::ResetProgress();
  host::ui::TripCancel(1);
  doc.LinkSearchTerms(terms, CLinkAppearance(), 0, 2, false, true, count);
  host::ui::ResetProgress();
  EXPECT_GT(count, 0);
  const std::vector<SavedLink> links = ReadLinks(Save(doc, "cancelled.pdf"));
  EXPECT_EQ(links.size(), static_cast<size_t>(count));
  for (const SavedLink& link : links) EXPECT_EQ(link.page, 0);
}

TEST_F(TermLinks, OneLinkFromARectangleAndAnActionText) {
  CAcrobatDoc& doc = Fixture("rl_report_multiline.pdf");
  // An action text that does not parse, or a page off the document, makes none.
  const ASFixedRect rect{FloatToASFixed(72), FloatToASFixed(700), FloatToASFixed(144), FloatToASFixed(680)};
  EXPECT_TRUE(AddPageLinkFromText(doc.m_pdDoc, 1, rect, "uri:https://example.com/one", CLinkAppearance(), false));
  EXPECT_FALSE(AddPageLinkFromText(doc.m_pdDoc, 1, rect, "", CLinkAppearance(), false));
  EXPECT_FALSE(AddPageLinkFromText(doc.m_pdDoc, 9, rect, "uri:https://example.com/one", CLinkAppearance(), false));
  // Reusing: the rectangle is covered now.
  EXPECT_FALSE(AddPageLinkFromText(doc.m_pdDoc, 1, rect, "uri:https://example.com/two", CLinkAppearance(), true));
  const std::vector<SavedLink> links = ReadLinks(Save(doc, "one.pdf"));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].page, 1);
  EXPECT_EQ(links[0].action, "URI https://example.com/one");
  EXPECT_NEAR(links[0].left, 72, 0.01);
  EXPECT_NEAR(links[0].top, 700, 0.01);
}

}  // namespace
