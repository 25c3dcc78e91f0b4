#include "foundation/FolderWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FoundationHost.h"
#include "TempTree.h"

namespace {

class FolderWalk : public FoundationHost {
 protected:
  void SetUp() override {
    for (const char* file : {"b.pdf", "a.pdf", ".x.pdf", "c.PDF", "notes.txt", "old.pdf/inner.pdf",
                             "sub/d.pdf", "sub/deeper/e.pdf", "sub/deeper/f.txt", ".hidden/g.pdf", "z/h.pdf"})
      m_tree.Write(file, "x");
    m_root = CStringW(m_tree.WindowsW().c_str());
  }
  // The list as paths relative to the tree, for readable comparisons.
  std::vector<std::string> Relative(const CStringWArray& list) const {
    std::vector<std::string> out;
    const CString prefix = CString(m_root) + "\\";
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      CString path(list[i]);
      out.push_back(path.Left(prefix.GetLength()) == prefix ? path.Mid(prefix.GetLength()).Std() : path.Std());
    }
    return out;
  }
  qvtest::TempTree m_tree;
  CStringW m_root;
};

TEST_F(FolderWalk, OneFolderInNameOrderWithoutHiddenNames) {
  CStringWArray list;
  FindFilesW(m_root, u"*.pdf", list, false);
  // The folder "old.pdf" matches the pattern and is listed; ".x.pdf" is skipped; masks ignore case.
  EXPECT_EQ((std::vector<std::string>{"a.pdf", "b.pdf", "c.PDF", "old.pdf"}), Relative(list));
}

TEST_F(FolderWalk, RecursionIsDepthFirstAndSkipsHiddenFolders) {
  CStringWArray list;
  FindFilesByExtensionW(m_root, u"pdf", list, true);
  EXPECT_EQ((std::vector<std::string>{"a.pdf", "b.pdf", "c.PDF", "old.pdf", "old.pdf\\inner.pdf", "sub\\d.pdf",
                                      "sub\\deeper\\e.pdf", "z\\h.pdf"}),
            Relative(list));
  // A second walk adds nothing.
  FindFilesByExtensionW(m_root, u"pdf", list, true);
  EXPECT_EQ(8, list.GetSize());
}

TEST_F(FolderWalk, NarrowFormsAndMasks) {
  CStringArray list;
  list.Add("already there");
  const CString root(m_root);
  FindFiles(root, "*.t?t", list, true);
  ASSERT_EQ(3, list.GetSize());
  EXPECT_EQ(CString("already there"), list[0]);
  EXPECT_EQ(root + "\\notes.txt", list[1]);
  EXPECT_EQ(root + "\\sub\\deeper\\f.txt", list[2]);
  CStringArray byExtension;
  FindFilesByExtension(root + "\\sub\\", "PDF", byExtension, false);
  ASSERT_EQ(1, byExtension.GetSize());
  EXPECT_EQ(root + "\\sub\\d.pdf", byExtension[0]);
}

// Links lead into the tree (back up it, to a folder walked anyway, to a file listed anyway) and out of it;
// each folder is entered once, each file listed once, and what lies outside is walked as before.
TEST_F(FolderWalk, LinksNeverWalkAFolderOrListAFileTwice) {
  namespace fs = std::filesystem;
  qvtest::TempTree outside;
  outside.Write("o.pdf", "x");
  fs::create_directory_symlink(".", m_tree.Linux("loop"));
  fs::create_directory_symlink("..", m_tree.Linux("sub/deeper/up"));
  fs::create_directory_symlink(m_tree.Linux("sub"), m_tree.Linux("again"));
  fs::create_directory_symlink(outside.Path(), m_tree.Linux("outside"));
  fs::create_symlink("a.pdf", m_tree.Linux("twin.pdf"));
  fs::create_symlink("missing.pdf", m_tree.Linux("broken.pdf"));
  fs::create_hard_link(m_tree.Linux("b.pdf"), m_tree.Linux("hard.pdf"));
  CStringWArray list;
  FindFilesByExtensionW(m_root, u"pdf", list, true);
  // "again" comes before "sub" and stands for it; the hard link is a name of its own.
  EXPECT_EQ((std::vector<std::string>{"a.pdf", "b.pdf", "broken.pdf", "c.PDF", "hard.pdf", "old.pdf",
                                      "again\\d.pdf", "again\\deeper\\e.pdf", "old.pdf\\inner.pdf",
                                      "outside\\o.pdf", "z\\h.pdf"}),
            Relative(list));

  // A file met through a link before the file itself keeps the link's place.
  fs::create_symlink("z/h.pdf", m_tree.Linux("0first.pdf"));
  CStringWArray again;
  FindFilesW(m_root, u"*.pdf", again, true);
  const std::vector<std::string> relative = Relative(again);
  ASSERT_FALSE(relative.empty());
  EXPECT_EQ("0first.pdf", relative.front());
  EXPECT_EQ(0, std::count(relative.begin(), relative.end(), "z\\h.pdf"));
}

TEST_F(FolderWalk, MissingFoldersAndSubfolderLists) {
  CStringWArray list;
  FindFilesW(m_root + u"\\missing", u"*", list, true);
  FindFilesW(nullptr, u"*", list, true);
  FindFilesW(m_root + u"\\a.pdf", u"*", list, true);  // a file is no folder
  EXPECT_EQ(0, list.GetSize());
  ListSubfoldersW(m_root, list);
  EXPECT_EQ((std::vector<std::string>{"old.pdf", "sub", "z"}), Relative(list));
}

}  // namespace
