#include "foundation/FileOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "FoundationHost.h"
#include "TempTree.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShell.h"

namespace {

class FileOperations : public FoundationHost {
 protected:
  CStringW W(const char* name) const { return CStringW(m_tree.WindowsW(name).c_str()); }
  CString N(const char* name) const { return CString(m_tree.Windows(name).c_str()); }
  qvtest::TempTree m_tree;
};

TEST_F(FileOperations, CopyReplacesButNotAReadOnlyTarget) {
  m_tree.Write("src.txt", "new");
  m_tree.Write("dst.txt", "old");
  DWORD error = 99;
  EXPECT_TRUE(CopyFileLongW(W("src.txt"), W("dst.txt"), error));
  EXPECT_EQ(0u, error);
  EXPECT_EQ("new", m_tree.Read("dst.txt"));

  m_tree.Write("ro.txt", "keep");
  ASSERT_TRUE(SetFileReadOnly(N("ro.txt")));
  EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributesW(W("ro.txt")) & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(CopyFileLong(N("src.txt"), N("ro.txt"), error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), error);
  EXPECT_EQ("keep", m_tree.Read("ro.txt"));
  EXPECT_FALSE(SetFileReadOnly(N("missing.txt")));
}

TEST_F(FileOperations, MovesNeverOverwriteUnlessAsked) {
  m_tree.Write("a.txt", "A");
  m_tree.Write("b.txt", "B");
  DWORD error = 1234;
  EXPECT_FALSE(MoveFileLongW(W("a.txt"), W("b.txt"), error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), error);
  EXPECT_EQ("A", m_tree.Read("a.txt"));
  EXPECT_EQ("B", m_tree.Read("b.txt"));

  error = 1234;
  EXPECT_TRUE(MoveFileLong(N("a.txt"), N("c.txt"), error));
  EXPECT_EQ(1234u, error);  // untouched on success
  EXPECT_FALSE(m_tree.Exists("a.txt"));

  EXPECT_TRUE(MoveFileReplace(W("c.txt"), W("b.txt"), error));
  EXPECT_EQ("A", m_tree.Read("b.txt"));
  EXPECT_FALSE(m_tree.Exists("c.txt"));
  EXPECT_TRUE(DeleteFileLongW(W("b.txt")));
  EXPECT_FALSE(DeleteFileLong(N("b.txt")));
}

TEST_F(FileOperations, LongPathsWork) {
  std::string folder;
  for (int i = 0; i < 6; ++i) folder += std::string(50, static_cast<char>('a' + i)) + "/";
  m_tree.Write(folder + "f.txt", "deep");
  const CStringW deep = W((folder + "f.txt").c_str());
  ASSERT_GT(deep.GetLength(), 300);
  DWORD error = 0;
  CStringW copy(deep);
  copy.Replace(u"f.txt", u"g.txt");
  EXPECT_TRUE(CopyFileLongW(deep, copy, error));
  EXPECT_TRUE(m_tree.Exists(folder + "g.txt"));
  EXPECT_TRUE(DeleteFileLongW(copy));
}

TEST_F(FileOperations, ShellOperations) {
  m_tree.Write("tree/sub/x.txt", "x");
  m_tree.Write("tree/y.txt", "y");
  m_tree.Write("one.txt", "new");
  m_tree.Write("two.txt", "old");
  EXPECT_TRUE(ShellCopyFile(N("one.txt"), N("two.txt")));  // replaced without asking
  EXPECT_EQ("new", m_tree.Read("two.txt"));

  int result = -1;
  EXPECT_TRUE(ShellFileOperationWithUndoEx(N("one.txt"), N("two.txt"), FO_COPY, true, result));
  EXPECT_EQ(0, result);
  EXPECT_EQ("new", m_tree.Read("two.txt"));
  EXPECT_FALSE(ShellFileOperationWithUndoEx(nullptr, N("two.txt"), FO_COPY, false, result));

  EXPECT_TRUE(ShellRename(W("one.txt"), W("three.txt")));
  EXPECT_TRUE(m_tree.Exists("three.txt"));
  EXPECT_FALSE(ShellFileOperationW(nullptr, nullptr, FO_DELETE));
  EXPECT_FALSE(ShellFileOperationWithUndo(N("three.txt"), nullptr, FO_COPY));

  EXPECT_TRUE(ShellDeleteW(W("tree")));
  EXPECT_FALSE(m_tree.Exists("tree"));
  EXPECT_TRUE(ShellDelete(N("three.txt")));
  EXPECT_FALSE(m_tree.Exists("three.txt"));
  EXPECT_FALSE(ShellDelete(N("missing")));
}

TEST_F(FileOperations, SmallTools) {
  m_tree.Write("full.bin", std::string(1000, 'z'));
  EXPECT_TRUE(CreateEmptyFile(N("full.bin")));
  EXPECT_EQ("", m_tree.Read("full.bin"));
  EXPECT_TRUE(CreateEmptyFileW(W("new.bin")));
  EXPECT_TRUE(m_tree.Exists("new.bin"));
  EXPECT_FALSE(CreateEmptyFile(N("no/folder/x")));

  struct stat before {};
  stat(m_tree.Linux("new.bin").c_str(), &before);
  EXPECT_FALSE(SetFileTimesW(W("new.bin"), false, 0, false, 0));
  const time_t moment = 1700000000;  // 2023-11-14 22:13:20 UTC
  EXPECT_TRUE(SetFileTimesW(W("new.bin"), false, 0, true, moment));
  struct stat after {};
  stat(m_tree.Linux("new.bin").c_str(), &after);
  EXPECT_EQ(moment, after.st_mtime);
  EXPECT_FALSE(SetFileTimesW(W("missing.bin"), true, moment, true, moment));
  // A creation time alone cannot be set here: refused with the reason, the file's times left alone.
  SetLastError(0);
  EXPECT_FALSE(SetFileTimesW(W("new.bin"), true, moment - 3600, false, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  stat(m_tree.Linux("new.bin").c_str(), &after);
  EXPECT_EQ(moment, after.st_mtime);
  EXPECT_TRUE(SetFileTimesW(W("new.bin"), true, moment - 3600, true, moment + 60));

  EXPECT_TRUE(CanOpenSharingReadW(W("new.bin")));
  EXPECT_TRUE(CanOpenSharingWriteW(W("new.bin")));
  EXPECT_FALSE(CanOpenSharingReadW(W("missing.bin")));

  m_tree.Write("probe/__testfile.txt", "taken");
  EXPECT_TRUE(IsFolderWritableW(W("probe")));
  EXPECT_EQ("taken", m_tree.Read("probe/__testfile.txt"));
  EXPECT_FALSE(m_tree.Exists("probe/__testfile_1.txt"));
  EXPECT_FALSE(IsFolderWritableW(W("missing")));
}

}  // namespace
