#include "platform/win/Windows.h"

#include "TempTree.h"

#include <gtest/gtest.h>

TEST(PathMap, WindowsToLinux) {
  struct Case {
    std::u16string in;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {u"Z:\\home\\ann\\a.pdf", true, "/home/ann/a.pdf"},
      {u"z:/home/ann", true, "/home/ann"},
      {u"Z:\\", true, "/"},
      {u"Z:", true, "/"},
      {u"\\\\?\\Z:\\tmp\\x", true, "/tmp/x"},
      {u"\\\\?\\UNC\\server\\share\\x", false, ""},
      {u"\\\\server\\share", false, ""},
      {u"relative\\a.pdf", false, ""},
      {u"Q:\\unmapped", false, ""},
      {u"Z:\\caf\u00E9", true, "/caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(QvWindowsToLinuxPath(c.in, out), c.ok) << QvUtf16ToUtf8(c.in);
    if (c.ok) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(PathMap, LinuxToWindowsAndDrives) {
  EXPECT_EQ(QvLinuxToWindowsPathA("/home/ann/a.pdf"), "Z:\\home\\ann\\a.pdf");
  EXPECT_EQ(QvLinuxToWindowsPathA("/"), "Z:\\");
  EXPECT_EQ(QvLinuxToWindowsPathA("C:\\already"), "C:\\already");
  qvtest::TempTree tree;
  QvMapDrive('D', tree.Path());
  EXPECT_EQ(QvLinuxToWindowsPathA(tree.Linux("sub/a.pdf")), "D:\\sub\\a.pdf");
  std::string back;
  ASSERT_TRUE(QvWindowsToLinuxPathA("d:\\sub\\a.pdf", back));
  EXPECT_EQ(back, tree.Linux("sub/a.pdf"));
  QvMapDrive('D', "");
  EXPECT_FALSE(QvWindowsToLinuxPathA("D:\\sub", back));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}
