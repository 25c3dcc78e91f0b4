#include "platform/win/Windows.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QvSetShellOpener([this](const std::string& verb, const std::string& target) {
      opened.emplace_back(verb, target);
      return true;
    });
  }
  void TearDown() override { QvSetShellOpener(nullptr); }

  std::u16string W(const std::string& rel) const { return tree.WindowsW(rel); }
  static std::u16string List(std::initializer_list<std::u16string> names) {
    std::u16string out;
    for (const auto& n : names) out += n + u'\0';
    return out + u'\0';
  }

  qvtest::TempTree tree;
  std::vector<std::pair<std::string, std::string>> opened;
};

}  // namespace

TEST_F(ShellTest, DocumentsAndLinksGoToTheOpener) {
  tree.Write("a b.pdf", "%PDF");
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", W("a b.pdf").c_str(), nullptr, nullptr, SW_SHOW)), 32);
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, "https://example.org/x?a=1", nullptr, nullptr, SW_SHOW)), 32);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::make_pair(std::string("open"), tree.Linux("a b.pdf")));
  EXPECT_EQ(opened[1].second, "https://example.org/x?a=1");
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", W("missing.pdf").c_str(), nullptr, nullptr, SW_SHOW)),
            SE_ERR_FNF);
  QvSetShellOpener(nullptr);  // the default opener is not installed here
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", W("a b.pdf").c_str(), nullptr, nullptr, SW_SHOW)),
            SE_ERR_NOASSOC);
}

TEST_F(ShellTest, ProgramsGetAnArgumentVector) {
  // touch creates each argument as given: quoting must survive, and no shell may expand "$HOME" or ';'.
  const std::string touch = QvFindProgram("touch");
  ASSERT_FALSE(touch.empty());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  const std::u16string file = QvLinuxToWindowsPath(touch);
  const std::u16string params = u"\"with space\" $HOME;x";
  const std::u16string dir = W("");
  info.lpFile = file.c_str();
  info.lpParameters = params.c_str();
  info.lpDirectory = dir.c_str();
  ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hProcess);
  EXPECT_TRUE(tree.Exists("with space"));
  EXPECT_TRUE(tree.Exists("$HOME;x"));
  EXPECT_TRUE(opened.empty());

  EXPECT_EQ(QvSplitCommandLine(R"(a "b c" d\"e "f\\" g""h)"),
            (std::vector<std::string>{"a", "b c", "d\"e", "f\\", "gh"}));
}

// A folder copy follows links, but a link back to a folder being copied is left out instead of being
// copied into itself without end; a link elsewhere is copied as the folder it leads to.
TEST_F(ShellTest, FolderCopiesLeaveOutLinksBackUp) {
  tree.Write("src/one.pdf", "1");
  tree.Write("src/sub/two.pdf", "2");
  tree.Write("other/three.pdf", "3");
  ASSERT_EQ(symlink(".", tree.Linux("src/loop").c_str()), 0);
  ASSERT_EQ(symlink("..", tree.Linux("src/sub/up").c_str()), 0);
  ASSERT_EQ(symlink(tree.Linux("other").c_str(), tree.Linux("src/elsewhere").c_str()), 0);
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_COPY;
  const std::u16string from = List({W("src")});
  const std::u16string to = List({W("dst")});
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = FOF_NO_UI;
  ASSERT_EQ(SHFileOperationW(&op), 0);
  EXPECT_EQ(tree.Read("dst/one.pdf"), "1");
  EXPECT_EQ(tree.Read("dst/sub/two.pdf"), "2");
  EXPECT_EQ(tree.Read("dst/elsewhere/three.pdf"), "3");
  EXPECT_FALSE(tree.Exists("dst/loop"));
  EXPECT_FALSE(tree.Exists("dst/sub/up"));
}

TEST_F(ShellTest, FileOperations) {
  tree.Write("src/one.pdf", "1");
  tree.Write("src/sub/two.PDF", "2");
  tree.Write("src/three.txt", "3");
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_COPY;
  const std::u16string from = List({W("src/*.pdf"), W("src/sub")});
  const std::u16string to = List({W("dst")});
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = FOF_NO_UI;
  ASSERT_EQ(SHFileOperationW(&op), 0);
  EXPECT_EQ(tree.Read("dst/one.pdf"), "1");
  EXPECT_EQ(tree.Read("dst/sub/two.PDF"), "2");
  EXPECT_FALSE(tree.Exists("dst/three.txt"));

  // Delete takes read-only files too when confirmation is not wanted; there is no recycle bin.
  ASSERT_TRUE(SetFileAttributesW(W("dst/one.pdf").c_str(), FILE_ATTRIBUTE_READONLY));
  op.wFunc = FO_DELETE;
  const std::u16string del = List({W("dst")});
  op.pFrom = del.c_str();
  op.pTo = nullptr;
  op.fFlags = FOF_NO_UI | FOF_ALLOWUNDO;
  ASSERT_EQ(SHFileOperationW(&op), 0);
  EXPECT_FALSE(tree.Exists("dst"));

  op.wFunc = FO_MOVE;
  const std::u16string moveFrom = List({W("src")});
  const std::u16string moveTo = List({W("moved")});
  op.pFrom = moveFrom.c_str();
  op.pTo = moveTo.c_str();
  ASSERT_EQ(SHFileOperationW(&op), 0);
  EXPECT_EQ(tree.Read("moved/sub/two.PDF"), "2");
  EXPECT_FALSE(tree.Exists("src"));

  op.wFunc = FO_DELETE;
  const std::u16string missing = List({W("nothing")});
  op.pFrom = missing.c_str();
  EXPECT_EQ(SHFileOperationW(&op), ERROR_FILE_NOT_FOUND);
}
