// The page tree read as far as a caller reaches: the open reads the way to the first page, the count is
// the root's until the last page is reached, later pages are parsed when first asked for, damage is
// reported where it is met (and again after), and trees that are not plain give QPDF's own list.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "TempTree.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageOps.h"
#include "host/engine/pdf/PageTree.h"
#include "tests/host/PdfFiles.h"
#include "tests/host/engine/EngineErrors.h"

namespace pdf = host::pdf;
using hosttest::EngineErrorOf;
using hosttest::RawObject;
using hosttest::RawPdf;

namespace {

std::string Ref(int number) { return std::to_string(number) + " 0 R"; }

// A page under node `parent` whose media box is `width` points wide (pages tell themselves apart by it).
RawObject Page(int number, int parent, int width) {
  return {number, 0,
          "<< /Type /Page /Parent " + Ref(parent) + " /MediaBox [0 0 " + std::to_string(width) + " 200] >>"};
}

// A node with its kids and count.
RawObject Node(int number, const std::vector<int>& kids, const std::string& count, int parent = 0) {
  std::string body = "<< /Type /Pages /Kids [";
  for (int kid : kids) body += " " + Ref(kid);
  body += " ] /Count " + count;
  if (parent != 0) body += " /Parent " + Ref(parent);
  return {number, 0, body + " >>"};
}

RawObject Catalog() { return {1, 0, "<< /Type /Catalog /Pages 2 0 R >>"}; }

// Six pages (objects 10 to 15, 100 to 105 points wide) under two nodes of three; the root says `count`.
std::vector<RawObject> SixPages(const std::string& count) {
  return {Catalog(),         Node(2, {3, 4}, count),  Node(3, {10, 11, 12}, "3", 2), Node(4, {13, 14, 15}, "3", 2),
          Page(10, 3, 100),  Page(11, 3, 101),        Page(12, 3, 102),              Page(13, 4, 103),
          Page(14, 4, 104),  Page(15, 4, 105)};
}

int Width(QPDFObjectHandle page) { return page.getKey("/MediaBox").getArrayItem(2).getIntValueAsInt(); }

class PageTree : public ::testing::Test {
 protected:
  // Writes the file and opens it as the host does.
  void Open(const std::string& bytes) {
    m_tree.Write("in.pdf", bytes);
    m_doc = std::make_unique<pdf::Document>();
    m_doc->path = m_tree.Linux("in.pdf");
    pdf::Load(*m_doc, pdf::ReadFile(m_doc->path, std::string(), true));
  }
  pdf::Document& Doc() { return *m_doc; }
  // The widths of the pages as QPDF alone lists them, read afresh from the file.
  std::vector<int> QpdfWidths() {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(m_tree.Linux("in.pdf").c_str());
    std::vector<int> widths;
    for (QPDFObjectHandle page : q.getAllPages()) widths.push_back(page.isDictionary() ? Width(page) : -1);
    return widths;
  }

  qvtest::TempTree m_tree;
  std::unique_ptr<pdf::Document> m_doc;
};

// A page whose cross-reference entry is wrong makes QPDF search the file for it: that happens, and marks
// the document repaired, only when the page is first asked for; the pages before it are read without it.
TEST_F(PageTree, PagesAreParsedWhenFirstAskedFor) {
  std::string bytes = RawPdf({SixPages("6")});
  const size_t entry = bytes.find("\n14 1\n"), other = bytes.find("\n13 1\n");
  ASSERT_NE(entry, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  bytes.replace(entry + 6, 10, bytes.substr(other + 6, 10));  // object 14 "at" object 13
  Open(bytes);
  EXPECT_FALSE(Doc().repaired);
  EXPECT_EQ(pdf::PageCount(Doc()), 6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Width(pdf::PageAt(Doc(), i)), 100 + i);
  EXPECT_FALSE(Doc().repaired);
  EXPECT_EQ(Doc().Qpdf().numWarnings(), 0u);
  EXPECT_EQ(Width(pdf::PageAt(Doc(), 4)), 104);
  EXPECT_TRUE(Doc().repaired);
  EXPECT_EQ(Width(pdf::PageAt(Doc(), 5)), 105);
}

// A key given twice in a dictionary (the catalog's, a page's: writers that set one key from two places do
// this) is read as every reader reads it, the last one counting: QPDF warns, but nothing was repaired. A
// misplaced object later in the same file still marks it repaired.
TEST_F(PageTree, KeysGivenTwiceRepairNothing) {
  std::vector<RawObject> objects = SixPages("6");
  objects[0].body = "<< /Type /Catalog /PageMode /UseNone /Pages 2 0 R /PageMode /UseOutlines >>";
  objects[4].body.insert(objects[4].body.size() - 2, "/Rotate 0 /Rotate 90 ");
  std::string bytes = RawPdf({objects});
  const size_t entry = bytes.find("\n14 1\n"), other = bytes.find("\n13 1\n");
  ASSERT_NE(entry, std::string::npos);
  bytes.replace(entry + 6, 10, bytes.substr(other + 6, 10));  // object 14 "at" object 13
  Open(bytes);
  EXPECT_EQ(Width(pdf::PageAt(Doc(), 0)), 100);
  EXPECT_EQ(pdf::PageAt(Doc(), 0).getKey("/Rotate").getIntValueAsInt(), 90);
  EXPECT_EQ(Doc().Qpdf().getRoot().getKey("/PageMode").getName(), "/UseOutlines");
  EXPECT_GE(Doc().Qpdf().numWarnings(), 2u);  // QPDF said so
  EXPECT_FALSE(Doc().repaired);
  EXPECT_EQ(Width(pdf::PageAt(Doc(), 3)), 103);
  EXPECT_FALSE(Doc().repaired);
  const size_t warnings = Doc().Qpdf().numWarnings();
  EXPECT_EQ(Width(pdf::PageAt(Doc(), 4)), 104);
  EXPECT_TRUE(Doc().repaired);
  EXPECT_GT(Doc().Qpdf().numWarnings(), warnings);  // the warnings stay QPDF's
}

// The root's /Count stands for the page count until the walk has met every page; reaching the last page
// by that count (or asking past it) reads the tree to its end and the count becomes the pages found. A
// count that cannot be right (more pages than objects, none, negative) is not used at all.
TEST_F(PageTree, TheCountIsTheRootsUntilTheLastPageIsReached) {
  struct Case {
    const char* count;
    int before;      // PageCount after the open
    int reach;       // the page asked for next
    bool found;      // whether it is there
    int after;       // PageCount then
  } cases[] = {
      {"6", 6, 5, true, 6},          {"9", 9, 8, false, 6},         {"4", 4, 3, true, 6},
      {"4", 4, 5, true, 6},          {"1000000", 6, 5, true, 6},    {"-2", 6, 0, true, 6},
      {"/Six", 6, 0, true, 6},       {"0", 6, 0, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Open(RawPdf({SixPages(c.count)}));
    EXPECT_EQ(pdf::PageCount(Doc()), c.before);
    if (c.found) {
      EXPECT_EQ(Width(pdf::PageAt(Doc(), c.reach)), 100 + c.reach);
    } else {
      EXPECT_EQ(EngineErrorOf([&] { pdf::PageAt(Doc(), c.reach); }), pdErrBadPageIndex);
    }
    EXPECT_EQ(pdf::PageCount(Doc()), c.after);
    EXPECT_EQ(pdf::Pages(Doc()).size(), 6u);
  }
}

// Damage past the first page does not fail the open: it fails every request that has to read through
// it, with the error the open gave when it read the whole tree, and the pages before it stay readable.
TEST_F(PageTree, DamageIsReportedWhereItIsReachedAndAgainAfter) {
  const std::string deep = [] {
    std::vector<RawObject> objects = {Catalog(), Node(2, {10, 20}, "2"), Page(10, 2, 100)};
    for (int i = 0; i < 5000; ++i) objects.push_back(Node(20 + i, {21 + i}, "1"));
    objects.push_back(Page(5020, 5019, 101));
    return RawPdf({objects});
  }();
  struct Case {
    const char* what;
    std::string bytes;
    ASErrorCode code;
    int readable;  // the pages before the damage
  } cases[] = {
      {"a node that is its own kid", hosttest::PdfWithPageTreeLoop(), pdErrCyclicPageTree, 1},
      {"a node with two parents",
       RawPdf({{Catalog(), Node(2, {10, 3, 3}, "5"), Page(10, 2, 100), Node(3, {11, 12}, "2", 2), Page(11, 3, 101),
                Page(12, 3, 102)}}),
       pdErrCyclicPageTree, 3},
      {"a tree deeper than any real one", deep, pdErrBadPageTree, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.bytes);
    EXPECT_TRUE(pdf::PageAt(Doc(), 0).isDictionary());
    EXPECT_EQ(EngineErrorOf([&] { pdf::Pages(Doc()); }), c.code);
    EXPECT_EQ(EngineErrorOf([&] { pdf::PageAt(Doc(), c.readable); }), c.code);
    for (int i = 0; i < c.readable; ++i) EXPECT_EQ(EngineErrorOf([&] { pdf::PageAt(Doc(), i); }), 0);
  }
}

// Damage on the way to the first page still fails the open.
TEST_F(PageTree, DamageBeforeTheFirstPageFailsTheOpen) {
  EXPECT_EQ(EngineErrorOf([&] { Open(hosttest::PdfWithDeepPageTree(5000)); }), pdErrBadPageTree);
  EXPECT_EQ(EngineErrorOf([&] { Open(RawPdf({{Catalog(), Node(2, {3}, "1"), Node(3, {2}, "1", 2)}})); }),
            pdErrCyclicPageTree);
  EXPECT_EQ(EngineErrorOf([&] { Open(RawPdf({{Catalog(), {2, 0, "[ 3 0 R ]"}, Page(3, 2, 100)}})); }), pdErrBadPageTree);
}

// Trees that are not plain are read by QPDF, which mends them (a page met twice gets a copy, a page kept in
// its parent becomes an object of its own, missing /Type entries are set): the pages are QPDF's, read up
// to the first page at the open and whole where the walk meets what is not plain.
TEST_F(PageTree, TreesThatAreNotPlainGiveQpdfsPages) {
  struct Case {
    const char* what;
    std::vector<RawObject> objects;
  } cases[] = {
      {"a page met twice", {Catalog(), Node(2, {10, 11, 10}, "3"), Page(10, 2, 100), Page(11, 2, 101)}},
      {"a page kept in its parent",
       {Catalog(), {2, 0, "<< /Type /Pages /Kids [ 10 0 R << /Type /Page /Parent 2 0 R /MediaBox [0 0 101 200] >> ] /Count 2 >>"},
        Page(10, 2, 100)}},
      {"a page without /Type",
       {Catalog(), Node(2, {10, 11}, "2"), Page(10, 2, 100), {11, 0, "<< /Parent 2 0 R /MediaBox [0 0 101 200] >>"}}},
      {"a node without /Type",
       {Catalog(), Node(2, {10, 3}, "3"), Page(10, 2, 100), {3, 0, "<< /Kids [ 11 0 R 12 0 R ] /Count 2 /Parent 2 0 R >>"},
        Page(11, 3, 101), Page(12, 3, 102)}},
      {"the catalog naming a page for the tree",
       {{1, 0, "<< /Type /Catalog /Pages 10 0 R >>"}, Node(2, {10, 11}, "2"), Page(10, 2, 100), Page(11, 2, 101)}},
      {"a kid that is no dictionary", {Catalog(), Node(2, {10, 11, 12}, "3"), Page(10, 2, 100), {11, 0, "42"}, Page(12, 2, 102)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(RawPdf({c.objects}));
    const std::vector<int> expected = QpdfWidths();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Width(pdf::PageAt(Doc(), 0)), expected[0]);
    std::vector<int> widths;
    for (QPDFObjectHandle page : pdf::Pages(Doc())) widths.push_back(page.isDictionary() ? Width(page) : -1);
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(pdf::PageCount(Doc()), static_cast<ASInt32>(expected.size()));
    // Each page's number is its place in the list, for the copies QPDF made too.
    for (size_t i = 0; i < pdf::Pages(Doc()).size(); ++i) {
      QPDFObjectHandle page = pdf::Pages(Doc())[i];
      if (page.isIndirect()) {
        EXPECT_EQ(pdf::PageNumberOf(Doc(), page), static_cast<ASInt32>(i));
      }
    }
  }
}

// A page the walk has not reached yet is found by its dictionary; an object that is no page of the tree
// is not.
TEST_F(PageTree, PageNumbersOfPagesNotReadYet) {
  Open(RawPdf({SixPages("6")}));
  EXPECT_EQ(pdf::PageNumberOf(Doc(), Doc().Qpdf().getObjectByID(14, 0)), 4);
  EXPECT_EQ(pdf::PageNumberOf(Doc(), Doc().Qpdf().getObjectByID(10, 0)), 0);
  EXPECT_EQ(pdf::PageNumberOf(Doc(), Doc().Qpdf().getObjectByID(4, 0)), -1);
  EXPECT_EQ(Width(pdf::PageAt(Doc(), 5)), 105);
}

// Page edits on a document whose tree was read only in part see every page in its place.
TEST_F(PageTree, EditsAfterAPartialRead) {
  Open(RawPdf({SixPages("6")}));
  ASSERT_EQ(Width(pdf::PageAt(Doc(), 0)), 100);
  pdf::MovePage(Doc(), PDBeforeFirstPage, 4);
  std::vector<int> widths;
  for (int i = 0; i < pdf::PageCount(Doc()); ++i) widths.push_back(Width(pdf::PageAt(Doc(), i)));
  EXPECT_EQ(widths, (std::vector<int>{104, 100, 101, 102, 103, 105}));
  pdf::DeletePages(Doc(), 1, 2);
  widths.clear();
  for (QPDFObjectHandle page : pdf::Pages(Doc())) widths.push_back(Width(page));
  EXPECT_EQ(widths, (std::vector<int>{104, 102, 103, 105}));
  EXPECT_EQ(pdf::PageNumberOf(Doc(), Doc().Qpdf().getObjectByID(15, 0)), 3);
}

}  // namespace
