// The document wrapper over host views: what a view holds of its document, what the wrapper bound to a
// view or to the active view undoes (nothing), the views the wrapper opens and their titles.
#include "document/AcrobatDoc.h"

#include "DocumentHost.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "host/api/pdf/DocHandles.h"
#include "host/ui/DocViews.h"
#include "platform/hostapi/HostFrame.h"

namespace {

class DocumentViews : public DocumentHost {
 protected:
  void SetUp() override {
    Copy("rl_report_multiline.pdf", "a.pdf");
    Copy("rl_report_multiline.pdf", "b.pdf");
    m_before = host::LiveDocumentCount();
  }
  void TearDown() override {
    host::ui::CloseAllViews();
    EXPECT_EQ(host::LiveDocumentCount(), m_before);
  }

  PDDoc OpenRaw(const std::string& name) {
    ASPathName path = CreateTextPathName(W(name));
    PDDoc doc = PDDocOpen(path, ASGetDefaultFileSys(), nullptr, true);
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    return doc;
  }
  AVDoc OpenFileView(const std::string& name) {
    ASPathName path = CreateTextPathName(W(name));
    AVDoc view = AVDocOpenFromFile(path, ASGetDefaultFileSys(), nullptr);
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    return view;
  }
  static CStringW Title(AVDoc view) {
    ASText text = ASTextNew();
    AVDocGetTitle(view, text);
    CStringW title;
    ASTextToStringW(title, text);
    ASTextDestroy(text);
    return title;
  }

  size_t m_before = 0;
};

TEST_F(DocumentViews, AViewHoldsItsDocumentAndAWrapperOnTheViewUndoesNothing) {
  // A view on a document somebody else opened holds a count; closing the view gives it back.
  PDDoc doc = OpenRaw("a.pdf");
  ASSERT_NE(doc, nullptr);
  AVDoc onDoc = AVDocOpenFromPDDoc(doc, nullptr);
  ASSERT_NE(onDoc, nullptr);
  EXPECT_EQ(host::DocumentReferences(doc), 2);
  EXPECT_EQ(AVDocFromPDDoc(doc), onDoc);
  EXPECT_EQ(Title(onDoc), u"a.pdf");

  // A view that opened its file closes it with the view.
  AVDoc fromFile = OpenFileView("b.pdf");
  ASSERT_NE(fromFile, nullptr);
  PDDoc fileDoc = AVDocGetPDDoc(fromFile);
  EXPECT_EQ(host::DocumentReferences(fileDoc), 1);
  EXPECT_EQ(host::LiveDocumentCount(), m_before + 2);

  for (AVDoc view : {onDoc, fromFile}) {
    PDDoc viewDoc = AVDocGetPDDoc(view);
    const int refs = host::DocumentReferences(viewDoc);
    {
      CAcrobatDoc wrapper(view);
      EXPECT_EQ(wrapper.m_pdDoc, viewDoc);
      EXPECT_TRUE(wrapper.m_bAttached);
      EXPECT_FALSE(wrapper.m_bOwned || wrapper.m_bAcquired);
      EXPECT_EQ(wrapper.GetNumPages(), 3);
      wrapper.Close();  // nothing of its own to undo
      EXPECT_EQ(host::DocumentReferences(viewDoc), refs);
    }
    EXPECT_EQ(host::DocumentReferences(viewDoc), refs);
  }

  // AttachView first closes what the object owned and resets it as a new object.
  {
    CAcrobatDoc wrapper;
    ASSERT_TRUE(wrapper.OpenW(W("a.pdf")));
    EXPECT_EQ(host::LiveDocumentCount(), m_before + 3);
    wrapper.m_nSaveFlags = 0x01;
    int userData = 0;
    wrapper.m_pMessageCallbackData = &userData;
    EXPECT_TRUE(wrapper.AttachView(fromFile));
    EXPECT_EQ(host::LiveDocumentCount(), m_before + 2);
    EXPECT_EQ(wrapper.m_pdDoc, fileDoc);
    EXPECT_TRUE(wrapper.m_bAttached);
    EXPECT_FALSE(wrapper.m_bOwned || wrapper.m_bAcquired);
    EXPECT_EQ(wrapper.m_nSaveFlags, 0x25);
    EXPECT_EQ(wrapper.m_pMessageCallbackData, nullptr);
  }
  EXPECT_EQ(host::DocumentReferences(fileDoc), 1);

  EXPECT_TRUE(AVDocClose(fromFile, true));
  EXPECT_EQ(host::LiveDocumentCount(), m_before + 1);
  EXPECT_TRUE(AVDocClose(onDoc, true));
  EXPECT_EQ(host::DocumentReferences(doc), 1);
  EXPECT_EQ(AVDocFromPDDoc(doc), nullptr);
  PDDocClose(doc);

  // A closed view is refused, not read.
  bool raised = false;
  DURING
    AVDocGetPDDoc(onDoc);
  HANDLER
    raised = true;
  END_HANDLER
  EXPECT_TRUE(raised);
}

TEST_F(DocumentViews, TheActiveDocumentIsTheLastOpenedViewsUntilItCloses) {
  EXPECT_EQ(GetActivePDDoc(), nullptr);
  AVDoc first = OpenFileView("a.pdf");
  AVDoc second = OpenFileView("b.pdf");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(GetActivePDDoc(), AVDocGetPDDoc(second));
  {
    CAcrobatDoc active(true);
    EXPECT_EQ(active.m_pdDoc, AVDocGetPDDoc(second));
    EXPECT_TRUE(active.m_bAttached);
    EXPECT_FALSE(active.m_bOwned || active.m_bAcquired);
  }
  EXPECT_EQ(host::LiveDocumentCount(), m_before + 2);  // the wrapper closed nothing

  // An open on the active wrapper makes the new document its own, and leaves the view's alone.
  {
    CAcrobatDoc active(true);
    ASSERT_TRUE(active.OpenW(W("a.pdf")));
    EXPECT_FALSE(active.m_bAttached);
    EXPECT_EQ(host::LiveDocumentCount(), m_before + 3);
  }
  EXPECT_EQ(host::LiveDocumentCount(), m_before + 2);

  AVDocClose(second, true);
  EXPECT_EQ(GetActivePDDoc(), AVDocGetPDDoc(first));
  AVDocClose(first, true);
  EXPECT_EQ(GetActivePDDoc(), nullptr);
  CAcrobatDoc none(true);
  EXPECT_EQ(none.m_pdDoc, nullptr);
  EXPECT_FALSE(none.m_bAttached);
}

TEST_F(DocumentViews, OpenViewTitlesAreUniqueAmongTheOpenViews) {
  CAcrobatDoc empty;
  EXPECT_EQ(empty.OpenView(u"Report"), nullptr);
  EXPECT_EQ(host::ui::OpenViewCount(), 0u);

  PDDoc other = nullptr;
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W("a.pdf")));
    AVDoc v1 = doc.OpenView(u"Report");
    AVDoc v2 = doc.OpenView(u"Report");
    AVDoc v3 = doc.OpenView(u"report");  // titles compare without regard to case
    ASSERT_TRUE(v1 && v2 && v3);
    EXPECT_EQ(Title(v1), u"Report.pdf");
    EXPECT_EQ(Title(v2), u"Report (1).pdf");
    EXPECT_EQ(Title(v3), u"report (2).pdf");
    EXPECT_EQ(AVDocGetPDDoc(v3), doc.m_pdDoc);
    EXPECT_EQ(host::DocumentReferences(doc.m_pdDoc), 4);
    EXPECT_EQ(GetActivePDDoc(), doc.m_pdDoc);

    // A freed title can be given again.
    AVDocClose(v1, true);
    AVDoc again = doc.OpenView(u"Report");
    EXPECT_EQ(Title(again), u"Report.pdf");
    other = doc.m_pdDoc;
  }
  // The wrapper closed its own count; the views keep the document until the last of them closes.
  EXPECT_EQ(host::DocumentReferences(other), 3);
  EXPECT_EQ(host::LiveDocumentCount(), m_before + 1);
  host::ui::CloseAllViews();
  EXPECT_EQ(host::LiveDocumentCount(), m_before);
}

// The view enumeration's procedure hands every view on to the host's two calls and never stops the walk.
TEST_F(DocumentViews, ViewEnumProcPassesEveryViewOn) {
  AVDoc a = OpenFileView("a.pdf");
  AVDoc b = OpenFileView("b.pdf");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  host::ui::UnsettledCallLog().clear();
  int data = 0;
  AVAppEnumDocs(&ViewEnumProc, &data);
  EXPECT_EQ(host::ui::UnsettledCallLog(),
            (std::vector<std::string>{"AVDocUnsettledCall50 a.pdf", "AVAppUnsettledCall483 0", "AVDocUnsettledCall50 b.pdf",
                                      "AVAppUnsettledCall483 0"}));
  host::ui::UnsettledCallLog().clear();
}

}  // namespace
