#include "foundation/MachineFacts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/Clipboard.h"
#include "platform/mfc/StringResources.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinClipboard.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinSystem.h"

namespace {

TEST(MachineFacts, FoldersNamesAndStrings) {
  CString appData, documents;
  ASSERT_TRUE(GetAppDataFolder(appData));
  std::string linux;
  ASSERT_TRUE(QvWindowsToLinuxPathA(appData.Std(), linux));
  EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")), linux);
  EXPECT_TRUE(GetMyDocumentsFolder(documents));
  CString local;
  EXPECT_TRUE(GetLocalAppDataFolder(local));

  const CString folder = GetModuleFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ('\\', folder[folder.GetLength() - 1]);

  char name[300] = {};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_EQ(CString(name), GetUserNameString());  // whatever its length
  EXPECT_FALSE(GetComputerNameString().IsEmpty());

  QvSetStringResource(4711, u"Hello");
  EXPECT_EQ(CString("Hello"), LoadStringOrDefault(4711));
  EXPECT_EQ(CString("Application Error: 4712"), LoadStringOrDefault(4712));
  QvSetStringResource(4711, nullptr);
}

TEST(Clipboard, TextInAndOut) {
  EXPECT_TRUE(SetClipboardText("caf\xC3\xA9", nullptr));
  CStringW text;
  EXPECT_TRUE(GetClipboardTextW(text));
  EXPECT_EQ(CStringW(u"caf\u00e9"), text);

  // Unicode text put on the clipboard by another party comes back unit for unit.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL wide = GlobalAlloc(0, 8);
  memcpy(GlobalLock(wide), u"\u0416\U0001F600", 8);
  GlobalUnlock(wide);
  SetClipboardData(CF_UNICODETEXT, wide);
  CloseClipboard();
  EXPECT_TRUE(GetClipboardTextW(text));
  EXPECT_EQ(CStringW(u"\u0416\U0001F600"), text);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  text = u"stale";
  EXPECT_FALSE(GetClipboardTextW(text));
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
