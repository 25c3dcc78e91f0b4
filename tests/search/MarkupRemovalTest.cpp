// Removing markup and comments from a page whose annotations the test writes through QPDF: by kind, by
// colour, by the text they cover, with their pop-ups; comments; the last annotated page. What stays is
// read back from the saved file.
#include <algorithm>

#include "SearchHost.h"
#include "document/FeatureSettings.h"

namespace {

using searchtest::Line;

// Words "alpha" at (72, 700), "beta" at (72, 650), "gamma" at (72, 600); each quad covers one word.
std::string Quad(double y) {
  // Corners run top left, top right, bottom left, bottom right. For 700 the top is 712 and the
  // bottom 697, the same box as the /Rect of the yellow highlight. std::to_string writes plain
  // decimals without an exponent, which PDF numbers do not allow.
  return "[72 " + std::to_string(y + 12) + " 110 " + std::to_string(y + 12) + " 72 " + std::to_string(y - 3) +
         " 110 " + std::to_string(y - 3) + "]";
}

// Each test writes its page, runs a removal on the reopened document and compares the names that
// Remaining reads from the saved copy. The expected strings therefore depend on both the /NM
// values and their order in the array below.
class MarkupRemoval : public SearchHost {
 protected:
  // One page with every kind of annotation the removal tells apart, named by /NM.
  CAcrobatDoc& WriteAnnotatedPage(const std::string& name) {
    OpenPages({{Line(1, 12, 72, 700, "alpha") + Line(1, 12, 72, 650, "beta") + Line(1, 12, 72, 600, "gamma")}}, name);
    // Lets go of the document just opened, since its file is about to be replaced.
    m_docs.pop_back();
    QPDF q;
    q.processFile(m_tree.Linux(name).c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle();
    // Each annotation becomes an object of its own. That lets /Popup and /Parent refer to it, and
    // gives it the object number by which Remaining tells annotations apart.
    auto annot = [&](const std::string& text) { return q.makeIndirectObject(QPDFObjectHandle::parse(text)); };
    QPDFObjectHandle yellow = annot("<< /Type /Annot /Subtype /Highlight /NM (yellow) /Rect [72 697 110 712] /C [1 1 0] "
                                    "/QuadPoints " + Quad(700) + " >>");
    QPDFObjectHandle green = annot("<< /Type /Annot /Subtype /Highlight /NM (green) /Rect [72 647 110 662] /C [0 1 0] "
                                   "/QuadPoints " + Quad(650) + " >>");
    QPDFObjectHandle greenPopup = annot("<< /Type /Annot /Subtype /Popup /NM (green-popup) /Rect [200 600 300 700] >>");
    // The two refer to each other. Both are indirect objects, so the file holds references and not
    // endless nesting.
    green.replaceKey("/Popup", greenPopup);
    greenPopup.replaceKey("/Parent", green);
    // An ink annotation whose intent makes it a highlight. It has no quadrilaterals, lies over
    // none of the three words and is red, so of the cases below only the one for highlights of
    // every colour takes it.
    QPDFObjectHandle ink = annot("<< /Type /Annot /Subtype /Ink /IT /InkHighlight /NM (ink) /Rect [72 500 200 520] "
                                 "/C [1 0 0] /InkList [[72 510 200 510]] >>");
    // As yellow as the first highlight, so a removal that looked at colour alone would be caught
    // taking it.
    QPDFObjectHandle underline = annot("<< /Type /Annot /Subtype /Underline /NM (underline) /Rect [72 597 110 612] "
                                       "/C [1 1 0] /QuadPoints " + Quad(600) + " >>");
    QPDFObjectHandle link = annot("<< /Type /Annot /Subtype /Link /NM (link) /Rect [300 300 400 320] "
                                  "/A << /S /URI /URI (https://example.com/) >> >>");
    // A comment with its own pop-up; the markup removals must leave both alone.
    QPDFObjectHandle note = annot("<< /Type /Annot /Subtype /Text /NM (note) /Rect [400 700 420 720] /Contents (Hi) >>");
    QPDFObjectHandle notePopup = annot("<< /Type /Annot /Subtype /Popup /NM (note-popup) /Rect [420 600 520 700] >>");
    note.replaceKey("/Popup", notePopup);
    notePopup.replaceKey("/Parent", note);
    QPDFObjectHandle freeText = annot("<< /Type /Annot /Subtype /FreeText /NM (freetext) /Rect [300 400 400 440] "
                                      "/Contents (Box) /DA (/Helv 12 Tf 0 g) >>");
    page.replaceKey("/Annots", QPDFObjectHandle::newArray(
                                   {yellow, green, greenPopup, ink, underline, link, note, notePopup, freeText}));
    // QPDF reads objects from its input when they are needed, so the result goes to a second file
    // and takes the original name only after it is written.
    const std::string temporary = m_tree.Linux(name + ".tmp");
    QPDFWriter w(q, temporary.c_str());
    w.write();
    std::rename(temporary.c_str(), m_tree.Linux(name).c_str());
    OpenFile(name);
    return *m_docs.back();
  }

  // The names of the annotations left on the saved page, in page order; a pop-up whose parent is gone
  // shows as "orphan".
  std::string Remaining(CAcrobatDoc& doc, const std::string& name) {
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux(name)));
    QPDF q;
    q.processFile(m_tree.Linux(name).c_str());
    QPDFObjectHandle annots = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle().getKey("/Annots");
    // All object numbers are gathered before any parent is looked up, so it does not matter
    // whether a pop-up comes before or after its parent.
    std::vector<QPDFObjGen> present;
    if (annots.isArray())
      for (QPDFObjectHandle& a : annots.aitems()) present.push_back(a.getObjGen());
    std::string out;
    // A page without the array gives an empty string.
    if (!annots.isArray()) return out;
    for (QPDFObjectHandle& a : annots.aitems()) {
      if (!out.empty()) out += " ";
      QPDFObjectHandle parent = a.getKey("/Parent");
      // Annotations without a /Parent yield null here and are listed by name. An orphan is one
      // whose parent dictionary can still be reached but is no longer in the page's array.
      const bool orphan = parent.isDictionary() &&
                          std::find(present.begin(), present.end(), parent.getObjGen()) == present.end();
      out += orphan ? "orphan" : a.getKey("/NM").getUTF8Value();
    }
    return out;
  }
};

TEST_F(MarkupRemoval, MarkupsByKindColourAndCoveredText) {
  // set changes the default settings, removed is the count the call must report, and remaining is
  // the string expected from Remaining.
  struct Case {
    const char* name;
    std::function<void(CAnnotDeletionSettings&)> set;
    UINT removed;
    const char* remaining;
  };
  // Pop-ups are counted with their owners: the defaults remove yellow, green, green-popup and ink,
  // which makes 4. For "beta" it is the green highlight and its pop-up, 2. Turning off
  // ProcessAllColors leaves the default colour, which matches yellow only.
  const Case cases[] = {
      {"highlights of every colour, with the pop-up", [](CAnnotDeletionSettings&) {}, 4,
       "underline link note note-popup freetext"},
      {"only yellow highlights", [](CAnnotDeletionSettings& s) { s.ProcessAllColors = false; }, 1,
       "green green-popup ink underline link note note-popup freetext"},
      {"links and underlines, no highlights",
       [](CAnnotDeletionSettings& s) { s.DeleteHighlights = false, s.DeleteLinks = s.DeleteUnderlines = true; }, 2,
       "yellow green green-popup ink note note-popup freetext"},
      {"markups over a word", [](CAnnotDeletionSettings& s) { s.MatchRegex = true, s.Regex = u"beta"; }, 2,
       "yellow ink underline link note note-popup freetext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index of the case goes into the file name, so no case writes over a file of another.
    const std::string name = "annots" + std::to_string(&c - cases) + ".pdf";
    CAcrobatDoc& doc = WriteAnnotatedPage(name);
    CAnnotDeletionSettings settings;
    c.set(settings);
    // A value no case expects, so a call that leaves count alone is noticed.
    UINT count = 99;
    EXPECT_TRUE(doc.DeleteMarkupAnnotations(settings, count));
    EXPECT_EQ(count, c.removed);
    EXPECT_EQ(Remaining(doc, "out-" + name), c.remaining);
  }
}

TEST_F(MarkupRemoval, AnExpressionThatDoesNotCompileIsNoSuccess) {
  CAcrobatDoc& doc = WriteAnnotatedPage("broken.pdf");
  CAnnotDeletionSettings settings;
  settings.MatchRegex = true;
  // The group is never closed, so the expression cannot be compiled. The call must then fail with
  // a count of 0 and must not fall back to removing every highlight.
  settings.Regex = u"(beta";
  UINT count = 99;
  EXPECT_FALSE(doc.DeleteMarkupAnnotations(settings, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Remaining(doc, "out-broken.pdf"), "yellow green green-popup ink underline link note note-popup freetext");
}

TEST_F(MarkupRemoval, CommentsAndAllHighlights) {
  CAcrobatDoc& comments = WriteAnnotatedPage("comments.pdf");
  EXPECT_TRUE(comments.DeleteComments());
  // The note and the free text go, and so does every pop-up, even that of the green highlight,
  // which itself stays.
  EXPECT_EQ(Remaining(comments, "out-comments.pdf"), "yellow green ink underline link");
  CAcrobatDoc& both = WriteAnnotatedPage("both.pdf");
  EXPECT_TRUE(both.DeleteComments());
  // Run after the comments are gone; it takes both highlights and the ink one, whatever their
  // colour.
  EXPECT_TRUE(both.DeleteAllHighlights());
  EXPECT_EQ(Remaining(both, "out-both.pdf"), "underline link");
}

TEST_F(MarkupRemoval, LastAnnotatedPage) {
  std::vector<searchtest::PageSpec> pages(10, searchtest::PageSpec(Line(1, 12, 72, 700, "text")));
  OpenPages(pages, "ten.pdf");
  // No page has annotations yet, which is reported as -1 because 0 is a valid page.
  EXPECT_EQ(m_docs.back()->GetLastAnnotatedPage(), -1);
  m_docs.pop_back();
  QPDF q;
  q.processFile(m_tree.Linux("ten.pdf").c_str());
  std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(q).getAllPages();
  // Two annotated pages, counted from zero, so the expected 5 can be neither the first such page
  // nor the number of them.
  for (size_t p : {2u, 5u}) {
    all[p].getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray({q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] >>"))}));
  }
  // A new name, because q still reads from ten.pdf while writing.
  const std::string out = m_tree.Linux("ten-annotated.pdf");
  QPDFWriter w(q, out.c_str());
  w.write();
  OpenFile("ten-annotated.pdf");
  EXPECT_EQ(m_docs.back()->GetLastAnnotatedPage(), 5);
}

}  // namespace
