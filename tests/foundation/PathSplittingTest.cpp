#include "foundation/PathSplitting.h"

#include <gtest/gtest.h>

namespace {

TEST(PathSplitting, SplitPathParts) {
  struct Case {
    const char* path;
    const char* drive;
    const char* folder;
    const char* name;
    const char* extension;
  } cases[] = {
      {"C:\\a\\b.c.pdf", "C:", "\\a\\", "b.c", ".pdf"},
      {"b.pdf", "", "", "b", ".pdf"},
      {"C:\\dir.bak\\readme", "C:", "\\dir.bak\\", "readme", ""},
      {"\\\\server\\share\\x.txt", "", "\\\\server\\share\\", "x", ".txt"},
      {"C:", "C:", "", "", ""},
      {"a/b/c.d", "", "a/b/", "c", ".d"},
  };
  for (const Case& c : cases) {
    CString drive, folder, name, extension;
    EXPECT_TRUE(SplitPath(c.path, drive, folder, name, extension));
    EXPECT_EQ(CString(c.drive), drive) << c.path;
    EXPECT_EQ(CString(c.folder), folder) << c.path;
    EXPECT_EQ(CString(c.name), name) << c.path;
    EXPECT_EQ(CString(c.extension), extension) << c.path;
    CStringW wdrive, wfolder, wname, wextension;
    SplitPathW(CStringW(c.path), wdrive, wfolder, wname, wextension);
    EXPECT_EQ(CStringW(c.name), wname);
  }
}

TEST(PathSplitting, NameAndFolderPart) {
  CString name;
  GetNameFromPath("C:\\a\\b.pdf", name, false);
  EXPECT_EQ(CString("b"), name);
  GetNameFromPath("C:\\a\\b.pdf", name, true);
  EXPECT_EQ(CString("b.pdf"), name);

  CString folder;
  EXPECT_TRUE(GetFolderPart("C:\\a\\b.pdf", folder));
  EXPECT_EQ(CString("C:\\a\\"), folder);
  EXPECT_FALSE(GetFolderPart("b.pdf", folder));
  EXPECT_TRUE(folder.IsEmpty());
  EXPECT_FALSE(GetFolderPart("\\b.pdf", folder));
  CStringW wfolder;
  EXPECT_TRUE(GetFolderPartW(u"C:b.pdf", wfolder));
  EXPECT_EQ(CStringW(u"C:"), wfolder);
}

TEST(PathSplitting, FolderComponents) {
  CStringArray parts;
  SplitFolderComponents("\\a\\\\b/c\\d", parts);
  ASSERT_EQ(3, parts.GetSize());  // "d" after the last separator is not taken
  EXPECT_EQ(CString("a"), parts[0]);
  EXPECT_EQ(CString("c"), parts[2]);
}

TEST(PathSplitting, RelativeFilePath) {
  CString relative;
  BuildRelativeFilePath("C:\\a\\x\\f.pdf", "C:\\a\\b\\c\\r.txt", relative);
  EXPECT_EQ(CString("..\\..\\x\\f.pdf"), relative);
  BuildRelativeFilePath("C:\\a\\x\\f.pdf", "D:\\r.txt", relative);
  EXPECT_EQ(CString("C:\\a\\x\\f.pdf"), relative);
  BuildRelativeFilePath("c:\\A\\f.pdf", "C:\\a\\r.txt", relative);  // case is ignored
  EXPECT_EQ(CString("f.pdf"), relative);
  CStringW wide;
  BuildRelativeFilePathW(u"C:\\a\\b\\f.pdf", u"C:\\a\\r.txt", wide);
  EXPECT_EQ(CStringW(u"b\\f.pdf"), wide);
}

TEST(PathSplitting, PdfPathToWindowsPath) {
  CStringW path;
  EXPECT_TRUE(PdfPathToWindowsPath(u"/C/data/test.pdf", path));
  EXPECT_EQ(CStringW(u"C:\\data\\test.pdf"), path);
  EXPECT_TRUE(PdfPathToWindowsPath(u"data/test.pdf", path));
  EXPECT_EQ(CStringW(u"data\\test.pdf"), path);
  EXPECT_FALSE(PdfPathToWindowsPath(u"", path));
}

}  // namespace
