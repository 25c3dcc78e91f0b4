// The host's file systems on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "TempTree.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostFileSys.h"
#include "host/api/core/HostText.h"

using namespace hostimpl;

namespace {

ASAtom A(const char* s) { return ASAtomFromString(s); }

ASPathName Cpath(const std::string& p) { return ASFileSysCreatePathName(nullptr, A("Cstring"), p.c_str(), nullptr); }

std::string Display(ASPathName p) {
  char* s = ASFileSysDisplayStringFromPath(nullptr, p);
  std::string out = s ? s : "(null)";
  ASfree(s);
  return out;
}

std::string DI(ASPathName p, ASPathName base = nullptr) {
  char* s = ASFileSysDIPathFromPath(nullptr, p, base);
  std::string out = s ? s : "(null)";
  ASfree(s);
  return out;
}

struct Path {
  explicit Path(ASPathName p) : p(p) {}
  ~Path() { ASFileSysReleasePath(nullptr, p); }
  ASPathName p;
};

TEST(FileSys, PathTypesAndDeviceIndependentForms) {
  ASText text = host::NewText(u"Z:\\tmp\\d\u00E9j\u00E0\\f.pdf");
  Path fromText(ASFileSysCreatePathName(ASGetDefaultUnicodeFileSys(), A("ASTextPath"), text, nullptr));
  ASTextDestroy(text);
  EXPECT_EQ(Display(fromText.p), "Z:\\tmp\\d\xC3\xA9j\xC3\xA0\\f.pdf");
  EXPECT_EQ(DI(fromText.p), "/Z/tmp/d\xC3\xA9j\xC3\xA0/f.pdf");

  struct Case {
    const char* cstring;
    const char* display;
    const char* di;
  } cases[] = {
      {"C:\\dir\\sub\\..\\file.pdf", "C:\\dir\\file.pdf", "/C/dir/file.pdf"},
      {"c:/dir//x.pdf", "C:\\dir\\x.pdf", "/C/dir/x.pdf"},
      {"/home/ann/a.pdf", "Z:\\home\\ann\\a.pdf", "/Z/home/ann/a.pdf"},  // a Linux path
      {"\\\\server\\share\\f.pdf", "\\\\server\\share\\f.pdf", "//server/share/f.pdf"},
      {"D:\\", "D:\\", "/D"},
      {"\\\\?\\C:\\long\\f.pdf", "C:\\long\\f.pdf", "/C/long/f.pdf"},
      {"\\\\?\\UNC\\srv\\sh\\f.pdf", "\\\\srv\\sh\\f.pdf", "//srv/sh/f.pdf"},
  };
  for (const Case& c : cases) {
    Path p(Cpath(c.cstring));
    ASSERT_NE(p.p, nullptr) << c.cstring;
    EXPECT_EQ(Display(p.p), c.display) << c.cstring;
    EXPECT_EQ(DI(p.p), c.di) << c.cstring;
    Path back(ASFileSysPathFromDIPath(nullptr, c.di, nullptr));
    ASSERT_NE(back.p, nullptr) << c.di;
    EXPECT_EQ(Display(back.p), c.display) << c.di;
  }
  EXPECT_EQ(ASFileSysCreatePathName(nullptr, A("NoSuchType"), "C:\\x", nullptr), nullptr);
  EXPECT_EQ(ASFileSysPathFromDIPath(nullptr, "rel/x.pdf", nullptr), nullptr);  // relative, no base
}

TEST(FileSys, RelativeDeviceIndependentPaths) {
  Path base(Cpath("C:\\docs\\a\\main.pdf"));
  struct Case {
    const char* path;
    const char* relative;
  } cases[] = {
      {"C:\\docs\\a\\other.pdf", "other.pdf"},   {"C:\\docs\\a\\sub\\x.pdf", "sub/x.pdf"},
      {"C:\\docs\\b\\y.pdf", "../b/y.pdf"},      {"c:\\x.pdf", "../../x.pdf"},
      {"D:\\docs\\a\\z.pdf", "/D/docs/a/z.pdf"},  // another drive stays absolute
  };
  for (const Case& c : cases) {
    Path p(Cpath(c.path));
    EXPECT_EQ(DI(p.p, base.p), c.relative) << c.path;
    Path back(ASFileSysCreatePathName(nullptr, A("DIPath"), c.relative, base.p));
    ASSERT_NE(back.p, nullptr) << c.relative;
    Path normal(Cpath(c.path));
    EXPECT_EQ(Display(back.p), Display(normal.p)) << c.relative;
  }
  ASText diText = ASTextNew();
  Path p(Cpath("C:\\docs\\b\\y.pdf"));
  EXPECT_EQ(ASFileSysDIPathFromPathEx(nullptr, p.p, base.p, diText), 0);
  EXPECT_EQ(host::TextValue(diText), u"../b/y.pdf");
  Path back(ASFileSysPathFromDIPathEx(nullptr, diText, base.p));
  EXPECT_EQ(Display(back.p), "C:\\docs\\b\\y.pdf");
  ASTextDestroy(diText);
}

TEST(FileSys, OpenModesReadWriteAndTruncate) {
  qvtest::TempTree temp;
  temp.Write("f.txt", "old content that is long");
  Path p(Cpath(temp.Windows("f.txt")));
  ASFile file = nullptr;
  ASSERT_EQ(ASFileSysOpenFile(nullptr, p.p, ASFILE_WRITE | ASFILE_CREATE, &file), 0);
  EXPECT_EQ(ASFileWrite(file, "new", 3), 3);
  EXPECT_EQ(ASFileClose(file), 0);
  EXPECT_EQ(temp.Read("f.txt"), "new");  // mode 6 leaves exactly the new content

  ASSERT_EQ(ASFileSysOpenFile(nullptr, p.p, ASFILE_READ | ASFILE_WRITE | ASFILE_CREATE, &file), 0);
  EXPECT_EQ(ASFileGetEOF(file), 3);
  ASFileSetPos(file, 1);
  EXPECT_EQ(ASFileWrite(file, "EW!", 3), 3);
  ASFileSetPos(file, 0);
  char buffer[16] = {};
  EXPECT_EQ(ASFileRead(file, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "nEW!");
  Path acquired(ASFileAcquirePathName(file));
  EXPECT_EQ(Display(acquired.p), Display(p.p));
  ASFileClose(file);

  Path missing(Cpath(temp.Windows("missing.txt")));
  EXPECT_EQ(ASFileSysOpenFile(nullptr, missing.p, ASFILE_READ, &file), fileErrFNF);
  EXPECT_EQ(file, nullptr);
  Path folder(Cpath(temp.Windows()));
  EXPECT_EQ(ASFileSysOpenFile(nullptr, folder.p, ASFILE_READ, &file), fileErrIsFolder);

  // Read-only means no owner write bit, refused by the host also when running as root.
  ASSERT_EQ(chmod(temp.Linux("f.txt").c_str(), 0444), 0);
  EXPECT_EQ(ASFileSysOpenFile(nullptr, p.p, ASFILE_WRITE | ASFILE_CREATE, &file), fileErrAccess);
  EXPECT_EQ(ASFileSysRemoveFile(nullptr, p.p), fileErrAccess);
  EXPECT_EQ(temp.Read("f.txt"), "nEW!");
  ASSERT_EQ(ASFileSysOpenFile(nullptr, p.p, ASFILE_READ, &file), 0);
  ASFileClose(file);
}

TEST(FileSys, StreamsOverFilesAndMemory) {
  qvtest::TempTree temp;
  Path p(Cpath(temp.Windows("s.bin")));
  ASFile file = nullptr;
  ASSERT_EQ(ASFileSysOpenFile(nullptr, p.p, ASFILE_WRITE | ASFILE_CREATE, &file), 0);
  ASStm out = ASFileStmWrOpen(file, 4);  // a small buffer: several flushes
  std::string data;
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
  EXPECT_EQ(ASStmWrite(data.data(), 10, 100, out), 100);
  ASStmClose(out);
  ASFileClose(file);
  EXPECT_EQ(temp.Read("s.bin"), data);

  ASSERT_EQ(ASFileSysOpenFile(nullptr, p.p, ASFILE_READ, &file), 0);
  EXPECT_EQ(ASFileStmWrOpen(file, 0), nullptr);  // not opened for writing
  ASStm in = ASFileStmRdOpen(file, 0);
  std::string back(1000, '\0');
  EXPECT_EQ(ASStmRead(back.data(), 300, 4, in), 3);  // whole items only
  EXPECT_EQ(back, data);
  ASStmClose(in);
  ASFileClose(file);

  const char bytes[] = "abcdef";
  ASStm mem = ASMemStmRdOpen(bytes, 6);
  char two[4] = {};
  EXPECT_EQ(ASStmRead(two, 1, 4, mem), 4);
  EXPECT_EQ(ASStmRead(two, 1, 4, mem), 2);
  EXPECT_EQ(std::string(two, 2), "ef");
  EXPECT_EQ(ASStmRead(two, 1, 4, mem), 0);
  ASStmClose(mem);
}

TEST(FileSys, ItemPropsParentFoldersRemovalAndTemporaryNames) {
  qvtest::TempTree temp;
  temp.Write("dir/file.txt", "12345");
  temp.Write("dir/.hidden", "");
  Path file(Cpath(temp.Windows("dir/file.txt")));
  ASFileSysItemPropsRec props;
  props.size = sizeof props;
  ASSERT_EQ(ASFileSysGetItemProps(nullptr, file.p, &props), 0);
  EXPECT_TRUE(props.isThere);
  EXPECT_EQ(props.type, kASFileSysFile);
  EXPECT_EQ(props.fileSize, 5u);
  EXPECT_TRUE(props.modDateKnown);
  EXPECT_GE(props.modDate.year, 2020);
  EXPECT_FALSE(props.isHidden);

  Path hidden(Cpath(temp.Windows("dir/.hidden")));
  ASSERT_EQ(ASFileSysGetItemProps(nullptr, hidden.p, &props), 0);
  EXPECT_TRUE(props.isHidden);

  Path parent(ASFileSysAcquireParent(nullptr, file.p));
  ASSERT_EQ(ASFileSysGetItemProps(nullptr, parent.p, &props), 0);
  EXPECT_EQ(props.type, kASFileSysFolder);
  EXPECT_EQ(Display(parent.p), temp.Windows("dir"));
  Path root(Cpath("Z:\\"));
  EXPECT_EQ(ASFileSysAcquireParent(nullptr, root.p), nullptr);

  Path gone(Cpath(temp.Windows("dir/none")));
  EXPECT_NE(ASFileSysGetItemProps(nullptr, gone.p, &props), 0);
  EXPECT_FALSE(props.isThere);

  Path deep(Cpath(temp.Windows("a/b/c")));
  EXPECT_NE(ASFileSysCreateFolder(nullptr, deep.p, false), 0);  // parents missing
  EXPECT_EQ(ASFileSysCreateFolder(nullptr, deep.p, true), 0);
  EXPECT_EQ(ASFileSysCreateFolder(nullptr, deep.p, true), 0);  // an existing folder is no error
  ASSERT_EQ(ASFileSysGetItemProps(nullptr, deep.p, &props), 0);
  EXPECT_EQ(props.type, kASFileSysFolder);
  EXPECT_EQ(ASFileSysCreateFolder(nullptr, file.p, true), fileErrExists);

  EXPECT_EQ(ASFileSysRemoveFile(nullptr, file.p), 0);
  EXPECT_FALSE(temp.Exists("dir/file.txt"));
  EXPECT_EQ(ASFileSysRemoveFile(nullptr, file.p), fileErrFNF);
  EXPECT_EQ(ASFileSysRemoveFile(nullptr, deep.p), fileErrIsFolder);

  Path sibling(ASFileSysGetTempPathName(nullptr, hidden.p));
  ASSERT_NE(sibling.p, nullptr);
  Path siblingParent(ASFileSysAcquireParent(nullptr, sibling.p));
  EXPECT_EQ(Display(siblingParent.p), temp.Windows("dir"));
  EXPECT_NE(ASFileSysGetItemProps(nullptr, sibling.p, &props), 0);  // names nothing yet
  Path tmp(ASFileSysGetTempPathName(nullptr, nullptr));
  ASSERT_NE(tmp.p, nullptr);
  EXPECT_NE(Display(tmp.p), Display(sibling.p));
}

}  // namespace
