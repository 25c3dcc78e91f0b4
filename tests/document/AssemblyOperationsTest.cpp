// The smaller operations around merging: field renaming, page duplication, bookmark copies between
// documents, insertion lists, files appended, one page laid over another and merge inputs measured.
// Results are read back with qpdf and pdftotext.
#include "document/AcrobatDoc.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "DocumentHost.h"
#include "PageMarks.h"
#include "PdfObjects.h"
#include "document/AcrobatBookmark.h"
#include "document/BookmarkWalks.h"
#include "document/FormField.h"
#include "document/HtmlStamp.h"
#include "document/MergeSettings.h"
#include "document/PageInsertionList.h"
#include "host/api/conversion/ConversionHandlers.h"

namespace {

// Shared ground for the tests below: documents are edited in memory through CAcrobatDoc, saved,
// and then judged by outside programs reading the saved file, so a check covers what was really
// written and not just what the object reports about itself.
class AssemblyOperations : public DocumentHost {
 protected:
  // Each call writes a new numbered file, so earlier results stay on disk and can be compared
  // later. Marks, FieldNames and Outline all save through here and so move the number on; a test
  // that reads "out1.pdf" by name depends on which call saved first.
  std::string Save(CAcrobatDoc& doc) {
    const std::string name = "out" + std::to_string(++m_saved) + ".pdf";
    EXPECT_TRUE(doc.SaveAsW(W(name)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    return name;
  }
  std::vector<std::string> Marks(CAcrobatDoc& doc) { return qvtest::PageMarks(L(Save(doc))); }
  // Field names as qpdf reads them.
  std::vector<std::string> FieldNames(CAcrobatDoc& doc) {
    // The pattern picks only the "fullname" entries out of qpdf's JSON, in the order qpdf lists
    // them. The tests compare whole lists, so that order is part of what they check.
    const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=acroform", L(Save(doc))}).output;
    std::vector<std::string> names;
    const std::regex fullname("\"fullname\": \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), fullname); it != std::sregex_iterator(); ++it) {
      names.push_back((*it)[1]);
    }
    return names;
  }
  // Outline entries as "depth page title" (page 1-based, 0 without one).
  std::vector<std::string> Outline(CAcrobatDoc& doc) {
    const std::string file = Save(doc);
    // Walks the outline depth first, printing a parent before its kids. The "or 0" turns the null
    // that qpdf gives for an entry without a page into 0.
    const char* script =
        "import json,sys\n"
        "def walk(items, d):\n"
        "    for o in items:\n"
        "        print(d, o['destpageposfrom1'] or 0, o['title'])\n"
        "        walk(o['kids'], d + 1)\n"
        "walk(json.load(sys.stdin)['outlines'], 1)\n";
    // With sh -c, the words after the command become $0, $1 and so on: the Python text arrives as
    // $0 and the file as $1. The shell does not parse expanded text again, so the quotes inside
    // the script need no escaping.
    const std::string lines =
        qvtest::RunProgram({"sh", "-c", "qpdf --json --json-key=outlines \"$1\" | python3 -c \"$0\"", script, L(file)})
            .output;
    std::vector<std::string> outline;
    size_t begin = 0;
    // Takes only lines closed by a newline, which print gives each entry, so no empty entry is
    // added at the end.
    for (size_t nl = lines.find('\n'); nl != std::string::npos; nl = lines.find('\n', begin)) {
      outline.push_back(lines.substr(begin, nl - begin));
      begin = nl + 1;
    }
    return outline;
  }
  // A field "parent" with the kids "a" and "b", and a top-level field "solo".
  void WriteNestedForm(const std::string& name) {
    // The references count on OnePageObjects filling object numbers 1 to 3: the four objects
    // pushed next then become 4 (parent), 5 (a), 6 (b) and 7 (solo). Pushing them in another order
    // would break /Fields, /Kids, /Parent and /Annots.
    std::vector<std::string> objects =
        qvtest::OnePageObjects("/AcroForm << /Fields [4 0 R 7 0 R] >>", "/Annots [5 0 R 6 0 R 7 0 R]");
    objects.push_back("<< /T (parent) /FT /Tx /Kids [5 0 R 6 0 R] >>");
    // The kids carry no /FT of their own and inherit it from the parent, while "solo" has to state
    // it. Each of the three is field and widget in one object.
    objects.push_back("<< /T (a) /Parent 4 0 R /V (one) /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>");
    objects.push_back("<< /T (b) /Parent 4 0 R /V (two) /Type /Annot /Subtype /Widget /Rect [0 20 10 30] >>");
    objects.push_back("<< /T (solo) /FT /Tx /V (three) /Type /Annot /Subtype /Widget /Rect [0 40 10 50] >>");
    qvtest::WritePdfObjects(L(name), objects);
  }
  // The outline file cut to its first `pages` pages.
  void OpenOutlineFile(CAcrobatDoc& doc, int pages) {
    // The ASSERT macros return only from this helper, so after a failure here the calling test
    // still runs on.
    Copy("rl_outlines_labels.pdf");
    ASSERT_TRUE(doc.OpenW(W("rl_outlines_labels.pdf")));
    // DeletePages takes zero-based page numbers with both ends included: for pages = 3 it removes
    // 3 to 6 and leaves 0 to 2. With 7 there is nothing to cut and the call would start past the
    // last page.
    if (pages < 7) {
      ASSERT_TRUE(doc.DeletePages(pages, 6));
    }
  }

  // Starts at 0 in each test, because GoogleTest builds a new fixture object for every one.
  int m_saved = 0;
};

// A prefix belongs to the top-level name and a suffix to the last part. With "doc0_" the kid reads
// doc0_parent.a, not doc0_parent.doc0_a; with "_x" it reads parent.a_x, not parent_x.a. Each case
// opens the file again, since renames would otherwise pile up.
TEST_F(AssemblyOperations, PrefixGoesOnTheTopLevelFieldOnce) {
  WriteNestedForm("form.pdf");
  const std::string before = qvtest::ReadBytes(L("form.pdf"));
  struct Case {
    const char *prefix, *suffix;
    std::vector<std::string> expected;
  } cases[] = {
      {"doc0_", "", {"doc0_parent.a", "doc0_parent.b", "doc0_solo"}},
      {"", "_x", {"parent.a_x", "parent.b_x", "solo_x"}},
      {"", "", {"parent.a", "parent.b", "solo"}},
  };
  for (const Case& c : cases) {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("form.pdf")));
    EXPECT_TRUE(doc.RenameFields(c.prefix, c.suffix));
    EXPECT_EQ(FieldNames(doc), c.expected) << c.prefix << c.suffix;
  }
  // A period would make a new level: refused, nothing renamed.
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("form.pdf")));
  EXPECT_FALSE(doc.RenameFields("a.", ""));
  EXPECT_TRUE(doc.RenameFieldsReadOnly("r_", ""));
  CFormFieldArray fields;
  ASSERT_TRUE(doc.GetFormFields(fields));
  // The name has the "r_" alone, which also shows that the refused "a." before it left no trace.
  EXPECT_EQ(fields[0].m_strName, "r_parent.a");
  // The lowest bit of the field flags is ReadOnly in the PDF format.
  EXPECT_TRUE(fields[0].m_nFieldFlags & 1);
  // Renaming and saving under other names must not touch the file that was opened.
  EXPECT_EQ(qvtest::ReadBytes(L("form.pdf")), before);
}

TEST_F(AssemblyOperations, TableAndPatternRenamesKeepTheParentPart) {
  WriteNestedForm("form.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("form.pdf")));
  CMapStringToString table;
  table["parent.a"] = "parent.z";  // renamed
  table["parent.b"] = "other.b";   // would move the field: refused, not counted
  table["solo"] = "";              // empty: nothing
  // Starts at a value no rename can produce, so the check fails if the call leaves the count
  // unset.
  int count = -1;
  EXPECT_TRUE(doc.RenameFieldsFromMap(table, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(FieldNames(doc), (std::vector<std::string>{"parent.z", "parent.b", "solo"}));

  Copy("rl_acroform.pdf");
  CAcrobatDoc form;
  ASSERT_TRUE(form.OpenW(W("rl_acroform.pdf")));
  CMapStringToString preview;
  // "NAME" finds "customer_name", so with both flags false the search ignores case, and only the
  // matching part is replaced.
  EXPECT_TRUE(form.PreviewFieldRenaming(u"NAME", u"Title", false, false, u"", u"", preview));
  EXPECT_EQ(preview.GetCount(), 1);
  EXPECT_EQ(preview["customer_name"], "customer_Title");
  // An empty search text with a prefix still proposes a name for "amount". Only the preview map
  // changes: the rename that follows still finds "customer_name", and "amount" is still there at
  // the end.
  EXPECT_TRUE(form.PreviewFieldRenaming(u"", u"", false, false, u"X", u"", preview));
  EXPECT_EQ(preview["amount"], "Xamount");
  EXPECT_TRUE(form.RenameFieldsByPattern(u"NAME", u"Title", false, false, u"", u"", count));
  EXPECT_EQ(count, 1);
  // An unclosed parenthesis is no valid regular expression, so with the third argument true the
  // call has to report failure.
  EXPECT_FALSE(form.RenameFieldsByPattern(u"(", u"", true, false, u"", u"", count));
  const std::vector<std::string> names = FieldNames(form);
  EXPECT_NE(std::find(names.begin(), names.end(), "customer_Title"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "amount"), names.end());

  Copy("rl_invoice.pdf");
  CAcrobatDoc plain;
  ASSERT_TRUE(plain.OpenW(W("rl_invoice.pdf")));
  EXPECT_FALSE(plain.RenameFields("p_", ""));
}

// The copy count is added to the original, so 2 copies make three of each page. In place, the
// copies stand beside their page; otherwise the whole run is repeated at the end, A0 A1 A0 A1. A
// last page of -1 means the end of the document, 0 copies succeed without a change, and a first
// page past the end fails and leaves the pages alone.
TEST_F(AssemblyOperations, DuplicatedPages) {
  struct Case {
    int copies;
    bool inPlace;
    int first, last;
    bool result;
    std::vector<std::string> expected;
  } cases[] = {
      {2, false, 0, 1, true, {"A0", "A1", "A2", "A0", "A1", "A0", "A1"}},
      {2, true, 0, 1, true, {"A0", "A0", "A0", "A1", "A1", "A1", "A2"}},
      {1, true, 1, -1, true, {"A0", "A1", "A1", "A2", "A2"}},
      {0, false, 0, 1, true, {"A0", "A1", "A2"}},
      {1, false, 5, 1, false, {"A0", "A1", "A2"}},
  };
  for (const Case& c : cases) {
    CAcrobatDoc doc;
    OpenOutlineFile(doc, 3);
    EXPECT_EQ(doc.DuplicatePages(c.copies, c.inPlace, c.first, c.last), c.result);
    EXPECT_EQ(Marks(doc), c.expected) << c.copies << c.inPlace << c.first;
  }
}

// Target pages keep the numbering from before the run. From A0 to A4, two source pages go in
// before page 3, page 3 is deleted and page 1 is replaced by A0. The deletion must still hit A3,
// although A5 now stands at index 3: the result is A0 A0 A2 A5 A6 A4. Counting anew after each
// item would delete A5 instead.
TEST_F(AssemblyOperations, InsertionListNamesPagesAsTheyWere) {
  Copy("rl_outlines_labels.pdf", "source.pdf");
  CPageInsertionItem insert;
  insert.Path = N("source.pdf");
  insert.FirstSourcePage = 5;
  insert.PageCount = 2;
  insert.TargetPage = 3;
  CPageInsertionItem remove;
  remove.Kind = CPageInsertionItem::kDelete;
  remove.TargetPage = 3;
  remove.DeleteCount = 1;
  CPageInsertionItem nothing = insert;
  // An item with no pages is passed over without a message, and the run still succeeds.
  nothing.PageCount = 0;
  CPageInsertionItem replace = insert;
  replace.Kind = CPageInsertionItem::kReplace;
  replace.FirstSourcePage = 0;
  replace.PageCount = 1;
  replace.TargetPage = 1;
  {
    CAcrobatDoc doc;
    OpenOutlineFile(doc, 5);
    CPageInsertionList list;
    for (const CPageInsertionItem& item : {insert, remove, nothing, replace}) list.Items.Add(item);
    CStringArray messages;
    EXPECT_TRUE(doc.InsertOrReplacePages(list, messages, nullptr));
    EXPECT_EQ(messages.GetSize(), 0);
    EXPECT_EQ(Marks(doc), (std::vector<std::string>{"A0", "A0", "A2", "A5", "A6", "A4"}));
  }
  // A target past the document ends the run; deletions marked are not carried out.
  CAcrobatDoc doc;
  OpenOutlineFile(doc, 5);
  CPageInsertionList list;
  CPageInsertionItem far = insert;
  far.TargetPage = 9;
  for (const CPageInsertionItem& item : {remove, far}) list.Items.Add(item);
  CStringArray messages;
  // The caller's array is added to and not cleared, so the new message lands at index 1, while the
  // list's own Messages holds just the one from this run.
  messages.Add("earlier");
  EXPECT_FALSE(doc.InsertOrReplacePages(list, messages, nullptr));
  ASSERT_EQ(messages.GetSize(), 2);
  const CString expected = CString("Invalid insertion page number 9 (from ") + N("source.pdf") + ")";
  EXPECT_EQ(messages[1], expected);
  ASSERT_EQ(list.Messages.GetSize(), 1);
  EXPECT_EQ(list.Messages[0], expected);
  // The deletion came first in the list, yet all five pages remain.
  EXPECT_EQ(doc.GetNumPages(), 5);
  // A file that cannot be read.
  CPageInsertionList missing;
  CPageInsertionItem bad = insert;
  bad.Path = N("missing.pdf");
  missing.Items.Add(bad);
  EXPECT_FALSE(doc.InsertOrReplacePages(missing, messages, nullptr));
  EXPECT_EQ(missing.Messages[0], CString("An error occuring while inserting pages from ") + N("missing.pdf"));
}

// The level limits how deep the copy goes: 1 gives the 4 top entries, 2 adds the 6 below them, and
// 0 sets no limit and brings the single third-level entry too, 11 in all.
TEST_F(AssemblyOperations, BookmarkTreesCopiedToADepth) {
  Copy("rl_outlines_labels.pdf", "source.pdf");
  CAcrobatDoc source;
  ASSERT_TRUE(source.OpenW(W("source.pdf")));
  struct Case {
    int level;
    size_t entries;
  } cases[] = {{1, 4}, {2, 10}, {0, 11}};
  for (const Case& c : cases) {
    CAcrobatDoc doc;
    OpenOutlineFile(doc, 7);
    // The file has this same outline itself, which would otherwise be counted along with the
    // copied one.
    doc.RemoveAllBookmarks();
    CAcrobatDoc extra;
    Copy("rl_invoice.pdf");
    ASSERT_TRUE(extra.OpenW(W("rl_invoice.pdf")));
    ASSERT_TRUE(doc.InsertPages(extra, -1, 0, 1));  // the source's pages now start at index 1
    CMergeOptions options;
    options.BookmarksCopyToLevel = c.level;
    // Page numbers in the options are zero-based, so 6 is the last of the seven source pages.
    options.LastPage = 6;
    PDBookmark root;
    // The offset of 1 is added to each destination. "Front matter" leads to the source's first
    // page and comes out as page 2, and the appendix moves from page 7 to page 8.
    doc.CopyBookmarks(source, doc.GetBookmarkRoot(root), 1, options);
    const std::vector<std::string> outline = Outline(doc);
    ASSERT_EQ(outline.size(), c.entries) << c.level;
    EXPECT_EQ(outline[0], "1 2 Front matter");
    EXPECT_EQ(outline.back(), "1 8 Appendix A Data");
  }
  // Only what leads into mapped pages, moved to their places; a folder without a page of its own keeps
  // what it holds.
  CAcrobatDoc target;
  CDWordArray pages;
  pages.Add(2);
  pages.Add(4);
  ASSERT_TRUE(source.ExtractPageList(target, pages, false, false, false));
  target.RemoveAllBookmarks();
  // Maps a page index in the source to its index in the target: source pages 2 and 4 have become 0
  // and 1. Outline prints them as 1 and 2.
  CMap<int, int, int, int> map;
  map[2] = 0;
  map[4] = 1;
  PDBookmark root;
  PDBookmark sourceRoot;
  EXPECT_TRUE(source.CopyBookmarkSubtree(target, map, target.GetBookmarkRoot(root), source.GetBookmarkRoot(sourceRoot)));
  // The last argument is the place among the top-level entries: 0 puts the bookmark before the
  // copied ones and -1 after them. The page is zero-based, so 1 is printed as 2.
  EXPECT_TRUE(target.AddBookmark(1, CStringW(u"Front"), 0));
  EXPECT_TRUE(target.AddBookmark(0, CStringA("Back"), -1));
  EXPECT_EQ(Outline(target), (std::vector<std::string>{"1 2 Front", "1 1 Chapter 1 Overview", "2 1 1.1 Scope",
                                                       "1 2 Chapter 2 Results", "2 2 2.1 Figures",
                                                       "3 2 2.1.1 Table of values", "1 1 Back"}));
}

TEST_F(AssemblyOperations, FilesAppendedOrRefusedWithTheirReason) {
  Copy("rl_invoice.pdf");
  Copy("qpdf_enc_owner_only_restricted.pdf");
  m_tree.Write("notes.txt", "text\n");
  CAcrobatDoc doc;
  OpenOutlineFile(doc, 1);
  CStringArray refused;
  CString error;
  // Has to succeed before the refusals: it supplies page 1, which the overlay below draws from,
  // and the final page list shows that none of the refused files added anything.
  EXPECT_TRUE(doc.InsertPagesFromFile(W("rl_invoice.pdf"), refused, true, error));
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"notes.txt", "Conversion of the non-PDF file is skipped due to settings: " + m_tree.Windows("notes.txt") + "."},
      {"missing.pdf", "The file does not exist at this location: " + m_tree.Windows("missing.pdf") + ". "},
      {"qpdf_enc_owner_only_restricted.pdf", "Document security settings do not allow appending this document: " +
                                                 m_tree.Windows("qpdf_enc_owner_only_restricted.pdf") + "."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(doc.InsertPagesFromFile(W(c.file), refused, true, error));
    EXPECT_EQ(std::string(error.GetString()), c.message);
  }
  // Never opened, so the missing destination has to be reported although the file to append is a
  // good one.
  CAcrobatDoc none;
  EXPECT_FALSE(none.InsertPagesFromFile(W("rl_invoice.pdf"), refused, true, error));
  EXPECT_EQ(error, "The destination file is not open.");
  // The invoice laid over the first page, moved up by 10 points.
  doc.OverlayPage(0, 1, 0, Int32ToFixed(10));
  EXPECT_EQ(Marks(doc), (std::vector<std::string>{"A0", "INV"}));
  // "out1.pdf" is what Marks has just written, so there must be no save earlier in this test. Only
  // its first page is read, which holds the invoice text just because of the overlay.
  const std::string text = qvtest::RunProgram({"pdftotext", "-l", "1", L("out1.pdf"), "-"}).output;
  EXPECT_NE(text.find("INV-2024"), std::string::npos);
}

// Blocks are the chosen pages divided by the pages per insert. Pages 2 to 9 are eight, the subset
// halves them to four, and two per insert give 2 blocks. With every third page, eight give two,
// hence 2 blocks of one. A size of -1 puts everything in one block.
TEST_F(AssemblyOperations, MergeInputsMeasuredInBlocks) {
  Copy("anchors_ten_pages.pdf");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateNew());
  struct Case {
    int start, last, subset, nth, perInsert;
    const char *startAnchor, *lastAnchor;
    bool ok;
    // The numbers after `ok` are the input's start and last page once the call is done: a last
    // page of -1 becomes 9, and the expressions "3" and "last" become the zero-based 2 and 9. They
    // are compared only where the call succeeds.
    int blocks, startAfter, lastAfter;
  } cases[] = {
      {2, 9, 1, 1, 2, "", "", true, 2, 2, 9},
      {0, -1, 0, 1, -1, "", "", true, 1, 0, 9},
      {0, 0, 0, 3, 1, "3", "last", true, 2, 2, 9},
      {0, 0, 0, 1, 1, "b:No such title", "", false, 0, 0, 0},
      {8, 4, 0, 1, 1, "", "", false, 0, 8, 4},
  };
  for (const Case& c : cases) {
    CArray<CMergeOptions> inputs;
    CMergeOptions rec;
    rec.InputDocument = W("anchors_ten_pages.pdf");
    rec.StartPage = c.start;
    rec.LastPage = c.last;
    rec.PageSubset = c.subset;
    rec.NthPageFilter = c.nth;
    rec.NumPagesPerInsert = c.perInsert;
    rec.StartPageExpression = CStringW(c.startAnchor);
    rec.LastPageExpression = CStringW(c.lastAnchor);
    inputs.Add(rec);
    CAcrobatDoc source;
    int blocks = -1;
    EXPECT_EQ(doc.PrepareMergeInput(source, 0, inputs, blocks), c.ok) << c.start << c.startAnchor;
    EXPECT_EQ(blocks, c.blocks) << c.start << c.startAnchor;
    EXPECT_EQ(inputs[0].InputFailed, !c.ok);
    if (c.ok) {
      EXPECT_EQ(inputs[0].StartPage, c.startAfter);
      EXPECT_EQ(inputs[0].LastPage, c.lastAfter);
      // Counts the whole file, not just the chosen range.
      EXPECT_EQ(inputs[0].TotalPages, 10);
    }
  }
  // The target document is shared by all the cases, so the messages of the two that fail add up
  // here.
  EXPECT_EQ(doc.m_arrMessages.GetSize(), 2);
}

}  // namespace

// Works on one ten-page file whose own outline is removed, so each test builds the exact tree it
// needs. The sections are then worked out from that tree.
class BookmarkSections : public AssemblyOperations {
 protected:
  void SetUp() override {
    AssemblyOperations::SetUp();
    Copy("anchors_ten_pages.pdf");
    ASSERT_TRUE(m_doc.OpenW(W("anchors_ten_pages.pdf")));
    m_doc.RemoveAllBookmarks();
    // This switch lives outside the fixture and would carry over into the next test, so it is
    // cleared both before and after each one.
    BookmarkTitleTokens = false;
  }
  void TearDown() override {
    BookmarkTitleTokens = false;
    m_doc.Close();
    AssemblyOperations::TearDown();
  }
  PDBookmark Child(PDBookmark parent, const char16_t* title, int page) {
    PDBookmark child;
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(CAcrobatBookmark(parent).AddChild(CStringW(title), page, child, false));
    return child;
  }
  PDBookmark Root() {
    PDBookmark root;
    return m_doc.GetBookmarkRoot(root);
  }
  // "name: first-last first-last ..." per output document.
  static std::vector<std::string> Describe(const CGroupOfPageRangesArray& groups) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
      std::string text = CString(groups[i].Filename).GetString();
      text += ":";
      for (INT_PTR r = 0; r < groups[i].Ranges.GetSize(); ++r) {
        const CRangeOfPages& range = groups[i].Ranges[r];
        // Ranges are stored as a start and a count but printed with both ends included: start 5
        // with 1 page reads "5-5".
        text += " " + std::to_string(range.StartPage) + "-" + std::to_string(range.StartPage + range.NumPages - 1);
      }
      out.push_back(text);
    }
    return out;
  }

  CAcrobatDoc m_doc;
};

// A section ends on the page before the next bookmark's page, and the last one runs to the end of
// the document. "Two" and "Thr?ee" share page 5, which would leave "Two" with nothing, so it keeps
// that one page and the page appears in both outputs. An empty title is named "Untitled".
TEST_F(BookmarkSections, SectionsRunToTheNextStartPage) {
  Child(Root(), u"One", 0);
  Child(Root(), u"Two", 5);
  Child(Root(), u"Thr?ee", 5);
  Child(Root(), u"", 7);
  CGroupOfPageRangesArray groups;
  EXPECT_TRUE(m_doc.GetOutputDocumentsFromBookmarks(1, 1, groups, false));
  const std::vector<std::string> described = Describe(groups);
  ASSERT_EQ(described.size(), 4u);
  EXPECT_EQ(described[0], "One: 0-4");
  EXPECT_EQ(described[1], "Two: 5-5");
  EXPECT_EQ(described[2].substr(described[2].find(':')), ": 5-6");  // the name keeps a replacement character
  EXPECT_NE(described[2].find("Thr"), std::string::npos);
  EXPECT_EQ(described[3], "Untitled: 7-9");
  // Four sections leave the counter at 5, one more than their number.
  EXPECT_EQ(BookmarkSerialCounter, 5);
}

// With title tokens on, the bracketed head collects its children's sections as further ranges of
// its own document. If only level 1 is read, the children do not cut the pages, and the head runs
// from 2 to 9 in one range. With tokens off, the same title is ordinary text and each bookmark
// gets a document.
TEST_F(BookmarkSections, GroupHeadsTakeTheirChildrensSections) {
  Child(Root(), u"Intro", 0);
  PDBookmark head = Child(Root(), u"<Part A\\>", 2);
  Child(head, u"First", 3);
  Child(head, u"Second", 6);
  struct Case {
    bool tokens;
    int to;
    std::vector<std::string> expected;
  } cases[] = {
      {true, 2, {"Intro: 0-1", "Part A: 2-2 3-5 6-9"}},
      {true, 1, {"Intro: 0-1", "Part A: 2-9"}},
      {false, 2, {"Intro: 0-1", "<Part A_>: 2-2", "First: 3-5", "Second: 6-9"}},
  };
  for (const Case& c : cases) {
    BookmarkTitleTokens = c.tokens;
    CGroupOfPageRangesArray groups;
    EXPECT_TRUE(m_doc.GetOutputDocumentsFromBookmarks(1, c.to, groups, false));
    std::vector<std::string> described = Describe(groups);
    // Replaces the name so that only the ranges are compared here; the exact replacement for
    // characters in the title is left open.
    if (!c.tokens && described.size() == 4) described[1] = "<Part A_>" + described[1].substr(described[1].find(':'));
    EXPECT_EQ(described, c.expected) << c.tokens << c.to;
  }
  // By level: each level-1 bookmark with everything below it, named after it.
  CGroupOfPageRangesArray groups;
  EXPECT_TRUE(m_doc.GetOutputDocumentsForLevel(1, 1, 3, groups));
  std::vector<std::string> described = Describe(groups);
  // Makes the check independent of the order in which the groups come. It counts on the head's
  // name sorting after "Intro".
  std::sort(described.begin(), described.end());
  ASSERT_EQ(described.size(), 2u);
  EXPECT_EQ(described[0], "Intro: 0-1");
  EXPECT_EQ(described[1].substr(described[1].find(':')), ": 2-2 3-5 6-9");
  // Level 4 lies beyond both the levels 1 to 3 passed with it and the two levels this tree has.
  EXPECT_FALSE(m_doc.GetOutputDocumentsForLevel(4, 1, 3, groups));
  CGroupOfPageRanges pages;
  pages.AddRange(6, 1, 0);
  // The head itself leads to page 2, which is not in the group. Page 6 is reached only through its
  // child "Second", so the answer turns on the last argument, which brings the children in.
  EXPECT_FALSE(m_doc.BookmarkLeadsIntoGroup(head, pages, false));
  EXPECT_TRUE(m_doc.BookmarkLeadsIntoGroup(head, pages, true));
}

// Deleting page 9 leaves "Gone" without a destination. "Folder" has no page of its own and is
// worth keeping only for what it holds, so it can be judged only after its child has gone; checked
// from the top down, it would remain as an empty folder.
TEST_F(BookmarkSections, DeadBookmarksGoFromTheLeavesUp) {
  PDBookmark folder;
  ASSERT_TRUE(CAcrobatBookmark(Root()).CreateChild("Folder", folder, false));
  Child(folder, u"Gone", 9);
  Child(Root(), u"Kept", 1);
  ASSERT_TRUE(m_doc.DeletePages(9, 9));
  EXPECT_TRUE(m_doc.RemoveDeadBookmarks());
  EXPECT_EQ(Outline(m_doc), (std::vector<std::string>{"1 2 Kept"}));
}

namespace {

// Entries of the host's temporary folder.
std::vector<std::string> TempEntries() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(std::getenv("TMPDIR"))) {
    while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Pages count from 1 here, unlike the zero-based page numbers of the document calls.
std::string PageText(const std::string& file, int page) {
  const std::string number = std::to_string(page);
  return qvtest::RunProgram({"pdftotext", "-f", number, "-l", number, file, "-"}).output;
}

TEST_F(AssemblyOperations, HtmlStampIsDrawnFromTheRenderedPageOntoTheChosenPagesOnly) {
  const std::vector<std::string> tempBefore = TempEntries();
  CAcrobatDoc doc;
  OpenOutlineFile(doc, 3);
  // Read before stamping, so that the test can later show the page's own text is still there
  // beside the stamp.
  const std::string own = PageText(L(Save(doc)), 2);
  CHtmlStamp stamp;
  stamp.Html = u"<p style=\"font-size: 20pt\">Reviewed on page {page}</p>";
  // Zero-based, so this chooses the second page alone, while {page} in the text is filled with the
  // 1-based number 2.
  stamp.PageSelection.FirstPage = 1;
  stamp.PageSelection.LastPage = 1;
  stamp.ShowOnTopOfThePage = true;
  ASSERT_TRUE(doc.StampHtmlOnPages(stamp));
  const std::string stamped = L(Save(doc));  // Save checks the file with qpdf --check
  EXPECT_EQ(qvtest::PageMarks(stamped), (std::vector<std::string>{"A0", "A1", "A2"}));
  const std::string second = PageText(stamped, 2);
  EXPECT_NE(second.find("Reviewed on page 2"), std::string::npos) << second;
  EXPECT_NE(second.find(own.substr(0, own.find('\n'))), std::string::npos) << second;
  // Cropped to its content and aligned (0, 0) into the page's top left corner, not the rendered sheet's margins.
  const std::string boxes = qvtest::RunProgram({"pdftotext", "-f", "2", "-l", "2", "-bbox", stamped, "-"}).output;
  std::smatch word;
  ASSERT_TRUE(std::regex_search(boxes, word, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Reviewed<")));
  EXPECT_LT(std::stod(word[1]), 20.0) << word[0];
  EXPECT_LT(std::stod(word[2]), 20.0) << word[0];
  EXPECT_EQ(PageText(stamped, 1).find("Reviewed"), std::string::npos);
  EXPECT_EQ(PageText(stamped, 3).find("Reviewed"), std::string::npos);
  EXPECT_EQ(TempEntries(), tempBefore);
}

TEST_F(AssemblyOperations, FailedHtmlStampLeavesTheDocumentAsItWas) {
  CAcrobatDoc doc;
  OpenOutlineFile(doc, 2);
  // Taken from a save before the stamp, so that both sides of the later comparison have gone
  // through the same writing step.
  const std::string text = qvtest::RunProgram({"pdftotext", L(Save(doc)), "-"}).output;
  const std::vector<std::string> tempBefore = TempEntries();
  // A temporary folder that does not exist leaves nowhere to render the HTML.
  const std::string temp = std::getenv("TMPDIR");
  setenv("TMPDIR", L("no-such-folder").c_str(), 1);
  CHtmlStamp stamp;
  stamp.Html = u"<p>Reviewed</p>";
  stamp.PageSelection.FirstPage = 0;
  stamp.PageSelection.LastPage = -1;
  // The result is kept and checked only after TMPDIR is back, so the saves, the programs started
  // later and the final folder listing all see the real folder.
  const bool stampedOk = doc.StampHtmlOnPages(stamp);
  setenv("TMPDIR", temp.c_str(), 1);
  EXPECT_FALSE(stampedOk);
  const std::string saved = L(Save(doc));
  EXPECT_EQ(qvtest::PageMarks(saved), (std::vector<std::string>{"A0", "A1"}));
  EXPECT_EQ(qvtest::RunProgram({"pdftotext", saved, "-"}).output, text);
  EXPECT_EQ(TempEntries(), tempBefore);
}

// WeasyPrint behind a script of the test's own, first in PATH for the host's converters: it counts its runs
// and, for an HTML file holding `failOn`, either fails or writes the PDF file `instead`.
class CountedRenderer {
 public:
  // Order matters: the real program has to be looked up before PATH changes, or the script would
  // find itself and start itself over and over.
  CountedRenderer(qvtest::TempTree& tree, const std::string& failOn, const std::string& instead)
      : m_tree(tree), m_path(std::getenv("PATH") ? std::getenv("PATH") : "") {
    m_real = qvtest::RunProgram({"sh", "-c", "command -v weasyprint"}).output;
    if (!m_real.empty() && m_real.back() == '\n') m_real.pop_back();
    // The run is logged before anything else, so a run that is made to fail is counted too.
    std::string script = "#!/bin/sh\necho run >> '" + tree.Linux("renders.log") + "'\n";
    if (!failOn.empty()) {
      // Relies on the converter passing the HTML file as the second argument and the PDF to write
      // as the third. `failOn` is a grep pattern placed in single quotes, so it must not contain
      // one.
      script += "if grep -q '" + failOn + "' \"$2\"; then ";
      script += instead.empty() ? "exit 4; fi\n" : "cp '" + instead + "' \"$3\"; exit 0; fi\n";
    }
    // With exec the real program takes the script's place, so its exit status reaches the caller
    // unchanged.
    script += "exec '" + m_real + "' \"$@\"\n";
    tree.Write("bin/weasyprint", script);
    ::chmod(tree.Linux("bin/weasyprint").c_str(), 0755);
    // The old PATH stays behind the new folder, so that other programs can still be found. The
    // handlers are reset only after this, since the reset has to come when the new PATH is in
    // force.
    setenv("PATH", (tree.Linux("bin") + ":" + m_path).c_str(), 1);
    host::api::ResetConversionHandlers();
  }
  // Runs on every way out of a test, including a skip or a failed ASSERT, so the changed PATH does
  // not reach the tests that follow.
  ~CountedRenderer() {
    setenv("PATH", m_path.c_str(), 1);
    host::api::ResetConversionHandlers();
  }
  bool Installed() const { return !m_real.empty(); }
  // No log yet means no run yet. The constructor does not clear the log, so runs add up over
  // several renderers in the same tree.
  size_t Runs() const {
    if (!m_tree.Exists("renders.log")) return 0;
    const std::string log = m_tree.Read("renders.log");
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  }

 private:
  // Only a reference is held, so the tree must outlive the renderer; the tests manage this with a
  // local renderer and the fixture's tree.
  qvtest::TempTree& m_tree;
  std::string m_path, m_real;
};

TEST_F(AssemblyOperations, HtmlStampIsRenderedOncePerDistinctText) {
  CountedRenderer renderer(m_tree, "", "");
  if (!renderer.Installed()) GTEST_SKIP() << "weasyprint is not installed";
  CAcrobatDoc doc;
  OpenOutlineFile(doc, 3);
  CHtmlStamp stamp;
  stamp.Html = u"<p>Checked by the office</p>";
  stamp.PageSelection.FirstPage = 0;
  stamp.PageSelection.LastPage = -1;
  ASSERT_TRUE(doc.StampHtmlOnPages(stamp));
  EXPECT_EQ(renderer.Runs(), 1u);  // the same text on every page
  stamp.Html = u"<p>Folio {page}</p>";
  stamp.VertAlign = 2;  // at the foot, clear of the first stamp
  ASSERT_TRUE(doc.StampHtmlOnPages(stamp));
  // The count goes on from the first stamp: 1 run before, plus 3 for "Folio 1", "Folio 2" and
  // "Folio 3".
  EXPECT_EQ(renderer.Runs(), 4u);  // one text per page
  const std::string saved = L(Save(doc));
  for (int page = 1; page <= 3; ++page) {
    const std::string text = PageText(saved, page);
    EXPECT_NE(text.find("Checked by the office"), std::string::npos) << text;
    EXPECT_NE(text.find("Folio " + std::to_string(page)), std::string::npos) << text;
  }
}

// Rendering the third page's text fails, or its rendering has no page to stamp: the document keeps every
// page as it was, and no temporary file stays.
TEST_F(AssemblyOperations, HtmlStampGoesOnAllPagesOrNone) {
  {
    // A valid PDF without pages lets the renderer report success and still deliver nothing to
    // stamp, which moves the failure to a later step.
    QPDF empty;
    empty.emptyPDF();
    const std::string file = L("no-pages.pdf");
    QPDFWriter writer(empty, file.c_str());
    writer.write();
  }
  // An empty string makes the script exit with an error, and the file name makes it copy the
  // pageless PDF and exit with success.
  for (const std::string& instead : {std::string(), L("no-pages.pdf")}) {
    SCOPED_TRACE(instead.empty() ? "rendering fails" : "stamping fails");
    // Only the text for the third page holds "Folio 3", so the first two pages have good
    // renderings. A stamp on either of them afterwards would mean the document was changed before
    // all the pages were known to work.
    CountedRenderer renderer(m_tree, "Folio 3", instead);
    if (!renderer.Installed()) GTEST_SKIP() << "weasyprint is not installed";
    CAcrobatDoc doc;
    OpenOutlineFile(doc, 3);
    const std::string text = qvtest::RunProgram({"pdftotext", L(Save(doc)), "-"}).output;
    const std::vector<std::string> tempBefore = TempEntries();
    CHtmlStamp stamp;
    stamp.Html = u"<p>Folio {page}</p>";
    stamp.PageSelection.FirstPage = 0;
    stamp.PageSelection.LastPage = -1;
    EXPECT_FALSE(doc.StampHtmlOnPages(stamp));
    const std::string saved = L(Save(doc));
    EXPECT_EQ(qvtest::PageMarks(saved), (std::vector<std::string>{"A0", "A1", "A2"}));
    // The text is compared as well as the marks, because the marks stay the same on a page that
    // has been stamped.
    EXPECT_EQ(qvtest::RunProgram({"pdftotext", saved, "-"}).output, text);
    EXPECT_EQ(TempEntries(), tempBefore);
  }
}

}  // namespace
