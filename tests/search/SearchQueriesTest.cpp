// Marks made from lists: query files read into highlight items and searched into highlights of a real
// invoice (colour, author, note; qpdf and pdftoppm), tooltip buttons over a list's terms, and read-only
// fields at a rule's matches added by one script (the host's record of it).
#include <fstream>

#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "SearchHost.h"
#include "document/TextSearchRule.h"
#include "foundation/CabinetAccess.h"
#include "host/api/commands/BuiltInCommands.h"
#include "search/SearchQueryFile.h"
#include "tests/page/DrawingChecks.h"

namespace {

using searchtest::Utf8;

// Reads the annotations back from the saved file with a fresh qpdf document, so the tests judge
// what was written and not what the wrapper holds in memory. The document q ends with this call,
// so each dictionary is copied. A value held by reference would not survive that, and callers can
// read only entries stored directly in the dictionary.
std::vector<QPDFObjectHandle> AnnotsOf(const std::string& path, const std::string& subtype) {
  QPDF q;
  q.processFile(path.c_str());
  std::vector<QPDFObjectHandle> out;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages())
    for (QPDFAnnotationObjectHelper& a : page.getAnnotations(subtype)) out.push_back(a.getObjectHandle().shallowCopy());
  return out;
}

std::string Text(QPDFObjectHandle dict, const char* key) {
  return dict.getKey(key).isString() ? dict.getKey(key).getUTF8Value() : std::string("<none>");
}

class SearchQueries : public SearchHost {
 protected:
  // Each call writes the same query.csv, so the options of one call must be used before the next
  // call replaces the text under them.
  CSearchQueryOptions QueryFile(const std::string& text) {
    m_tree.Write("query.csv", text);
    CSearchQueryOptions options;
    options.QueryFile = W("query.csv");
    return options;
  }
};

// Each case gives a whole query file and the items and flags it must produce. Directive lines make
// no item themselves.
TEST_F(SearchQueries, QueryFilesBecomeItemsWithDirectivesForTheTermsAfterThem) {
  struct Item {
    std::string text;
    int color;
    std::string note;
  };
  struct Case {
    const char* file;
    std::vector<Item> items;
    bool matchCase, wholeWords;
  };
  // Colours in the file are RRGGBB while Color keeps red in its low byte: FF0000 becomes 0x0000FF,
  // the same 255 that terms get when no colour is named. The header travels inside the text as
  // ",{author:...}", so a "}" in the name is written as &#125;. Fields after the first join into
  // the note with ";", and a comma inside a field becomes &#44;. In the last case the blank line
  // and "lonely", a single field that is no directive, give no item, and both directives still
  // hold for t2.
  const Case cases[] = {
      {"color=FF0000\nheader=Ann\nBudget,check figures\n", {{"Budget,{author:Ann}", 0x0000FF, "check figures"}},
       false, false},
      {"total,a,b\n\"sum\",\"x, y\"\n", {{"total", 255, "a;b"}, {"sum", 255, "x&#44; y"}}, false, false},
      {"header=A}B\nterm,n\n", {{"term,{author:A&#125;B}", 255, "n"}}, false, false},
      {"header=A,B\n", {{"header=A", 255, "B"}}, false, false},  // two fields make a term
      {"MatchCase=YES\nwholewords=yes\nx,y\n", {{"x", 255, "y"}}, true, true},
      {"matchcase = yes\n", {}, false, false},  // inner blanks: no directive
      {"header=Ann\ncolor=00ff00\n\nt1,n1\nlonely\nwholewords=no\nt2,n2\n",
       {{"t1,{author:Ann}", 0x00FF00, "n1"}, {"t2,{author:Ann}", 0x00FF00, "n2"}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CSearchQueryOptions options = QueryFile(c.file);
    CHighlightTextArray items;
    // Both flags start as true, so a false afterwards was set by the reader and is not left over
    // from here.
    bool matchCase = true, wholeWords = true;
    ASSERT_TRUE(ReadSearchQueryFile(options, items, matchCase, wholeWords));
    EXPECT_EQ(matchCase, c.matchCase);
    EXPECT_EQ(wholeWords, c.wholeWords);
    ASSERT_EQ(static_cast<size_t>(items.GetSize()), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(Utf8(items[i].Text), c.items[i].text);
      EXPECT_EQ(items[i].Color, c.items[i].color);
      // A query file names no pages, so its items carry -1 instead of a page number.
      EXPECT_EQ(items[i].PageNum, -1);
      EXPECT_EQ(Utf8(items[i].Note), c.items[i].note);
    }
  }
  CSearchQueryOptions missing;
  missing.QueryFile = W("no such.csv");
  CHighlightTextArray items;
  bool matchCase = false, wholeWords = false;
  EXPECT_FALSE(ReadSearchQueryFile(missing, items, matchCase, wholeWords));
}

TEST_F(SearchQueries, AQueryFileHighlightsTheInvoicesWords) {
  CAcrobatDoc& doc = Fixture("rl_invoice.pdf");
  // Starting from -1 shows that the count is set to 0 even when the query file cannot be read.
  int hits = -1;
  CSearchQueryOptions missing;
  missing.QueryFile = W("absent.csv");
  EXPECT_FALSE(doc.SearchAndCommentFromFile(missing, hits));
  EXPECT_EQ(hits, 0);

  // The quotes keep "header=Auditor, QA" a single field, which makes it a directive; without them
  // the comma would split it into a term and a note. The second colour line replaces the first for
  // the terms below it, so Sensor module is green and Subtotal blue.
  CSearchQueryOptions options =
      QueryFile("color=00FF00\n\"header=Auditor, QA\"\nSensor module,check stock\ncolor=0000FF\nSubtotal,sum,rows\n");
  ASSERT_TRUE(doc.SearchAndCommentFromFile(options, hits));
  EXPECT_EQ(hits, 2);
  const std::string saved = Save(doc, "highlighted.pdf");
  std::vector<QPDFObjectHandle> annots = AnnotsOf(saved, "/Highlight");
  ASSERT_EQ(annots.size(), 2u);
  // The order of the annotations in the file is not part of the test. Sorted by note, "check
  // stock" comes before "sum;rows", which fixes the indexes used below.
  std::sort(annots.begin(), annots.end(),
            [](QPDFObjectHandle a, QPDFObjectHandle b) { return Text(a, "/Contents") < Text(b, "/Contents"); });
  EXPECT_EQ(Text(annots[0], "/Contents"), "check stock");
  // The author part of the item's text ends up in /T with its comma, and was not searched for as
  // part of the term.
  EXPECT_EQ(Text(annots[0], "/T"), "Auditor, QA");
  EXPECT_EQ(annots[0].getKey("/C").unparse(), "[ 0 1 0 ]");
  EXPECT_EQ(Text(annots[1], "/Contents"), "sum;rows");
  EXPECT_EQ(annots[1].getKey("/C").unparse(), "[ 0 0 1 ]");
  // Green shows under "Sensor" where pdftoppm draws the page.
  const drawtest::Pixels pixels = drawtest::Render(m_tree, "highlighted.pdf", 1);
  const std::vector<drawtest::Word> sensor = drawtest::Find(drawtest::Words(saved, 1), "Sensor");
  ASSERT_FALSE(sensor.empty());
  int green = 0;
  // Samples run along the middle of the word's height, one unit apart. The height minus y turns
  // the word's position into one counted from the opposite edge. Letter strokes cover some
  // samples, so a few green ones are enough.
  for (double x = sensor[0].xMin; x < sensor[0].xMax; x += 1)
    if (pixels.Is(x, pixels.height - (sensor[0].yMin + sensor[0].yMax) / 2, 0, 255, 0, 60)) ++green;
  EXPECT_GT(green, 3);
}

TEST_F(SearchQueries, TooltipButtonsOverEveryTermOnTheRange) {
  CAcrobatDoc& doc = Fixture("rl_report_multiline.pdf");
  CHighlightTextArray terms;
  CHighlightText item;
  // The blanks at both ends must not keep the title from being found, and the note's character
  // reference &#233; must reach the button as a real é.
  item.Text = u"  Quarterly Report ";
  item.Note = u"Q&#233; report";
  terms.Add(item);
  item.Text = u"   ";  // nothing to search
  terms.Add(item);
  int hits = -1;
  // An empty list and a range that ends before it starts are both refused, and the count is still
  // set to 0.
  EXPECT_FALSE(doc.AddTooltipButtonsForTerms(CHighlightTextArray(), 0, 2, false, false, hits));
  EXPECT_FALSE(doc.AddTooltipButtonsForTerms(terms, 2, 1, false, false, hits));
  EXPECT_EQ(hits, 0);
  // Pages count from 0, so the range leaves out the first page. Its end lies past the last page
  // and is cut to the document instead of being refused.
  ASSERT_TRUE(doc.AddTooltipButtonsForTerms(terms, 1, 9, false, true, hits));
  EXPECT_EQ(hits, 2);  // the title on pages 2 and 3
  const std::string saved = Save(doc, "buttons.pdf");
  QPDF q;
  q.processFile(saved.c_str());
  const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
  // The page list is const but getAnnotations is not a const method, hence the cast; nothing is
  // changed through it.
  EXPECT_TRUE(const_cast<QPDFPageObjectHelper&>(pages[0]).getAnnotations("/Widget").empty());
  for (size_t p = 1; p < 3; ++p) {
    std::vector<QPDFAnnotationObjectHelper> widgets =
        const_cast<QPDFPageObjectHelper&>(pages[p]).getAnnotations("/Widget");
    ASSERT_EQ(widgets.size(), 1u) << p;
    // /CA in the /MK dictionary is the button's caption. The bytes C3 A9 are é in UTF-8, which
    // shows the reference was decoded.
    EXPECT_EQ(widgets[0].getObjectHandle().getKey("/MK").getKey("/CA").getUTF8Value(), "Q\xC3\xA9 report");
  }
}

TEST_F(SearchQueries, FieldsAtMatchesAreAddedByOneScript) {
  CAcrobatDoc& doc = Fixture("rl_invoice.pdf");
  // The record of scripts and the prepared answer belong to the host, not to this test, so both
  // are reset before use. The answer must then say "done", or the call below would return false.
  host::api::ResetJavaScriptCommand();
  host::api::JavaScriptCommandAnswer().status = kAVCommandDone;
  CTextSearchRuleArray rules;
  CTextSearchRule sign;
  sign.RegExp = u"Subtotal";
  sign.Description = u"SIGNATURE";
  sign.CustomFields = ASCabNew();
  // The rectangle is an offset in 16.16 fixed-point points, ordered left, top, right, bottom: 100
  // wide and 20 high. It is laid from the corner of the match that AnchorPoint selects.
  PutCabRect("Offset", sign.CustomFields, ASFixedRect{0, 20 << 16, 100 << 16, 0});
  ASCabPutInt(sign.CustomFields, "AnchorPoint", 3);
  rules.Add(sign);
  CTextSearchRule text;
  text.RegExp = u"Total EUR";
  // The part before the colon gives the field type and the rest its value. The quotes in the value
  // must be escaped to stay inside the script's string.
  text.Description = u"text:Say \"OK\"";
  text.CustomFields = ASCabNew();
  // The negative sides are multiplied by 65536 because shifting a negative number left is not
  // defined in older C++ standards.
  PutCabRect("Offset", text.CustomFields, ASFixedRect{-10 * 65536, 10 * 65536, 10 * 65536, -10 * 65536});
  rules.Add(text);
  CTextSearchRule none;  // no offset: no field
  none.RegExp = u"Invoice";
  none.Description = u"signature";
  rules.Add(none);
  ASSERT_TRUE(doc.AddFieldsAtTextMatches(rules));
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  const std::string script = host::api::RecordedScripts()[0].script;
  EXPECT_EQ(script.find("var aRect = this.getPageBox(\"Media\");aRect[0] = "), 0u) << script;
  // Field names carry a running number that begins at 2 here: _signature2, then _text3. A field
  // for the third rule would be _signature4, whose absence is checked below.
  EXPECT_NE(script.find("var f = this.addField(\"_signature2\", \"signature\", 0, aRect );\nif (f != null) {\n"
                        "f.readonly = true; \n}\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("this.addField(\"_text3\", \"text\", 0, aRect );\nif (f != null) {\nf.readonly = true; \n"
                        "f.value = \"Say \\\"OK\\\"\";}\n"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("_signature4"), std::string::npos);
  // The signature field's rectangle starts at the bottom right corner of "Subtotal".
  const std::vector<drawtest::Word> subtotal = drawtest::Find(drawtest::Words(m_tree.Linux("rl_invoice.pdf"), 1), "Subtotal");
  ASSERT_EQ(subtotal.size(), 1u);
  int left = 0, top = 0, right = 0, bottom = 0;
  // The search finds the first aRect[0], which belongs to the first rule. The script lists left,
  // top, right, bottom with y growing upwards, so the height is top minus bottom.
  ASSERT_EQ(std::sscanf(script.c_str() + script.find("aRect[0]"),
                        "aRect[0] = %d; aRect[1] = %d; aRect[2] = %d; aRect[3] = %d;", &left, &top, &right, &bottom),
            4);
  // The script holds whole numbers and the word box comes from another program, so the edge is
  // compared with a margin of two points.
  EXPECT_NEAR(left, subtotal[0].xMax, 2.0);
  EXPECT_EQ(right - left, 100);
  EXPECT_EQ(top - bottom, 20);

  // Scripts off: false, though the script was handed over.
  host::api::ResetJavaScriptCommand();
  // The reset took the "done" status away, so the same rules now fail. It also emptied the record,
  // which is why the count is 1 again and not 2.
  EXPECT_FALSE(doc.AddFieldsAtTextMatches(rules));
  EXPECT_EQ(host::api::RecordedScripts().size(), 1u);
  host::api::ResetJavaScriptCommand();
}

}  // namespace
