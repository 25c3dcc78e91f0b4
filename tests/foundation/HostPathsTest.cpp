// Host path objects, item properties and folder creation on real temporary folders.
#include "foundation/HostPaths.h"

#include <string>

#include "../hostapi/HostSession.h"
#include "TempTree.h"
#include "foundation/DateTimeText.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostCalls.h"

namespace {

class HostPaths : public HostSession {};

CStringW ZW(const qvtest::TempTree& tree, const std::string& relative) {
  return CStringW(tree.WindowsW(relative).c_str());
}

TEST_F(HostPaths, PathObjectsCarryTheirText) {
  qvtest::TempTree tree;
  tree.Write("d/\xC3\xA9t\xC3\xA9.pdf", "x");
  const CStringW path = ZW(tree, "d\\\xC3\xA9t\xC3\xA9.pdf");
  ASPathName p = CreateTextPathName(path);
  ASSERT_NE(nullptr, p);
  CStringW text;
  EXPECT_TRUE(GetPathNameText(p, text));
  EXPECT_EQ(path, text);
  ASFileSysReleasePath(ASGetDefaultFileSys(), p);

  ASFileSys fileSys = nullptr;
  ASPathName q = PathNameFromStringW(path, fileSys);
  ASSERT_NE(nullptr, q);
  EXPECT_NE(nullptr, fileSys);
  ASFileSysReleasePath(fileSys, q);
  EXPECT_NE(nullptr, GetHostFileSystem());
}

TEST_F(HostPaths, LongPathsUseTheirShortFormOrNone) {
  qvtest::TempTree tree;
  // A path of exactly 259 characters is used directly; 260 and more go through the short form.
  const CStringW base = ZW(tree, "");
  const int room259 = 259 - base.GetLength() - 1;
  ASSERT_GT(room259, 10);
  const std::string name259(static_cast<size_t>(room259), 'a');
  tree.Write(name259, "x");
  ASPathName p259 = CreateTextPathName(ZW(tree, name259));
  ASSERT_NE(nullptr, p259);
  ASFileSysReleasePath(ASGetDefaultFileSys(), p259);
  const std::string name260 = name259 + "b";
  tree.Write(name260, "x");
  ASPathName p260 = CreateTextPathName(ZW(tree, name260));
  EXPECT_NE(nullptr, p260) << "an existing item has a short form";
  if (p260) ASFileSysReleasePath(ASGetDefaultFileSys(), p260);
  EXPECT_EQ(nullptr, CreateTextPathName(ZW(tree, name260 + "missing")));
}

TEST_F(HostPaths, FoldersFilesAndParents) {
  qvtest::TempTree tree;
  tree.Write("sub/file.txt", "x");
  EXPECT_TRUE(FolderExistsW(ZW(tree, "sub")));
  EXPECT_FALSE(FolderExistsW(ZW(tree, "sub\\file.txt")));
  EXPECT_TRUE(FolderExists(CString(tree.Windows("sub").c_str())));
  EXPECT_FALSE(FolderExists(CString(tree.Windows("none").c_str())));

  EXPECT_TRUE(CreateParentFolderW(ZW(tree, "a\\b\\c\\settings.cfs")));
  EXPECT_TRUE(FolderExistsW(ZW(tree, "a\\b\\c")));
  EXPECT_TRUE(CreateParentFolder(CString(tree.Windows("a\\b\\c\\again.cfs").c_str()))) << "existing is no error";

  CStringW folder = ZW(tree, "sub\\");
  EXPECT_TRUE(MakeUniqueFolderNameW(folder));
  EXPECT_EQ(ZW(tree, "sub_1\\"), folder);
  tree.Write("new_1", "a file does not take a folder name in the wide form");
  CStringW fresh = ZW(tree, "new");
  tree.Write("new/x", "x");
  EXPECT_TRUE(MakeUniqueFolderNameW(fresh));
  EXPECT_EQ(ZW(tree, "new_1\\"), fresh);
}

TEST_F(HostPaths, ItemPropertiesAndFileTimes) {
  qvtest::TempTree tree;
  tree.Write("old.txt", "1");
  tree.Write("new.txt", "2");
  const std::string oldLinux = tree.Linux("old.txt");
  ASSERT_EQ(0, system(("touch -m -d '2020-01-02 03:04:05' '" + oldLinux + "'").c_str()));
  ASFileSysItemPropsRec props;
  ASSERT_TRUE(GetFileItemPropsW(ZW(tree, "old.txt"), &props));
  EXPECT_TRUE(props.isThere);
  EXPECT_EQ(2020, props.modDate.year);
  EXPECT_FALSE(GetFileItemPropsW(ZW(tree, "old.txt"), nullptr));
  int order = 0;
  EXPECT_TRUE(CompareFileTimes(CString(tree.Windows("new.txt").c_str()), CString(tree.Windows("old.txt").c_str()), order));
  EXPECT_EQ(1, order);
  EXPECT_TRUE(CompareFileTimes(CString(tree.Windows("old.txt").c_str()), CString(tree.Windows("old.txt").c_str()), order));
  EXPECT_EQ(0, order);
  EXPECT_FALSE(CompareFileTimes(CString(tree.Windows("old.txt").c_str()), CString(tree.Windows("gone.txt").c_str()), order));
  EXPECT_EQ(-2, order);
}

TEST_F(HostPaths, TempNamesAndDeviceIndependentPaths) {
  CString temp;
  EXPECT_TRUE(GetHostTempFileName(temp));
  EXPECT_FALSE(temp.IsEmpty());
  qvtest::TempTree tree;
  tree.Write("docs/a.pdf", "x");
  CStringW di;
  EXPECT_TRUE(GetDeviceIndependentPath(CStringW(u"..\\docs\\a.pdf"), ZW(tree, "other\\base.pdf").GetString(), di));
  EXPECT_FALSE(di.IsEmpty());
  EXPECT_NE(-1, di.Find(u"docs/a.pdf")) << std::string(CString(di));
}

}  // namespace
