// The application object, the initialise and unload callbacks (menus, settings file, log) and the menu
// procedures, against the host linked into the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PluginHost.h"
#include "TempTree.h"
#include "foundation/CabFile.h"
#include "host/api/core/Atoms.h"
#include "host/ui/UiSession.h"
#include "platform/hostapi/HostCalls.h"
#include "plugin/Menus.h"
#include "plugin/ProcessingLog.h"
#include "plugin/QuorvantaApp.h"
#include "resources/resource.h"

namespace {

class PluginShellTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    CloseLog(nullptr);
    m_app = GetQuorvantaApp();
    ASSERT_NE(m_app, nullptr);
    m_app->m_loggingEnabled = true;
    gPasswordProtectSettings.Reset();
    gPasswordProtectSettings.PasswordProtect = false;
    // Every test starts without a settings folder.
    m_folder = LinuxOf(m_app->m_settingsFolder);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  void TearDown() override {
    CloseLog(nullptr);
    PluginHost::TearDown();
  }

  static std::string LinuxOf(const CString& windowsPath) {
    std::string s = windowsPath.GetString();
    EXPECT_EQ(s.rfind("Z:", 0), 0u) << s;
    s = s.substr(2);
    for (char& c : s)
      if (c == '\\') c = '/';
    return s;
  }
  static bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  // A settings file made by the test: the keys it puts in, through the plug-in's own cabinet calls.
  void WriteSettings(bool withLogging, bool logging, bool withSecurity, bool protect, const char* otherKey) {
    ASCab cab = ASCabNew();
    if (withLogging) ASCabPutBool(cab, "AllowLogging", logging);
    if (withSecurity) {
      ASCab security = ASCabNew();
      ASCabPutBool(security, "PasswordProtect", protect);
      ASCabPutCab(cab, "PasswordProtectFiles", security);
    }
    if (otherKey != nullptr) ASCabPutInt(cab, otherKey, 77);
    ASSERT_TRUE(CreateFolder());
    ASSERT_TRUE(SaveCabToFile(m_app->m_settingsFile, cab));
    ASCabDestroy(cab);
  }
  bool CreateFolder() {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    return !error;
  }

  CQuorvantaApp* m_app = nullptr;
  std::string m_folder;
};

TEST_F(PluginShellTest, ApplicationObjectNamesItsFilesUnderTheSettingsFolder) {
  const char* config = getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(LinuxOf(m_app->m_settingsFolder), std::string(config) + "/Zendrik/Quorvanta/");
  EXPECT_EQ(std::string(m_app->m_settingsFile.GetString()), std::string(m_app->m_settingsFolder.GetString()) + "Quorvanta.cfs");
  EXPECT_EQ(std::string(m_app->m_searchSettingsFile.GetString()),
            std::string(m_app->m_settingsFolder.GetString()) + "QuorvantaSearchSettings.cfs");
  EXPECT_EQ(std::string(m_app->m_logFile.GetString()), std::string(m_app->m_settingsFolder.GetString()) + "QuorvantaLog.txt");
  EXPECT_STREQ(m_app->m_pszRegistryKey, "Zendrik");
  EXPECT_EQ(m_app->m_eHelpType, afxHTMLHelp);
  EXPECT_EQ(AfxGetApp(), m_app);
}

TEST_F(PluginShellTest, HelpPathReplacesTheApiExtensionOfTheUpperCasedModulePath) {
  ASSERT_TRUE(QvModuleStartup(nullptr, "C:\\Program Files\\Host\\plug_ins\\Quorvanta.api"));
  EXPECT_STREQ(m_app->m_modulePath.GetString(), "C:\\PROGRAM FILES\\HOST\\PLUG_INS\\QUORVANTA.API");
  EXPECT_STREQ(m_app->m_pszHelpFilePath, "C:\\PROGRAM FILES\\HOST\\PLUG_INS\\QUORVANTA.CHM");
  EXPECT_TRUE(m_app->m_loggingEnabled);
  ASSERT_TRUE(QvModuleStartup(nullptr, "C:\\plug_ins\\Quorvanta.dll"));
  EXPECT_STREQ(m_app->m_pszHelpFilePath, "C:\\PLUG_INS\\QUORVANTA.DLL");
  EXPECT_STREQ(HelpFilePathFor("X:\\A.API\\B.API").GetString(), "X:\\A.CHM\\B.CHM");
  ASSERT_TRUE(QvModuleStartup(nullptr, nullptr));
}

TEST_F(PluginShellTest, MenusAppearUnderExtensionsAboutAndHelp) {
  Load();
  std::string tree = host::ui::MenuTreeText();
  // The submenu hangs under "Extensions"; its items in table order; the about and help items under the
  // host's own submenus.
  AVMenuItem toolsItem = host::ui::FindMenuItem("ZNDK:QuorvantaTools");
  ASSERT_NE(toolsItem, nullptr) << tree;
  EXPECT_EQ(toolsItem->title, "Quorvanta Tools");
  EXPECT_EQ(host::AtomText(toolsItem->parent->name), "Extensions");
  ASSERT_NE(toolsItem->submenu, nullptr);
  EXPECT_EQ(toolsItem->submenu->title, "Quorvanta Tools");
  EXPECT_EQ(host::AtomText(toolsItem->submenu->name), "ZNDK:QuorvantaToolsMenu");
  EXPECT_EQ(toolsItem->parent->items.back(), toolsItem);
  // The tools items end with the separator and the help item; every other item runs a command.
  const auto& tools = toolsItem->submenu->items;
  ASSERT_GE(tools.size(), 2u);
  EXPECT_EQ(tools[tools.size() - 2]->title, "-");
  EXPECT_EQ(host::AtomText(tools[tools.size() - 2]->name), "ZNDK:QuorvantaSepHelpDest");
  EXPECT_EQ(tools.back()->title, "&Help...");
  EXPECT_EQ(host::AtomText(tools.back()->name), "ZNDK:QuorvantaHelp2");
  for (const auto* item : tools) {
    if (item->title == "-") continue;
    EXPECT_NE(item->execute, nullptr) << item->title;
    EXPECT_NE(item->computeEnabled, nullptr) << item->title;
    EXPECT_EQ(item->owner, m_extension.Id());
  }
  for (const char* parent : {"AboutExtensions", "UsingExtensions"}) {
    const char* name = std::string(parent) == "AboutExtensions" ? "ZNDK:AboutQuorvanta" : "ZNDK:QuorvantaHelp";
    AVMenuItem item = host::ui::FindMenuItem(name);
    ASSERT_NE(item, nullptr) << tree;
    EXPECT_EQ(item->title, "Quorvanta...");
    EXPECT_EQ(host::AtomText(item->parent->name), parent);
    EXPECT_NE(item->execute, nullptr);
  }
  EXPECT_EQ(host::ui::OutstandingAcquisitions(), 0);
}

TEST_F(PluginShellTest, HostWithoutTheMenusStillInitialises) {
  // A menu bar without "Extensions" and the help submenus: the items are skipped, the rest goes on.
  std::string failure;
  ASSERT_TRUE(m_extension.Handshake(&PlugInMain, failure)) << failure;
  AVMenubar bar = AVAppGetMenubar();
  for (const char* name : {"Extensions", "AboutExtensions", "UsingExtensions"}) {
    AVMenu menu = AVMenubarAcquireMenuByName(bar, name);
    ASSERT_NE(menu, nullptr);
    AVMenuRemove(menu);
    AVMenuRelease(menu);
  }
  ASSERT_TRUE(m_extension.Initialise(failure)) << failure;
  EXPECT_EQ(host::ui::FindMenuItem("ZNDK:QuorvantaTools"), nullptr);
  EXPECT_TRUE(IsLogOpen());
}

TEST_F(PluginShellTest, FirstRunCreatesTheFolderOpensTheLogAndUnloadWritesBothKeys) {
  EXPECT_FALSE(FileExists(m_folder));
  Load();
  EXPECT_TRUE(FileExists(m_folder));
  EXPECT_TRUE(IsLogOpen());
  EXPECT_STREQ(GetLogPath().GetString(), m_app->m_logFile.GetString());
  gPasswordProtectSettings.PasswordProtect = true;
  gPasswordProtectSettings.Password = "Secret-Open-1";
  Unload();
  CCabFile file;
  ASSERT_TRUE(file.Load(m_app->m_settingsFile));
  EXPECT_TRUE(file.GetBool("AllowLogging", false));
  CCabFile security(true);
  ASSERT_TRUE(file.GetCab("PasswordProtectFiles", security));
  EXPECT_TRUE(security.GetBool("PasswordProtect", false));
  // The password is kept in protected form only, and never reaches the log.
  std::string bytes = qvtest::ReadBytes(LinuxOf(m_app->m_settingsFile));
  EXPECT_EQ(bytes.find("Secret-Open-1"), std::string::npos);
  LogWriteLine("a line of the run");
  m_app->StopLog();
  std::string log = qvtest::ReadBytes(LinuxOf(m_app->m_logFile));
  EXPECT_EQ(log.find("Secret-Open-1"), std::string::npos);
  EXPECT_NE(log.find("LOG STARTED"), std::string::npos);
  EXPECT_NE(log.find(": a line of the run\r\n"), std::string::npos);
  EXPECT_NE(log.find("LOG STOPPED"), std::string::npos);
}

TEST_F(PluginShellTest, LoggingSwitchFromTheSettingsFileAndOtherKeysKept) {
  struct Case {
    bool withLogging, logging;
    bool expectOpen;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    SetUp();
    host::Extension extension;
    std::string failure;
    ASSERT_TRUE(extension.Handshake(&PlugInMain, failure)) << failure;
    WriteSettings(c.withLogging, c.logging, true, true, "KeptByOthers");
    ASSERT_TRUE(extension.Initialise(failure)) << failure;
    EXPECT_EQ(IsLogOpen(), c.expectOpen) << c.withLogging << c.logging;
    EXPECT_EQ(m_app->m_loggingEnabled, c.expectOpen);
    EXPECT_TRUE(gPasswordProtectSettings.PasswordProtect);
    extension.Unload();
    CCabFile file;
    ASSERT_TRUE(file.Load(m_app->m_settingsFile));
    EXPECT_EQ(file.GetBool("AllowLogging", !c.expectOpen), c.expectOpen);
    int kept = 0;
    EXPECT_TRUE(file.GetInt("KeptByOthers", kept, 0));
    EXPECT_EQ(kept, 77);
    TearDown();
  }
}

TEST_F(PluginShellTest, AboutShowsTheVersionLineAndHelpOpensTheContents) {
  Load();
  std::string version, status;
  QvUiSetDialogDriver(IDD_ABOUT, [&](HWND h) {
    version = QvUiText(h, IDC_ABOUT_VERSION);
    status = QvUiText(h, IDC_ABOUT_STATUS);
    QvUiClick(h, IDOK);
  });
  std::string error;
  ASSERT_TRUE(host::ui::ExecuteMenuItemByName("ZNDK:AboutQuorvanta", &error)) << error;
  EXPECT_EQ(version, "Version 2.5, Build date: Mar 17 2025, 64-bit");
  EXPECT_EQ(status, "");
  auto dialogs = Records("dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Quorvanta Plug-in");
  EXPECT_EQ(dialogs[0].answer, "IDOK");

  QvClearHelpCalls();
  ASSERT_TRUE(host::ui::ExecuteMenuItemByName("ZNDK:QuorvantaHelp", &error)) << error;
  ASSERT_TRUE(host::ui::ExecuteMenuItemByName("ZNDK:QuorvantaHelp2", &error)) << error;
  auto calls = QvHelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  for (const QvHelpCall& call : calls) {
    EXPECT_EQ(call.kind, "HtmlHelp");
    EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOC));
    EXPECT_EQ(call.helpFile, std::string(m_app->m_pszHelpFilePath));
  }
  // Neither passes the gate: no alert, no notice, on any host.
  EXPECT_TRUE(Records("alert").empty());
}

TEST_F(PluginShellTest, HostWindowIsMovedOutOfSight) {
  MoveHostWindowOffScreen(nullptr);  // no host window: nothing happens
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "SomeOtherWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "SomeOtherWindow", "host", WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  wc.lpszClassName = "AcrobatSDIWIndow";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, "AcrobatSDIWIndow", "main", WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(host, nullptr);
  MoveHostWindowOffScreen(nullptr);
  RECT r{};
  GetWindowRect(host, &r);
  EXPECT_EQ(r.left, 10000);
  EXPECT_EQ(r.top, 10000);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_FALSE(IsWindowVisible(host));
  EXPECT_TRUE(IsWindowVisible(window));
  DestroyWindow(host);
  DestroyWindow(window);
}

}  // namespace
