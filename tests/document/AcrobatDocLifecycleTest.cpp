// The ownership contract of the document wrapper, counted in the host's document engine: what each way of
// binding opens, acquires, releases and closes; failed opens; the message log; the progress monitor.
#include "document/AcrobatDoc.h"

#include <functional>

#include "DocumentHost.h"
#include "foundation/HostPaths.h"
#include "host/api/pdf/DocHandles.h"
#include "platform/hostapi/HostFrame.h"

namespace {

class AcrobatDocLifecycle : public DocumentHost {
 protected:
  void SetUp() override { Copy("rl_report_multiline.pdf", "a.pdf"); }

  // A document opened by the test itself, as a caller that owns it would.
  PDDoc OpenRaw(const std::string& name) {
    ASPathName path = CreateTextPathName(W(name));
    PDDoc doc = PDDocOpen(path, ASGetDefaultFileSys(), nullptr, true);
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    return doc;
  }
};

// One row of the ownership table: how the wrapper is bound to a document the test opened beforehand, and
// what is left of that document once the wrapper is gone.
struct BindingCase {
  const char* how;
  std::function<void(CAcrobatDoc*&, PDDoc)> bind;
  int refsLeft;  // 0: the wrapper closed it
};

TEST_F(AcrobatDocLifecycle, OwnershipTableDecidesWhatTheWrapperUndoes) {
  const std::vector<BindingCase> cases = {
      {"PDDoc constructor, not attached", [](CAcrobatDoc*& d, PDDoc doc) { d = new CAcrobatDoc(doc, false); }, 1},
      {"PDDoc constructor, attached", [](CAcrobatDoc*& d, PDDoc doc) { d = new CAcrobatDoc(doc, true); }, 1},
      {"PDDoc constructor, then Acquire", [](CAcrobatDoc*& d, PDDoc doc) {
         d = new CAcrobatDoc(doc, false);
         EXPECT_TRUE(d->Acquire());
         EXPECT_TRUE(d->Acquire());  // a second call takes no second count
         EXPECT_EQ(host::DocumentReferences(doc), 2);
       }, 1},
      {"Attach, not attached", [](CAcrobatDoc*& d, PDDoc doc) {
         d = new CAcrobatDoc(false);
         EXPECT_TRUE(d->Attach(doc, false));
       }, 0},
      {"Attach, attached", [](CAcrobatDoc*& d, PDDoc doc) {
         d = new CAcrobatDoc(false);
         EXPECT_TRUE(d->Attach(doc, true));
       }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const size_t before = host::LiveDocumentCount();
    PDDoc doc = OpenRaw("a.pdf");
    ASSERT_NE(doc, nullptr);
    CAcrobatDoc* wrapper = nullptr;
    c.bind(wrapper, doc);
    EXPECT_EQ(wrapper->m_pdDoc, doc);
    EXPECT_EQ(wrapper->GetNumPages(), 3);
    delete wrapper;
    EXPECT_EQ(host::DocumentReferences(doc), c.refsLeft);
    if (c.refsLeft > 0) PDDocClose(doc);
    EXPECT_EQ(host::LiveDocumentCount(), before);
  }
}

TEST_F(AcrobatDocLifecycle, OpenedAndCreatedDocumentsAreClosedOnceByTheirWrapper) {
  const size_t before = host::LiveDocumentCount();
  {
    CAcrobatDoc doc;
    EXPECT_EQ(doc.m_nSaveFlags, 0x25);
    ASSERT_TRUE(doc.OpenW(W("a.pdf")));
    EXPECT_TRUE(doc.m_bOwned);
    EXPECT_FALSE(doc.m_bAttached);
    PDDoc opened = doc.m_pdDoc;
    EXPECT_TRUE(doc.Acquire());  // owned: no extra count
    EXPECT_FALSE(doc.m_bAcquired);
    EXPECT_EQ(host::DocumentReferences(opened), 1);
    EXPECT_EQ(host::LiveDocumentCount(), before + 1);
    doc.Close();
    doc.Close();  // nothing left to close
    EXPECT_EQ(host::DocumentReferences(opened), 0);
    EXPECT_EQ(doc.m_pdDoc, nullptr);
    EXPECT_FALSE(doc.m_bOwned || doc.m_bAcquired);
    EXPECT_EQ(host::LiveDocumentCount(), before);

    EXPECT_TRUE(doc.CreateNew());
    EXPECT_TRUE(doc.m_bOwned);
    EXPECT_EQ(doc.GetNumPages(), 0);
    EXPECT_EQ(host::LiveDocumentCount(), before + 1);
  }
  EXPECT_EQ(host::LiveDocumentCount(), before);

  // Re-binding an owning object closes its document first, even when the new path does not exist.
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.Open(N("a.pdf")));
  EXPECT_FALSE(doc.OpenW(W("missing.pdf")));
  EXPECT_EQ(host::LiveDocumentCount(), before);
  EXPECT_EQ(doc.m_pdDoc, nullptr);
}

TEST_F(AcrobatDocLifecycle, ActiveDocumentWithoutViewsGivesAnEmptyUnattachedObject) {
  const size_t before = host::LiveDocumentCount();
  {
    CAcrobatDoc active(true);
    EXPECT_EQ(active.m_pdDoc, nullptr);
    EXPECT_FALSE(active.m_bAttached);
    EXPECT_EQ(active.GetNumPages(), 0);
    // An open on it clears the attached flag, so the destructor closes what it opened.
    ASSERT_TRUE(active.OpenW(W("a.pdf")));
    EXPECT_FALSE(active.m_bAttached);
  }
  EXPECT_EQ(host::LiveDocumentCount(), before);
}

TEST_F(AcrobatDocLifecycle, FailedOpensReturnFalseLogNothingAndLeaveNothingOpen) {
  m_tree.Write("text.pdf", "This is no PDF file at all.\n");
  Copy("qpdf_enc_aes_128.pdf", "locked.pdf");
  m_tree.Write("folder/x.txt", "");
  const size_t before = host::LiveDocumentCount();
  struct FailCase {
    const char* name;
    bool exists;
  };
  for (const FailCase& c : {FailCase{"missing.pdf", false}, FailCase{"text.pdf", true}, FailCase{"locked.pdf", true},
                            FailCase{"folder", true}}) {
    SCOPED_TRACE(c.name);
    PDDoc other = OpenRaw("a.pdf");
    // Attached to somebody else's document: a missing file keeps the flag, a real try clears it.
    CAcrobatDoc doc(other, true);
    EXPECT_FALSE(doc.OpenW(W(c.name)));
    EXPECT_EQ(doc.m_pdDoc, nullptr);
    EXPECT_FALSE(doc.m_bOwned);
    EXPECT_EQ(doc.m_bAttached, !c.exists);
    EXPECT_EQ(doc.m_arrMessages.GetSize(), 0);
    EXPECT_EQ(host::DocumentReferences(other), 1);
    PDDocClose(other);
    EXPECT_EQ(host::LiveDocumentCount(), before);
  }
  CAcrobatDoc doc;
  EXPECT_FALSE(doc.OpenPathName(nullptr));
  EXPECT_FALSE(doc.m_bOwned);
}

TEST_F(AcrobatDocLifecycle, LongPathsOpenThroughTheirExistingForm) {
  // Components of 100 characters: the whole path passes 260.
  const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(60, 'f') + ".pdf";
  Copy("rl_report_multiline.pdf", deep);
  ASSERT_GE(W(deep).GetLength(), 260);
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W(deep)));
  EXPECT_EQ(doc.GetNumPages(), 3);
}

TEST_F(AcrobatDocLifecycle, RelativeDocumentsOpenFromTheDocumentsFolder) {
  Copy("rl_report_multiline.pdf", "sub/b.pdf");
  CAcrobatDoc doc;
  CAcrobatDoc target;
  EXPECT_FALSE(doc.OpenRelativeDocument(u"sub/b.pdf", target));  // no document yet
  ASSERT_TRUE(doc.OpenW(W("a.pdf")));
  ASSERT_TRUE(doc.OpenRelativeDocument(u"sub//b.pdf", target));
  EXPECT_TRUE(target.m_bOwned);
  EXPECT_EQ(target.GetPathName(), W("sub/b.pdf"));
  CString name;
  target.GetFileName(name, true);
  EXPECT_EQ(name, "b.pdf");
  EXPECT_FALSE(doc.OpenRelativeDocument(u"sub/none.pdf", target));
  EXPECT_FALSE(target.m_bOwned);
}

struct Received {
  std::vector<std::u16string> messages;
};

int Collect(const CStringW& message, void* data) {
  static_cast<Received*>(data)->messages.push_back(message.Std());
  return 0;
}

TEST_F(AcrobatDocLifecycle, MessagesAreLoggedInOrderAndReachTheCallbackOnce) {
  CAcrobatDoc doc;
  doc.LogMessage("first");  // no callback: still logged
  Received received;
  doc.m_pfnMessageCallback = &Collect;
  doc.m_pMessageCallbackData = &received;
  doc.LogMessageW(u"second \u00e9");
  doc.LogMessage("third \xc3\xa9");
  doc.NotifyMessage("only notified");
  ASSERT_TRUE(doc.OpenW(W("a.pdf")));
  doc.Close();
  ASSERT_EQ(doc.m_arrMessages.GetSize(), 3);
  EXPECT_EQ(doc.m_arrMessages.GetAt(0), u"first");
  EXPECT_EQ(doc.m_arrMessages.GetAt(1), u"second \u00e9");
  EXPECT_EQ(doc.m_arrMessages.GetAt(2), u"third \u00e9");
  EXPECT_EQ(received.messages, (std::vector<std::u16string>{u"second \u00e9", u"third \u00e9", u"only notified"}));
}

TEST_F(AcrobatDocLifecycle, ProgressMonitorIsTheCallersOrTheHosts) {
  CAcrobatDoc doc;
  int marker = 0;
  doc.m_pProgressClientData = &marker;
  void* hostData = &marker;
  ASProgressMonitor hostMonitor = AVAppGetDocProgressMonitor(&hostData);
  EXPECT_EQ(doc.GetProgressMonitor(), hostMonitor);
  EXPECT_EQ(doc.m_pProgressClientData, hostData);  // filled from the host

  ASProgressMonitorRec own{};
  own.size = sizeof own;
  doc.m_pProgressMonitor = &own;
  doc.m_pProgressClientData = &marker;
  EXPECT_EQ(doc.GetProgressMonitor(), &own);
  EXPECT_EQ(doc.m_pProgressClientData, &marker);
}

TEST_F(AcrobatDocLifecycle, HostExceptionsOutsideFramesReachTheCaller) {
  // Close runs no frame of its own: a stale handle raises to the caller's frame.
  PDDoc doc = OpenRaw("a.pdf");
  CAcrobatDoc wrapper(false);
  wrapper.Attach(doc, false);
  PDDocClose(doc);  // closed behind the wrapper's back
  ASErrorCode caught = 0;
  DURING
    wrapper.Close();
  HANDLER
    caught = ERRORCODE;
  END_HANDLER
  EXPECT_EQ(caught, pdErrDocClosed);
  EXPECT_EQ(wrapper.m_pdDoc, nullptr);
  wrapper.Close();  // and never tries that close again

  // The destructor does not let such an exception end the program.
  PDDoc again = OpenRaw("a.pdf");
  {
    CAcrobatDoc owner(false);
    owner.Attach(again, false);
    PDDocClose(again);
  }
  SUCCEED();
}

}  // namespace
