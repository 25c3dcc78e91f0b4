// Bookmarks of real files through the host's outline calls: search by title, numbering, depth and
// position, paths, walks, and the pages their actions lead to; named destinations of the /Names tree.
#include "document/AcrobatBookmark.h"

#include <string>
#include <vector>

#include "PluginSession.h"
#include "TempTree.h"
#include "document/AcrobatAction.h"
#include "document/NamedDestinations.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"

namespace {

class Bookmarks : public qvtest::PluginSession {
 protected:
  PDDoc Open(const std::string& fixture) {
    m_tree.Write(fixture, qvtest::ReadBytes(qvtest::DataPath("document/" + fixture)));
    ASPathName path = CreateTextPathName(CStringW(m_tree.WindowsW(fixture).c_str()));
    PDDoc doc = PDDocOpen(path, ASGetDefaultFileSys(), nullptr, true);
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    m_docs.push_back(doc);
    return doc;
  }
  void TearDown() override {
    for (PDDoc doc : m_docs) PDDocClose(doc);
  }
  static CStringW Title(PDBookmark bm) {
    CStringW title;
    return CAcrobatBookmark(bm).GetTitleW(title, false);
  }
  static PDBookmark Find(PDBookmark root, const char16_t* text, bool caseSensitive = false, bool regex = false) {
    PDBookmark found = NullBookmark();
    return CAcrobatBookmark(root).FindByTitle(found, CStringW(text), caseSensitive, regex);
  }

  qvtest::TempTree m_tree;
  std::vector<PDDoc> m_docs;
};

std::vector<std::u16string> g_visited;
bool RecordTitle(PDBookmark bm, void*) {
  CStringW title;
  g_visited.push_back(CAcrobatBookmark(bm).GetTitleW(title, false).GetString());
  return true;
}
bool StopAtChapter(PDBookmark bm, void*) {
  RecordTitle(bm, nullptr);
  return g_visited.back().rfind(u"Chapter", 0) != 0;
}

TEST_F(Bookmarks, SearchNumberingAndPlaces) {
  PDDoc doc = Open("anchors_ten_pages.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(doc);
  ASSERT_TRUE(CAcrobatBookmark(root).IsValid());

  EXPECT_EQ(Find(root, u"").a, root.a);  // the root's own (empty) title is tested first
  EXPECT_FALSE(CAcrobatBookmark::IsNotNull(Find(root, u"nothing like it")));
  EXPECT_EQ(Title(Find(root, u"2.2 DISCUSSION")), u"2.2 Discussion");
  EXPECT_FALSE(CAcrobatBookmark::IsNotNull(Find(root, u"2.2 DISCUSSION", true)));
  EXPECT_EQ(Title(Find(root, u"^2\\.\\d discussion$", false, true)), u"2.2 Discussion");
  EXPECT_FALSE(CAcrobatBookmark::IsNotNull(Find(root, u"(", false, true)));  // compared as plain text
  EXPECT_EQ(Title(Find(root, u"^Chapter", true, true)), u"Chapter 1 Overview");  // first in pre-order

  const CAcrobatBookmark rootBm(root);
  PDBookmark nth = NullBookmark();
  ASSERT_TRUE(rootBm.GetNthDescendant(0, nth));
  EXPECT_EQ(Title(nth), u"Front matter");
  ASSERT_TRUE(rootBm.GetNthDescendant(3, nth));  // the sibling after the first child's two children
  EXPECT_EQ(Title(nth), u"Chapter 1 Overview");
  ASSERT_TRUE(rootBm.GetNthDescendant(8, nth));
  EXPECT_EQ(Title(nth), u"2.1.1 Table of values");
  EXPECT_FALSE(rootBm.GetNthDescendant(11, nth));
  EXPECT_FALSE(CAcrobatBookmark::IsNotNull(nth));

  const CAcrobatBookmark table(Find(root, u"2.1.1 Table of values"));
  EXPECT_EQ(rootBm.GetDepth(), 0);
  EXPECT_EQ(CAcrobatBookmark(Find(root, u"Front matter")).GetDepth(), 1);
  EXPECT_EQ(table.GetDepth(), 3);
  EXPECT_EQ(CAcrobatBookmark(Find(root, u"Contents")).GetPosition(), 2);
  EXPECT_EQ(CAcrobatBookmark(Find(root, u"Front matter")).GetPosition(), 1);
  CString path;
  table.GetPath(path, '/');
  EXPECT_EQ(path, "/Chapter 2 Results/2.1 Figures/2.1.1 Table of values");
  EXPECT_EQ(CAcrobatBookmark::FromObjectNumber(doc, table.GetObjectNumber()).a, table.m_bookmark.a);
  EXPECT_EQ(table.GetDocument(), doc);

  CPDBookmarkArray top;
  ASSERT_TRUE(rootBm.CollectChildren(top));
  ASSERT_EQ(top.GetSize(), 4);
  EXPECT_EQ(Title(top[3]), u"Appendix A Data");
  CPDBookmarkArray all;
  ASSERT_TRUE(rootBm.CollectDescendants(all));
  EXPECT_EQ(all.GetSize(), 11);
}

TEST_F(Bookmarks, WalksInPreOrderAndPostOrder) {
  PDDoc doc = Open("anchors_ten_pages.pdf");
  const PDBookmark chapter2 = Find(PDDocGetBookmarkRoot(doc), u"Chapter 2 Results");
  g_visited.clear();
  EXPECT_TRUE(CAcrobatBookmark::EnumDescendants(chapter2, RecordTitle, nullptr, false));
  EXPECT_EQ(g_visited, (std::vector<std::u16string>{u"Chapter 2 Results", u"2.1 Figures", u"2.1.1 Table of values",
                                                    u"2.2 Discussion"}));
  g_visited.clear();
  EXPECT_TRUE(CAcrobatBookmark::EnumDescendantsPostOrder(chapter2, RecordTitle, nullptr, true));
  EXPECT_EQ(g_visited, (std::vector<std::u16string>{u"2.1.1 Table of values", u"2.1 Figures", u"2.2 Discussion"}));
  g_visited.clear();
  EXPECT_FALSE(CAcrobatBookmark::EnumDescendants(PDDocGetBookmarkRoot(doc), StopAtChapter, nullptr, true));
  EXPECT_EQ(g_visited.size(), 4u);  // Front matter, its two children, then Chapter 1 ends the walk
  EXPECT_FALSE(CAcrobatBookmark::EnumDescendants(NullBookmark(), RecordTitle, nullptr, false));
}

TEST_F(Bookmarks, PagesTheActionsLeadTo) {
  PDDoc doc = Open("anchors_ten_pages.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(doc);
  struct Case {
    const char16_t* title;
    bool goTo;
    int page;
  } cases[] = {
      {u"Title page", true, 0},       // /Dest array
      {u"1.2 Terms", true, 3},        // /A GoTo, array
      {u"2.2 Discussion", true, 5},   // /A GoTo, a name of the /Names tree, << /D [...] >>
      {u"Appendix A Data", true, 6},  // /Dest name of the catalog's /Dests
      {u"Contents", false, -1},       // URI
  };
  for (const Case& c : cases) {
    const CAcrobatBookmark bm(Find(root, c.title));
    ASSERT_TRUE(bm.IsValid());
    EXPECT_EQ(bm.IsGoToAction(), c.goTo);
    int page = 42;
    EXPECT_EQ(bm.GetDestPageNum(page), c.goTo);
    EXPECT_EQ(page, c.page);
  }
  const CAcrobatBookmark figures(Find(root, u"2.1 Figures"));
  int page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{};
  ASFixed zoom = 0;
  ASSERT_TRUE(figures.GetDestinationView(page, fit, rect, zoom));
  EXPECT_EQ(page, 4);
  EXPECT_STREQ(ASAtomGetString(fit), "FitH");
  EXPECT_EQ(rect.top, Int32ToFixed(700));
  CStringW label;
  ASSERT_TRUE(CAcrobatBookmark(Find(root, u"Appendix A Data")).GetDestPageLabel(label));
  EXPECT_EQ(label, u"A-1");

  EXPECT_TRUE(CAcrobatBookmark(root).HasActionOfType(ASAtomFromString("URI"), true));
  EXPECT_FALSE(CAcrobatBookmark(root).HasActionOfType(ASAtomFromString("URI"), false));
  EXPECT_FALSE(CAcrobatBookmark(root).HasActionOfType(ASAtomFromString("Launch"), true));

  CString name;
  EXPECT_TRUE(CAcrobatAction::GetDestinationName(PDBookmarkGetAction(Find(root, u"2.2 Discussion")), name));
  EXPECT_EQ(name, "discussion");
  name = "kept";
  EXPECT_FALSE(CAcrobatAction::GetDestinationName(PDBookmarkGetAction(Find(root, u"1.2 Terms")), name));
  EXPECT_EQ(name, "kept");
}

// Resolving reads the document as it is at each call, not as an earlier resolving found it: a page
// moved, made or deleted before the target, the name given another page, its destination edited through
// the objects, the name removed.
TEST_F(Bookmarks, PagesByNameFollowChangesOfThePagesAndTheTree) {
  PDDoc doc = Open("anchors_ten_pages.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(doc);
  const CAcrobatBookmark byName(Find(root, u"2.2 Discussion"));  // "discussion" of the /Names tree
  const CAcrobatBookmark byArray(Find(root, u"1.2 Terms"));
  auto pageOf = [](const CAcrobatBookmark& bm) {
    int page = 42;
    return bm.GetDestPageNum(page) ? page : -2;
  };
  ASSERT_EQ(pageOf(byName), 5);
  ASSERT_EQ(pageOf(byArray), 3);

  PDDocMovePage(doc, PDBeforeFirstPage, 5);  // 5 0 1 2 3 4 6 7 8 9
  EXPECT_EQ(pageOf(byName), 0);
  EXPECT_EQ(pageOf(byArray), 4);
  PDPageRelease(PDDocCreatePage(doc, PDBeforeFirstPage, ASFixedRect{0, Int32ToFixed(100), Int32ToFixed(100), 0}));
  EXPECT_EQ(pageOf(byName), 1);  // new 5 0 1 2 3 4 ...
  EXPECT_EQ(pageOf(byArray), 5);
  PDDocDeletePages(doc, 2, 3, nullptr, nullptr);  // new 5 2 3 4 6 7 8 9
  EXPECT_EQ(pageOf(byName), 1);
  EXPECT_EQ(pageOf(byArray), 3);

  const CosObj key = CosNewString(PDDocGetCosDoc(doc), false, "discussion", 10);
  PDPage seventh = PDDocAcquirePage(doc, 7);
  const PDViewDestination elsewhere = PDViewDestCreate(doc, seventh, ASAtomFromString("Fit"), nullptr, 0);
  PDPageRelease(seventh);
  ASSERT_TRUE(SetNamedDestinationByKey(doc, key, &elsewhere));
  EXPECT_EQ(pageOf(byName), 7);
  EXPECT_EQ(pageOf(byArray), 3);
  PDPage fourth = PDDocAcquirePage(doc, 4);
  const PDViewDestination before = PDViewDestCreate(doc, fourth, ASAtomFromString("Fit"), nullptr, 0);
  PDPageRelease(fourth);
  ASSERT_TRUE(AddNamedDestinationA(doc, "another", &before, true));  // a key before it in the same leaf
  EXPECT_EQ(pageOf(byName), 7);

  PDViewDestination stored{};
  ASSERT_TRUE(GetNamedDestinationByKey(doc, key, stored));
  PDPage second = PDDocAcquirePage(doc, 2);
  CosArrayPut(PDViewDestGetCosObj(stored), 0, PDPageGetCosObj(second));
  PDPageRelease(second);
  EXPECT_EQ(pageOf(byName), 2);

  ASSERT_TRUE(RemoveNamedDestinationByKey(doc, key));
  int page = 42;
  EXPECT_FALSE(byName.GetDestPageNum(page));
  EXPECT_EQ(page, -1);
  EXPECT_EQ(pageOf(byArray), 3);
}

TEST_F(Bookmarks, NamedDestinationsOfTheTree) {
  PDDoc tex = Open("pdftex_hyperref_labels.pdf");
  int page = -1;
  ASSERT_TRUE(GetNamedDestinationPageIndex(tex, "appendix.A", page));
  EXPECT_EQ(page, 5);
  ASSERT_TRUE(GetNamedDestinationPageIndexW(tex, u"section.2", page));
  EXPECT_EQ(page, 3);
  EXPECT_FALSE(GetNamedDestinationPageIndex(tex, "Section.2", page));
  CStringWArray names;
  ASSERT_TRUE(GetNamedDestinationNames(tex, names));
  EXPECT_EQ(names.GetSize(), 16);
  EXPECT_TRUE(HasNamedDestinationTree(tex));
  EXPECT_FALSE(HasCatalogDestsDictionary(tex));

  PDDoc groff = Open("groff_ms_gropdf.pdf");
  EXPECT_FALSE(HasNamedDestinationTree(groff));
  EXPECT_TRUE(HasCatalogDestsDictionary(groff));
  EXPECT_TRUE(HasNamedDestinations(groff));
  EXPECT_FALSE(GetNamedDestinationPageIndex(groff, "daily", page));  // lookups by name use the tree only
}

}  // namespace

// Titles are outside input: a file or folder named from one stays a single name inside the folder it
// is joined to.
TEST_F(Bookmarks, FileNamesFromTitlesStayInsideTheirFolder) {
  PDDoc doc = Open("anchors_ten_pages.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(doc);
  struct {
    const char* title;
    const char* name;
    bool isFolder;
  } cases[] = {
      {"Chapter 1", "Chapter 1", false},
      {"Part <Results 2024>", "Results 2024", false},
      {"Annex\\", "Annex", true},
      {"..\\", "_", true},
      {"<..>", "_", false},
      {"x <.>", "_", false},
      {"<...\\>", "_", true},
      {"   ", "_", false},
      {"notes. . ", "notes", false},
      {"a/b:c", "a_b_c", false},
      {"..\\..\\etc", ".._.._etc", false},
      {"CON", "_CON", false},
      {"<lpt1.txt>", "_lpt1.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const PDBookmark bm = PDBookmarkAddNewChild(root, c.title);
    CString name;
    bool isFolder = !c.isFolder;
    EXPECT_EQ(std::string(CAcrobatBookmark(bm).GetFileNameFromTitle(name, isFolder).GetString()), c.name);
    EXPECT_EQ(isFolder, c.isFolder);
  }
}
