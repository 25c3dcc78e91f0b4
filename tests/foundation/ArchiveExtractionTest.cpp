#include "foundation/ArchiveExtraction.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "TempTree.h"

namespace {

// Writes a ZIP archive holding the given entries (a name ending in "/" is a folder).
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(nullptr, archive);
  for (const auto& entry : entries) {
    if (!entry.first.empty() && entry.first.back() == '/') {
      zip_dir_add(archive, entry.first.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, entry.second.data(), entry.second.size(), 0);
    ASSERT_GE(zip_file_add(archive, entry.first.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(0, zip_close(archive));
}

TEST(ArchiveExtraction, ExtractsEveryEntry) {
  qvtest::TempTree tree;
  MakeZip(tree.Linux("a.zip"), {{"top.txt", "top"}, {"empty/", ""}, {"sub/deeper/\xC3\xA9t\xC3\xA9.txt", "deep"}});
  CString error;
  ASSERT_TRUE(UnzipToFolder(tree.Windows("a.zip").c_str(), tree.Windows("out").c_str(), error)) << error.GetString();
  EXPECT_TRUE(error.IsEmpty());
  EXPECT_EQ("top", tree.Read("out/top.txt"));
  EXPECT_EQ("deep", tree.Read("out/sub/deeper/\xC3\xA9t\xC3\xA9.txt"));
  EXPECT_TRUE(tree.Exists("out/empty"));
}

TEST(ArchiveExtraction, EntriesLeavingTheFolderAreRefused) {
  qvtest::TempTree tree;
  for (const char* evil : {"../escape.txt", "sub/../../escape.txt", "/tmp/abs.txt", "C:\\abs.txt", "..\\win.txt"}) {
    MakeZip(tree.Linux("evil.zip"), {{"fine.txt", "x"}, {evil, "bad"}});
    CString error;
    EXPECT_FALSE(UnzipToFolder(tree.Windows("evil.zip").c_str(), tree.Windows("out").c_str(), error)) << evil;
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(tree.Exists("escape.txt"));
    EXPECT_FALSE(tree.Exists("out/fine.txt"));  // nothing is written from such an archive
  }
}

TEST(ArchiveExtraction, BrokenArchivesReportTheReason) {
  qvtest::TempTree tree;
  tree.Write("not.zip", "this is not an archive");
  CString error;
  EXPECT_FALSE(UnzipToFolder(tree.Windows("not.zip").c_str(), tree.Windows("out").c_str(), error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_FALSE(UnzipToFolder(tree.Windows("missing.zip").c_str(), tree.Windows("out").c_str(), error));
  EXPECT_FALSE(UnzipToFolder(nullptr, tree.Windows("out").c_str(), error));
}

}  // namespace
