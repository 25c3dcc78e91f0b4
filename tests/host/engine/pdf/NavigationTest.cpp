// Outlines, destinations and name trees read by the engine over QPDF objects, including files whose
// links lead back into themselves.
#include <memory>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "host/engine/pdf/Destinations.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/Outlines.h"

namespace pdf = host::pdf;

namespace {

// Checks how destinations, name trees and outlines are read from small PDF structures built in
// memory. The fixture gives each test a fresh document of four pages, so catalog entries written
// by one test do not reach the next. Tests build objects with the helpers, link them into the
// catalog or into each other, and then ask the engine about them. Destination checks mostly go
// through one helper that resolves and reads in turn and boils the answer down to a page number.
// Several structures loop back on themselves, so a correct answer also shows that the reading
// ends.
QPDFObjectHandle Parse(const std::string& text) { return QPDFObjectHandle::parse(text); }

// A document of `pages` empty pages, loaded as the host loads a file.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    auto q = std::make_shared<QPDF>();
    q->emptyPDF();
    for (int i = 0; i < 4; ++i) {
      // The false appends the page at the end, so Page(i) is the i-th page added and valid indexes
      // run from 0 to 3.
      q->addPage(q->makeIndirectObject(Parse("<< /Type /Page /MediaBox [0 0 200 200] >>")), false);
    }
    pdf::Load(m_doc, q);
  }
  QPDF& Q() { return m_doc.Qpdf(); }
  QPDFObjectHandle Page(int i) { return Q().getAllPages()[static_cast<size_t>(i)]; }
  QPDFObjectHandle Indirect(QPDFObjectHandle o) { return Q().makeIndirectObject(o); }
  // The page goes in as a handle because text parsed without a document cannot hold a reference to
  // one. The rest is parsed inside brackets and copied item by item: Dest(1, "/FitH 5") gives
  // [page1 /FitH 5].
  QPDFObjectHandle Dest(int page, const std::string& rest) {
    QPDFObjectHandle a = QPDFObjectHandle::newArray();
    a.appendItem(Page(page));
    for (QPDFObjectHandle& o : Parse("[" + rest + "]").getArrayAsVector()) a.appendItem(o);
    return a;
  }
  int PageOf(QPDFObjectHandle dest) {
    pdf::ViewDest view;
    QPDFObjectHandle array = pdf::ResolveDestination(m_doc, dest);
    // -100 means the destination could not be read at all. It is kept apart from -1, which the
    // reader itself reports for a target that is no page of the document.
    return pdf::ReadViewDest(m_doc, array, view) ? view.page : -100;
  }

  pdf::Document m_doc;
};

TEST_F(Navigation, DestinationsByArrayNameAndString) {
  QPDFObjectHandle tree = pdf::MakeNameTree(Q(), "Dests");
  pdf::NameTreePut(tree, "wrapped", Indirect(QPDFObjectHandle::newDictionary({{"/D", Dest(2, "/Fit")}})));
  pdf::NameTreePut(tree, "bare", Dest(1, "/XYZ 10 20 null"));
  // "both" is stored here with page 0 and in the catalog's /Dests with page 3, so the page that
  // comes back tells which place was searched first.
  pdf::NameTreePut(tree, "both", Dest(0, "/Fit"));
  Q().getRoot().replaceKey("/Dests", Parse("<< >>"));
  Q().getRoot().getKey("/Dests").replaceKey("/old", Dest(3, "/FitH 5"));
  Q().getRoot().getKey("/Dests").replaceKey("/both", Dest(3, "/Fit"));

  EXPECT_EQ(PageOf(Dest(2, "/FitR 1 2 3 4")), 2);
  EXPECT_EQ(PageOf(QPDFObjectHandle::newDictionary({{"/D", Dest(1, "/Fit")}})), 1);
  EXPECT_EQ(PageOf(QPDFObjectHandle::newString("wrapped")), 2);
  EXPECT_EQ(PageOf(QPDFObjectHandle::newString("bare")), 1);
  EXPECT_EQ(PageOf(QPDFObjectHandle::newName("/old")), 3);
  EXPECT_EQ(PageOf(QPDFObjectHandle::newName("/bare")), 1);  // a name falls back to the tree
  EXPECT_EQ(PageOf(QPDFObjectHandle::newString("old")), 3);  // a string falls back to the catalog
  EXPECT_EQ(PageOf(QPDFObjectHandle::newName("/both")), 3);  // a name: catalog first
  EXPECT_EQ(PageOf(QPDFObjectHandle::newString("both")), 0);  // a string: tree first
  // Names match by exact case, and neither the tree nor the catalog holds this spelling.
  EXPECT_EQ(PageOf(QPDFObjectHandle::newString("Wrapped")), -100);
  EXPECT_EQ(PageOf(Parse("[<< /Type /Font >> /Fit]")), -1);  // no page of the document
  EXPECT_EQ(PageOf(QPDFObjectHandle::newInteger(1)), -100);
  EXPECT_EQ(PageOf(Parse("[3 /Fit]")), 3);         // the number a remote destination stores

  pdf::ViewDest view;
  ASSERT_TRUE(pdf::ReadViewDest(m_doc, Dest(1, "/XYZ 10 null 0"), view));
  EXPECT_EQ(view.fit, "XYZ");
  // Coordinates are fixed point with 16 fraction bits, so 10 is held as 655360.
  EXPECT_EQ(view.rect.left, 10 << 16);
  // A null operand stays distinguishable from a coordinate of 0.
  EXPECT_EQ(view.rect.top, pdf::kFixedUndefined);
  EXPECT_TRUE(pdf::IsValidViewDest(m_doc, Dest(1, "/FitBV 3")));
  EXPECT_FALSE(pdf::IsValidViewDest(m_doc, Dest(1, "/Zoom 3")));
}

TEST_F(Navigation, NameTreeKeysAreRawBytes) {
  QPDFObjectHandle tree = pdf::MakeNameTree(Q(), "Dests");
  // The length must be given: the third byte is zero, and a plain C string would end after two
  // bytes.
  const std::string wide("\xFE\xFF\x00\x61", 4);  // "a" in UTF-16
  pdf::NameTreePut(tree, "b", QPDFObjectHandle::newInteger(2));
  pdf::NameTreePut(tree, wide, QPDFObjectHandle::newInteger(1));
  pdf::NameTreePut(tree, "a", QPDFObjectHandle::newInteger(3));
  pdf::NameTreePut(tree, "b", QPDFObjectHandle::newInteger(4));  // replaced, not added
  QPDFObjectHandle value;
  ASSERT_TRUE(pdf::NameTreeGet(tree, wide, value));
  EXPECT_EQ(value.getIntValue(), 1);
  ASSERT_TRUE(pdf::NameTreeGet(tree, "a", value));
  EXPECT_EQ(value.getIntValue(), 3);
  EXPECT_FALSE(pdf::NameTreeGet(tree, "A", value));
  // The value still held 3 from the lookup before; a failed lookup resets it to null.
  EXPECT_TRUE(value.isNull());

  std::vector<std::string> keys;
  pdf::NameTreeEnum(tree, [&](QPDFObjectHandle key, QPDFObjectHandle) {
    keys.push_back(key.getStringValue());
    return true;
  });
  // Four puts leave three keys. The wide key sorts last because 0xFE is above 'a' (0x61) when
  // bytes compare as unsigned.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", wide}));  // byte order
  EXPECT_TRUE(pdf::NameTreeRemove(tree, "a"));
  EXPECT_FALSE(pdf::NameTreeRemove(tree, "a"));
  EXPECT_FALSE(pdf::NameTreeGet(tree, "a", value));
}

TEST_F(Navigation, NameTreesWithKidsAndCycles) {
  // A root with two kids, the second of which lists the root again among its own kids.
  QPDFObjectHandle leaf = Indirect(Parse("<< /Limits [(a) (c)] /Names [(a) 1 (c) 3] >>"));
  QPDFObjectHandle loop = Indirect(Parse("<< /Limits [(m) (z)] /Names [(m) 13] >>"));
  QPDFObjectHandle root = Indirect(QPDFObjectHandle::newDictionary());
  root.replaceKey("/Kids", QPDFObjectHandle::newArray({leaf, loop}));
  // The cycle is closed only after both nodes exist as indirect objects, since it needs references
  // in both directions.
  loop.replaceKey("/Kids", QPDFObjectHandle::newArray({root}));
  QPDFObjectHandle value;
  ASSERT_TRUE(pdf::NameTreeGet(root, "c", value));
  EXPECT_EQ(value.getIntValue(), 3);
  ASSERT_TRUE(pdf::NameTreeGet(root, "m", value));
  EXPECT_EQ(value.getIntValue(), 13);
  // "q" lies within the (m) to (z) limits of the looping node but is stored nowhere, so the search
  // has to end despite the way back to the root.
  EXPECT_FALSE(pdf::NameTreeGet(root, "q", value));
  int entries = 0;
  // The callback stops at 100 entries, so a walk that kept going round would fail the count below
  // instead of hanging. The expected three are a, c and m.
  pdf::NameTreeEnum(root, [&](QPDFObjectHandle, QPDFObjectHandle) { return ++entries < 100; });
  EXPECT_EQ(entries, 3);
  pdf::NameTreePut(root, "b", QPDFObjectHandle::newInteger(2));
  ASSERT_TRUE(pdf::NameTreeGet(root, "b", value));
  EXPECT_EQ(value.getIntValue(), 2);
}

TEST_F(Navigation, OutlineItemsDestinationsAndLoops) {
  QPDFObjectHandle outlines = Indirect(Parse("<< /Type /Outlines >>"));
  QPDFObjectHandle a = Indirect(Parse("<< /Title (A) >>"));
  QPDFObjectHandle b = Indirect(Parse("<< /Title <FEFF00DF> >>"));
  QPDFObjectHandle c = Indirect(Parse("<< /Title (C) /A << /S /URI /URI (https://example.org) >> >>"));
  a.replaceKey("/Dest", Dest(2, "/Fit"));
  b.replaceKey("/A", QPDFObjectHandle::newDictionary(
                         {{"/S", QPDFObjectHandle::newName("/GoTo")},
                          {"/D", QPDFObjectHandle::newDictionary({{"/D", Dest(3, "/Fit")}})}}));
  outlines.replaceKey("/First", a);
  outlines.replaceKey("/Last", c);
  a.replaceKey("/Next", b);
  a.replaceKey("/First", c);  // c is a's child
  b.replaceKey("/Next", a);   // back to an item already placed: the chain ends
  // The child's /Next leads to the outline root, which must not be taken for a sibling.
  c.replaceKey("/Next", outlines);
  Q().getRoot().replaceKey("/Outlines", outlines);

  pdf::OutlineTree& tree = pdf::Outlines(m_doc);
  ASSERT_TRUE(tree.HasRoot());
  // The root takes index 0 and the three items follow, each placed once however many links lead to
  // it.
  ASSERT_EQ(tree.Size(), 4u);
  const int ia = tree.Find(a), ib = tree.Find(b), ic = tree.Find(c);
  EXPECT_EQ(tree.FirstChild(0), ia);
  EXPECT_EQ(tree.Next(ia), ib);
  EXPECT_EQ(tree.Next(ib), pdf::OutlineTree::kNone);
  EXPECT_EQ(tree.LastChild(0), ib);  // the file's /Last is not trusted
  EXPECT_EQ(tree.Parent(ic), ia);
  EXPECT_EQ(tree.Depth(ic), 2);
  EXPECT_EQ(tree.Next(ic), pdf::OutlineTree::kNone);
  // Titles come back as stored, byte order mark included, without decoding.
  EXPECT_EQ(tree.TitleBytes(ib), std::string("\xFE\xFF\x00\xDF", 4));
  EXPECT_EQ(tree.Find(Page(0)), pdf::OutlineTree::kNone);

  QPDFObjectHandle goTo = tree.Action(ia);  // /Dest reads as a GoTo action
  ASSERT_TRUE(goTo.isDictionary());
  EXPECT_EQ(goTo.getKey("/S").getName(), "/GoTo");
  EXPECT_EQ(PageOf(goTo.getKey("/D")), 2);
  EXPECT_FALSE(a.hasKey("/A"));  // nothing written into the file
  EXPECT_EQ(PageOf(tree.Action(ib).getKey("/D")), 3);
  EXPECT_EQ(tree.Action(ic).getKey("/S").getName(), "/URI");
  EXPECT_TRUE(tree.Action(0).isNull());

  // A change of its links makes the next read see the new tree.
  outlines.replaceKey("/First", b);
  pdf::OutlineLinksChanged(m_doc);
  // The item is looked up again rather than through ib, because its index may differ in the newly
  // read tree.
  EXPECT_EQ(pdf::Outlines(m_doc).FirstChild(0), pdf::Outlines(m_doc).Find(b));
}

}  // namespace
