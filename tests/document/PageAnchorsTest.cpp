// Page anchors resolved against real files: a 10-page file (page labels i, ii, 1-4, A-1, 1-3; an outline
// with /Dest arrays, /A GoTo actions to an array and to a name of the /Names tree, a /Dest name kept in
// the catalog's /Dests, a URI bookmark; see tests/data/document/README.md) and pdfTeX's name tree with /Kids.
#include "document/PageAnchors.h"

#include "DocumentHost.h"
#include "document/AcrobatDoc.h"

namespace {

class PageAnchors : public DocumentHost {
 protected:
  void Open(CAcrobatDoc& doc, const std::string& fixture) { ASSERT_TRUE(doc.OpenW(W(Copy(fixture)))); }
};

struct AnchorCase {
  const char* anchor;
  bool resolves;
  int page;
};

TEST_F(PageAnchors, TableOnTenPagesWithOutlineLabelsAndNamedDestinations) {
  CAcrobatDoc doc;
  Open(doc, "anchors_ten_pages.pdf");
  ASSERT_EQ(doc.GetNumPages(), 10);
  const AnchorCase cases[] = {
      {"last", true, 9},
      {"LAST", true, 9},
      {"before first", true, -1},
      {"beforefirst", true, -1},
      {"AsFirst", true, -1},
      {"before", true, -1},
      {"r:1", true, 9},
      {"R:10", true, 0},
      {"r:0", false, -1},  // no count from the end; "r" is no number either
      {"r:11", false, -1},
      {"r:x", false, -1},
      {"3", true, 2},
      {"10", true, 9},
      {"11", false, -1},
      {"-1", true, 9},
      {"-25", true, 0},
      {"0", false, -1},
      {"abc", false, -1},
      {"", false, -1},
      // Bookmarks: titles compared without case; /Dest arrays, /A GoTo to an array, /A GoTo to a tree name
      // whose value is << /D [...] >>, a /Dest name of the catalog's /Dests.
      {"b:Title page", true, 0},
      {"b:2.1.1 TABLE OF VALUES", true, 4},
      {"B:1.2 terms", true, 3},
      {"b:2.2 Discussion", true, 5},
      {"b:Appendix A Data", true, 6},
      {"b:Chapter 2 Results>>2", true, 6},
      {"b:Chapter 2 Results<<", true, 4},
      {"b:Chapter 2 Results<<1", true, 3},
      {"b:Contents", false, -1},  // a URI action
      {"b:Chapter 2", false, -1},  // whole titles only
      {"b:No such title>>2", false, 1},  // the offset is added also when the lookup fails
      // Named destinations: the /Names tree (a << /D [...] >> value, an array with null numbers), then
      // the catalog's /Dests of older files; names keep their case.
      {"d:closing", true, 9},
      {"D:discussion", true, 5},
      {"d:discussion<<2", true, 3},
      {"d:Discussion", false, -1},
      {"d:appendix", true, 6},
      {"d:Appendix", false, -1},
      // Labels: the first page that shows the label.
      {"l:ii", true, 1},
      {"l:1", true, 2},
      {"l:A-1", true, 6},
      {"L:ii>>3", true, 4},
      {"l:II", false, -1},
      {"l:xx", false, -1},
      {"l:", false, -1},
  };
  for (const AnchorCase& c : cases) {
    int page = 77;
    EXPECT_EQ(doc.ResolvePageAnchor(c.anchor, page), c.resolves) << c.anchor;
    EXPECT_EQ(page, c.page) << c.anchor;
  }
}

TEST_F(PageAnchors, NamedDestinationsInATreeWithKids) {
  CAcrobatDoc doc;
  Open(doc, "pdftex_hyperref_labels.pdf");
  const AnchorCase cases[] = {
      {"d:Doc-Start", true, 0},  {"d:page.ii", true, 1},       {"d:page.1", true, 2},
      {"d:section.2", true, 3},  {"d:appendix.A", true, 5},    {"d:section.9", false, -1},
      {"l:3", true, 4},          {"b:2 Measurements", true, 3}, {"b:A Raw readings<<1", true, 4},
  };
  for (const AnchorCase& c : cases) {
    int page = 77;
    EXPECT_EQ(doc.ResolvePageAnchor(c.anchor, page), c.resolves) << c.anchor;
    EXPECT_EQ(page, c.page) << c.anchor;
  }
  // The UTF-16 title of one bookmark, found through the wide lookup.
  int page = -1;
  EXPECT_TRUE(doc.FindBookmarkPageW(CStringW(u"über größen – ελληνικά – русский"), page));
  EXPECT_EQ(page, 4);
}

TEST_F(PageAnchors, BookmarkReadsOfTheDocument) {
  CAcrobatDoc doc;
  Open(doc, "anchors_ten_pages.pdf");
  EXPECT_TRUE(doc.HasBookmarks());
  int count = 0;
  ASSERT_TRUE(doc.GetBookmarkCount(count));
  EXPECT_EQ(count, 11);  // every depth
  CArray<PDBookmark, const PDBookmark&> top;
  ASSERT_TRUE(doc.GetBookmarks(top));
  ASSERT_EQ(top.GetSize(), 4);
  const int pages[] = {0, 2, 4, 6};
  for (int i = 0; i < 4; ++i) {
    int page = -9;
    EXPECT_TRUE(doc.GetBookmarkPage(top[i], page));
    EXPECT_EQ(page, pages[i]);
  }
  PDBookmark root{};
  int page = -9;
  EXPECT_FALSE(doc.GetBookmarkPage(doc.GetBookmarkRoot(root), page));  // the root has no action
  EXPECT_EQ(page, -9);

  CAcrobatDoc plain;
  Open(plain, "rl_invoice.pdf");
  EXPECT_FALSE(plain.HasBookmarks());
  count = 5;
  // The host makes an empty outline root on demand: a valid root with nothing below it.
  EXPECT_TRUE(plain.GetBookmarkCount(count));
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(plain.GetBookmarks(top));
  EXPECT_EQ(top.GetSize(), 0);
}

TEST_F(PageAnchors, WithoutADocumentNothingResolves) {
  CAcrobatDoc doc;
  int page = 5;
  EXPECT_FALSE(doc.ResolvePageAnchor("last", page));
  EXPECT_EQ(page, -1);
  EXPECT_FALSE(doc.FindPageByLabel("1", page));
  EXPECT_FALSE(doc.FindBookmarkPage("Intro", page));
  EXPECT_FALSE(doc.FindNamedDestPage("x", page));
  EXPECT_EQ(page, -1);
}

TEST(PageAnchorOffset, SplitsReferenceAndOffset) {
  struct Case {
    const char* anchor;
    bool result;
    const char* reference;
    int offset;
  } cases[] = {
      {"b:Chapter 2<<1", true, "Chapter 2", -1},
      {"l:iv>>3", true, "iv", 3},
      {"b:Intro<<", true, "Intro", 0},
      {"b:Intro>> 12x", true, "Intro", 12},  // blanks before the number are skipped
      {"b: Intro <<2", true, " Intro ", -2},  // white space around the reference stays
      {"b:<<2", true, "<<2", 0},             // "<<" is searched from one past the start
      {"b:A<<1>>5", true, "A", -1},          // "<<" first
      {"b:", false, "", 0},
  };
  for (const Case& c : cases) {
    CString reference = "old";
    int offset = 9;
    EXPECT_EQ(ParsePageAnchorOffset(c.anchor, 2, reference, offset), c.result) << c.anchor;
    EXPECT_EQ(reference, c.reference) << c.anchor;
    EXPECT_EQ(offset, c.offset) << c.anchor;
  }
}

}  // namespace
