// Bookmarks of real outlines sorted, restyled, moved, copied, deleted and given new actions and views,
// then saved and read back by QPDF (`qpdf --check` and QPDF's outline helpers); the check report against
// a local web server; section end pages; text records; the private dictionary; sort settings cabinets.
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <functional>
#include <map>

#include "ActionHost.h"
#include "LocalHttpServer.h"
#include "document/AcrobatBookmark.h"
#include "document/BookmarkRecords.h"
#include "library/BookmarkSorting.h"

namespace {

using Lines = std::vector<std::string>;

// Edits the bookmark tree of a PDF opened through the Acrobat API and compares the outcome with
// fixed expectations. A test opens a document in a CAcrobatDoc, looks bookmarks up by title,
// changes them through CAcrobatBookmark or the free functions, and then reads the result in two
// ways: Children gives the live tree, SavedOutline writes the document out and prints what QPDF
// finds in it. Steps within a test build on each other, since later expectations start from the
// order and titles that earlier edits left behind. The section, comparator, year and cabinet
// checks work on plain records with no saved file.
class BookmarkEditing : public ActionHost {
 protected:
  // Writes the fixture's bytes into m_tree under the same name and opens that copy, so the file in
  // the test data is not the one the document is opened from.
  void OpenFixture(CAcrobatDoc& doc, const std::string& name) {
    m_tree.Write(name, qvtest::ReadBytes(qvtest::DataPath("document/" + name)));
    Open(doc, name);
  }
  // Looks a title up below the root at any depth. A title that isn't found is a non-fatal failure:
  // the invalid bookmark is still returned and the test runs on, so the printed title is the clue
  // to later failures.
  static PDBookmark Find(PDDoc doc, const char16_t* title) {
    PDBookmark found = NullBookmark();
    CAcrobatBookmark(PDDocGetBookmarkRoot(doc)).FindByTitle(found, CStringW(title), true, false);
    EXPECT_TRUE(PDBookmarkIsValid(found)) << CStringA(CStringW(title)).GetString();
    return found;
  }
  static PDBookmark Root(PDDoc doc) { return PDDocGetBookmarkRoot(doc); }
  // The children's titles of a bookmark, for checks before saving.
  static Lines Children(PDBookmark parent) {
    Lines titles;
    CPDBookmarkArray children;
    CAcrobatBookmark(parent).CollectChildren(children);
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
      CStringW title;
      // Titles are narrowed to the host's code page here, so comparisons through this helper suit
      // titles that the code page can hold; SavedOutline gets UTF-8 from QPDF instead.
      titles.push_back(std::string(CStringA(CAcrobatBookmark(children[i]).GetTitleW(title, false)).GetString()));
    }
    return titles;
  }
  // The saved outline in pre-order as "indent title [page] (closed) {flags}" lines, page from 1.
  Lines SavedOutline(CAcrobatDoc& doc, const std::string& name) {
    QPDF q;
    SaveAndRead(doc, name, q);
    QPDFOutlineDocumentHelper outlines(q);
    // A destination refers to its page by object, not by number, so pages are keyed by object and
    // generation to turn the reference back into a position.
    std::map<QPDFObjGen, int> pages;
    int n = 0;
    for (QPDFObjectHandle page : q.getAllPages()) pages[page.getObjGen()] = ++n;
    Lines lines;
    Walk(outlines.getTopLevelOutlines(), 0, pages, lines);
    return lines;
  }
  // Pushes an item's line before descending into its kids, which gives the pre-order the expected
  // lists are written in. Each level indents by two spaces, so a child of a top-level item starts
  // with two.
  static void Walk(const std::vector<QPDFOutlineObjectHelper>& items, int level,
                   const std::map<QPDFObjGen, int>& pages, Lines& lines) {
    for (QPDFOutlineObjectHelper item : items) {
      std::string line = std::string(static_cast<size_t>(level) * 2, ' ') + item.getTitle();
      QPDFObjectHandle page = item.getDestPage();
      // A bookmark without a destination, or one whose target isn't a page of this file, gets no
      // page number. The count test also keeps pages.at from throwing.
      if (page.isDictionary() && pages.count(page.getObjGen()))
        line += " [" + std::to_string(pages.at(page.getObjGen())) + "]";
      // In an outline item a negative /Count means its descendants are hidden. A leaf has no such
      // count and prints without the mark, as does an open parent.
      if (item.getCount() < 0) line += " (closed)";
      // /F is a bit field: 1 is italic and 2 is bold, so {2} is bold and {3} is both. An absent
      // key reads as null and zero is left out, so plain titles carry no braces.
      QPDFObjectHandle flags = item.getObjectHandle().getKey("/F");
      if (flags.isInteger() && flags.getIntValue() != 0) line += " {" + std::to_string(flags.getIntValue()) + "}";
      lines.push_back(line);
      Walk(item.getKids(), level + 1, pages, lines);
    }
  }
};

TEST_F(BookmarkEditing, SortsWholeTreesByTitleAndOneNamedLevel) {
  CAcrobatDoc doc;
  OpenFixture(doc, "rl_outlines_labels.pdf");
  const PDDoc pd = doc.m_pdDoc;
  // Apart from the direction these are the default settings, and they reach every level: in the
  // result below, 2.2 comes before 2.1 inside its chapter, just as the chapters themselves are
  // reversed.
  CBookmarkSortSettings byTitle;
  byTitle.InverseOrder = true;
  ASSERT_TRUE(CAcrobatBookmark(Root(pd)).Sort(byTitle));
  // Page targets, subtrees and the closed state must travel with the moved bookmarks: Chapter 1 is
  // still closed and still leads to page 3 after its move.
  EXPECT_EQ(SavedOutline(doc, "descending.pdf"),
            (Lines{"Front matter [1]", "  Title page [1]", "  Contents [2]", "Chapter 2 Results [5]",
                   "  2.2 Discussion [6]", "  2.1 Figures [5]", "    2.1.1 Table of values [5]",
                   "Chapter 1 Overview [3] (closed)", "  1.2 Terms [4]", "  1.1 Scope [3]", "Appendix A Data [7]"}));

  // Only the children of the bookmark with exactly this title, at level 1 only.
  CBookmarkSortSettings named;
  named.UseNameFilter = true;
  named.Title = u"Chapter 1 Overview";
  // Levels count from 0 at the root's children, so level 1 means the children of a top-level
  // bookmark. The name is compared with the parent's title, not with the titles being sorted.
  named.Level = 1;
  named.SortChildren = false;
  ASSERT_TRUE(CAcrobatBookmark(Root(pd)).Sort(named));
  EXPECT_EQ(Children(Find(pd, u"Chapter 1 Overview")), (Lines{"1.1 Scope", "1.2 Terms"}));
  // Chapter 2 still has the descending order from the first sort, which shows that the filter kept
  // the ascending sort away from it. The same holds for the top level, where Front matter stays
  // first.
  EXPECT_EQ(Children(Find(pd, u"Chapter 2 Results")), (Lines{"2.2 Discussion", "2.1 Figures"}));
  EXPECT_EQ(Children(Root(pd))[0], "Front matter");
  named.Title = u"chapter 2 results";  // case counts
  CAcrobatBookmark(Root(pd)).Sort(named);
  // Had the lower-case title matched, the ascending sort would have put 2.1 before 2.2.
  EXPECT_EQ(Children(Find(pd, u"Chapter 2 Results")), (Lines{"2.2 Discussion", "2.1 Figures"}));

  // Digit runs as numbers (case ignored) against the C library's collation of UTF-16 units.
  const PDBookmark chapter = Find(pd, u"Appendix A Data");
  // The titles are added in an order that neither comparison below yields, so both results must
  // come from sorting.
  for (const char* title : {"Item 10", "Item 9", "item 2"}) {
    PDBookmark child{0, 0};
    ASSERT_TRUE(CAcrobatBookmark(chapter).CreateChild(title, child, false));
  }
  CBookmarkSortSettings logical;
  logical.Level = 1;
  CAcrobatBookmark(Root(pd)).Sort(logical);
  // The numbers 2, 9 and 10 decide here, and the small i of "item 2" plays no part. Logical
  // comparison is on by default, as the settings above don't turn it on.
  EXPECT_EQ(Children(chapter), (Lines{"item 2", "Item 9", "Item 10"}));
  logical.UseLogicalCompare = false;
  CAcrobatBookmark(Root(pd)).Sort(logical);
  // Unit by unit, "1" (0x31) is below "9" (0x39), which puts Item 10 before Item 9, and "I" (0x49)
  // is below "i" (0x69), which puts "item 2" last.
  EXPECT_EQ(Children(chapter), (Lines{"Item 10", "Item 9", "item 2"}));
  // A Type that is no known kind of sort makes Sort report failure.
  logical.Type = 7;
  EXPECT_FALSE(CAcrobatBookmark(Root(pd)).Sort(logical));
}

TEST_F(BookmarkEditing, SortsByPageWithBookmarksWithoutPageLast) {
  CAcrobatDoc doc;
  OpenFixture(doc, "lo_writer_report.pdf");
  const PDDoc pd = doc.m_pdDoc;
  const PDBookmark root = Root(pd);
  // Pages 3, 2, 1 with bookmarks without a destination between them; the ones on one page ordered by
  // their place on it.
  CBookmarkSortSettings reverse;
  reverse.InverseOrder = true;
  reverse.Level = 0;
  reverse.SortChildren = false;
  // Sorts the top level alone by descending title, giving 3 Budget, 2 Regional notes, 1
  // Introduction. The page sort then has to reverse them.
  CAcrobatBookmark(root).Sort(reverse);
  PDBookmark web{0, 0}, note{0, 0};
  // Web goes in at the front, so a bookmark without a page starts ahead of those with one and has
  // to move to the end.
  CAcrobatBookmark(root).CreateChild("Web", web, true);
  ASSERT_TRUE(CAcrobatBookmark(web).SetUri("http://example.org/"));
  PDBookmark budget = Find(pd, u"3 Budget");
  CAcrobatBookmark(budget).CreateChild("Note", note, false);
  // Note was created as a child of Budget. It is taken out of the tree before being linked again
  // as Budget's next sibling, so that it isn't held in two places.
  PDBookmarkUnlink(note);
  PDBookmarkAddNext(budget, note);
  CBookmarkSortSettings byPage;
  byPage.Type = kSortByPage;
  ASSERT_TRUE(CAcrobatBookmark(root).Sort(byPage));
  // Web stood before Note before the sort as well, so the expected list also shows two bookmarks
  // without a page keeping their order.
  EXPECT_EQ(Children(root), (Lines{"1 Introduction", "2 Regional notes", "3 Budget", "Web", "Note"}));
  // Both children lead to page 3, so the page number can't separate them; the higher place on the
  // page comes first.
  EXPECT_EQ(Children(Find(pd, u"3 Budget")), (Lines{"3.1 Contacts and links", "3.2 Other scripts"}));
  // Level 1: the children of every top-level bookmark, descending; the top level stays.
  byPage.InverseOrder = true;
  byPage.Level = 1;
  CAcrobatBookmark(root).Sort(byPage);
  // The inverse order also turns round the place within a page: both children are on page 3, and
  // the lower one now leads.
  EXPECT_EQ(Children(Find(pd, u"3 Budget")), (Lines{"3.2 Other scripts", "3.1 Contacts and links"}));
  EXPECT_EQ(Children(root)[0], "1 Introduction");
  EXPECT_EQ(SavedOutline(doc, "by_page.pdf"),
            (Lines{"1 Introduction [1]", "  1.2 Table of deliveries [1]", "  1.1 Scope [1]", "2 Regional notes [2]",
                   "3 Budget [3]", "  3.2 Other scripts [3]", "  3.1 Contacts and links [3]", "Web", "Note"}));

  // The comparator is a total order: without a page is after any page, equal to another one.
  CBookmarkSortingRecord none, first, high, low;
  first.Page = 0;
  high.Page = low.Page = 4;
  // PDF coordinates grow upwards, so a top of 700 is nearer the head of the page than 100 and must
  // sort first.
  high.DestRect.top = 700;
  low.DestRect.top = 100;
  EXPECT_GT(CompareBookmarksByPage(none, first), 0);
  EXPECT_LT(CompareBookmarksByPage(first, none), 0);
  EXPECT_EQ(CompareBookmarksByPage(none, none), 0);
  EXPECT_LT(CompareBookmarksByPage(high, low), 0);
  EXPECT_LT(CompareBookmarksByPage(first, high), 0);
}

TEST_F(BookmarkEditing, SortsByDatesInTitles) {
  CAcrobatDoc doc;
  const PDDoc pd = NewDoc(doc, "dates.pdf", 1);
  const PDBookmark root = Root(pd);
  // The dates use slashes, dots and hyphens, with two-digit and four-digit years, and one title
  // has no date at all.
  for (const char* title : {"Report 03/04/15", "Memo 12.01.2014", "Undated", "Call 02-05-15"}) {
    PDBookmark child{0, 0};
    CAcrobatBookmark(root).CreateChild(title, child, false);
  }
  CBookmarkSortSettings byDate;
  byDate.Type = kSortByDateMonthFirst;  // 4 March and 5 February 2015
  ASSERT_TRUE(CAcrobatBookmark(root).Sort(byDate));
  // Month first, the dates are 1 December 2014, 5 February 2015 and 4 March 2015. The title
  // without a date comes ahead of them.
  EXPECT_EQ(Children(root), (Lines{"Undated", "Memo 12.01.2014", "Call 02-05-15", "Report 03/04/15"}));
  byDate.Type = kSortByDateDayFirst;  // 3 April and 2 May 2015
  CAcrobatBookmark(root).Sort(byDate);
  // Day first, Report becomes 3 April and Call 2 May, so those two swap. Memo becomes 12 January
  // 2014 and stays the earliest, because its year decides.
  EXPECT_EQ(Children(root), (Lines{"Undated", "Memo 12.01.2014", "Report 03/04/15", "Call 02-05-15"}));

  // The pairs sit on the borders of the two-digit rule: 0 and 29 go to the 2000s, 30 and 99 to the
  // 1900s, while 100 and 2024 are taken as full years.
  const struct {
    int year, expanded;
  } years[] = {{29, 2029}, {30, 1930}, {99, 1999}, {100, 100}, {2024, 2024}, {0, 2000}};
  for (const auto& y : years) {
    CBookmarkSortingRecord record;
    record.Year = y.year;
    record.ExpandYear();
    EXPECT_EQ(record.Year, y.expanded) << y.year;
  }
}

TEST_F(BookmarkEditing, EditsTreeStylesActionsAndViewsAndSavesACleanFile) {
  CAcrobatDoc doc;
  OpenFixture(doc, "rl_outlines_labels.pdf");
  const PDDoc pd = doc.m_pdDoc;
  const PDBookmark root = Root(pd);

  // Paths: segments trimmed, blank ones skipped, existing ones found; the callback hears of new ones.
  std::vector<PDBookmark> made;
  // The lambda captures nothing, so that it can serve as a plain callback; the vector to fill
  // arrives through the data pointer instead.
  const BookmarkWalkProc note = [](PDBookmark bm, void* data) {
    static_cast<std::vector<PDBookmark>*>(data)->push_back(bm);
    return true;
  };
  // Slash and backslash both separate segments. The appendix exists already and the blank segment
  // is dropped, so B and C are the two bookmarks made and reported.
  const PDBookmark c = CAcrobatBookmark::CreatePath(root, u" Appendix A Data\\ B /   / C ", note, &made);
  EXPECT_EQ(made.size(), 2u);
  // The same path written without the extra blanks, and as narrow text, must lead to the same C.
  // The unchanged count shows that nothing was created on the way.
  EXPECT_TRUE(PDBookmarkEqual(CAcrobatBookmark::CreatePath(root, "Appendix A Data/B\\C", note, &made), c));
  EXPECT_EQ(made.size(), 2u);
  // A path without segments gives back the bookmark it started from, and the callback may be null.
  EXPECT_TRUE(PDBookmarkEqual(CAcrobatBookmark::CreatePath(root, u"", nullptr, nullptr), root));
  // Page indexes count from 0, so 6 shows up as page 7 in the saved outline.
  ASSERT_TRUE(CAcrobatBookmark(c).SetGoToFit(6));

  // A child that leads to a page, first among its siblings.
  PDBookmark intro{0, 0};
  ASSERT_TRUE(CAcrobatBookmark(Find(pd, u"Chapter 2 Results")).AddChild(CStringW(u"Intro \u00e9"), 4, intro, true));
  // Promote, demote, promote children; the top level and a first child stay.
  EXPECT_FALSE(CAcrobatBookmark(Find(pd, u"Front matter")).Promote());
  EXPECT_FALSE(CAcrobatBookmark(Find(pd, u"Title page")).Demote(false));
  // Chapter 1 moves under its previous sibling, Front matter. The true argument puts it first
  // there, ahead of Title page, as the saved outline shows.
  ASSERT_TRUE(CAcrobatBookmark(Find(pd, u"Chapter 1 Overview")).Demote(true));
  // Contents leaves Front matter and becomes its next sibling, which places it before Chapter 2.
  ASSERT_TRUE(CAcrobatBookmark(Find(pd, u"Contents")).Promote());
  // The children follow Chapter 2 at its own level in their old order: Intro, 2.1 Figures, 2.2
  // Discussion.
  ASSERT_TRUE(CAcrobatBookmark(Find(pd, u"Chapter 2 Results")).PromoteChildren());
  // A copy of a subtree, restyled, linked after the appendix; then the original deleted together with
  // one of its descendants and a repeat of itself.
  const PDBookmark figures = Find(pd, u"2.1 Figures");
  // Colour components are 16.16 fixed-point numbers, so 0x10000 is 1.0, full red.
  PDColorValueRec red{PDDeviceRGB, {0x10000, 0, 0, 0}};
  ASSERT_TRUE(CAcrobatBookmark(figures).SetStyle(&red, true, false));
  PDBookmark copy{0, 0};
  // The flags ask for the children and for the action. The copy isn't part of the tree until
  // PDBookmarkAddNext links it.
  CAcrobatBookmark(figures).Duplicate(copy, true, true);
  PDBookmarkAddNext(Find(pd, u"Appendix A Data"), copy);
  // Without a new title the copy and its source would both be called "2.1 Figures", and the saved
  // outline could not tell which of them survived.
  CAcrobatBookmark(copy).SetTitle(u"Figures (copy)");
  CPDBookmarkArray doomed;
  doomed.Add(figures);
  doomed.Add(Find(pd, u"2.1.1 Table of values"));
  doomed.Add(figures);
  // Deleting figures takes its descendants along, so the handles to 2.1.1 and to the repeated
  // figures refer to something already gone. DeleteBookmarks has to cope with both. The copy's own
  // 2.1.1 must survive, as the saved outline shows.
  DeleteBookmarks(doomed);
  PDColorValueRec back{};
  // The flags start out opposite to the expected values, so the checks below can pass only if
  // GetStyle writes them.
  bool bold = false, italic = true;
  ASSERT_TRUE(CAcrobatBookmark(copy).GetStyle(&back, bold, italic));
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(back.value[0], 0x10000);
  // Pages shifted: inside the document the view stays, outside the action goes when asked.
  ASSERT_TRUE(CAcrobatBookmark(Find(pd, u"1.2 Terms")).ShiftDestPage(2, false));
  // Scope leads to index 2, and 2 + 7 = 9 lies past the end. The call reports failure, and the
  // true argument makes it drop the action as well, so Scope is saved without a page.
  EXPECT_FALSE(CAcrobatBookmark(Find(pd, u"1.1 Scope")).ShiftDestPage(7, true));
  EXPECT_FALSE(CAcrobatBookmark(Find(pd, u"1.1 Scope")).HasAction(false));
  // Index 0 shifted by -1 falls before the first page. With false the bookmark keeps its action,
  // and Title page is still saved with page 1.
  EXPECT_FALSE(CAcrobatBookmark(Find(pd, u"Title page")).ShiftDestPage(-1, false));
  // Discussion has no children at this point; deleting none still counts as success.
  ASSERT_TRUE(CAcrobatBookmark(Find(pd, u"2.2 Discussion")).DeleteChildren());

  // Chapter 1 keeps its closed state in its new place. The appendix and B, which became parents
  // through CreatePath, are saved closed too.
  EXPECT_EQ(SavedOutline(doc, "edited.pdf"),
            (Lines{"Front matter [1]", "  Chapter 1 Overview [3] (closed)", "    1.1 Scope", "    1.2 Terms [6]",
                   "  Title page [1]", "Contents [2]", "Chapter 2 Results [5]", "Intro \u00e9 [5]",
                   "2.2 Discussion [6]", "Appendix A Data [7] (closed)", "  B (closed)", "    C [7]", "Figures (copy) [5] {2}",
                   "  2.1.1 Table of values [5]"}));
}

TEST_F(BookmarkEditing, StylesAndUnicodeTitlesSurviveCopies) {
  CAcrobatDoc cairo;
  OpenFixture(cairo, "cairo_truetype_links.pdf");
  const PDBookmark results = Find(cairo.m_pdDoc, u"Results");
  PDColorValueRec color{};
  bool bold = false, italic = true;
  ASSERT_TRUE(CAcrobatBookmark(results).GetStyle(&color, bold, italic));
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  // Blue at 1.0, and both style bits on, which the saved outline prints as {3}.
  PDColorValueRec blue{PDDeviceRGB, {0, 0, 0x10000, 0}};
  ASSERT_TRUE(CAcrobatBookmark(results).SetStyle(&blue, true, true));
  // A flat copy: title, style, colour and action, no children.
  const PDBookmark top = Find(cairo.m_pdDoc, u"Cairo fixture");
  PDBookmark flat{0, 0};
  CAcrobatBookmark(results).Duplicate(flat, false, true);
  PDBookmarkAddChild(PDDocGetBookmarkRoot(cairo.m_pdDoc), flat);
  PDBookmark lone{0, 0};
  // With both flags off the copy has neither children nor action, so it is saved as a bare title
  // without a page.
  CAcrobatBookmark(top).Duplicate(lone, false, false);
  PDBookmarkAddChild(PDDocGetBookmarkRoot(cairo.m_pdDoc), lone);
  EXPECT_FALSE(PDBookmarkHasChildren(lone));
  EXPECT_EQ(SavedOutline(cairo, "styled.pdf"),
            (Lines{"Cairo fixture [1]", "  Links and rotated text [1]", "  Results [2] {3}", "Results [2] {3}",
                   "Cairo fixture"}));

  CAcrobatDoc tex;
  OpenFixture(tex, "pdftex_hyperref_labels.pdf");
  const PDDoc pd = tex.m_pdDoc;
  // Latin, Greek and Cyrillic letters in one title don't fit PDFDocEncoding or a single Windows
  // code page, so the title survives only if it stays Unicode throughout.
  const PDBookmark unicode = Find(pd, u"\u00dcber Gr\u00f6\u00dfen \u2013 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u2013 "
                                      u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
  PDBookmark copy{0, 0};
  ASSERT_TRUE(CAcrobatBookmark(PDDocGetBookmarkRoot(pd)).CreateChild("", copy, true));
  ASSERT_TRUE(CAcrobatBookmark(copy).CopyTitleFrom(unicode));
  // The copied title equals its source, so the page is what tells the two apart in the saved
  // outline.
  ASSERT_TRUE(CAcrobatBookmark(copy).SetGoToFit(0));
  PDBookmark host{0, 0};
  ASSERT_TRUE(CAcrobatBookmark(PDDocGetBookmarkRoot(pd)).CreateChild("", host, false));
  // Empty host text is accepted as a title. The bookmark sorts ahead of the others and is saved
  // with an empty title.
  ASSERT_TRUE(CAcrobatBookmark(host).SetTitleFromHostText("", false));
  CBookmarkSortSettings byTitle;
  byTitle.Level = 0;
  byTitle.SortChildren = false;
  CAcrobatBookmark(PDDocGetBookmarkRoot(pd)).Sort(byTitle);
  const Lines saved = SavedOutline(tex, "unicode.pdf");
  const std::string title = "\u00dcber Gr\u00f6\u00dfen \u2013 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u2013 "
                            "\u0420\u0443\u0441\u0441\u043a\u0438\u0439";
  // The copy was inserted at the front and stays ahead of its equal-titled source, so equal titles
  // keep their order. The child 1.1 stays under its parent, since this sort touches the top level
  // alone.
  EXPECT_EQ(saved, (Lines{"", "1 Survey area", "  1.1 Access routes", "2 Measurements", "3 Conclusions",
                          "A Raw readings", title + " [1]", title}));
}

TEST_F(BookmarkEditing, ViewsOfNamedDestinationsChangeInTheTree) {
  CAcrobatDoc doc;
  OpenFixture(doc, "gs_type1_custom_encoding.pdf");
  const PDDoc pd = doc.m_pdDoc;
  const PDBookmark manifest = Find(pd, u"Manifest");
  // Without the update of named destinations nothing changes; with it the tree's entry does.
  EXPECT_FALSE(CAcrobatBookmark(manifest).SetViewFit(nullptr));
  ASSERT_TRUE(CAcrobatBookmark(manifest).SetDestinationXYZ());
  // An explicit destination gets a new action with the new view; the replaced one is left alone.
  const PDBookmark contents = Find(pd, u"Contents list");
  // The old action is kept so that it can be tested after the change: replacing a bookmark's
  // action must not destroy the object behind it.
  const PDAction before = PDBookmarkGetAction(contents);
  ASSERT_TRUE(CAcrobatBookmark(contents).SetViewFit(nullptr));
  EXPECT_TRUE(PDActionIsValid(before));
  QPDF q;
  SaveAndRead(doc, "views.pdf", q);
  QPDFObjectHandle dests = q.getRoot().getKey("/Names").getKey("/Dests");
  std::string manifestView;
  // Walks the name tree, whose nodes hold /Names, /Kids or both absent. A std::function is used
  // because the lambda has to call itself.
  std::function<void(QPDFObjectHandle)> find = [&](QPDFObjectHandle node) {
    if (node.getKey("/Names").isArray()) {
      QPDFObjectHandle names = node.getKey("/Names");
      // /Names alternates key and value, hence the step of 2; the bound i + 1 keeps the value's
      // index inside the array.
      for (int i = 0; i + 1 < names.getArrayNItems(); i += 2)
        if (names.getArrayItem(i).getUTF8Value() == "manifest") {
          QPDFObjectHandle value = names.getArrayItem(i + 1);
          // A named destination is stored either as the array itself or as a dictionary holding it
          // under /D. Element 0 is the page and element 1 the kind of view.
          if (value.isDictionary()) value = value.getKey("/D");
          manifestView = value.getArrayItem(1).getName();
        }
    }
    if (node.getKey("/Kids").isArray())
      for (QPDFObjectHandle kid : node.getKey("/Kids").aitems()) find(kid);
  };
  find(dests);
  EXPECT_EQ(manifestView, "/XYZ");
  QPDFOutlineDocumentHelper outlines(q);
  QPDFOutlineObjectHelper saved = outlines.getTopLevelOutlines().at(0).getKids().at(0);
  EXPECT_EQ(saved.getTitle(), "Contents list");
  EXPECT_EQ(saved.getDest().getArrayItem(1).getName(), "/Fit");
  // The bookmark still holds the bare name, so its new view can come only from the entry in the
  // name tree.
  EXPECT_EQ(outlines.getTopLevelOutlines().at(0).getObjectHandle().getKey("/Dest").getUTF8Value(), "manifest");
}

TEST_F(BookmarkEditing, CheckReportsEachProblemInItsWords) {
  qvtest::TestServer server;
  CAcrobatDoc doc;
  const PDDoc pd = NewDoc(doc, "check.pdf", 3);
  const PDBookmark root = Root(pd);
  PDBookmark blank{0, 0}, missing{0, 0}, first{0, 0}, second{0, 0}, web{0, 0}, none{0, 0};
  // The title is made of blanks alone, which the check treats as empty. Its page is valid and used
  // by no other bookmark, so this is its one message.
  CAcrobatBookmark(root).AddChild("  ", 0, blank, false);
  CAcrobatBookmark(root).AddChild("Missing page", 2, missing, false);
  // Element 0 of the destination array is the page. It is overwritten with the direct integer 10,
  // an index the API would count as page 11, to give a target outside the three pages.
  CosArrayPut(CosDictGet(PDActionGetCosObj(PDBookmarkGetAction(missing)), ASAtomFromString("D")), 0,
              CosNewInteger(PDDocGetCosDoc(pd), false, 10));
  CAcrobatBookmark(root).AddChild("First on 2", 1, first, false);
  CAcrobatBookmark(root).AddChild("Second on 2", 1, second, false);
  CAcrobatBookmark(root).CreateChild("Web", web, false);
  CAcrobatBookmark(web).SetUri(CStringW(server.Url("/missing").c_str()));
  CAcrobatBookmark(root).CreateChild("Nothing", none, false);

  CBookmarkCheckResultArray results;
  int visited = 0;
  const BookmarkWalkProc count = [](PDBookmark, void* data) {
    ++*static_cast<int*>(data);
    return true;
  };
  ASSERT_TRUE(CheckBookmarks(pd, results, 0x2 | 0x10 | kCheckSharedPages, count, &visited));
  // Each of the six bookmarks is visited, with or without a problem; the root isn't counted.
  EXPECT_EQ(visited, 6);
  // Flattens the records into lists of messages, one list per record, so that the whole report can
  // be compared at once.
  std::vector<Lines> got;
  for (INT_PTR i = 0; i < results.GetSize(); ++i) {
    Lines messages;
    for (INT_PTR m = 0; m < results[i].Messages.GetSize(); ++m) messages.push_back(results[i].Messages[m].GetString());
    got.push_back(messages);
  }
  const std::string url = server.Url("/missing");
  // Five records for six bookmarks: one without problems gets no record. "First on 2" has none
  // because the shared page is reported at the second bookmark, which names the first. The web
  // address gets two messages in a single record, one for its form and one for the server's
  // answer.
  EXPECT_EQ(got, (std::vector<Lines>{
                     {"Empty bookmark title."},
                     {"Destination page 11 is out of bounds (1...3)."},
                     {"Bookmark points to a page (1) that is referenced by another bookmark: First on 2"},
                     {"URL address (" + url + ") may be invalid. It does not conform to URL format.",
                      "Error loading URL: " + url + ", Page is not found (HTTP status code: 404)"},
                     {"Empty bookmark action."},
                 }));
  EXPECT_TRUE(PDBookmarkEqual(results[2].Bookmark, second));

  // A callback that says stop ends the walk after the first bookmark's record.
  const BookmarkWalkProc stop = [](PDBookmark, void*) { return false; };
  EXPECT_FALSE(CheckBookmarks(pd, results, 0, stop, nullptr));
  // The array still held five records from the first check, so a size of 1 also shows that each
  // run starts with an empty report.
  EXPECT_EQ(results.GetSize(), 1);
  EXPECT_FALSE(CheckBookmarks(pd, results, 0, nullptr, nullptr));
}

TEST_F(BookmarkEditing, SectionEndPages) {
  // A section ends on the page before the next greater start: with starts 0, 4, 4, 9 in 12 pages
  // the ends are 3, 8, 8, 11. Sections with the same start share an end, the last one runs to the
  // final page, and a start of -1, no page, gives the end -1.
  const struct {
    std::vector<int> starts;
    int pages;
    std::vector<int> ends;
  } cases[] = {
      {{0, 4, 4, 9}, 12, {3, 8, 8, 11}},
      {{5}, 8, {7}},
      {{-1, 2}, 5, {-1, 4}},
  };
  for (const auto& c : cases) {
    CBookmarkInfoCollection sections;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      CBookmarkInfo info;
      info.StartPage = c.starts[i];
      info.Serial = static_cast<int>(i);
      // These handles belong to no document; they serve as distinct keys, 16, 32 and so on. A map
      // doesn't keep the order of insertion, so Serial records which case entry each value came
      // from.
      sections.Map.SetAt(PDBookmark{static_cast<ASUns32>(i + 1) << 4, 0}, info);
    }
    ASSERT_TRUE(SetBookmarkEndPages(sections, c.pages));
    for (size_t i = 0; i < c.starts.size(); ++i) {
      CBookmarkInfo info;
      ASSERT_TRUE(LookupBookmarkInfo(sections, PDBookmark{static_cast<ASUns32>(i + 1) << 4, 0}, info));
      EXPECT_EQ(info.EndPage, c.ends[i]) << c.pages << " " << i;
      // The end pages are filled in without disturbing the other fields.
      EXPECT_EQ(info.Serial, static_cast<int>(i));
    }
  }
  CBookmarkInfoCollection empty;
  EXPECT_FALSE(SetBookmarkEndPages(empty, 3));
  // A failed lookup must leave the caller's record as it was, which the Level of 9 proves.
  CBookmarkInfo untouched;
  untouched.Level = 9;
  EXPECT_FALSE(LookupBookmarkInfo(empty, PDBookmark{1, 2}, untouched));
  EXPECT_EQ(untouched.Level, 9);
}

TEST_F(BookmarkEditing, TextRecordsPrivateStringsAndRebuiltActions) {
  CAcrobatDoc doc;
  OpenFixture(doc, "rl_outlines_labels.pdf");
  const PDDoc pd = doc.m_pdDoc;
  CBookmarkTextDefinition chapter;
  ASSERT_TRUE(chapter.FromBookmark(Find(pd, u"Chapter 2 Results"), '\t', true));
  // The copy has to take the nested child arrays along, and the checks below go two levels down to
  // see that it did.
  const CBookmarkTextDefinition copy = chapter;
  ASSERT_EQ(copy.Children.GetSize(), 2);
  ASSERT_EQ(copy.Children[0].Children.GetSize(), 1);
  EXPECT_EQ(CStringA(copy.Children[0].Children[0].Title), "2.1.1 Table of values");
  // The chapter is level 0, 2.1 Figures level 1 and its table level 2.
  EXPECT_EQ(copy.Children[0].Children[0].Level, 2);
  EXPECT_EQ(copy.ActionType, ASAtomFromString("GoTo"));
  EXPECT_FALSE(copy.Action.IsEmpty());
  PDBookmark bare{0, 0};
  CAcrobatBookmark(Root(pd)).CreateChild("Bare", bare, false);
  CBookmarkTextDefinition plain;
  // A bookmark without an action is a valid record with empty action text and a subtype of 0; an
  // invalid bookmark, below, is a failure.
  ASSERT_TRUE(plain.FromBookmark(bare, '\t', true));
  EXPECT_TRUE(plain.Action.IsEmpty());
  EXPECT_EQ(plain.ActionType, 0);
  EXPECT_FALSE(plain.FromBookmark(NullBookmark(), '\t', true));

  // Private strings: bytes as they are; an empty value removes the key but makes the dictionary.
  CAcrobatBookmark bm(bare);
  EXPECT_FALSE(bm.HasPrivateData());
  ASSERT_TRUE(bm.SetPrivateString(ASAtomFromString("Gone"), CString()));
  EXPECT_TRUE(bm.HasPrivateData());
  // The length is passed explicitly because the value contains a zero byte. Reading it back as
  // three bytes shows that the value isn't cut at the zero.
  ASSERT_TRUE(bm.SetPrivateString(ASAtomFromString("Key"), CString("a\0b", 3)));
  CString value;
  ASSERT_TRUE(bm.GetPrivateString(ASAtomFromString("Key"), value));
  EXPECT_EQ(std::string(value.GetString(), static_cast<size_t>(value.GetLength())), std::string("a\0b", 3));
  EXPECT_FALSE(bm.GetPrivateString(ASAtomFromString("Gone"), value));
  // value still held the three bytes from the read before, so a failed read empties it.
  EXPECT_TRUE(value.IsEmpty());
  PDBookmark twin{0, 0};
  // Neither children nor action are asked for, yet the private dictionary goes along with the
  // copy.
  bm.Duplicate(twin, false, false);
  PDBookmarkAddNext(bare, twin);
  ASSERT_TRUE(CAcrobatBookmark(twin).GetPrivateString(ASAtomFromString("Key"), value));
  EXPECT_EQ(value.GetLength(), 3);

  // Rebuilt from the text form: a jump and a web address holding the separator come back the same; a
  // kind the text form cannot carry stays as it was.
  const PDBookmark terms = Find(pd, u"1.2 Terms");
  ASSERT_TRUE(CAcrobatBookmark(terms).RebuildAction());
  int page = -1;
  EXPECT_TRUE(CAcrobatBookmark(terms).GetDestPageNum(page));
  // Terms leads to page 4, which is index 3, before and after the rebuild.
  EXPECT_EQ(page, 3);
  ASSERT_TRUE(bm.SetUri(u"http://example.org/a\tb"));
  // The old action is kept for comparison: the same address in a different object proves that the
  // action was rebuilt and not simply left in place.
  const PDAction uriAction = PDBookmarkGetAction(bare);
  EXPECT_EQ(Entry(CAcrobatAction(uriAction, pd), "URI"), "(http://example.org/a\tb)");
  EXPECT_TRUE(bm.RebuildAction());
  EXPECT_FALSE(CosObjEqual(PDActionGetCosObj(PDBookmarkGetAction(bare)), PDActionGetCosObj(uriAction)));
  EXPECT_EQ(Entry(CAcrobatAction(PDBookmarkGetAction(bare), pd), "URI"), "(http://example.org/a\tb)");
  CAcrobatAction hide;
  hide.m_document = pd;
  hide.m_action = PDActionNew(pd, ASAtomFromString("Hide"));
  ASSERT_TRUE(CAcrobatBookmark(twin).SetAction(hide.m_action));
  // Failure must not cost the bookmark its action, so the subtype is still Hide afterwards.
  EXPECT_FALSE(CAcrobatBookmark(twin).RebuildAction());
  EXPECT_EQ(PDActionGetSubtype(PDBookmarkGetAction(twin)), ASAtomFromString("Hide"));
  PDBookmark noAction{0, 0};
  CAcrobatBookmark(Root(pd)).CreateChild("No action", noAction, false);
  // With no action there is nothing to rebuild, and that counts as success.
  EXPECT_TRUE(CAcrobatBookmark(noAction).RebuildAction());
  EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux("rl_outlines_labels.pdf")));
  QPDF q;
  SaveAndRead(doc, "rebuilt.pdf", q);
}

TEST_F(BookmarkEditing, SortSettingsCabinet) {
  ASCab parent = ASCabNew();
  CBookmarkSortSettings settings;
  settings.Type = 5;
  // The parent has no cabinet of this name. The load fails, but it also resets the settings, so
  // the Type of 5 set above doesn't linger.
  EXPECT_FALSE(settings.LoadFromCab("Sort", parent));
  EXPECT_EQ(settings.Type, 0);
  EXPECT_TRUE(settings.UseLogicalCompare);
  EXPECT_FALSE(settings.SortChildren);

  ASCab only = ASCabNew();
  // A cabinet with this one entry and no Type is read as a sort by page, and SortChildren comes
  // out true, unlike in the failed load above.
  ASCabPutBool(only, "UsePageNumbers", true);
  // The parent takes over the inner cabinet, so destroying the parent at the end releases both.
  ASCabPutCab(parent, "Old", only);
  ASSERT_TRUE(settings.LoadFromCab("Old", parent));
  EXPECT_EQ(settings.Type, kSortByPage);
  EXPECT_TRUE(settings.SortChildren);

  CBookmarkSortSettings saved;
  saved.Type = kSortByDateDayFirst;
  saved.InverseOrder = saved.IgnoreCase = saved.UseNameFilter = true;
  saved.SortChildren = false;
  saved.Title = u"Kapitel \u00fc";
  saved.Level = 3;
  ASSERT_TRUE(saved.SaveToCab("Sort", parent));
  CBookmarkSortSettings back;
  // Set to the opposite of its default so that the load's effect on it can be seen. saved has the
  // switch on by default, yet back still has it off afterwards: this round trip doesn't carry it
  // over.
  back.UseLogicalCompare = false;
  ASSERT_TRUE(back.LoadFromCab("Sort", parent));
  EXPECT_EQ(back.Type, kSortByDateDayFirst);
  EXPECT_TRUE(back.InverseOrder && back.IgnoreCase && back.UseNameFilter);
  EXPECT_FALSE(back.SortChildren || back.UsePageNumbers || back.UseLogicalCompare);
  EXPECT_EQ(back.Title, saved.Title);
  EXPECT_EQ(back.Level, 3);
  ASCabDestroy(parent);
}

}  // namespace
