// Templates and strings from the resource scripts, message boxes, file dialogs and the application object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TempTree.h"
#include "UiFixture.h"
#include "platform/mfc/ui/AfxUi.h"
#include "platform/win/WinRegistry.h"
#include "tests/data/ui/test_resource.h"

namespace {

class ClassLibraryTest : public UiTest {};

TEST_F(ClassLibraryTest, TemplatesKeepTheScriptsStylesTextsAndFonts) {
  const QvDialogTemplate* t = QvFindDialogTemplate(IDD_TEST);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->caption, "Test Settings");
  EXPECT_STREQ(t->fontFace, "Tahoma");
  EXPECT_EQ(t->fontSize, 8);
  EXPECT_EQ(t->cx, 260);
  ASSERT_EQ(t->controlCount, 14);
  const QvControlTemplate& name = t->controls[1];
  EXPECT_STREQ(name.className, "Edit");
  EXPECT_EQ(name.id, IDC_NAME);
  EXPECT_EQ(name.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL));
  const QvControlTemplate& count = t->controls[3];
  EXPECT_EQ(count.style & WS_BORDER, 0u);  // NOT WS_BORDER removed the default
  EXPECT_STREQ(t->controls[0].text, "Use a &name:");
  EXPECT_EQ(t->controls[0].style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
  EXPECT_EQ(t->controls[2].id, IDC_STATIC);
  EXPECT_EQ(t->controls[7].style & WS_GROUP, static_cast<DWORD>(WS_GROUP));
  EXPECT_STREQ(QvFindDialogTemplate(IDD_NESTED)->caption, "Nested \"quoted\" \xE2\x80\x94 caf\xC3\xA9");
  EXPECT_EQ(QvFindDialogTemplate(999), nullptr);
}

TEST_F(ClassLibraryTest, StringTableLoadsIntoStrings) {
  CStringA greeting;
  ASSERT_TRUE(greeting.LoadString(IDS_GREETING));
  EXPECT_STREQ(greeting.GetString(), "Hello, %1!");
  CStringW lines;
  ASSERT_TRUE(lines.LoadString(IDS_TWO_LINES));
  EXPECT_EQ(std::u16string(lines.GetString()), u"first\nsecond \"quoted\"");
  EXPECT_STREQ(AfxFormatPrompt(IDS_GREETING, "Ann").GetString(), "Hello, Ann!");
}

TEST_F(ClassLibraryTest, MessageBoxesGetDefaultIconsAndSafeDefaults) {
  EXPECT_EQ(AfxMessageBox("Saved."), IDOK);
  EXPECT_EQ(Last("messagebox").detail, "ok, warning icon");
  EXPECT_EQ(AfxMessageBox("Delete?", MB_YESNO), IDNO);
  EXPECT_EQ(Last("messagebox").detail, "no/yes, question icon");
  EXPECT_EQ(Last("messagebox").answer, "no (default)");
  QvUiQueueButton(IDYES);
  EXPECT_EQ(AfxMessageBox("Stop.", MB_OK | MB_ICONSTOP), IDOK);  // one button: the answer waits
  EXPECT_EQ(AfxMessageBox("Delete?", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(AfxMessageBox("Retry?", MB_RETRYCANCEL), IDCANCEL);
}

TEST_F(ClassLibraryTest, FileDialogFillsTheCallersBufferForSeveralFiles) {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "PDF Document (*.pdf)|*.pdf||");
  std::vector<char> buffer(1000000, 'x');
  dlg.m_ofn.lpstrFile = buffer.data();
  dlg.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  QvUiQueueFiles({"/tmp/in/b.pdf", "/tmp/in/a.pdf"});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(buffer.data(), 28), std::string("Z:\\tmp\\in\0b.pdf\0a.pdf\0\0", 23) + "xxxxx");
  POSITION pos = dlg.GetStartPosition();
  EXPECT_STREQ(dlg.GetNextPathName(pos).GetString(), "Z:\\tmp\\in\\b.pdf");
  EXPECT_STREQ(dlg.GetNextPathName(pos).GetString(), "Z:\\tmp\\in\\a.pdf");
  EXPECT_EQ(pos, nullptr);

  CFileDialog save(FALSE, "txt", "Report.txt", OFN_OVERWRITEPROMPT, "Text Document (*.txt)|*.txt||");
  QvUiQueueFiles({"/tmp/out/summary"});
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_STREQ(save.GetPathName().GetString(), "Z:\\tmp\\out\\summary.txt");
  EXPECT_EQ(Last("save").text, "Report.txt");

  CFileDialog small(TRUE);
  char tiny[8];
  small.m_ofn.lpstrFile = tiny;
  small.m_ofn.nMaxFile = sizeof tiny;
  QvUiQueueFiles({"/tmp/long-name.pdf"});
  EXPECT_EQ(small.DoModal(), IDCANCEL);
  EXPECT_NE(Last("open").answer.find("does not fit"), std::string::npos);
}

class TestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    SetRegistryKey("Zendrik");
    EnableHtmlHelp();
    return TRUE;
  }
};

TEST_F(ClassLibraryTest, ApplicationProfileValuesLiveInTheRegistry) {
  qvtest::TempTree tree;
  const std::string registry = getenv("QV_REGISTRY_DIR");
  setenv("QV_REGISTRY_DIR", tree.Path().c_str(), 1);
  QvRegistryReload();
  {
    TestApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    ASSERT_TRUE(AfxModuleStartup(nullptr, "Z:\\opt\\host\\plug_ins\\Quorvanta.api"));
    EXPECT_STREQ(app.m_pszExeName, "Quorvanta");
    EXPECT_STREQ(app.m_pszAppName, "Quorvanta");
    EXPECT_STREQ(app.m_pszHelpFilePath, "Z:\\opt\\host\\plug_ins\\Quorvanta.HLP");
    EXPECT_STREQ(app.m_pszProfileName, "Quorvanta");
    EXPECT_EQ(app.GetProfileInt("Settings", "Units", 7), 7u);
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Units", 2));
    EXPECT_EQ(app.GetProfileInt("settings", "UNITS", 7), 2u);
    QvRegistryReload();
    EXPECT_EQ(app.GetProfileInt("Settings", "Units", 7), 2u);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zendrik\\Quorvanta\\Settings", 0, KEY_READ, &key), 0);
    RegCloseKey(key);
    QvClearHelpCalls();
    app.HtmlHelp(reinterpret_cast<DWORD_PTR>("SecuritySettings.htm"), HH_DISPLAY_TOPIC);
    ASSERT_EQ(QvHelpCalls().size(), 1u);
    EXPECT_EQ(QvHelpCalls()[0].topic, "SecuritySettings.htm");
    EXPECT_EQ(QvHelpCalls()[0].helpFile, "Z:\\opt\\host\\plug_ins\\Quorvanta.HLP");
    EXPECT_EQ(AfxMessageBox("Hi"), IDOK);
    EXPECT_EQ(Last("messagebox").title, "Quorvanta");
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  setenv("QV_REGISTRY_DIR", registry.c_str(), 1);
  QvRegistryReload();
}

TEST_F(ClassLibraryTest, WaitCursorNestsAndRestores) {
  HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  {
    CWaitCursor outer;
    {
      CWaitCursor inner;
      EXPECT_EQ(QvWaitCursorDepth(), 2);
    }
    EXPECT_EQ(QvCursorResourceId(GetCursor()), 32514u);
  }
  EXPECT_EQ(QvWaitCursorDepth(), 0);
  EXPECT_EQ(QvCursorResourceId(GetCursor()), 32512u);
  SetCursor(before);
}

}  // namespace

namespace {

TEST_F(ClassLibraryTest, MenusOfTheScriptKeepTheirNesting) {
  const QvMenuTemplate* m = QvFindMenuTemplate(IDR_TESTMENU);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->count, 4);
  EXPECT_EQ(m->items[0].depth, 0);
  EXPECT_EQ(m->items[0].flags, static_cast<UINT>(QV_MF_POPUP));
  EXPECT_STREQ(m->items[1].text, "&Open...");
  EXPECT_EQ(m->items[1].id, static_cast<UINT>(ID_FILE_OPEN));
  EXPECT_EQ(m->items[2].flags, static_cast<UINT>(QV_MF_SEPARATOR));
  EXPECT_EQ(m->items[3].flags, static_cast<UINT>(QV_MF_GRAYED));
  EXPECT_EQ(m->items[3].depth, 1);
}

}  // namespace

namespace {

TEST_F(ClassLibraryTest, IconsAreRecordedByResourceIdInImageLists) {
  CWinApp app;
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1));
  EXPECT_EQ(images.Add(app.LoadIcon(125)), 0);
  EXPECT_EQ(images.Add(app.LoadIcon(126)), 1);
  EXPECT_EQ(images.GetImageCount(), 2);
  EXPECT_EQ(QvIconResourceId(app.LoadIcon(126)), 126u);
  int cx = 0;
  int cy = 0;
  EXPECT_TRUE(images.GetIconSize(&cx, &cy));
  EXPECT_EQ(cx, 16);
}

}  // namespace
