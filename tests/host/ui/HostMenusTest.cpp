// The host's menu bar as extensions use it: lookup by name, new menus and items, procedures, execution.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "host/engine/core/EventLoop.h"
#include "host/api/core/HostFacts.h"
#include "host/api/HostImpl.h"
#include "host/ui/Menus.h"
#include "host/ui/UiSession.h"

namespace {

class HostMenusTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host::ResetFacts();
    host::ui::ResetMenus();
    host::ResetEventLoop();
  }
  void TearDown() override {
    host::ResetFacts();
    host::ui::ResetMenus();
    host::ResetEventLoop();
    UiTest::TearDown();
  }
};

int g_runs = 0;
bool g_enabled = true;
void CountRuns(void* data) { g_runs += *static_cast<int*>(data); }
ASBool Enabled(void*) { return g_enabled ? 1 : 0; }

TEST_F(HostMenusTest, HostMenusAndTheBatchEditionItem) {
  AVMenubar bar = hostimpl::AVAppGetMenubar();
  for (const char* name : {"Extensions", "AboutExtensions", "UsingExtensions"}) {
    AVMenu m = hostimpl::AVMenubarAcquireMenuByName(bar, name);
    EXPECT_NE(m, nullptr) << name;
    hostimpl::AVMenuRelease(m);
  }
  EXPECT_EQ(hostimpl::AVMenubarAcquireMenuByName(bar, "NoSuchMenu"), nullptr);
  AVMenuItem batch = hostimpl::AVMenubarAcquireMenuItemByName(bar, "BatchEdit");
  ASSERT_NE(batch, nullptr);
  hostimpl::AVMenuItemRelease(batch);
  AVMenuItem quit = hostimpl::AVMenubarAcquireMenuItemByName(bar, "Quit");
  ASSERT_NE(quit, nullptr);
  hostimpl::AVMenuItemExecute(quit);
  hostimpl::AVMenuItemRelease(quit);
  EXPECT_TRUE(host::QuitRequested());
  EXPECT_EQ(host::ui::OutstandingAcquisitions(), 0);

  host::Facts().batchEdition = false;
  host::ui::ResetMenus();
  EXPECT_EQ(hostimpl::AVMenubarAcquireMenuItemByName(hostimpl::AVAppGetMenubar(), "BatchEdit"), nullptr);
}

TEST_F(HostMenusTest, ExtensionSubmenuItemsRunTheirProceduresWhenEnabled) {
  AVMenubar bar = hostimpl::AVAppGetMenubar();
  AVMenu extensions = hostimpl::AVMenubarAcquireMenuByName(bar, "Extensions");
  AVMenu tools = hostimpl::AVMenuNew("Tools", "X:ToolsMenu", nullptr);
  int one = 1;
  AVMenuItem first = hostimpl::AVMenuItemNew("&First...", "X:First", nullptr, 0, 0, 0, nullptr, nullptr);
  hostimpl::AVMenuItemSetExecuteProc(first, &CountRuns, &one);
  hostimpl::AVMenuItemSetComputeEnabledProc(first, &Enabled, nullptr);
  hostimpl::AVMenuAddMenuItem(tools, first, APPEND_MENUITEM);
  AVMenuItem parent = hostimpl::AVMenuItemNew("Tools", "X:Tools", tools, 0, 0, 0, nullptr, nullptr);
  AVMenuItem top = hostimpl::AVMenuItemNew("&Top", "X:Top", nullptr, 0, 0, 0, nullptr, nullptr);
  hostimpl::AVMenuAddMenuItem(extensions, top, APPEND_MENUITEM);
  hostimpl::AVMenuAddMenuItem(extensions, parent, APPEND_MENUITEM);
  for (AVMenuItem i : {first, parent, top}) hostimpl::AVMenuItemRelease(i);
  hostimpl::AVMenuRelease(tools);
  hostimpl::AVMenuRelease(extensions);
  EXPECT_EQ(host::ui::OutstandingAcquisitions(), 0);

  EXPECT_EQ(hostimpl::AVMenuItemGetParentMenu(first), tools);
  EXPECT_EQ(hostimpl::AVMenuGetParentMenuItem(tools), parent);
  EXPECT_EQ(hostimpl::AVMenuGetMenuItemIndex(extensions, parent), 1);
  char title[8];
  EXPECT_EQ(hostimpl::AVMenuItemGetTitle(first, title, sizeof title), 7);
  EXPECT_STREQ(title, "&First.");  // cut to the buffer

  std::string text = host::ui::MenuTreeText();
  EXPECT_NE(text.find("Plug-&Ins [Extensions]\n  &Top [X:Top]\n  Tools [X:Tools] (submenu X:ToolsMenu)\n    &First... [X:First]\n"),
            std::string::npos)
      << text;

  g_runs = 0;
  std::string error;
  EXPECT_TRUE(host::ui::ExecuteMenuItemByName("X:First", &error));
  g_enabled = false;
  EXPECT_FALSE(host::ui::ExecuteMenuItemByName("X:First", &error));
  EXPECT_EQ(error, "the menu item \"X:First\" is disabled");
  hostimpl::AVMenuItemExecute(first);  // a disabled item does nothing
  g_enabled = true;
  EXPECT_EQ(g_runs, 1);
  EXPECT_FALSE(host::ui::ExecuteMenuItemByName("X:Nothing", &error));
  EXPECT_NE(host::ui::MenuTreeText().find("&Top [X:Top]\n"), std::string::npos);
}

}  // namespace
