#include "platform/win/Windows.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

TEST(System, ModuleFileNames) {
  WCHAR buf[1024];
  const DWORD n = GetModuleFileNameW(nullptr, buf, 1024);
  ASSERT_GT(n, 0u);
  const std::u16string exe(buf, n);
  EXPECT_EQ(exe.rfind(u"Z:\\", 0), 0u);
  EXPECT_NE(exe.find(u"\\test_win"), std::u16string::npos);
  char narrow[1024];
  ASSERT_GT(GetModuleFileNameA(QvModuleOf(reinterpret_cast<const void*>(&GetLastError)), narrow, sizeof narrow), 0u);
  EXPECT_NE(std::string(narrow).find("\\libqvwin.so"), std::string::npos);
  char small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::strlen(small), 4u);
}

TEST(System, NamesAndEnvironment) {
  WCHAR user[64];
  DWORD size = 64;
  ASSERT_TRUE(GetUserNameW(user, &size));
  EXPECT_EQ(size, std::u16string(user).size() + 1);
  char computer[MAX_COMPUTERNAME_LENGTH + 1];
  size = 1;
  EXPECT_FALSE(GetComputerNameA(computer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  size = sizeof computer;
  ASSERT_TRUE(GetComputerNameA(computer, &size));
  EXPECT_EQ(size, std::strlen(computer));

  ASSERT_TRUE(SetEnvironmentVariableW(u"QV_TEST_VAR", u"caf\u00E9 \U0001F600"));
  EXPECT_STREQ(std::getenv("QV_TEST_VAR"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  WCHAR value[4];
  EXPECT_EQ(GetEnvironmentVariableW(u"QV_TEST_VAR", value, 4), 8u);  // the size needed
  WCHAR big[16];
  EXPECT_EQ(GetEnvironmentVariableW(u"QV_TEST_VAR", big, 16), 7u);
  ASSERT_TRUE(SetEnvironmentVariableW(u"QV_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"QV_TEST_VAR", big, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(System, SpecialFoldersFollowXdg) {
  qvtest::TempTree tree;
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", tree.Linux("cfg").c_str(), 1);
  WCHAR path[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), tree.WindowsW("cfg"));
  EXPECT_TRUE(tree.Exists("cfg"));
  char docs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, docs, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(std::string(docs), QvLinuxToWindowsPathA(std::string(std::getenv("HOME")) + "/Documents"));
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x77, nullptr, 0, path), E_INVALIDARG);
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(System, ClipboardSynthesisesText) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  const std::u16string text = u"na\u00EFve";
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(mem);
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, mem), mem);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "na\xC3\xAFve");
  GlobalUnlock(h);
  EmptyClipboard();
  CloseClipboard();
}

TEST(System, LoadLibraryAndProcedures) {
  char self[1024];
  ASSERT_GT(GetModuleFileNameA(QvModuleOf(reinterpret_cast<const void*>(&GetACP)), self, sizeof self), 0u);
  HMODULE lib = LoadLibraryA(self);  // Windows form
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib, QvModuleOf(reinterpret_cast<const void*>(&GetACP)));
  using GetAcpFn = UINT (*)();
  auto fn = reinterpret_cast<GetAcpFn>(GetProcAddress(lib, "_Z6GetACPv"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 65001u);
  EXPECT_EQ(GetProcAddress(lib, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_EQ(LoadLibraryA("Z:\\no\\such\\library.so"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}
