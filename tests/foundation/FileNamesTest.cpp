#include "foundation/FileNames.h"

#include <gtest/gtest.h>

#include "TempTree.h"
#include "foundation/Filename.h"
#include "foundation/RelativePath.h"

namespace {

TEST(PathParts, ExtensionOnlyAfterTheLastBackslash) {
  struct Case {
    const char* path;
    const char* extension;
    const char* name;
    const char* title;
    const char* withoutExtension;
    const char* folder;
    const char* folderWithSlash;
  } cases[] = {
      {"C:\\dir.bak\\readme", "", "readme", "readme", "C:\\dir", "C:\\dir.bak", "C:\\dir.bak\\"},
      {"C:\\docs\\a.b.pdf", "pdf", "a.b.pdf", "a.b", "C:\\docs\\a.b", "C:\\docs", "C:\\docs\\"},
      {"a.b.pdf", "pdf", "a.b.pdf", "a.b", "a.b", "a.b.pdf", "a.b.pdf\\"},
      {"C:\\x\\", "", "", "", "C:\\x\\", "C:\\x", "C:\\x\\"},
      {"", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const CString path(c.path);
    EXPECT_EQ(CString(c.extension), GetFileExtension(path)) << c.path;
    EXPECT_EQ(CString(c.name), GetFileName(path)) << c.path;
    EXPECT_EQ(CString(c.title), GetFileTitle(path)) << c.path;
    EXPECT_EQ(CString(c.withoutExtension), RemoveExtension(path)) << c.path;
    EXPECT_EQ(CString(c.folder), GetFolder(path)) << c.path;
    EXPECT_EQ(CString(c.folderWithSlash), GetFolderWithSlash(path)) << c.path;
    EXPECT_EQ(CStringW(c.extension), GetFileExtensionW(CStringW(path))) << c.path;
    EXPECT_EQ(CStringW(c.title), GetFileTitleW(CStringW(path))) << c.path;
  }
}

TEST(PathEdits, TrailingBackslashAndDoubles) {
  struct Case {
    const char* in;
    bool result;
    const char* out;
  } adds[] = {{"C", false, "C"}, {"C:", true, "C:\\"}, {"C:/", true, "C:/"}, {"C:\\a\\", true, "C:\\a\\"}};
  for (const auto& c : adds) {
    CString p(c.in);
    EXPECT_EQ(c.result, AddTrailingBackslash(p)) << c.in;
    EXPECT_EQ(CString(c.out), p) << c.in;
  }
  CStringW w(u"C:\\a\\");
  EXPECT_TRUE(RemoveTrailingSlashW(w));
  EXPECT_EQ(CStringW(u"C:\\a"), w);
  CStringW one(u"/");
  EXPECT_FALSE(RemoveTrailingSlashW(one));

  CString triple("C:\\\\\\x");
  RemoveDoubleBackslashes(triple);
  EXPECT_EQ(CString("C:\\\\x"), triple);
  CString unc("\\\\server\\\\share");
  RemoveDoubleBackslashes(unc);
  EXPECT_EQ(CString("\\\\server\\\\share"), unc);
  CStringW slashes(u"C:\\a\\\\b//c");
  RemoveDoubleBackslashesW(slashes);
  EXPECT_EQ(CStringW(u"C:\\a\\b/c"), slashes);
}

TEST(PathEdits, ReplaceAndInsertExtension) {
  CString p("C:\\arch.bak\\file");
  EXPECT_FALSE(ReplaceExtension(p, "pdf"));
  EXPECT_EQ(CString("C:\\arch.bak\\file.pdf"), p);
  EXPECT_TRUE(ReplaceExtension(p, "txt"));
  EXPECT_EQ(CString("C:\\arch.bak\\file.txt"), p);
  EXPECT_FALSE(ReplaceExtension(p, nullptr));
  CStringW w(u"a.pdf");
  EXPECT_TRUE(InsertBeforeExtensionW(w, u" (1)"));
  EXPECT_EQ(CStringW(u"a (1).pdf"), w);
  CStringW bare(u"name");
  InsertBeforeExtensionW(bare, u"_x");
  EXPECT_EQ(CStringW(u"name_x"), bare);
  EXPECT_EQ(3, CountBackslashesW(CStringW(u"C:\\a\\b\\c")));
}

TEST(PathTests, AbsoluteUncAndPdfPaths) {
  EXPECT_FALSE(IsAbsolutePathW(CStringW(u"C:\\")));
  EXPECT_TRUE(IsAbsolutePathW(CStringW(u" C:\\a ")));
  EXPECT_TRUE(IsAbsolutePathW(CStringW(u"//host/x")));
  EXPECT_FALSE(IsAbsolutePathW(CStringW(u"a\\b.pdf")));
  EXPECT_TRUE(IsUncPath(CString("\\\\s\\x")));
  EXPECT_FALSE(IsUncPath(CString("\\s")));
  EXPECT_TRUE(IsValidPdfPath(CString("c:\\docs\\A.PDF")));
  EXPECT_TRUE(IsValidPdfPathW(CStringW(u"Z:\\tmp\\r\u00e9sum\u00e9.pdf")));
  EXPECT_FALSE(IsValidPdfPath(CString("C:\\docs\\a?.pdf")));
  EXPECT_FALSE(IsValidPdfPath(CString("C:\\docs\\a.txt")));
  EXPECT_FALSE(IsValidPdfPath(CString("docs\\a.pdf")));
}

TEST(LongPaths, PrefixesAndUnc) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"\\\\server\\share\\x.pdf", u"\\\\?\\UNC\\server\\share\\x.pdf"},
      {u"C:\\x.pdf", u"\\\\?\\C:\\x.pdf"},
      {u"\\\\?\\C:\\x.pdf", u"\\\\?\\C:\\x.pdf"},
      {u"x.pdf", u"\\\\?\\x.pdf"},
  };
  for (const Case& c : cases) {
    CStringW out;
    MakeLongPathW(c.in, out);
    EXPECT_EQ(CStringW(c.out), out);
  }
  CStringW folder;
  MakeLongFolderPathW(CStringW(u" \\\\srv\\share "), folder);
  EXPECT_EQ(CStringW(u"\\\\?\\UNC\\srv\\share\\"), folder);
  CString narrowFolder;
  MakeLongFolderPath(CString("C:\\a"), narrowFolder);
  EXPECT_EQ(CString("\\\\?\\C:\\a\\"), narrowFolder);
  bool threw = false;
  try {
    MakeLongFolderPathW(CStringW(u"  "), folder);
  } catch (CInvalidArgException* e) {
    threw = true;
    e->Delete();
  }
  EXPECT_TRUE(threw);
}

TEST(FileSystem, ExistenceAndShortPaths) {
  qvtest::TempTree tree;
  tree.Write("sub/file.txt", "x");
  const CStringW file(tree.WindowsW("sub\\file.txt").c_str());
  const CStringW folder(tree.WindowsW("sub").c_str());
  EXPECT_TRUE(FileExistsW(file));
  EXPECT_TRUE(FileExistsW(folder));
  EXPECT_TRUE(FileExists(CString(tree.Windows("sub\\file.txt").c_str())));
  EXPECT_FALSE(FileExistsW(CStringW(tree.WindowsW("sub\\missing.txt").c_str())));
  CStringW shortPath;
  EXPECT_TRUE(GetShortPathW(file, shortPath));
  EXPECT_EQ(file, shortPath);
  EXPECT_FALSE(GetShortPathW(CStringW(tree.WindowsW("nothing").c_str()), shortPath));
  EXPECT_TRUE(shortPath.IsEmpty());
}

TEST(RelativePaths, FromBaseFolderToTarget) {
  struct Case {
    const char16_t* target;
    const char16_t* base;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\Docs\\a.pdf", u"C:\\Docs\\", u"a.pdf"},
      {u"C:\\Docs\\a.pdf", u"C:\\Reports\\", u"..\\Docs\\a.pdf"},
      {u"C:\\Docs\\a.pdf", u"C:\\Docs\\Sub\\", u"..\\a.pdf"},
      {u"C:\\Docs\\a.pdf", u"C:\\", u"Docs\\a.pdf"},
      {u"C:\\y\\a\\f.pdf", u"C:\\x\\a\\", u"..\\..\\y\\a\\f.pdf"},
      {u"D:\\x\\f.pdf", u"C:\\x\\", u"..\\..\\D:\\x\\f.pdf"},
      {u"C:\\docs\\a.pdf", u"C:\\Docs\\", u"..\\docs\\a.pdf"},
      {u"C:\\Docs", u"C:\\Docs\\", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(CStringW(c.expected), MakeRelativePathW(c.target, c.base));
  EXPECT_EQ(CString("..\\b\\c.txt"), MakeRelativePath("C:\\b\\c.txt", "C:\\a"));
}

TEST(RelativePaths, ResolveAgainstBase) {
  EXPECT_EQ(CStringW(u"C:\\a\\b\\c.txt"), ResolveRelativePathW(u"..\\b\\c.txt", u"C:\\a\\x"));
  EXPECT_EQ(CStringW(u"c"), ResolveRelativePathW(u"..\\..\\..\\c", u"C:\\a"));
  EXPECT_EQ(CStringW(u"C:\\a\\.\\c"), ResolveRelativePathW(u".\\c", u"C:\\a"));
  EXPECT_EQ(CStringW(u"server\\share\\x"), ResolveRelativePathW(u"x", u"\\\\server\\share\\"));
  EXPECT_EQ(CString("C:\\d"), ResolveRelativePath("d", "C:\\"));
}

TEST(Filename, SplitLikeTheCLibrary) {
  CFilename f(CString("C:\\dir.x/sub\\name.tar.gz"));
  CString drive, folder, name, extension;
  f.SplitPath(drive, folder, name, extension);
  EXPECT_EQ(CString("C:"), drive);
  EXPECT_EQ(CString("\\dir.x/sub\\"), folder);
  EXPECT_EQ(CString("name.tar"), name);
  EXPECT_EQ(CString(".gz"), extension);
  EXPECT_EQ(CString("name.tar"), f.GetFileTitle());
  EXPECT_EQ(2, f.CountBackslashes());
  CFilename rel(CString("  C:\\a "));
  EXPECT_TRUE(rel.IsAbsolutePath());
  EXPECT_EQ(CString("C:\\a"), rel.GetPath());
  CFilename bad(CString("a?b\\c"));
  EXPECT_FALSE(bad.MakeValidName());
  EXPECT_EQ(CString("a_b_c"), bad.GetPath());
  CFilename compact(CString("a??b\\c:"));
  EXPECT_FALSE(compact.MakeValidNameCompact());
  EXPECT_EQ(CString("a_b\\c_"), compact.GetPath());
}

}  // namespace
