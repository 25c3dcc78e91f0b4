// The gate before the menu commands: host version, batch edition, Protected Mode notice.
#include <gtest/gtest.h>

#include "PluginHost.h"
#include "plugin/Gate.h"
#include "plugin/QuorvantaApp.h"
#include "resources/resource.h"

namespace {

class GateTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    Load();
  }
};

TEST_F(GateTest, RefusesOldHostsAndEditionsWithoutBatchSequences) {
  struct Case {
    ASInt16 major;
    bool batchEdition;
    const char* alert;
  } cases[] = {
      {8, true, "Can't execute in the Acrobat version prior 9.0."},
      {8, false, "Can't execute in the Acrobat version prior 9.0."},  // the version alert only, no further test
      {9, false,
       "Quorvanta plug-in requires Adobe Acrobat Professional software installed on your computer.\n"
       "Batch processing is not available in Standard version."},
  };
  for (const Case& c : cases) {
    QvUiReset();
    host::Facts().majorVersion = c.major;
    host::Facts().batchEdition = c.batchEdition;
    host::ui::ResetMenus();
    EXPECT_FALSE(VerifyHostForCommand()) << c.major;
    auto alerts = Records("alert");
    ASSERT_EQ(alerts.size(), 1u) << c.major;
    EXPECT_EQ(alerts[0].text, c.alert);
    EXPECT_EQ(alerts[0].detail, "ok, note icon");
    EXPECT_TRUE(Records("dialog").empty());
  }
}

TEST_F(GateTest, PassesVersionNineWithBatchSequencesWithoutNotice) {
  host::Facts().majorVersion = 9;
  EXPECT_TRUE(VerifyHostForCommand());
  EXPECT_FALSE(IsHostInProtectedMode());
  EXPECT_TRUE(QvUiJournal().empty());
}

TEST_F(GateTest, ProtectedModeShowsTheNoticeAndTheCommandGoesOn) {
  // The registry key cannot be written: the probe fails as it does in Protected Mode.
  CQuorvantaApp* app = GetQuorvantaApp();
  ASSERT_NE(app, nullptr);
  const char* key = app->m_pszRegistryKey;
  app->m_pszRegistryKey = nullptr;
  EXPECT_TRUE(IsHostInProtectedMode());
  for (const char* element : {"ButtonOK", "ButtonCancel", ""}) {
    QvUiReset();
    QvUiSetDialogDriver(IDD_PROTECTED_MODE, [&](HWND h) {
      if (*element != '\0') {
        EXPECT_TRUE(QvUiHtmlClick(h, element));
      }
    });
    EXPECT_TRUE(VerifyHostForCommand()) << element;
    auto dialogs = Records("dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Protected Mode");
    auto pages = Records("html");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].text.find("How to disable Protected Mode:"), std::string::npos);
  }
  app->m_pszRegistryKey = key;
  EXPECT_FALSE(IsHostInProtectedMode());
}

}  // namespace
