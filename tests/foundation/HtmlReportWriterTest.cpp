#include "foundation/HtmlReportWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "FoundationHost.h"
#include "TempTree.h"

namespace {

class HtmlReportWriter : public FoundationHost {
 protected:
  CStringW Path(const char* name) const { return CStringW(m_tree.WindowsW(name).c_str()); }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  qvtest::TempTree m_tree;
};

TEST_F(HtmlReportWriter, PageOpenedAndClosedAtOnce) {
  CHtmlReportWriter page;
  ASSERT_TRUE(page.Open(Path("r.htm"), u"A&B <x>", u"Heading 100% (done)"));
  EXPECT_TRUE(page.IsOpen());
  page.Close();
  EXPECT_FALSE(page.IsOpen());
  const std::string html = m_tree.Read("r.htm");
  EXPECT_EQ(0u, html.find("\xEF\xBB\xBF<html>\n<head>\n<style type=\"text/css\">\n.row {"));
  EXPECT_NE(std::string::npos, html.find(" </style><title>A&#38;B &#60;x&#62;</title>\n<style TYPE=\"text/css\">"));
  EXPECT_NE(std::string::npos, html.find("}</style>\n</head><body>\n<h1>Heading 100&#37; (done)</h1>\n<hr />\n<ul><li>"));
  EXPECT_EQ(5u, Count(html, "<li>"));
  for (const char* fact : {"Processing Date : ", "User Name : ", "Computer Name : ", "Adobe Acrobat Version : 11.0",
                           "Software Build Date : "})
    EXPECT_NE(std::string::npos, html.find(fact)) << fact;
  const std::string tail = "</ul><hr />\n\n</body>\n</html>\n";
  ASSERT_GE(html.size(), tail.size());
  EXPECT_EQ(tail, html.substr(html.size() - tail.size()));
}

TEST_F(HtmlReportWriter, WritersEscapeCallerText) {
  CHtmlReportWriter page;
  EXPECT_FALSE(page.WriteCell(u"closed"));
  ASSERT_TRUE(page.Open(Path("w.htm"), u"t", u"h"));
  CStringWArray headers;
  headers.Add(u"Name");
  EXPECT_TRUE(page.BeginTable(headers, u"gridtable"));
  EXPECT_TRUE(page.BeginRow());
  EXPECT_TRUE(page.WriteCell(u"x < y & \"z\""));
  EXPECT_TRUE(page.WriteCell(42));
  EXPECT_TRUE(page.EndRow());
  EXPECT_TRUE(page.EndTable());
  CStringWArray items;
  items.Add(u"\u00e9t\u00e9 \U0001F600");
  EXPECT_TRUE(page.WriteBulletList(items));
  EXPECT_TRUE(page.WriteError("disk full"));
  EXPECT_TRUE(page.WriteLink(u"the <report>", u"file:///a b/r.htm?x=1&y=\"2\""));
  page.Close();
  const std::string html = m_tree.Read("w.htm");
  EXPECT_NE(std::string::npos,
            html.find("<table class=\"gridtable\"><tr>\n<th class=\"gridtable\">Name</th></tr>\n<tr>\n"
                      "<td>x &#60; y &#38; \"z\"</td><td>42</td></tr>\n</table>\n"));
  EXPECT_NE(std::string::npos, html.find("<ul>\n<li>\xC3\xA9t\xC3\xA9 &#128512;</li>\n</ul>\n"));
  EXPECT_NE(std::string::npos, html.find("<div class=\"error\">ERROR: disk full</div>"));
  // The address stays one attribute value: its quotes and ampersands are escaped.
  EXPECT_NE(std::string::npos,
            html.find("<a href=\"file:///a b/r.htm?x=1&amp;y=&quot;2&quot;\">the &#60;report&#62;</a>"));
}

TEST_F(HtmlReportWriter, AppendContinuesAClosedPage) {
  {
    CHtmlReportWriter page;
    ASSERT_TRUE(page.Open(Path("a.htm"), u"t", u"First"));
    page.WriteParagraph(u"one");
  }  // the destructor closes with the footer
  CHtmlReportWriter page;
  ASSERT_TRUE(page.Append(Path("a.htm"), u"Second"));
  page.WriteParagraph(u"two");
  page.Close();
  const std::string html = m_tree.Read("a.htm");
  EXPECT_EQ(1u, Count(html, "</body>"));
  EXPECT_EQ(1u, Count(html, "<html>"));
  EXPECT_EQ(1u, Count(html, "\xEF\xBB\xBF"));
  const size_t one = html.find("<p>one</p>"), second = html.find("<h1>Second</h1>"), two = html.find("<p>two</p>");
  EXPECT_TRUE(one < second && second < two && two != std::string::npos);
  EXPECT_EQ("\n</body>\n</html>\n", html.substr(html.size() - 17));
}

TEST_F(HtmlReportWriter, AppendToAFileWithoutFooterLosesNothing) {
  m_tree.Write("plain.htm", "\xEF\xBB\xBF<p>kept text that does not end in the footer</p>");
  CHtmlReportWriter page;
  ASSERT_TRUE(page.Append(Path("plain.htm"), u"More"));
  page.Close();
  const std::string html = m_tree.Read("plain.htm");
  EXPECT_EQ(0u, html.find("\xEF\xBB\xBF<p>kept text that does not end in the footer</p><hr />\n<h1>More</h1>"));
  m_tree.Write("tiny.htm", "x");
  ASSERT_TRUE(page.Append(Path("tiny.htm"), u"T"));
  page.Close();
  EXPECT_EQ(0u, m_tree.Read("tiny.htm").find("x<hr />"));
  EXPECT_FALSE(page.Open(Path("missing/folder/x.htm"), u"t", u"h"));
}

TEST_F(HtmlReportWriter, EscapeRules) {
  EXPECT_EQ(CStringW(u"Letters, digits 09 and (parens) - [ok]!"),
            CHtmlReportWriter::HtmlEscape(u"Letters, digits 09 and (parens) - [ok]!"));
  EXPECT_EQ(CStringW(u"&#37;&#60;&#62;&#38;&#10;"), CHtmlReportWriter::HtmlEscape(u"%<>&\n"));
  EXPECT_EQ(CStringW(u"a%20b/c%26"), CHtmlReportWriter::ReportUrlEscape(u"a b/c&"));
}

}  // namespace
