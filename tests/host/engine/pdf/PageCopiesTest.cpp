// Pages copied between documents: annotations, form fields, links and named destinations follow the
// copies; pages replaced in place keep what leads to them.
#include <memory>

#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/core/Error.h"
#include "host/engine/pdf/CosObjects.h"
#include "host/engine/pdf/Destinations.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/NameTrees.h"
#include "host/engine/pdf/PageOps.h"
#include "host/engine/pdf/PageTree.h"

namespace pdf = host::pdf;

namespace {

QPDFObjectHandle Parse(const std::string& text) { return QPDFObjectHandle::parse(text); }

QPDFObjectHandle Dest(QPDFObjectHandle page) {
  QPDFObjectHandle a = QPDFObjectHandle::newArray();
  a.appendItem(page);
  a.appendItem(QPDFObjectHandle::newName("/Fit"));
  return a;
}

// Four pages, each showing "(page N)" in its content. Page 0 links to page 3 and, by the name "two",
// to page 1, and holds the widget of the text field "name"; page 3 links back to page 0.
std::shared_ptr<QPDF> MakeSource(bool withForm = true) {
  auto q = std::make_shared<QPDF>();
  q->emptyPDF();
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle page = q->makeIndirectObject(Parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
    page.replaceKey("/Contents", q->newStream("(page " + std::to_string(i) + ") Tj"));
    q->addPage(page, false);
  }
  auto pages = q->getAllPages();
  QPDFObjectHandle toLast = q->makeIndirectObject(Parse("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"));
  toLast.replaceKey("/Dest", Dest(pages[3]));
  QPDFObjectHandle byName = q->makeIndirectObject(
      Parse("<< /Type /Annot /Subtype /Link /Rect [0 10 10 20] /A << /S /GoTo /D (two) >> >>"));
  QPDFObjectHandle widget = q->makeIndirectObject(
      Parse("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [20 20 80 40] >>"));
  widget.replaceKey("/P", pages[0]);
  pages[0].replaceKey("/Annots", QPDFObjectHandle::newArray({toLast, byName, widget}));
  QPDFObjectHandle back = q->makeIndirectObject(Parse("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"));
  back.replaceKey("/Dest", Dest(pages[0]));
  QPDFObjectHandle note = q->makeIndirectObject(Parse("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>"));
  pages[3].replaceKey("/Annots", QPDFObjectHandle::newArray({back, note}));
  if (withForm) {
    q->getRoot().replaceKey("/AcroForm", QPDFObjectHandle::newDictionary({{"/Fields", QPDFObjectHandle::newArray({widget})}}));
  }
  pdf::NameTreePut(pdf::MakeNameTree(*q, "Dests"), "two", Dest(pages[1]));
  return q;
}

class PageCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf::Load(m_source, MakeSource());
    auto q = std::make_shared<QPDF>();
    q->emptyPDF();
    q->addPage(q->makeIndirectObject(Parse("<< /Type /Page /MediaBox [0 0 100 100] >>")), false);
    pdf::Load(m_target, q);
  }
  QPDFObjectHandle Page(int i) { return pdf::PageAt(m_target, i); }
  QPDFObjectHandle Annot(int page, int i) { return Page(page).getKey("/Annots").getArrayItem(i); }
  std::string Content(int page) {
    auto data = Page(page).getKey("/Contents").getStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  int NamedPage(const std::string& name) {
    pdf::ViewDest view;
    QPDFObjectHandle array = pdf::ResolveDestination(m_target, QPDFObjectHandle::newString(name));
    return pdf::ReadViewDest(m_target, array, view) ? view.page : -100;
  }

  pdf::Document m_source, m_target;
};

TEST_F(PageCopies, LinksFieldsAndNamesFollowTheCopiesInAnyOrder) {
  pdf::InsertPages(m_target, PDLastPage, m_source, 0, PDAllPages);
  ASSERT_EQ(pdf::Pages(m_target).size(), 5u);
  EXPECT_EQ(Content(4), "(page 3) Tj");
  // Page 0's link leads to page 3, copied after it; page 3's link leads back.
  EXPECT_EQ(Annot(1, 0).getKey("/Dest").getArrayItem(0).getObjGen(), Page(4).getObjGen());
  EXPECT_EQ(Annot(4, 0).getKey("/Dest").getArrayItem(0).getObjGen(), Page(1).getObjGen());
  QPDFObjectHandle widget = Annot(1, 2);
  EXPECT_EQ(widget.getKey("/P").getObjGen(), Page(1).getObjGen());
  QPDFObjectHandle fields = m_target.Qpdf().getRoot().getKey("/AcroForm").getKey("/Fields");
  ASSERT_TRUE(fields.isArray());
  ASSERT_EQ(fields.getArrayNItems(), 1);
  EXPECT_EQ(fields.getArrayItem(0).getObjGen(), widget.getObjGen());
  EXPECT_EQ(NamedPage("two"), 2);
  EXPECT_EQ(pdf::PageNumberOf(m_source, pdf::PageAt(m_source, 3)), 3);  // the source keeps its pages
}

TEST_F(PageCopies, ReferencesToPagesLeftBehindBecomeNull) {
  pdf::InsertPages(m_target, PDBeforeFirstPage, m_source, 0, 1);
  ASSERT_EQ(pdf::Pages(m_target).size(), 2u);
  EXPECT_TRUE(Annot(0, 0).getKey("/Dest").getArrayItem(0).isNull());
  EXPECT_EQ(NamedPage("two"), -100);  // its page stayed behind, so the name does not come along
  // The source's own link still leads to its own page 3.
  EXPECT_EQ(pdf::PageAt(m_source, 0).getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(),
            pdf::PageAt(m_source, 3).getObjGen());
}

TEST_F(PageCopies, PagesInsertedTwiceAreTwoCopies) {
  pdf::InsertPages(m_target, PDLastPage, m_source, 0, 2);
  pdf::InsertPages(m_target, PDLastPage, m_source, 0, 2);
  ASSERT_EQ(pdf::Pages(m_target).size(), 5u);
  EXPECT_NE(Page(1).getObjGen(), Page(3).getObjGen());
  EXPECT_NE(Annot(1, 2).getObjGen(), Annot(3, 2).getObjGen());
  EXPECT_EQ(Annot(1, 2).getKey("/P").getObjGen(), Page(1).getObjGen());
  EXPECT_EQ(Annot(3, 2).getKey("/P").getObjGen(), Page(3).getObjGen());
  EXPECT_EQ(Content(3), "(page 0) Tj");
  // Both widgets are fields of the form, the second renamed so the two stay apart.
  QPDFObjectHandle fields = m_target.Qpdf().getRoot().getKey("/AcroForm").getKey("/Fields");
  ASSERT_EQ(fields.getArrayNItems(), 2);
  EXPECT_NE(fields.getArrayItem(0).getKey("/T").getUTF8Value(), fields.getArrayItem(1).getKey("/T").getUTF8Value());
  // The name "two" is taken by the first copy; the second copy's action gets its own page.
  EXPECT_EQ(NamedPage("two"), 2);
  QPDFObjectHandle d = Annot(3, 1).getKey("/A").getKey("/D");
  ASSERT_TRUE(d.isArray());
  EXPECT_EQ(d.getArrayItem(0).getObjGen(), Page(4).getObjGen());
  EXPECT_TRUE(Annot(1, 1).getKey("/A").getKey("/D").isString());

  // A document's own pages, inserted into itself.
  pdf::InsertPages(m_source, PDLastPage, m_source, 3, 1);
  ASSERT_EQ(pdf::Pages(m_source).size(), 5u);
  EXPECT_NE(pdf::PageAt(m_source, 4).getObjGen(), pdf::PageAt(m_source, 3).getObjGen());
}

// The page list kept across insertions (grown in place when pages are appended) is the one a fresh
// reading of the tree gives, with every page's index, also after pages go to the front or the middle.
TEST_F(PageCopies, PageListAfterEachInsertionIsTheTreeAsReadAfresh) {
  struct Step {
    ASInt32 after, start, count;
  };
  const Step steps[] = {{PDLastPage, 0, 2}, {PDLastPage, 2, 2}, {PDBeforeFirstPage, 3, 1}, {1, 0, 3}, {PDLastPage, 0, PDAllPages}};
  size_t expected = 1;
  for (const Step& step : steps) {
    pdf::InsertPages(m_target, step.after, m_source, step.start, step.count);
    expected += static_cast<size_t>(step.count == PDAllPages ? 4 : step.count);
    const std::vector<QPDFObjectHandle> kept = pdf::Pages(m_target);
    ASSERT_EQ(kept.size(), expected);
    EXPECT_EQ(pdf::PageCount(m_target), static_cast<ASInt32>(expected));
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(pdf::PageNumberOf(m_target, kept[i]), static_cast<ASInt32>(i));
    pdf::RefreshPages(m_target);
    const std::vector<QPDFObjectHandle>& fresh = pdf::Pages(m_target);
    ASSERT_EQ(fresh.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(fresh[i].getObjGen(), kept[i].getObjGen()) << "page " << i;
  }
  // A document's own pages appended to it.
  pdf::Pages(m_source);
  pdf::InsertPages(m_source, PDLastPage, m_source, 0, 2);
  const std::vector<QPDFObjectHandle> own = pdf::Pages(m_source);
  ASSERT_EQ(own.size(), 6u);
  EXPECT_EQ(pdf::PageNumberOf(m_source, own[5]), 5);
  pdf::RefreshPages(m_source);
  EXPECT_EQ(pdf::Pages(m_source)[5].getObjGen(), own[5].getObjGen());
}

// A page-tree node where an annotation, a field's parent or a copied object belongs (a damaged or hostile
// file): QPDF copies no node and leaves an empty handle in the copies, which crashes it when the document
// closes. The node comes as null, and what stands beside it comes as before.
TEST_F(PageCopies, PageTreeNodesWhereAnnotationsBelongCopyAsNull) {
  for (bool withForm : {false, true}) {
    SCOPED_TRACE(withForm ? "with a form" : "without a form");
    auto q = MakeSource(withForm);
    QPDFObjectHandle node = q->getRoot().getKey("/Pages");
    QPDFObjectHandle first = q->getAllPages()[0];
    first.getKey("/Annots").appendItem(node);
    first.getKey("/Annots").getArrayItem(2).replaceKey("/Parent", node);  // the widget's field parent
    pdf::Document source, target;
    pdf::Load(source, q);
    pdf::LoadEmpty(target);
    pdf::InsertPages(target, PDLastPage, source, 0, PDAllPages);
    QPDFObjectHandle annots = pdf::PageAt(target, 0).getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    for (const QPDFObjectHandle& item : annots.getArrayAsVector()) EXPECT_TRUE(item.isInitialized());
    ASSERT_EQ(annots.getArrayNItems(), 4);
    EXPECT_TRUE(annots.getArrayItem(3).isNull());
    EXPECT_EQ(annots.getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(), pdf::PageAt(target, 3).getObjGen());
    EXPECT_TRUE(annots.getArrayItem(2).getKey("/Parent").isNull());

    // A node asked for by itself, then an object that refers to it.
    EXPECT_TRUE(pdf::CopyForeignObject(target.Qpdf(), node).isNull());
    QPDFObjectHandle holder = q->makeIndirectObject(QPDFObjectHandle::newDictionary({{"/Node", node}}));
    QPDFObjectHandle copy = pdf::CopyForeignObject(target.Qpdf(), holder);
    ASSERT_TRUE(copy.getKey("/Node").isInitialized());
    EXPECT_TRUE(copy.getKey("/Node").isNull());

    QPDFWriter writer(target.Qpdf());
    writer.setOutputMemory();
    writer.write();
    EXPECT_GT(writer.getBufferSharedPointer()->getSize(), 0u);
  }
}

TEST_F(PageCopies, ReplacedPagesKeepTheirAnnotationsAndIdentity) {
  pdf::InsertPages(m_target, PDLastPage, m_source, 0, 1);
  QPDFObjectHandle kept = Page(1);
  pdf::ReplacePages(m_target, 1, m_source, 3, 1, true);
  EXPECT_EQ(Page(1).getObjGen(), kept.getObjGen());
  EXPECT_EQ(Content(1), "(page 3) Tj");
  QPDFObjectHandle annots = Page(1).getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 4);  // its three, plus the source's text note
  EXPECT_EQ(annots.getArrayItem(3).getKey("/Subtype").getName(), "/Text");
  EXPECT_EQ(annots.getArrayItem(3).getKey("/P").getObjGen(), kept.getObjGen());

  auto code = [](auto&& work) {
    try {
      work();
    } catch (const host::Error& e) {
      return e.Code();
    }
    return ASErrorCode(0);
  };
  EXPECT_EQ(code([&] { pdf::ReplacePages(m_target, 1, m_source, 0, 2, false); }), pdErrBadPageIndex);
  EXPECT_EQ(code([&] { pdf::InsertPages(m_target, 5, m_source, 0, 1); }), pdErrBadPageIndex);
  EXPECT_EQ(code([&] { pdf::InsertPages(m_target, 0, m_source, 2, 3); }), pdErrBadPageIndex);
}

// A source without a form: its annotations come as they are, each once, and still lead to the copies
// (or to null, for pages left behind). A new document keeps QPDF's warnings about them to itself.
TEST_F(PageCopies, AnnotationsOfADocumentWithoutAFormFollowTheCopies) {
  pdf::Document plain, fresh;
  pdf::Load(plain, MakeSource(false));
  pdf::LoadEmpty(fresh);
  testing::internal::CaptureStderr();
  pdf::InsertPages(m_target, PDLastPage, plain, 0, PDAllPages);
  // The form's helper, taking the second form's fields, finds the widget that came without one.
  pdf::InsertPages(fresh, PDLastPage, m_source, 0, PDAllPages);
  pdf::InsertPages(fresh, PDLastPage, plain, 0, PDAllPages);
  pdf::InsertPages(fresh, PDLastPage, m_source, 0, PDAllPages);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(pdf::Pages(m_target).size(), 5u);
  ASSERT_EQ(Page(1).getKey("/Annots").getArrayNItems(), 3);
  EXPECT_EQ(Annot(1, 0).getKey("/Dest").getArrayItem(0).getObjGen(), Page(4).getObjGen());
  EXPECT_EQ(Annot(4, 0).getKey("/Dest").getArrayItem(0).getObjGen(), Page(1).getObjGen());
  EXPECT_EQ(Annot(1, 2).getKey("/P").getObjGen(), Page(1).getObjGen());
  EXPECT_EQ(Annot(1, 2).getKey("/T").getUTF8Value(), "name");
  EXPECT_FALSE(m_target.Qpdf().getRoot().getKey("/AcroForm").isDictionary());
  EXPECT_EQ(NamedPage("two"), 2);
  // The copies are the target's own objects, not the source's.
  EXPECT_NE(&Annot(1, 0).getQPDF(), &plain.Qpdf());

  pdf::Document partial;
  auto q = std::make_shared<QPDF>();
  q->emptyPDF();
  pdf::Load(partial, q);
  pdf::InsertPages(partial, PDLastPage, plain, 0, 1);
  QPDFObjectHandle first = pdf::PageAt(partial, 0).getKey("/Annots").getArrayItem(0);
  EXPECT_TRUE(first.getKey("/Dest").getArrayItem(0).isNull());
}

}  // namespace
