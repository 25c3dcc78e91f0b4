// Bookmarks and actions copied into the output documents of a split, pages retargeted, "Perms" copied and
// go-to actions set on links and bookmarks. Saved files pass qpdf --check and are read back with QPDF.
#include "document/AcrobatDoc.h"

#include <map>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "DocumentHost.h"
#include "PdfObjects.h"
#include "document/AcrobatAction.h"
#include "document/AcrobatBookmark.h"
#include "document/MergeSettings.h"
#include "document/NamedDestinations.h"
#include "document/PageSelection.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// A saved file read back: outline items by title, page numbers of page objects.
class SavedFile {
 public:
  // Page objects are keyed by object number alone and mapped to their zero-based position, which
  // is what PageOf later looks up. A file without an /Outlines dictionary simply leaves the item
  // map empty.
  explicit SavedFile(const std::string& path) {
    m_pdf.processFile(path.c_str());
    const auto pages = m_pdf.getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) m_pageIndex[pages[i].getObjGen().getObj()] = static_cast<int>(i);
    auto outlines = m_pdf.getRoot().getKey("/Outlines");
    if (outlines.isDictionary()) Collect(outlines.getKey("/First"), 0);
  }
  // The count check keeps operator[] from inserting an empty handle for an unknown title. The null
  // object returned instead lets a lookup of a missing bookmark end in a failed expectation,
  // because QPDF answers getKey on it with null.
  QPDFObjectHandle Item(const std::string& title) { return m_items.count(title) ? m_items[title] : QPDFObjectHandle::newNull(); }
  // The item's action: its /A, or a GoTo made of its /Dest.
  QPDFObjectHandle Action(const std::string& title) { return Item(title).getKey("/A"); }
  // Page index of the first element of a destination array; -1 when it is no page of this file.
  int PageOf(QPDFObjectHandle dest) {
    // A destination given as a name or string also ends here, so -1 covers "not an explicit array"
    // as well as "a page object not in this file".
    if (!dest.isArray() || dest.getArrayNItems() < 1) return -1;
    QPDFObjectHandle first = dest.getArrayItem(0);
    // Remote page numbers are folded into a range of their own so that one int can tell the cases
    // apart: remote page 0 gives -100 and remote page 6 gives -106, while local pages are 0 or
    // more and -1 means not found.
    if (first.isInteger()) return -100 - first.getIntValueAsInt();  // remote: a page number
    auto at = m_pageIndex.find(first.getObjGen().getObj());
    return at == m_pageIndex.end() ? -1 : at->second;
  }
  // Handles returned by this class belong to m_pdf, so the SavedFile must stay alive while they
  // are in use.
  QPDF& Pdf() { return m_pdf; }

 private:
  // Walks siblings through /Next and children through /First. The limits of 100 siblings and 10
  // levels make the walk end even if a damaged outline links back to itself.
  void Collect(QPDFObjectHandle item, int depth) {
    for (int guard = 0; item.isDictionary() && guard < 100; ++guard, item = item.getKey("/Next")) {
      // Titles are the only key, so a later item with the same title replaces an earlier one.
      // Tests should look up titles that occur once in their sample.
      m_items[item.getKey("/Title").getUTF8Value()] = item;
      if (depth < 10) Collect(item.getKey("/First"), depth + 1);
    }
  }
  QPDF m_pdf;
  // Object number of a page to its zero-based position in the page tree.
  std::map<int, int> m_pageIndex;
  std::map<std::string, QPDFObjectHandle> m_items;
};

// /F may be a plain string or a file specification dictionary with its own /F, and both forms give
// the same result here. An action without either gives an empty string, which fails a comparison
// with a file name.
std::string FileOf(QPDFObjectHandle action) {
  QPDFObjectHandle f = action.getKey("/F");
  if (f.isDictionary()) f = f.getKey("/F");
  return f.isString() ? f.getUTF8Value() : std::string();
}

// Fixture with one open seven-page source and two page groups that stand for the output files of a
// split. Tests either import from m_source into a new document or change m_source in place, and
// then judge the saved result through SavedFile.
class DocumentNavigation : public DocumentHost {
 protected:
  void SetUp() override {
    DocumentHost::SetUp();
    Copy("rl_outlines_labels.pdf", "seven.pdf");
    ASSERT_TRUE(m_source.OpenW(W("seven.pdf")));
    // Output 0: source pages 0-2; output 1: pages 3-4; pages 5-6 go nowhere.
    m_groups.SetSize(2);
    // The second argument is a count, not a last page: (0, 3) covers pages 0 to 2 and (3, 2) below
    // covers pages 3 and 4. Page positions inside an output file follow from these ranges, so the
    // numbers expected in the tests depend on them.
    m_groups[0].AddRange(0, 3, 0);
    m_groups[0].Filename = W("part1.pdf");
    m_groups[1].AddRange(3, 2, 0);
    m_groups[1].Filename = W("part2.pdf");
  }
  void TearDown() override {
    // The fixture's members are destroyed only after TearDown returns, so without this call the
    // source would still be open while the base class tears down.
    m_source.Close();
    DocumentHost::TearDown();
  }
  // Output document 0 with its pages and the source's bookmarks imported.
  std::string SplitFirst(bool makeRemote) {
    const std::string name = makeRemote ? "remote.pdf" : "local.pdf";
    CAcrobatDoc out;
    // The checks in this helper are EXPECT rather than ASSERT because a fatal gtest assertion can
    // only be used in a function returning void.
    EXPECT_TRUE(out.CreateNew());
    out.m_strPathName = W(name);
    // The second argument is the page to insert after, with -1 for the front. The pages go in
    // before the bookmarks are imported, so that there are pages for the kept bookmarks to lead
    // to.
    EXPECT_TRUE(out.InsertPagesWithFlags(m_source, -1, 0, 3, 0));
    // The 0 picks m_groups[0] as the group this document represents. Bookmarks to pages of that
    // group stay local, and the file names of the other groups serve the remote ones.
    EXPECT_TRUE(out.ImportBookmarks(m_source, 0, m_groups, makeRemote, false, 0));
    EXPECT_TRUE(out.SaveAsW(W(name)));
    out.Close();
    EXPECT_TRUE(qvtest::QpdfCheck(L(name)));
    return name;
  }
  CAcrobatDoc m_source;
  CGroupOfPageRangesArray m_groups;
};

// Covers the three places a bookmark's page can end up: in this output, in another output, or in
// none. One bookmark title or more stands for each case.
TEST_F(DocumentNavigation, ImportedBookmarksFollowTheirPagesIntoOutputDocuments) {
  SavedFile saved(L(SplitFirst(true)));
  // Kept here: a local GoTo at the page's position, the view unchanged.
  QPDFObjectHandle contents = saved.Action("Contents");
  EXPECT_EQ(contents.getKey("/S").getName(), "/GoTo");
  // "Contents" leads to source page 1, and group 0 starts at source page 0, so the position stays
  // 1.
  EXPECT_EQ(saved.PageOf(contents.getKey("/D")), 1);
  EXPECT_EQ(contents.getKey("/D").getArrayItem(1).getName(), "/Fit");
  EXPECT_EQ(saved.PageOf(saved.Action("1.1 Scope").getKey("/D")), 2);
  // Pages 3 and 4 went to the second output: remote actions into that file at their positions there,
  // NewWindow false, the view kept.
  QPDFObjectHandle terms = saved.Action("1.2 Terms");
  EXPECT_EQ(terms.getKey("/S").getName(), "/GoToR");
  EXPECT_EQ(FileOf(terms), "part2.pdf");
  // Source page 3 is the first page of group 1, so its position there is 3 - 3 = 0, which PageOf
  // reports as -100.
  EXPECT_EQ(saved.PageOf(terms.getKey("/D")), -100);
  EXPECT_FALSE(terms.getKey("/NewWindow").getBoolValue());
  QPDFObjectHandle table = saved.Action("2.1.1 Table of values");
  EXPECT_EQ(FileOf(table), "part2.pdf");
  // Source page 4 is the second page of group 1: position 1, reported as -101.
  EXPECT_EQ(saved.PageOf(table.getKey("/D")), -101);
  EXPECT_EQ(table.getKey("/D").getArrayItem(1).getName(), "/XYZ");
  EXPECT_EQ(table.getKey("/D").getArrayItem(2).getNumericValue(), 72);
  EXPECT_EQ(table.getKey("/D").getArrayItem(3).getNumericValue(), 500);
  // Pages 5 and 6 went nowhere: remote actions into the source file at those pages.
  QPDFObjectHandle appendix = saved.Action("Appendix A Data");
  EXPECT_EQ(appendix.getKey("/S").getName(), "/GoToR");
  EXPECT_EQ(FileOf(appendix), "seven.pdf");
  // The target is the unsplit source, so the page keeps its source number: page 6 is reported as
  // -106, and page 5 below as -105.
  EXPECT_EQ(saved.PageOf(appendix.getKey("/D")), -106);
  EXPECT_EQ(saved.PageOf(saved.Action("2.2 Discussion").getKey("/D")), -105);
  // Every bookmark is copied, closed ones stay closed.
  EXPECT_TRUE(saved.Item("Appendix A Data").isDictionary());
  // In a PDF outline a negative /Count marks an item whose children are hidden, so the sign is
  // what carries the closed state.
  EXPECT_LT(saved.Item("Chapter 1 Overview").getKey("/Count").getIntValue(), 0);
}

TEST_F(DocumentNavigation, WithoutRemoteActionsAPageThatWentNowhereLeavesAnEmptyGoTo) {
  SavedFile saved(L(SplitFirst(false)));
  QPDFObjectHandle discussion = saved.Action("2.2 Discussion");
  EXPECT_EQ(discussion.getKey("/S").getName(), "/GoTo");
  // Source page 5 belongs to neither group. The bookmark keeps its action, but with no /D there is
  // nowhere for it to go.
  EXPECT_FALSE(discussion.hasKey("/D"));
}

TEST_F(DocumentNavigation, NamedDestinationsStayNamedInsideTheOutputAndBecomeRemoteNamesOutside) {
  Copy("pdftex_hyperref_labels.pdf", "tex.pdf");
  CAcrobatDoc source;
  ASSERT_TRUE(source.OpenW(W("tex.pdf")));
  CGroupOfPageRangesArray groups;
  // With a single group, names on pages after the first three have no output file to belong to,
  // which is what produces the remote case below.
  groups.SetSize(1);
  groups[0].AddRange(0, 3, 0);
  groups[0].Filename = W("front.pdf");
  CAcrobatDoc out;
  ASSERT_TRUE(out.CreateNew());
  ASSERT_TRUE(out.InsertPagesWithFlags(source, -1, 0, 3, 0));
  ASSERT_TRUE(out.ImportBookmarks(source, 0, groups, true, false, 0));
  // A name whose page stays is made in the new document (at the page's new position) and used.
  int inside = 0, outside = 0;
  PDBookmark root{};
  CPDBookmarkArray all;
  // The bookmarks are read from the open document through the wrapper classes, before saving, so
  // this test checks the in-memory result and leaves only the file's structure to qpdf.
  CAcrobatBookmark(out.GetBookmarkRoot(root)).CollectDescendants(all);
  for (INT_PTR i = 0; i < all.GetSize(); ++i) {
    CAcrobatAction action(PDBookmarkGetAction(all[i]), out.m_pdDoc);
    CStringW name;
    // Bookmarks whose action carries no destination name are skipped and count on neither side.
    if (!CAcrobatAction::GetDestinationNameW(action.m_action, name)) continue;
    if (action.GetType() == 1) {
      ++inside;
      int page = -1;
      // It is not enough that the action still holds a name: the name has to resolve in the output
      // document itself, to one of its three pages.
      EXPECT_TRUE(GetNamedDestinationPageIndexW(out.m_pdDoc, name, page));
      EXPECT_LT(page, 3);
    } else {
      EXPECT_EQ(action.GetType(), 2);
      ++outside;
    }
  }
  // Without these two checks the loop would pass even if no bookmark had a named destination, or
  // if all of them fell on one side.
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
  EXPECT_TRUE(out.SaveAsW(W("front.pdf")));
  out.Close();
  source.Close();
  EXPECT_TRUE(qvtest::QpdfCheck(L("front.pdf")));
}

TEST_F(DocumentNavigation, ActionChainsAreCopiedInOrderAndEndWhereTheyLoop) {
  // Bookmark 1: URI -> [script 1, script 2]; bookmark 2: URI -> script -> back to the URI.
  auto objects = qvtest::OnePageObjects("/Outlines 4 0 R");
  objects.push_back("<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>");
  objects.push_back("<< /Title (chain) /Parent 4 0 R /Next 6 0 R /A 7 0 R >>");
  objects.push_back("<< /Title (loop) /Parent 4 0 R /Prev 5 0 R /A 10 0 R >>");
  objects.push_back("<< /S /URI /URI (https://example.org/a) /Next [8 0 R 9 0 R] >>");
  objects.push_back("<< /S /JavaScript /JS (one) >>");
  objects.push_back("<< /S /JavaScript /JS (two) >>");
  objects.push_back("<< /S /URI /URI (https://example.org/b) /Next 11 0 R >>");
  // Object 11 points back to object 10, whose /Next is 11. A copy that followed /Next without
  // remembering where it had been would never finish.
  objects.push_back("<< /S /JavaScript /JS (three) /Next 10 0 R >>");
  qvtest::WritePdfObjects(L("chains.pdf"), objects);
  CAcrobatDoc source;
  ASSERT_TRUE(source.OpenW(W("chains.pdf")));
  CAcrobatDoc out;
  ASSERT_TRUE(out.CreateNew());
  ASSERT_TRUE(out.InsertPagesWithFlags(source, -1, 0, 1, 0));
  CGroupOfPageRangesArray groups;
  groups.SetSize(1);
  groups[0].AddRange(0, 1, 0);
  ASSERT_TRUE(out.ImportBookmarks(source, 0, groups, true, false, 0));
  ASSERT_TRUE(out.SaveAsW(W("chains-out.pdf")));
  out.Close();
  source.Close();
  ASSERT_TRUE(qvtest::QpdfCheck(L("chains-out.pdf")));
  SavedFile saved(L("chains-out.pdf"));
  QPDFObjectHandle chain = saved.Action("chain");
  // Fatal checks on the array and its length come first, because the element reads below rely on
  // both.
  ASSERT_TRUE(chain.getKey("/Next").isArray());
  ASSERT_EQ(chain.getKey("/Next").getArrayNItems(), 2);
  EXPECT_EQ(chain.getKey("/Next").getArrayItem(0).getKey("/JS").getUTF8Value(), "one");
  EXPECT_EQ(chain.getKey("/Next").getArrayItem(1).getKey("/JS").getUTF8Value(), "two");
  QPDFObjectHandle loop = saved.Action("loop");
  EXPECT_EQ(loop.getKey("/URI").getUTF8Value(), "https://example.org/b");
  // The source gives /Next here as a single reference, while the copy is expected to hold an array
  // with one element.
  ASSERT_EQ(loop.getKey("/Next").getArrayNItems(), 1);
  QPDFObjectHandle three = loop.getKey("/Next").getArrayItem(0);
  EXPECT_EQ(three.getKey("/JS").getUTF8Value(), "three");
  // The loop back to the first action is not followed again.
  EXPECT_TRUE(!three.hasKey("/Next") || three.getKey("/Next").getArrayNItems() == 0);
}

TEST_F(DocumentNavigation, AdjustedBookmarksCountTheLeadingPage) {
  // The source made into output 0 in place: a leading page in front, its bookmarks still the source's.
  ASSERT_TRUE(m_source.InsertBlankPageEx(-1));
  m_groups[0].Ranges.RemoveAll();
  m_groups[0].AddRange(1, 3, 0);
  m_groups[1].Ranges.RemoveAll();
  m_groups[1].AddRange(4, 2, 0);
  // This wrapper is bound to the same PDDoc as m_source, so the adjusted bookmarks are in the
  // document that m_source saves below.
  CAcrobatDoc out(m_source.m_pdDoc, true);
  m_source.AdjustBookmarks(out, 0, m_groups);
  ASSERT_TRUE(m_source.SaveAsW(W("adjusted.pdf")));
  ASSERT_TRUE(qvtest::QpdfCheck(L("adjusted.pdf")));
  SavedFile saved(L("adjusted.pdf"));
  // Title page (now page 1, position 0) leads to position 0 + 1; Contents to 1 + 1.
  EXPECT_EQ(saved.PageOf(saved.Action("Title page").getKey("/D")), 1);
  EXPECT_EQ(saved.PageOf(saved.Action("Contents").getKey("/D")), 2);
  QPDFObjectHandle terms = saved.Action("1.2 Terms");
  EXPECT_EQ(FileOf(terms), "part2.pdf");
  // "1.2 Terms" led to source page 3, now page 4. Group 1 starts at 4, so its position in
  // part2.pdf is 0, with no leading page added for a remote target.
  EXPECT_EQ(saved.PageOf(terms.getKey("/D")), -100);
  QPDFObjectHandle appendix = saved.Action("Appendix A Data");
  EXPECT_EQ(appendix.getKey("/S").getName(), "/GoToR");
  // The appendix was on page 6 and is on page 7 behind the leading page. No group holds it, so the
  // remote action uses that shifted number, reported as -107.
  EXPECT_EQ(saved.PageOf(appendix.getKey("/D")), -107);
}

TEST_F(DocumentNavigation, RetargetPageMovesBookmarksAndNamedDestinationsWithTheirView) {
  // The new page comes first and the old one second: whatever led to page 4 leads to page 0
  // afterwards.
  ASSERT_TRUE(m_source.RetargetPage(0, 4));
  ASSERT_TRUE(m_source.SaveAsW(W("moved.pdf")));
  ASSERT_TRUE(qvtest::QpdfCheck(L("moved.pdf")));
  SavedFile saved(L("moved.pdf"));
  QPDFObjectHandle table = saved.Action("2.1.1 Table of values");
  EXPECT_EQ(saved.PageOf(table.getKey("/D")), 0);
  EXPECT_EQ(table.getKey("/D").getArrayItem(1).getName(), "/XYZ");
  EXPECT_EQ(table.getKey("/D").getArrayItem(2).getNumericValue(), 72);
  EXPECT_EQ(table.getKey("/D").getArrayItem(3).getNumericValue(), 500);
  // Bookmarks to other pages are left alone.
  QPDFObjectHandle discussion = saved.Item("2.2 Discussion");
  // A bookmark may keep its target in an /A action or directly in /Dest, so both forms are
  // accepted. Only the page, still 5, matters here.
  EXPECT_EQ(saved.PageOf(discussion.hasKey("/A") ? discussion.getKey("/A").getKey("/D") : discussion.getKey("/Dest")), 5);

  // Named destinations stored as << /D [...] >> in a tree with kids.
  Copy("pdftex_hyperref_labels.pdf", "tex.pdf");
  CAcrobatDoc tex;
  ASSERT_TRUE(tex.OpenW(W("tex.pdf")));
  int before = -1, other = -1;
  ASSERT_TRUE(GetNamedDestinationPageIndexW(tex.m_pdDoc, u"section.2", before));
  ASSERT_TRUE(GetNamedDestinationPageIndexW(tex.m_pdDoc, u"Doc-Start", other));
  // The two names must start on different pages, otherwise "Doc-Start" would move along with
  // "section.2" and could not serve as the unchanged one.
  ASSERT_NE(before, other);
  ASSERT_TRUE(tex.RetargetPage(1, before));
  ASSERT_TRUE(tex.SaveAsW(W("tex-moved.pdf")));
  tex.Close();
  ASSERT_TRUE(qvtest::QpdfCheck(L("tex-moved.pdf")));
  // The file is opened again so that the names are resolved from what was written to disk, not
  // from the state of the edited document.
  CAcrobatDoc back;
  ASSERT_TRUE(back.OpenW(W("tex-moved.pdf")));
  int after = -1, unchanged = -1;
  EXPECT_TRUE(GetNamedDestinationPageIndexW(back.m_pdDoc, u"section.2", after));
  EXPECT_TRUE(GetNamedDestinationPageIndexW(back.m_pdDoc, u"Doc-Start", unchanged));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(unchanged, other);
}

TEST_F(DocumentNavigation, CopyPermsFromTakesTheCatalogEntryOrLeavesTheDocumentAlone) {
  // The signature dictionary pushed next is object 4, the one this /Perms entry refers to.
  auto objects = qvtest::OnePageObjects("/Perms << /DocMDP 4 0 R >>");
  objects.push_back("<< /Type /Sig /Filter /Adobe.PPKLite /Reference [<< /TransformMethod /DocMDP "
                    "/TransformParams << /P 1 /V /1.2 >> >>] >>");
  qvtest::WritePdfObjects(L("certified.pdf"), objects);
  // A null path and a file that does not exist are both reported as failure.
  EXPECT_FALSE(m_source.CopyPermsFrom(nullptr));
  EXPECT_FALSE(m_source.CopyPermsFrom(N("missing.pdf")));
  Copy("rl_invoice.pdf", "plain.pdf");
  // A source file without /Perms counts as success and adds nothing, so the return value alone
  // does not tell whether an entry was copied. The catalog is checked for that.
  ASSERT_TRUE(m_source.CopyPermsFrom(N("plain.pdf")));
  EXPECT_FALSE(CosDictKnown(m_source.GetCatalog(), ASAtomFromString("Perms")));
  ASSERT_TRUE(m_source.CopyPermsFrom(N("certified.pdf")));
  ASSERT_TRUE(m_source.SaveAsW(W("perms.pdf")));
  ASSERT_TRUE(qvtest::QpdfCheck(L("perms.pdf")));
  SavedFile saved(L("perms.pdf"));
  // Following the entry down to /TransformParams shows that the nested objects came along into the
  // saved file and not just the top dictionary.
  QPDFObjectHandle params =
      saved.Pdf().getRoot().getKey("/Perms").getKey("/DocMDP").getKey("/Reference").getArrayItem(0).getKey(
          "/TransformParams");
  EXPECT_EQ(params.getKey("/P").getIntValue(), 1);
}

TEST_F(DocumentNavigation, GoToActionsSetOnLinksAndBookmarks) {
  CAcrobatPage page;
  ASSERT_TRUE(m_source.GetPage(page, 1));
  PDAnnot link{};
  // Leaves link at the first /Link annotation on page 1, which the calls below then change.
  for (int i = 0; i < page.GetNumAnnots(); ++i) {
    page.GetAnnot(link, i);
    if (PDAnnotGetSubtype(link) == ASAtomFromString("Link")) break;
  }
  // The fields are left, top, right and bottom, so only the top is set, to 700 points in
  // fixed-point form.
  const ASFixedRect rect{0, Int32ToFixed(700), 0, 0};
  const ASAtom xyz = ASAtomFromString("XYZ");
  // A new name is made on the page given; a second call reuses it and ignores the page.
  ASSERT_TRUE(m_source.SetLinkGoToNamedDest(link, u"chosen", 3, xyz, &rect, 0));
  ASSERT_TRUE(m_source.SetLinkGoToNamedDest(link, u"chosen", 6, xyz, &rect, 0));
  int page3 = -1;
  EXPECT_TRUE(GetNamedDestinationPageIndexW(m_source.m_pdDoc, u"chosen", page3));
  EXPECT_EQ(page3, 3);
  PDBookmark root{};
  CPDBookmarkArray top;
  CAcrobatBookmark(m_source.GetBookmarkRoot(root)).CollectChildren(top);
  // Guards the use of top[0] and top[1] below, which are the bookmarks read back as "Front matter"
  // and "Chapter 1 Overview".
  ASSERT_GE(top.GetSize(), 3);
  ASSERT_TRUE(m_source.SetBookmarkGoToRemoteNamed(W("other.pdf"), top[0], u"there"));
  ASSERT_TRUE(m_source.SetBookmarkGoToPage(top[1], 6, xyz, &rect, 0));
  ASSERT_TRUE(m_source.SaveAsW(W("set.pdf")));
  ASSERT_TRUE(qvtest::QpdfCheck(L("set.pdf")));
  SavedFile saved(L("set.pdf"));
  QPDFObjectHandle remote = saved.Action("Front matter");
  EXPECT_EQ(remote.getKey("/S").getName(), "/GoToR");
  // Only the last path component is compared, so the test does not depend on whether the action
  // stores a bare name or a longer path.
  EXPECT_EQ(FileOf(remote).substr(FileOf(remote).rfind('/') + 1), "other.pdf");
  // A remote target given by name is stored as a string in /D, where a page target would be an
  // array.
  EXPECT_EQ(remote.getKey("/D").getUTF8Value(), "there");
  EXPECT_EQ(saved.PageOf(saved.Action("Chapter 1 Overview").getKey("/D")), 6);
}

}  // namespace

namespace {

// Imports top-level bookmarks one by one with a page offset of 2 and a window of source pages 0 to
// 4. The window is applied to source numbers, before the offset.
TEST_F(DocumentNavigation, MergedBookmarksShiftInsideTheWindowAndLeadNowhereOutsideIt) {
  // Two pages in front, then the source's seven: source page p is page p + 2 here.
  CAcrobatDoc out;
  ASSERT_TRUE(out.CreateNew());
  ASSERT_TRUE(out.InsertBlankPage(-1));
  ASSERT_TRUE(out.InsertBlankPage(0));
  ASSERT_TRUE(out.InsertPagesWithFlags(m_source, 1, 0, 7, 0));
  CMergeOptions window;
  window.StartPage = 0;
  window.LastPage = 4;
  PDBookmark root{}, sourceRoot{};
  out.GetBookmarkRoot(root);
  CPDBookmarkArray top;
  CAcrobatBookmark(m_source.GetBookmarkRoot(sourceRoot)).CollectChildren(top);
  for (INT_PTR i = 0; i < top.GetSize(); ++i) {
    PDBookmark copy{};
    // The copy is made under root, the output's own bookmark root, and must be valid even when its
    // page lies outside the window.
    out.ImportBookmarkInWindow(copy, root, top[i], m_source, 2, window, false, false);
    EXPECT_TRUE(PDBookmarkIsValid(copy));
  }
  ASSERT_TRUE(out.SaveAsW(W("merged.pdf")));
  out.Close();
  ASSERT_TRUE(qvtest::QpdfCheck(L("merged.pdf")));
  SavedFile saved(L("merged.pdf"));
  EXPECT_EQ(saved.PageOf(saved.Action("Front matter").getKey("/D")), 2);
  // Source page 4 is the last page inside the window: 4 + 2 = 6. The appendix, on source page 6,
  // falls outside and keeps a GoTo without a target.
  EXPECT_EQ(saved.PageOf(saved.Action("Chapter 2 Results").getKey("/D")), 6);
  QPDFObjectHandle appendix = saved.Action("Appendix A Data");
  EXPECT_EQ(appendix.getKey("/S").getName(), "/GoTo");
  EXPECT_FALSE(appendix.hasKey("/D"));
}

TEST_F(DocumentNavigation, CopiedLinksReplaceWhatTheyCoverOnTheShiftedPage) {
  // The source's internal link on page 1 (to page 4) copied one page on into a second copy of the file.
  Copy("rl_outlines_labels.pdf", "target.pdf");
  CAcrobatDoc target;
  ASSERT_TRUE(target.OpenW(W("target.pdf")));
  CAcrobatPage before;
  ASSERT_TRUE(target.GetPage(before, 2));
  // Counted before copying, so the test does not rely on how many annotations the sample happens
  // to have on this page.
  const int annotsBefore = before.GetNumAnnots();
  // The context holds plain handles to both documents, so both have to stay open until
  // ProcessLinks has returned.
  CLinkCopyContext context{1, 6, target.m_pdDoc, m_source.m_pdDoc};
  CPageSelection second;
  second.PageSelection = 2;
  second.FirstPage = 1;
  second.LastPage = 1;
  ASSERT_TRUE(m_source.ProcessLinks(second, CopyLinkProc, nullptr, &context));
  ASSERT_TRUE(target.SaveAsW(W("target-out.pdf")));
  target.Close();
  ASSERT_TRUE(qvtest::QpdfCheck(L("target-out.pdf")));
  SavedFile saved(L("target-out.pdf"));
  QPDFObjectHandle page = saved.Pdf().getAllPages().at(2);
  QPDFObjectHandle annots = page.getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  // One link more and none fewer: nothing already on this page was covered by the copied link. The
  // new link is read as the last entry.
  EXPECT_EQ(annots.getArrayNItems(), annotsBefore + 1);
  QPDFObjectHandle copied = annots.getArrayItem(annots.getArrayNItems() - 1);
  EXPECT_EQ(copied.getKey("/Subtype").getName(), "/Link");
  // The target moves along with the link: it led to page 4 in the source and leads to page 5 here.
  EXPECT_EQ(saved.PageOf(copied.getKey("/A").getKey("/D")), 5);
}

TEST_F(DocumentNavigation, CopiedLinksOfOnePageEachRemoveWhatTheyCover) {
  // Two links of one page copied onto a page whose /Annots lists A (inside the first link) twice, B
  // (inside neither) and C (inside the second): A leaves from both places, C goes when the second link
  // comes, B stays, and each copy (the walk goes from the last link) leads to the second page.
  auto twoPages = [](const std::string& firstPageEntries) {
    // Builds objects 1 to 4, with the pages as 3 and 4, so whatever a caller pushes next starts at
    // object 5.
    return std::vector<std::string>{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + firstPageEntries + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
  };
  std::vector<std::string> source = twoPages("/Annots [5 0 R 6 0 R]");
  source.push_back("<< /Type /Annot /Subtype /Link /Rect [100 100 200 120] /A << /S /GoTo /D [4 0 R /Fit] >> >>");
  source.push_back("<< /Type /Annot /Subtype /Link /Rect [100 300 200 320] /A << /S /GoTo /D [4 0 R /Fit] >> >>");
  qvtest::WritePdfObjects(L("links-source.pdf"), source);
  // Object 5 is listed first and third. Removing only its first entry, or skipping the entry that
  // follows a removed one, would give a wrong list.
  std::vector<std::string> target = twoPages("/Annots [5 0 R 6 0 R 5 0 R 7 0 R]");
  // [110 105 190 115] lies wholly inside the first link's [100 100 200 120]. In the same way [120
  // 305 180 315] below lies inside the second link's [100 300 200 320], while [0 0 10 10] touches
  // neither.
  target.push_back("<< /Type /Annot /Subtype /Square /Rect [110 105 190 115] /NM (A) >>");
  target.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /NM (B) >>");
  target.push_back("<< /Type /Annot /Subtype /Square /Rect [120 305 180 315] /NM (C) >>");
  qvtest::WritePdfObjects(L("links-target.pdf"), target);

  CAcrobatDoc from, to;
  ASSERT_TRUE(from.OpenW(W("links-source.pdf")));
  ASSERT_TRUE(to.OpenW(W("links-target.pdf")));
  CPageSelection all;
  all.FirstPage = 0;
  all.LastPage = 1;
  // With a shift of 0, links land on the page with the same index as the one they came from.
  to.CopyLinks(from, all, 0);
  ASSERT_TRUE(to.SaveAsW(W("links-out.pdf")));
  to.Close();
  from.Close();
  ASSERT_TRUE(qvtest::QpdfCheck(L("links-out.pdf")));
  SavedFile saved(L("links-out.pdf"));
  QPDFObjectHandle firstPage = saved.Pdf().getAllPages().at(0);
  QPDFObjectHandle annots = firstPage.getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  // Four entries, less the two for A and the one for C, plus two copied links, makes 3.
  ASSERT_EQ(annots.getArrayNItems(), 3);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/NM").getUTF8Value(), "B");
  for (int i : {1, 2}) {
    QPDFObjectHandle link = annots.getArrayItem(i);
    EXPECT_EQ(link.getKey("/Subtype").getName(), "/Link");
    // The bottom edge tells the two links apart: the one at 300 was last in the source, so it is
    // copied first and comes before the one at 100.
    EXPECT_EQ(link.getKey("/Rect").getArrayItem(1).getNumericValue(), i == 1 ? 300 : 100);
    EXPECT_EQ(saved.PageOf(link.getKey("/A").getKey("/D")), 1);
  }
}

}  // namespace
