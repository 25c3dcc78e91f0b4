// The host's bookmark writes on real outlines, checked on the saved file: the links and counts read
// back by QPDF, `qpdf --check`, and qpdf's own outline listing.
#include <qpdf/QPDF.hh>

#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

// The saved outline as "title/level/count" lines in pre-order; every link that disagrees with the
// walk along /First and /Next is reported in the text, so a wrong /Prev, /Last, /Parent or /Count
// shows in the comparison.
void Walk(QPDFObjectHandle parent, int level, std::string& out) {
  QPDFObjectHandle prev = QPDFObjectHandle::newNull();
  QPDFObjectHandle child = parent.getKey("/First");
  long long visible = 0;
  while (child.isDictionary()) {
    if (!child.getKey("/Parent").isSameObjectAs(parent)) out += "!parent ";
    if (prev.isNull() ? !child.getKey("/Prev").isNull() : !child.getKey("/Prev").isSameObjectAs(prev)) out += "!prev ";
    out += child.getKey("/Title").getUTF8Value() + "/" + std::to_string(level);
    QPDFObjectHandle count = child.getKey("/Count");
    if (count.isInteger()) out += "/" + std::to_string(count.getIntValue());
    out += "\n";
    Walk(child, level + 1, out);
    ++visible;
    if (count.isInteger() && count.getIntValue() > 0) visible += count.getIntValue();
    prev = child;
    child = child.getKey("/Next");
  }
  if (!prev.isNull() && !parent.getKey("/Last").isSameObjectAs(prev)) out += "!last ";
  if (prev.isNull() && (parent.hasKey("/Last") || parent.hasKey("/First"))) out += "!empty ";
  QPDFObjectHandle count = parent.getKey("/Count");
  if (visible > 0 && (!count.isInteger() || (count.getIntValue() != visible && count.getIntValue() != -visible))) {
    out += "!count ";
  }
}

std::string SavedOutline(const std::string& path) {
  QPDF q;
  q.processFile(path.c_str());
  std::string out;
  Walk(q.getRoot().getKey("/Outlines"), 0, out);
  return out;
}

std::string Title(PDBookmark bm) {
  std::string bytes(static_cast<size_t>(PDBookmarkGetTitle(bm, nullptr, 0)), '\0');
  PDBookmarkGetTitle(bm, &bytes[0], static_cast<ASInt32>(bytes.size()));
  return bytes;
}

PDBookmark ByTitle(PDBookmark from, const std::string& title, ASInt32 depth = -1) {
  return PDBookmarkGetByTitle(from, title.data(), static_cast<ASInt32>(title.size()), depth);
}

std::string SaveAs(const qvtest::TempTree& tree, PDDoc doc, const std::string& name) {
  Path out(tree.WindowsW(name));
  PDDocSave(doc, PDSaveFull | PDSaveCollectGarbage, out.name, nullptr, nullptr, nullptr);
  EXPECT_TRUE(QpdfCheck(tree.Linux(name)));
  return tree.Linux(name);
}

std::string QpdfOutlines(const std::string& path) {
  const qvtest::ProgramRun json = qvtest::RunProgram({"qpdf", "--json", "--json-key=outlines", path});
  EXPECT_EQ(json.exitCode, 0) << json.output;
  return json.output;
}

TEST(BookmarkEdits, MovesCreatesAndDestroysKeepLinksAndCounts) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_outlines_labels.pdf");
  Doc d(tree, "rl_outlines_labels.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(d.doc);
  const PDBookmark chapter1 = ByTitle(root, "Chapter 1 Overview");
  const PDBookmark chapter2 = ByTitle(root, "Chapter 2 Results");
  const PDBookmark appendix = ByTitle(root, "Appendix A Data");
  const PDBookmark figures = ByTitle(root, "2.1 Figures");
  ASSERT_TRUE(PDBookmarkIsValid(chapter1) && PDBookmarkIsValid(figures));
  // Depth limit and exact bytes.
  EXPECT_FALSE(PDBookmarkIsValid(ByTitle(root, "2.1 Figures", 1)));
  EXPECT_TRUE(PDBookmarkEqual(ByTitle(root, "2.1 Figures", 2), figures));
  EXPECT_FALSE(PDBookmarkIsValid(ByTitle(root, "2.1 figures")));
  EXPECT_FALSE(PDBookmarkIsValid(ByTitle(chapter1, "2.1 Figures")));
  EXPECT_EQ(PDBookmarkGetIndent(chapter1), 0);
  EXPECT_EQ(PDBookmarkGetIndent(figures), 1);
  EXPECT_EQ(PDBookmarkGetIndent(ByTitle(root, "2.1.1 Table of values")), 2);

  // New children at the end of a closed and of an open item, a detached item made from a new
  // dictionary linked in front, promotion of a nested item, a subtree moved below a new sibling.
  const PDBookmark added = PDBookmarkAddNewChild(chapter1, "1.3 Added");
  EXPECT_EQ(PDBookmarkGetIndent(added), 1);
  const CosObj fresh = CosNewDict(PDDocGetCosDoc(d.doc), true, 4);
  const PDBookmark front = PDBookmarkFromCosObj(fresh);
  PDBookmarkSetTitle(front, "Preface", 7);
  PDBookmarkAddPrev(ByTitle(root, "Front matter"), front);
  PDBookmarkUnlink(ByTitle(root, "2.1.1 Table of values"));
  PDBookmark table = ByTitle(root, "2.1.1 Table of values");
  EXPECT_FALSE(PDBookmarkIsValid(table));  // detached: not in the tree any more
  PDBookmarkAddNext(chapter2, PDBookmarkFromCosObj(CosNewDict(PDDocGetCosDoc(d.doc), true, 2)));
  const PDBookmark third = PDBookmarkGetNext(chapter2);
  PDBookmarkSetTitle(third, "Chapter 3", 9);
  PDBookmarkAddChild(third, figures);  // a subtree moves with its item
  PDBookmarkSetOpen(third, true);
  PDBookmarkAddChild(appendix, PDBookmarkAddNewChild(root, "Moved"));
  // A bookmark cannot go below itself, nor be linked next to the root.
  EXPECT_EQ(HostErrorOf([&] { PDBookmarkAddChild(figures, third); }), pdErrBadArgument);
  EXPECT_EQ(HostErrorOf([&] { PDBookmarkAddChild(figures, figures); }), pdErrBadArgument);
  EXPECT_EQ(HostErrorOf([&] { PDBookmarkAddNext(root, added); }), pdErrBadArgument);
  EXPECT_EQ(HostErrorOf([&] { PDBookmarkUnlink(root); }), pdErrBadArgument);
  // The front matter's subtree is destroyed whole.
  const PDBookmark titlePage = ByTitle(root, "Title page");
  PDBookmarkDestroy(ByTitle(root, "Front matter"));
  EXPECT_FALSE(PDBookmarkIsValid(titlePage));

  const std::string saved = SaveAs(tree, d.doc, "edited.pdf");
  EXPECT_EQ(SavedOutline(saved),
            "Preface/0\n"
            "Chapter 1 Overview/0/-3\n"
            "1.1 Scope/1\n"
            "1.2 Terms/1\n"
            "1.3 Added/1\n"
            "Chapter 2 Results/0/1\n"
            "2.2 Discussion/1\n"
            "Chapter 3/0/1\n"
            "2.1 Figures/1\n"
            "Appendix A Data/0/-1\n"
            "Moved/1\n");
  const std::string listed = QpdfOutlines(saved);
  EXPECT_NE(listed.find("\"title\": \"1.3 Added\""), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Title page"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Table of values"), std::string::npos) << listed;
  // The root counts what shows: 7 top-level and open-chapter lines.
  QPDF q;
  q.processFile(saved.c_str());
  EXPECT_EQ(q.getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 7);
}

// Building an outline item by item, as merges and splits do: appended leaves at every level, opened
// and given actions as they come, an action set on an item that had a /Dest read back as set.
TEST(BookmarkEdits, AnOutlineBuiltItemByItemKeepsLinksCountsAndActions) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_outlines_labels.pdf");
  Doc d(tree, "rl_outlines_labels.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(d.doc);
  const PDBookmark appendix = ByTitle(root, "Appendix A Data");
  CosObj uri = CosNewDict(PDDocGetCosDoc(d.doc), true, 2);
  CosDictPut(uri, A("S"), CosNewName(PDDocGetCosDoc(d.doc), false, A("URI")));
  CosDictPut(uri, A("URI"), CosNewString(PDDocGetCosDoc(d.doc), false, "http://127.0.0.1/", 17));
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "Part " + std::to_string(i);
    const PDBookmark part = PDBookmarkAddNewChild(appendix, name.c_str());
    expected += name + "/1" + (i % 2 == 0 ? "/5" : "/-5") + "\n";
    for (int j = 0; j < 5; ++j) {
      const std::string leaf = name + "." + std::to_string(j);
      const PDBookmark item = PDBookmarkAddNewChild(part, leaf.c_str());
      CosObj dest = CosNewArray(PDDocGetCosDoc(d.doc), false, 2);
      CosArrayPut(dest, 0, PDPageGetCosObj(PDDocAcquirePage(d.doc, 0)));
      CosArrayPut(dest, 1, CosNewName(PDDocGetCosDoc(d.doc), false, A("Fit")));
      CosDictPut(PDBookmarkGetCosObj(item), A("Dest"), dest);
      ASSERT_EQ(PDActionGetSubtype(PDBookmarkGetAction(item)), A("GoTo"));
      if (j == 4) {
        PDBookmarkSetAction(item, PDAction{uri.a, uri.b});
        ASSERT_EQ(PDActionGetSubtype(PDBookmarkGetAction(item)), A("URI")) << leaf;
      }
      expected += leaf + "/2\n";
    }
    PDBookmarkSetOpen(part, i % 2 == 0);
  }
  PDBookmarkSetOpen(appendix, true);
  const std::string saved = SaveAs(tree, d.doc, "built.pdf");
  const std::string outline = SavedOutline(saved);
  const std::string start = "Appendix A Data/0/";
  const size_t at = outline.find(start);
  ASSERT_NE(at, std::string::npos) << outline;
  // The appendix, the last item, shows its 40 parts and the 20 open parts' 5 items each.
  EXPECT_EQ(outline.substr(at), start + "140\n" + expected);
  EXPECT_EQ(outline.find('!'), std::string::npos) << outline;
}

TEST(BookmarkEdits, TitlesActionsAndStyleOnADocumentWithoutOutline) {
  qvtest::TempTree tree;
  CopyFixture(tree, "qpdf_rotate_0_90_180_270.pdf");
  Doc d(tree, "qpdf_rotate_0_90_180_270.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(d.doc);  // made on demand
  ASSERT_TRUE(PDBookmarkIsValid(root));
  EXPECT_EQ(PDDocGetFlags(d.doc) & PDDocNeedsSave, 0);
  const std::string utf16("\xFE\xFF\x00\xDF\x00" "a", 6);
  const PDBookmark a = PDBookmarkAddNewChild(root, "");
  PDBookmarkSetTitle(a, utf16.data(), static_cast<ASInt32>(utf16.size()));
  EXPECT_EQ(Title(a), utf16);
  EXPECT_TRUE(PDBookmarkEqual(ByTitle(root, utf16, 1), a));
  const PDBookmark b = PDBookmarkAddNewChild(root, "B");
  const PDBookmark c = PDBookmarkAddNewChild(b, "C");

  // An action replaces a /Dest; removing takes both.
  CosObj bDict = PDBookmarkGetCosObj(b);
  CosObj dest = CosNewArray(PDDocGetCosDoc(d.doc), false, 2);
  CosArrayPut(dest, 0, PDPageGetCosObj(PDDocAcquirePage(d.doc, 2)));
  CosArrayPut(dest, 1, CosNewName(PDDocGetCosDoc(d.doc), false, A("Fit")));
  CosDictPut(bDict, A("Dest"), dest);
  const PDAction toPage = PDBookmarkGetAction(b);  // the GoTo made for /Dest
  ASSERT_NE(toPage.a, 0u);
  CosObj uri = CosNewDict(PDDocGetCosDoc(d.doc), true, 2);
  CosDictPut(uri, A("S"), CosNewName(PDDocGetCosDoc(d.doc), false, A("URI")));
  CosDictPut(uri, A("URI"), CosNewString(PDDocGetCosDoc(d.doc), false, "http://127.0.0.1/", 17));
  PDBookmarkSetAction(c, PDAction{uri.a, uri.b});
  PDBookmarkSetAction(a, PDAction{uri.a, uri.b});
  PDBookmarkRemoveAction(a);
  EXPECT_EQ(HostErrorOf([&] { PDBookmarkSetAction(c, PDAction{0, 0}); }), pdErrBadArgument);

  struct {
    PDColorValueRec in;
    ASFixed red, green, blue;
  } colours[] = {
      {{PDDeviceRGB, {fixedOne, 0, fixedOne / 2, 0}}, fixedOne, 0, fixedOne / 2},
      {{PDDeviceGray, {fixedOne / 4, 0, 0, 0}}, fixedOne / 4, fixedOne / 4, fixedOne / 4},
      {{PDDeviceCMYK, {0, fixedOne, fixedOne, 0}}, fixedOne, 0, 0},
      {{PDDeviceRGB, {2 * fixedOne, -fixedOne, 0, 0}}, fixedOne, 0, 0},  // clipped
  };
  for (auto& colour : colours) {
    PDBookmarkSetColor(c, &colour.in);
    PDColorValueRec out{};
    PDBookmarkGetColor(c, &out);
    EXPECT_EQ(out.space, PDDeviceRGB);
    EXPECT_NEAR(out.value[0], colour.red, 8);
    EXPECT_NEAR(out.value[1], colour.green, 8);
    EXPECT_NEAR(out.value[2], colour.blue, 8);
  }
  PDColorValueRec black{};
  PDBookmarkGetColor(a, &black);
  EXPECT_EQ(black.value[0] | black.value[1] | black.value[2], 0);
  PDColorValueRec bad{7, {0, 0, 0, 0}};
  EXPECT_EQ(HostErrorOf([&] { PDBookmarkSetColor(c, &bad); }), pdErrBadArgument);
  PDBookmarkSetFlags(c, 2);
  PDBookmarkSetFlags(a, 3);
  PDBookmarkSetFlags(a, 0);
  EXPECT_EQ(PDBookmarkGetFlags(c), 2);
  EXPECT_EQ(PDBookmarkGetFlags(a), 0);
  PDBookmarkSetOpen(b, false);

  const std::string saved = SaveAs(tree, d.doc, "made.pdf");
  EXPECT_EQ(SavedOutline(saved), "\xC3\x9F" "a/0\nB/0/-1\nC/1\n");
  QPDF q;
  q.processFile(saved.c_str());
  QPDFObjectHandle first = q.getRoot().getKey("/Outlines").getKey("/First");
  QPDFObjectHandle second = first.getKey("/Next");
  EXPECT_FALSE(first.hasKey("/A") || first.hasKey("/Dest") || first.hasKey("/F"));
  EXPECT_EQ(second.getKey("/Dest").unparse(), "[ " + QPDFObjectHandle(q.getAllPages()[2]).unparse() + " /Fit ]");  // untouched
  QPDFObjectHandle third = second.getKey("/First");
  EXPECT_EQ(third.getKey("/A").getKey("/URI").getStringValue(), "http://127.0.0.1/");
  EXPECT_FALSE(third.hasKey("/Dest"));
  EXPECT_EQ(third.getKey("/F").getIntValue(), 2);
  EXPECT_EQ(third.getKey("/C").unparse(), "[ 1 0 0 ]");
  const std::string listed = QpdfOutlines(saved);
  EXPECT_NE(listed.find("\"open\": false"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"destpageposfrom1\": 3"), std::string::npos) << listed;

  // Destroying the root takes the outline away.
  PDBookmarkDestroy(PDDocGetBookmarkRoot(d.doc));
  const std::string gone = SaveAs(tree, d.doc, "gone.pdf");
  EXPECT_EQ(QpdfOutlines(gone).find("\"title\""), std::string::npos);
}

}  // namespace
