// The trace handlers registered with the host's notifications of views and saves, on a real document:
// what each writes to the processing log.
#include "plugin/TraceHandlers.h"

#include <gtest/gtest.h>

#include "BatchCommandHost.h"
#include "host/api/core/Notifications.h"
#include "plugin/PlugInHandshake.h"

namespace {

class TraceHandlers : public BatchCommandHost {
 protected:
  void TearDown() override {
    host::ClearNotifications();
    BatchCommandHost::TearDown();
  }
  static void Register(NSelector nsel, void* proc) { AVAppRegisterNotification(nsel, gExtensionID, proc, nullptr); }
};

TEST_F(TraceHandlers, ViewsPagesAndSavesAreTracedWhenRegistered) {
  CAcrobatDoc& doc = OpenCopy("rl_outlines_labels.pdf", "in/outlines.pdf");
  const std::string path = m_tree.Windows("in/outlines.pdf");
  AVDoc unwatched = AVDocOpenFromPDDoc(doc.m_pdDoc, nullptr);  // nothing registered yet: nothing written
  AVDocClose(unwatched, true);
  EXPECT_TRUE(LogLinesWith("outlines").empty());

  Register(AVDocDidOpenNSEL, reinterpret_cast<void*>(&LogDocDidOpen));
  Register(AVAppFrontDocDidChangeNSEL, reinterpret_cast<void*>(&LogNewAVDoc));
  Register(AVPageViewDidChangeNSEL, reinterpret_cast<void*>(&LogPageViewChange));
  Register(PDDocDidSaveNSEL, reinterpret_cast<void*>(&LogDocDidSave));
  const size_t before = LogLines().size();

  AVDoc view = AVDocOpenFromPDDoc(doc.m_pdDoc, nullptr);
  AVPageViewGoTo(AVDocGetPageView(view), 1);
  ASSERT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW("out/saved.pdf").c_str())));
  AVDocClose(view, true);

  const std::vector<std::string> all = LogLines();
  const std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Did open : " + path,
                       "\t\tWindow title : outlines.pdf",
                       "New avDoc : " + path,
                       "\t\tWindow title : outlines.pdf",
                       "\t\tPage view change for Window title : outlines.pdf",
                       "Did save : " + m_tree.Windows("out/saved.pdf"),
                       "avDoc NULL",  // the last view closed: no active view
                   }));

  // Called without an object.
  LogDocDidOpen(nullptr, 0, nullptr);
  LogDocDidSave(nullptr, 0, nullptr);
  LogPageViewChange(nullptr, 0, nullptr);
  const std::vector<std::string> after = LogLines();
  EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()),
            (std::vector<std::string>{"avDoc NULL 2", "doc NULL 2"}));
}

}  // namespace
