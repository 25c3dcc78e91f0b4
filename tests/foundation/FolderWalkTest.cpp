#include "foundation/FolderWalk.h"

#include <gtest/gtest.h>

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
