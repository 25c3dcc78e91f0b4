// A plug-in's menu item run the way the host program runs one: loaded, handshaken and initialised, its
// item executed by name with the answers of an answers file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "TempTree.h"
#include "UiFixture.h"
#include "host/engine/core/EventLoop.h"
#include "host/api/core/Extension.h"
#include "platform/hostapi/PlugInRecords.h"
#include "host/ui/AnswersFile.h"
#include "host/ui/Menus.h"
#include "host/ui/UiSession.h"

namespace {

class HostSessionTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host::ui::ResetMenus();
    host::ResetEventLoop();
    module = dlopen(QV_BINARY_DIR "/bin/qvtestplugin.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<PIMainProcType>(dlsym(module, PI_MAIN_NAME));
    std::string failure;
    ASSERT_TRUE(extension.Handshake(entry, failure)) << failure;
    ASSERT_TRUE(extension.Initialise(failure)) << failure;
    host::ui::StartUi();
  }
  void TearDown() override {
    host::ui::StopUi();
    extension.Unload();
    if (module != nullptr) dlclose(module);
    host::ui::ResetMenus();
    host::ResetEventLoop();
    UiTest::TearDown();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const QvUiRecord& r : QvUiJournal()) lines.push_back(host::ui::FormatRecord(r));
    return lines;
  }
  void* module = nullptr;
  host::Extension extension;
};

TEST_F(HostSessionTest, MenuItemRunsWithTheAnswersFile) {
  EXPECT_NE(host::ui::MenuTreeText().find("  &Test Command... [QvTest:Run]\n"), std::string::npos);
  qvtest::TempTree tree;
  tree.Write("answers.txt", "alert ok\ndialog 100\n  check 1001 on\n  type 1002 Ann\n  type 1003 3\n  click 1\nend\n");
  std::string error;
  ASSERT_TRUE(host::ui::LoadAnswersFile(tree.Linux("answers.txt"), &error)) << error;
  ASSERT_TRUE(host::ui::ExecuteMenuItemByName("QvTest:Run", &error)) << error;
  std::vector<std::string> expected = {
      "[alert] Run the test command? (ok/cancel, caution icon) -> ok",
      "[dialog] Test Settings: 100 CTestDialog -> IDOK",
      "[alert] Name Ann, count 3 (ok, note icon) -> ok (only button)",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
}

TEST_F(HostSessionTest, DialogWithoutAnswerIsCancelledAndTheRunEnds) {
  QvUiQueueButton(IDOK);
  std::string error;
  ASSERT_TRUE(host::ui::ExecuteMenuItemByName("QvTest:Run", &error)) << error;
  EXPECT_EQ(host::RunEventLoop(), 0);
  std::vector<std::string> expected = {
      "[alert] Run the test command? (ok/cancel, caution icon) -> ok",
      "[dialog] Test Settings: 100 CTestDialog -> IDCANCEL (no answer: cancelled)",
      "[alert] The test dialog was cancelled. (ok, note icon) -> ok (only button)",
  };
  EXPECT_EQ(Lines(), expected);
}

}  // namespace
