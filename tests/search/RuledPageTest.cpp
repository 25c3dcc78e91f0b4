// Ruled blank pages: the rules are path content of the new page (read from the saved file's content
// stream), seen in pdftoppm's pixels, and the file passes qpdf --check.
#include <algorithm>
#include <cmath>
#include <regex>

#include "SearchHost.h"
#include "tests/page/DrawingChecks.h"

namespace {

using searchtest::Line;

const COLORREF kYellow = RGB(255, 255, 200), kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0);

struct Rules {
  std::vector<double> horizontal;  // y of each rule across the page
  std::vector<double> vertical;    // x of each rule from bottom to top
};

// The two-point lines of a page's content ("x y m x y l").
Rules ReadRules(const std::string& content) {
  Rules rules;
  const std::regex line(R"(([-\d.]+) ([-\d.]+) m\s+([-\d.]+) ([-\d.]+) l)");
  for (std::sregex_iterator it(content.begin(), content.end(), line), end; it != end; ++it) {
    const double x1 = std::stod((*it)[1]), y1 = std::stod((*it)[2]), x2 = std::stod((*it)[3]), y2 = std::stod((*it)[4]);
    if (y1 == y2 && x1 == 0 && x2 == 612) rules.horizontal.push_back(y1);
    if (x1 == x2 && y1 == 0 && y2 == 792) rules.vertical.push_back(x1);
  }
  return rules;
}

class RuledPage : public SearchHost {
 protected:
  // One page of text, a ruled Letter page added after it, saved and checked; the new page's content.
  std::string AddAndSave(const std::string& name, bool fill, bool rules, bool vertical, double spacing) {
    OpenPages({{Line(1, 12, 72, 700, "cover")}}, name + ".in.pdf");
    CAcrobatDoc& doc = *m_docs.back();
    const ASFixedRect letter{0, Int32ToFixed(792), Int32ToFixed(612), 0};
    doc.AddRuledPage(0, letter, 1.0, kYellow, kBlue, kRed, fill, rules, vertical, spacing);
    EXPECT_EQ(doc.GetNumPages(), 2);
    m_messages.Copy(doc.m_arrMessages);
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name))) << name;
    QPDF q;
    q.processFile(m_tree.Linux(name).c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].getMediaBox().unparse(), "[ 0 0 612 792 ]");
    EXPECT_TRUE(pages[1].getObjectHandle().getKey("/Annots").isNull());
    return ContentOf(pages[1]);
  }
  static std::string ContentOf(QPDFPageObjectHelper& page) {
    std::string all;
    for (QPDFObjectHandle& stream : page.getPageContents()) {
      auto data = stream.getStreamData();
      all.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return all;
  }
  CStringWArray m_messages;  // the document's log after the page was added
};

TEST_F(RuledPage, SquaredLetterPage) {
  const std::string content = AddAndSave("squared.pdf", true, true, true, 24);
  const Rules rules = ReadRules(content);
  ASSERT_EQ(rules.horizontal.size(), 34u);
  ASSERT_EQ(rules.vertical.size(), 26u + 1);  // the margin rule runs bottom to top too
  EXPECT_EQ(rules.horizontal.front(), 0);
  EXPECT_EQ(rules.horizontal[33], 792);
  EXPECT_EQ(rules.vertical[25], 600);
  EXPECT_EQ(rules.vertical.back(), 100);  // the margin rule comes last

  const drawtest::Pixels p = drawtest::Render(m_tree, "squared.pdf", 2);
  // A pixel column between vertical rules crosses every inner horizontal rule once.
  int crossings = 0;
  bool inRule = false;
  for (int y = 2; y < 790; ++y) {
    const bool blue = p.Is(310, y, 0, 0, 255, 80);
    if (blue && !inRule) ++crossings;
    inRule = blue;
  }
  EXPECT_EQ(crossings, 32);
  // Colours within a point of where a rule runs.
  auto near = [&p](double x, double y, int r, int g, int b) {
    for (int d = -1; d <= 1; ++d)
      if (p.Is(x, y + d, r, g, b, 80) || p.Is(x + d, y, r, g, b, 80)) return true;
    return false;
  };
  EXPECT_TRUE(near(310, 24, 0, 0, 255));
  EXPECT_TRUE(near(48, 310, 0, 0, 255));   // a vertical rule
  EXPECT_TRUE(near(100, 310, 255, 0, 0));  // the margin rule
  EXPECT_FALSE(near(110, 310, 255, 0, 0));
  EXPECT_TRUE(p.Is(310, 36, 255, 255, 200, 10));  // background between rules
}

TEST_F(RuledPage, WithoutRulesOrWithoutSpacing) {
  struct Case {
    const char* name;
    bool fill, rules;
    double spacing;
    const char* message;  // part of the one message logged; "" for none
  };
  // A spacing that is not positive would never end the rule loops, a tiny one would draw rules past
  // counting: the page is made unruled, and the log says why.
  const Case cases[] = {{"rules off", true, false, 24, ""},
                        {"spacing 0", true, true, 0, "must be a positive number"},
                        {"negative spacing", false, true, -5, "must be a positive number"},
                        {"spacing not a number", true, true, std::nan(""), "must be a positive number"},
                        {"infinite spacing", true, true, HUGE_VAL, "must be a positive number"},
                        {"tiny spacing", true, true, 1e-9, "gives more than 10000 rules"},
                        {"spacing 0.06", false, true, 0.06, "gives more than 10000 rules"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = std::string(c.name) + ".pdf";
    std::replace(file.begin(), file.end(), ' ', '_');
    const std::string content = AddAndSave(file, c.fill, c.rules, true, c.spacing);
    const Rules rules = ReadRules(content);
    EXPECT_TRUE(rules.horizontal.empty());
    EXPECT_TRUE(rules.vertical.empty());
    if (*c.message == '\0') {
      EXPECT_EQ(m_messages.GetSize(), 0);
    } else {
      ASSERT_EQ(m_messages.GetSize(), 1);
      EXPECT_NE(searchtest::Utf8(m_messages[0]).find(c.message), std::string::npos) << searchtest::Utf8(m_messages[0]);
    }
    const drawtest::Pixels p = drawtest::Render(m_tree, file, 2);
    EXPECT_EQ(p.Is(310, 300, 255, 255, 200, 10), c.fill);
    EXPECT_TRUE(c.fill || p.Is(310, 300, 255, 255, 255, 0));
  }
}

}  // namespace
