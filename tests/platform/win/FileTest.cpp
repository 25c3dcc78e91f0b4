#include "platform/win/Windows.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class FileTest : public ::testing::Test {
 protected:
  std::u16string W(const std::string& rel) const { return tree.WindowsW(rel); }

  // Names FindFirstFileW lists for a pattern, in the order given.
  std::vector<std::u16string> Listing(const std::u16string& pattern) const {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }

  qvtest::TempTree tree;
};

}  // namespace

TEST_F(FileTest, LongPathLifecycle) {
  // Nested folders of 60-character names, reaching well past MAX_PATH.
  std::string rel;
  for (int i = 0; i < 5; ++i) {
    rel += (rel.empty() ? "" : "/") + std::string(60, static_cast<char>('a' + i));
    ASSERT_TRUE(CreateDirectoryW((u"\\\\?\\" + W(rel)).c_str(), nullptr)) << GetLastError();
  }
  const std::u16string file = u"\\\\?\\" + W(rel + "/document.pdf");
  ASSERT_GT(file.size(), 300u);
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "%PDF-1.7", 8, &written, nullptr));
  EXPECT_EQ(written, 8u);
  ASSERT_TRUE(CloseHandle(h));

  EXPECT_EQ(Listing(u"\\\\?\\" + W(rel + "/*.PDF")), std::vector<std::u16string>{u"document.pdf"});
  const std::u16string copy = u"\\\\?\\" + W(rel + "/copy.pdf");
  ASSERT_TRUE(CopyFileW(file.c_str(), copy.c_str(), TRUE)) << GetLastError();
  const std::u16string moved = u"\\\\?\\" + W(rel + "/moved.pdf");
  ASSERT_TRUE(MoveFileW(copy.c_str(), moved.c_str())) << GetLastError();
  EXPECT_EQ(tree.Read(rel + "/moved.pdf"), "%PDF-1.7");
  EXPECT_EQ(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  WCHAR shortPath[1024];
  EXPECT_EQ(GetShortPathNameW(moved.c_str(), shortPath, 1024), moved.size());
  EXPECT_EQ(std::u16string(shortPath), moved);
  ASSERT_TRUE(DeleteFileW(moved.c_str()));
  ASSERT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_EQ(GetShortPathNameW(moved.c_str(), shortPath, 1024), 0u);
  for (int i = 4; i >= 0; --i) {
    ASSERT_TRUE(RemoveDirectoryW((u"\\\\?\\" + W(rel)).c_str())) << GetLastError();
    rel = rel.substr(0, rel.find_last_of('/') == std::string::npos ? 0 : rel.find_last_of('/'));
  }
  EXPECT_EQ(Listing(W("*")), (std::vector<std::u16string>{u".", u".."}));  // the folder is empty again
}

TEST_F(FileTest, MasksAreCaseInsensitiveAndListingsSorted) {
  for (const char* n : {"b.pdf", "a.pdf", "C.PDF", "notes.txt", ".hidden.pdf", "back\\slash.pdf", "Sub"}) tree.Write(n, "x");
  EXPECT_EQ(Listing(W("*.PDF")), (std::vector<std::u16string>{u".hidden.pdf", u"a.pdf", u"b.pdf", u"C.PDF"}));
  EXPECT_EQ(Listing(W("?.pdf")), (std::vector<std::u16string>{u"a.pdf", u"b.pdf", u"C.PDF"}));
  const auto all = Listing(W("*.*"));
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], u".");
  EXPECT_EQ(all[1], u"..");
  EXPECT_EQ(all.size(), 8u);  // the name with a backslash is skipped
  EXPECT_EQ(Listing(W("a.pdf")), std::vector<std::u16string>{u"a.pdf"});
  EXPECT_TRUE(Listing(W("A.pdf")).empty());  // lookups are exact

  WIN32_FIND_DATAW fd;
  EXPECT_EQ(FindFirstFileW(W("*.doc").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(W("missing/*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_EQ(GetFileAttributesW(W(".hidden.pdf").c_str()) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(W("a.pdf").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(PathMatchSpecW(u"x.PdF", u"*.txt;*.pdf"));
}

// Symbolic links are listed as reparse points with the symbolic-link tag, described by their target (a
// missing target: by the link); plain items carry neither.
TEST_F(FileTest, ListingsMarkSymbolicLinks) {
  tree.Write("folder/inside.pdf", "x");
  tree.Write("plain.pdf", "1234");
  ASSERT_EQ(symlink("folder", tree.Linux("to-folder").c_str()), 0);
  ASSERT_EQ(symlink("plain.pdf", tree.Linux("to-plain.pdf").c_str()), 0);
  ASSERT_EQ(symlink("gone.pdf", tree.Linux("to-gone.pdf").c_str()), 0);
  struct Seen {
    DWORD attributes, tag, size;
  };
  auto find = [&](const std::string& pattern, const std::u16string& name) {
    WIN32_FIND_DATAW fd;
    Seen seen{0, 0xFFFFFFFFu, 0};
    HANDLE h = FindFirstFileW(W(pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return seen;
    do {
      if (fd.cFileName == name) seen = Seen{fd.dwFileAttributes, fd.dwReserved0, fd.nFileSizeLow};
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return seen;
  };
  for (const std::string& pattern : {std::string("*"), std::string("to-folder")}) {
    const Seen folder = find(pattern, u"to-folder");
    EXPECT_EQ(folder.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) << pattern;
    EXPECT_EQ(folder.tag, static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK)) << pattern;
  }
  const Seen file = find("*.pdf", u"to-plain.pdf");
  EXPECT_EQ(file.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(file.size, 4u);  // the target's
  EXPECT_EQ(find("*.pdf", u"to-gone.pdf").tag, static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK));
  const Seen plain = find("*.pdf", u"plain.pdf");
  EXPECT_EQ(plain.attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(plain.tag, 0u);
}

TEST_F(FileTest, ReadOnlyIsEnforcedEvenForRoot) {
  tree.Write("src.pdf", "new");
  tree.Write("ro.pdf", "old");
  ASSERT_TRUE(SetFileAttributesW(W("ro.pdf").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(W("ro.pdf").c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

  EXPECT_FALSE(CopyFileW(W("src.pdf").c_str(), W("ro.pdf").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateFileW(W("ro.pdf").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(W("ro.pdf").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(MoveFileExW(W("src.pdf").c_str(), W("ro.pdf").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(tree.Read("ro.pdf"), "old");

  HANDLE h = CreateFileW(W("ro.pdf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);  // reading stays allowed
  CloseHandle(h);
  ASSERT_TRUE(SetFileAttributesW(W("ro.pdf").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(CopyFileW(W("src.pdf").c_str(), W("ro.pdf").c_str(), FALSE));
  EXPECT_EQ(tree.Read("ro.pdf"), "new");
}

TEST_F(FileTest, CopyAndMoveOntoExistingFiles) {
  tree.Write("a.pdf", "A");
  tree.Write("b.pdf", "B");
  EXPECT_FALSE(CopyFileW(W("a.pdf").c_str(), W("b.pdf").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(MoveFileW(W("a.pdf").c_str(), W("b.pdf").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(tree.Read("b.pdf"), "B");
  ASSERT_TRUE(MoveFileExW(W("a.pdf").c_str(), W("b.pdf").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(tree.Read("b.pdf"), "A");
  EXPECT_FALSE(tree.Exists("a.pdf"));
  EXPECT_FALSE(MoveFileW(W("a.pdf").c_str(), W("c.pdf").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFileW(W("b.pdf").c_str(), W("no/such/c.pdf").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileTest, HandlesDispositionsAndSharing) {
  const std::u16string f = W("data.bin");
  HANDLE h = CreateFileW(f.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  char buf[4] = {};
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "234");
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LONG high = 1;  // past 4 GiB: the file grows sparse
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
  EXPECT_EQ(sizeHigh, 1u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);  // does not fit 32 bits

  // Writers are shut out by a handle that shares reading only; readers are let in.
  EXPECT_EQ(CreateFileW(f.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(CreateFileW(f.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE)
      << "the first handle writes, so a reader must share writing";
  HANDLE r = CreateFileW(f.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(f.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(r);
  CloseHandle(h);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  EXPECT_EQ(CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
  EXPECT_EQ(CreateFileW(W("missing.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileW(W("no/dir.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryW(W("dir").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(W("dir").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(FileTest, FileTimes) {
  tree.Write("t.pdf", "x");
  HANDLE h = CreateFileW(W("t.pdf").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SYSTEMTIME st = {2021, 3, 0, 4, 5, 6, 7, 0};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  // Only a creation time: nothing can be set, which is an error, not a success.
  EXPECT_FALSE(SetFileTime(h, &ft, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(h);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(W("t.pdf").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &ft), 0);
  EXPECT_EQ(data.nFileSizeLow, 1u);
  // A copy keeps the last write time.
  ASSERT_TRUE(CopyFileW(W("t.pdf").c_str(), W("u.pdf").c_str(), TRUE));
  ASSERT_TRUE(GetFileAttributesExW(W("u.pdf").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &ft), 0);
}

TEST_F(FileTest, PathsAndTemporaryNames) {
  WCHAR buf[MAX_PATH];
  LPWSTR part = nullptr;
  ASSERT_GT(GetFullPathNameW(u"Z:\\a\\b\\..\\.\\c.pdf", MAX_PATH, buf, &part), 0u);
  EXPECT_EQ(std::u16string(buf), u"Z:\\a\\c.pdf");
  EXPECT_EQ(std::u16string(part), u"c.pdf");
  const DWORD need = GetTempPathW(0, nullptr);
  ASSERT_GT(need, 1u);
  ASSERT_EQ(GetTempPathW(MAX_PATH, buf), need - 1);
  EXPECT_EQ(buf[need - 2], u'\\');
  const UINT n = GetTempFileNameW(W("").c_str(), u"qvx", 0, buf);
  ASSERT_NE(n, 0u);
  EXPECT_NE(GetFileAttributesW(buf), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(std::u16string(buf).find(u"qvx"), std::u16string::npos);
  WCHAR path[] = u"Z:\\a\\b.pdf";
  EXPECT_TRUE(PathRemoveFileSpecW(path));
  EXPECT_EQ(std::u16string(path), u"Z:\\a");
  EXPECT_EQ(std::u16string(PathFindExtensionW(u"Z:\\x.y\\name.PDF")), u".PDF");
  EXPECT_EQ(std::u16string(PathFindExtensionW(u"Z:\\x.y\\name")), u"");
}
