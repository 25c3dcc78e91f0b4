// Pages: labels read and written as text, insertion from another document with annotations,
// deletion, moving, annotations and the page number of a page object.
#include "host/api/core/HostText.h"
#include "platform/win/Utf.h"
#include "tests/host/api/PdfSupport.h"

#include <qpdf/QPDF.hh>

using namespace pdftest;
using namespace hostimpl;

namespace {

std::vector<std::string> Labels(PDDoc doc) {
  std::vector<std::string> labels;
  ASText text = ASTextNew();
  for (ASInt32 i = 0; i < PDDocGetNumPages(doc); ++i) {
    PDDocGetLabelForPageNum(doc, i, text);
    labels.push_back(QvUtf16ToUtf8(host::TextValue(text)));
  }
  ASTextDestroy(text);
  return labels;
}

}  // namespace

TEST(PdfPages, LabelsReadAsTextAndWritten) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_outlines_labels.pdf");
  CopyFixture(tree, "cairo_truetype_links.pdf");
  {
    Doc d(tree, "rl_outlines_labels.pdf");
    EXPECT_EQ(Labels(d.doc), (std::vector<std::string>{"i", "ii", "1", "2", "3", "4", "A-1"}));
    ASInt32 first = 0, last = 0;
    PDDocGetPageLabel(d.doc, 4, &first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(PDDocFindPageNumForLabel(d.doc, "A-1", 3), 6);
    EXPECT_EQ(PDDocFindPageNumForLabel(d.doc, "zz", 2), -1);

    // A prefix-only label in UTF-16BE, as the system writes them, and an upper roman range.
    const char prefix[] = {'\xFE', '\xFF', 0, 'X', 0, '-'};
    PDDocSetPageLabel(d.doc, 3, PDPageLabelNew(d.doc, A("None"), prefix, 6, 1));
    PDDocSetPageLabel(d.doc, 4, PDPageLabelNew(d.doc, A("R"), nullptr, 0, 3));
    PDDocRemovePageLabel(d.doc, 6);
    EXPECT_EQ(Labels(d.doc), (std::vector<std::string>{"i", "ii", "1", "X-", "III", "IV", "V"}));
    Path out(tree.WindowsW("labels.pdf"));
    PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  ASSERT_TRUE(QpdfCheck(tree.Linux("labels.pdf")));
  Doc back(tree, "labels.pdf");
  EXPECT_EQ(Labels(back.doc), (std::vector<std::string>{"i", "ii", "1", "X-", "III", "IV", "V"}));

  Doc cairo(tree, "cairo_truetype_links.pdf");
  EXPECT_EQ(Labels(cairo.doc), (std::vector<std::string>{"cover", "results"}));
  // A document without labels: empty texts; the first label set keeps the pages before it numbered.
  PDDoc fresh = PDDocCreate();
  ASFixedRect box{0, Int32ToFixed(100), Int32ToFixed(100), 0};
  for (int i = 0; i < 3; ++i) PDPageRelease(PDDocCreatePage(fresh, PDLastPage, box));
  EXPECT_EQ(Labels(fresh), (std::vector<std::string>{"", "", ""}));
  PDDocSetPageLabel(fresh, 2, PDPageLabelNew(fresh, A("a"), nullptr, 0, 27));
  EXPECT_EQ(Labels(fresh), (std::vector<std::string>{"1", "2", "aa"}));
  PDDocClose(fresh);
}

TEST(PdfPages, InsertFromAnotherDocumentKeepsAnnotations) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  CopyFixture(tree, "rl_outlines_labels.pdf");
  CopyFixture(tree, "qpdf_rotate_inherited.pdf");
  {
    Doc target(tree, "rl_report_multiline.pdf");
    Doc source(tree, "rl_outlines_labels.pdf");
    Doc rotated(tree, "qpdf_rotate_inherited.pdf");
    PDPage srcPage = PDDocAcquirePage(source.doc, 1);
    ASInt32 links = PDPageGetNumAnnots(srcPage);
    PDPageRelease(srcPage);
    ASSERT_EQ(links, 2);

    // Pages 2..3 of the source after the first page of the target.
    PDDocInsertPages(target.doc, 0, source.doc, 1, 2, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PDDocGetNumPages(target.doc), 5);
    PDPage inserted = PDDocAcquirePage(target.doc, 1);
    EXPECT_EQ(PDPageGetNumAnnots(inserted), 2);
    PDAnnot link = PDPageGetAnnot(inserted, 0);
    EXPECT_TRUE(PDAnnotIsValid(link));
    EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(link)), "Link");
    EXPECT_EQ(CosObjGetDoc(PDAnnotGetCosObj(link)), PDDocGetCosDoc(target.doc));
    EXPECT_EQ(PDPageNumFromCosObj(PDPageGetCosObj(inserted)), 1);
    PDPageRelease(inserted);

    // Rotation and media box inherited in the source arrive on the copies.
    PDDocInsertPages(target.doc, PDLastPage, rotated.doc, 0, PDAllPages, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PDDocGetNumPages(target.doc), 8);
    PDPage last = PDDocAcquirePage(target.doc, 7);
    EXPECT_EQ(PDPageGetRotate(last), 180);
    PDPage sixth = PDDocAcquirePage(target.doc, 5);
    EXPECT_EQ(PDPageGetRotate(sixth), 90);
    PDPageRelease(sixth);
    PDPageRelease(last);

    EXPECT_EQ(HostErrorOf([&] {
                PDDocInsertPages(target.doc, 0, source.doc, 6, 5, 0, nullptr, nullptr, nullptr, nullptr);
              }),
              pdErrBadPageIndex);
    Path out(tree.WindowsW("merged.pdf"));
    PDDocSave(target.doc, PDSaveFull | PDSaveCollectGarbage, out.name, nullptr, nullptr, nullptr);
  }
  ASSERT_TRUE(QpdfCheck(tree.Linux("merged.pdf")));
  qvtest::ProgramRun pages = qvtest::RunProgram({"qpdf", "--show-npages", tree.Linux("merged.pdf")});
  EXPECT_EQ(pages.output, "8\n");
}

TEST(PdfPages, DeleteMoveAndAnnotations) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_outlines_labels.pdf");
  CopyFixture(tree, "rl_attachment.pdf");
  Doc d(tree, "rl_outlines_labels.pdf");
  PDPage held = PDDocAcquirePage(d.doc, 6);
  CosObj lastObj = PDPageGetCosObj(held);
  PDDocDeletePages(d.doc, 1, 2, nullptr, nullptr);
  EXPECT_EQ(PDDocGetNumPages(d.doc), 5);
  EXPECT_EQ(PDPageGetNumber(held), 4);  // the page cache follows the change
  PDDocMovePage(d.doc, PDBeforeFirstPage, 4);
  EXPECT_EQ(PDPageGetNumber(held), 0);
  EXPECT_EQ(PDPageNumFromCosObj(lastObj), 0);
  PDPageRelease(held);
  EXPECT_EQ(HostErrorOf([&] { PDDocDeletePages(d.doc, 0, 4, nullptr, nullptr); }), pdErrBadArgument);
  EXPECT_EQ(HostErrorOf([&] { PDDocDeletePages(d.doc, 3, 9, nullptr, nullptr); }), pdErrBadPageIndex);

  Doc att(tree, "rl_attachment.pdf");
  PDPage page = PDDocAcquirePage(att.doc, 0);
  ASSERT_EQ(PDPageGetNumAnnots(page), 1);
  PDAnnot annot = PDPageGetAnnot(page, 0);
  EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(annot)), "FileAttachment");
  ASFixedRect rect{};
  PDAnnotGetRect(annot, &rect);
  EXPECT_EQ(rect.left, Int32ToFixed(72));
  EXPECT_EQ(rect.bottom, Int32ToFixed(640));
  EXPECT_EQ(rect.right, Int32ToFixed(92));
  EXPECT_EQ(rect.top, Int32ToFixed(664));
  // Read again after its /Rect changed through the objects and through the annotation calls.
  CosArrayPut(CosDictGet(PDAnnotGetCosObj(annot), A("Rect")), 2, CosNewInteger(PDDocGetCosDoc(att.doc), false, 100));
  PDAnnotGetRect(annot, &rect);
  EXPECT_EQ(rect.right, Int32ToFixed(100));
  const ASFixedRect moved{Int32ToFixed(72), Int32ToFixed(664), Int32ToFixed(92), Int32ToFixed(600)};
  PDAnnotSetRect(annot, &moved);
  PDAnnotGetRect(annot, &rect);
  EXPECT_EQ(rect.right, Int32ToFixed(92));
  EXPECT_EQ(rect.bottom, Int32ToFixed(600));
  PDAnnotSetFlags(annot, pdAnnotPrint | pdAnnotLock);
  EXPECT_EQ(PDAnnotGetFlags(annot), static_cast<ASUns32>(pdAnnotPrint | pdAnnotLock));

  ASFixedRect r{Int32ToFixed(10), Int32ToFixed(30), Int32ToFixed(20), Int32ToFixed(10)};
  PDAnnot note = PDPageCreateAnnot(page, A("Square"), &r);
  PDPageAddAnnot(page, PDBeforeFirstPage, note);
  EXPECT_EQ(PDPageGetNumAnnots(page), 2);
  EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(PDPageGetAnnot(page, 0))), "Square");
  PDPageRemoveAnnot(page, 0);
  EXPECT_EQ(PDPageGetNumAnnots(page), 1);

  // Entries of /Annots that are no dictionaries are passed over: indexes count annotations only.
  CosObj annots = CosDictGet(PDPageGetCosObj(page), A("Annots"));
  ASSERT_EQ(CosObjGetType(annots), CosArray);
  CosArrayInsert(annots, 0, CosNewNull());
  CosArrayInsert(annots, 1, CosNewInteger(PDDocGetCosDoc(att.doc), false, 5));
  PDPageAddAnnot(page, 1000, PDPageCreateAnnot(page, A("Circle"), &r));  // past the end: appended
  EXPECT_EQ(PDPageGetNumAnnots(page), 2);
  EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(PDPageGetAnnot(page, 0))), "FileAttachment");
  const PDAnnot circle = PDPageGetAnnot(page, 1);
  EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(circle)), "Circle");
  EXPECT_EQ(PDPageGetAnnotIndex(page, circle), 1);
  EXPECT_EQ(PDPageGetAnnotIndex(page, note), -1);  // removed above
  EXPECT_EQ(HostErrorOf([&] { PDPageGetAnnot(page, 2); }), pdErrBadAnnot);
  EXPECT_EQ(HostErrorOf([&] { PDPageGetAnnot(page, -1); }), pdErrBadAnnot);
  EXPECT_FALSE(PDAnnotIsValid(PDAnnot{0, 0}));
  // Indexes follow edits made through the objects while the page is held: an annotation destroyed
  // (no change of the document), one inserted into /Annots.
  CosObjDestroy(PDAnnotGetCosObj(circle));
  EXPECT_EQ(PDPageGetNumAnnots(page), 1);
  const CosDoc cos = PDDocGetCosDoc(att.doc);
  CosObj square = CosNewDict(cos, true, 2);
  CosDictPut(square, A("Subtype"), CosNewName(cos, false, A("Square")));
  CosArrayInsert(annots, 0, square);
  EXPECT_EQ(PDPageGetNumAnnots(page), 2);
  EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(PDPageGetAnnot(page, 0))), "Square");
  EXPECT_EQ(host::AtomText(PDAnnotGetSubtype(PDPageGetAnnot(page, 1))), "FileAttachment");
  PDPageRelease(page);
}

TEST(PdfPages, InsertedPagesOutliveTheirSourceDocument) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_report_multiline.pdf");
  CopyFixture(tree, "qpdf_enc_aes_128.pdf");
  PDDoc target = PDDocCreate();
  {
    // An encrypted source, closed before the target is written: its streams are read at the save.
    struct Auth {
      static ASBool Proc(PDDoc doc) { return PDDocAuthorize(doc, pdPermAll, const_cast<char*>("user")) != 0; }
    };
    Doc source(tree, "qpdf_enc_aes_128.pdf", Auth::Proc);
    PDDocInsertPages(target, PDBeforeFirstPage, source.doc, 0, PDAllPages, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
    CosObj info = CosDocGetInfoDict(PDDocGetCosDoc(source.doc));
    CosDictPut(CosDocGetRoot(PDDocGetCosDoc(target)), A("OldInfo"), CosObjCopy(info, PDDocGetCosDoc(target), 1));
    // A stream copied through the objects brings its data along too.
    PDPage first = PDDocAcquirePage(source.doc, 0);
    CosObj contents = CosDictGet(PDPageGetCosObj(first), A("Contents"));
    if (CosObjGetType(contents) == CosArray) contents = CosArrayGet(contents, 0);
    ASSERT_EQ(CosObjGetType(contents), CosStream);
    CosDictPut(CosDocGetRoot(PDDocGetCosDoc(target)), A("OldContent"), CosObjCopy(contents, PDDocGetCosDoc(target), 1));
    PDPageRelease(first);
  }
  Path out(tree.WindowsW("from-closed.pdf"));
  PDDocSave(target, PDSaveFull | PDSaveCollectGarbage, out.name, nullptr, nullptr, nullptr);
  PDDocClose(target);
  ASSERT_TRUE(QpdfCheck(tree.Linux("from-closed.pdf")));
  qvtest::ProgramRun text = qvtest::RunProgram({"pdftotext", tree.Linux("from-closed.pdf"), "-"});
  EXPECT_NE(text.output.find("RPT000103"), std::string::npos);
  // The copied stream is the first page's content as qpdf reads it from the source.
  QPDF saved;
  saved.processFile(tree.Linux("from-closed.pdf").c_str());
  QPDFObjectHandle copied = saved.getRoot().getKey("/OldContent");
  ASSERT_TRUE(copied.isStream());
  auto data = copied.getStreamData(qpdf_dl_generalized);
  const std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  QPDF source;
  source.processFile(tree.Linux("qpdf_enc_aes_128.pdf").c_str(), "user");
  QPDFObjectHandle firstPage = source.getAllPages().at(0);
  QPDFObjectHandle original = firstPage.getKey("/Contents");
  if (original.isArray()) original = original.getArrayItem(0);
  auto expected = original.getStreamData(qpdf_dl_generalized);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected->getBuffer()), expected->getSize()));
}

namespace {

struct LinkTarget {
  ASInt32 page = -2;
  ASAtom fit = ASAtomNull;
};

// The first GoTo link of page `pageIndex`, resolved against `against`.
LinkTarget ResolveLink(PDDoc doc, ASInt32 pageIndex, PDDoc against) {
  PDPage page = PDDocAcquirePage(doc, pageIndex);
  LinkTarget target;
  for (ASInt32 i = 0; i < PDPageGetNumAnnots(page); ++i) {
    PDAnnot annot = PDPageGetAnnot(page, i);
    if (host::AtomText(PDAnnotGetSubtype(annot)) != "Link") continue;
    PDAction action = PDLinkAnnotGetAction(annot);
    if (!PDActionIsValid(action) || host::AtomText(PDActionGetSubtype(action)) != "GoTo") continue;
    PDViewDestination dest = PDViewDestResolve(PDActionGetDest(action), against);
    if (PDViewDestIsValid(dest)) PDViewDestGetAttr(dest, &target.page, &target.fit, nullptr, nullptr);
    break;
  }
  PDPageRelease(page);
  return target;
}

}  // namespace

// The split rewrites copied links by what they named in their source, also pages it did not copy.
TEST(PdfPages, CopiedDestinationsResolveAgainstTheirSource) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_outlines_labels.pdf");  // page 2 links to a page by an explicit destination
  CopyFixture(tree, "cairo_truetype_links.pdf");  // page 1 links to page 2 by the name "results"
  struct Case {
    const char* file;
    ASInt32 linkPage;
    std::vector<ASInt32> inserted;  // source pages copied, in this order
  };
  const Case cases[] = {
      {"rl_outlines_labels.pdf", 1, {1}},
      {"rl_outlines_labels.pdf", 1, {1, 2, 3, 4, 5, 6}},
      {"rl_outlines_labels.pdf", 1, {1, 1}},  // the second copy comes from a fresh reading of the source
      {"cairo_truetype_links.pdf", 0, {0}},
      {"cairo_truetype_links.pdf", 0, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " pages " + std::to_string(c.inserted.size()));
    Doc source(tree, c.file);
    const LinkTarget original = ResolveLink(source.doc, c.linkPage, source.doc);
    ASSERT_GE(original.page, 0);
    PDDoc target = PDDocCreate();
    for (ASInt32 page : c.inserted) {
      PDDocInsertPages(target, PDLastPage, source.doc, page, 1, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
    }
    for (ASInt32 i = 0; i < PDDocGetNumPages(target); ++i) {
      if (c.inserted[static_cast<size_t>(i)] != c.linkPage) continue;
      const LinkTarget inSource = ResolveLink(target, i, source.doc);
      EXPECT_EQ(inSource.page, original.page);
      EXPECT_EQ(inSource.fit, original.fit);
    }
    // In the target an explicit destination to a page left behind leads nowhere.
    if (c.inserted.size() == 1 && std::string(c.file) == "rl_outlines_labels.pdf") {
      EXPECT_EQ(ResolveLink(target, 0, target).page, -2);
    }
    // A document the destination did not come from refuses it.
    Doc other(tree, "cairo_truetype_links.pdf");
    if (std::string(c.file) == "rl_outlines_labels.pdf") {
      EXPECT_EQ(HostErrorOf([&] { ResolveLink(target, 0, other.doc); }), cosErrDocMismatch);
    }
    PDDocClose(target);
  }
}

TEST(PdfPages, AnnotationIndexesFollowAddsAndRemovesThroughThePage) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_attachment.pdf");
  Doc d(tree, "rl_attachment.pdf");
  PDPage page = PDDocAcquirePage(d.doc, 0);
  const ASFixedRect kSmallRect{Int32ToFixed(10), Int32ToFixed(30), Int32ToFixed(20), Int32ToFixed(10)};
  const CosObj annots = [&] {
    PDPageAddAnnot(page, -2, PDPageCreateAnnot(page, A("Square"), &kSmallRect));  // makes sure /Annots exists
    return CosDictGet(PDPageGetCosObj(page), A("Annots"));
  }();
  // What the page lists, by subtype, and what /Annots holds: the two must agree after every step.
  auto listed = [&] {
    std::string s;
    for (ASInt32 i = 0; i < PDPageGetNumAnnots(page); ++i) s += host::AtomText(PDAnnotGetSubtype(PDPageGetAnnot(page, i))) + " ";
    return s;
  };
  auto held = [&] {
    std::string s;
    for (ASTArraySize i = 0; i < CosArrayLength(annots); ++i) {
      s += host::AtomText(CosNameValue(CosDictGet(CosArrayGet(annots, i), A("Subtype")))) + " ";
    }
    return s;
  };
  struct Step {
    const char* add;  // a subtype to add after `at`, or null to remove the annotation at `at`
    ASInt32 at;
    const char* expected;
  };
  const Step steps[] = {
      {"Circle", PDBeforeFirstPage, "Circle FileAttachment Square "},
      {"Line", 0, "Circle Line FileAttachment Square "},
      {"Ink", 1000, "Circle Line FileAttachment Square Ink "},
      {nullptr, 2, "Circle Line Square Ink "},
      {"Text", 3, "Circle Line Square Ink Text "},
      {nullptr, 0, "Line Square Ink Text "},
      {nullptr, 3, "Line Square Ink "},
  };
  for (const Step& step : steps) {
    if (step.add) {
      PDPageAddAnnot(page, step.at, PDPageCreateAnnot(page, A(step.add), &kSmallRect));
    } else {
      PDPageRemoveAnnot(page, step.at);
    }
    EXPECT_EQ(listed(), step.expected);
    EXPECT_EQ(held(), step.expected);
  }
  // An annotation listed twice goes entirely.
  CosArrayInsert(annots, 0, CosArrayGet(annots, 1));
  EXPECT_EQ(listed(), "Square Line Square Ink ");
  PDPageRemoveAnnot(page, 0);
  EXPECT_EQ(listed(), "Line Ink ");
  PDPageAddAnnot(page, 0, PDPageCreateAnnot(page, A("Circle"), &kSmallRect));
  EXPECT_EQ(listed(), "Line Circle Ink ");
  EXPECT_EQ(held(), "Line Circle Ink ");
  PDPageRelease(page);
}
