#include "foundation/MD5Hashing.h"

#include <gtest/gtest.h>

#include <string>

#include "TempTree.h"
#include "foundation/FileChecksums.h"

namespace {

TEST(MD5Hashing, DigestsOfBytesAndWideText) {
  CString text;
  EXPECT_TRUE(GetMD5Hash(reinterpret_cast<const BYTE*>("abc"), 3, text));
  EXPECT_EQ(text, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(GetMD5Hash(reinterpret_cast<const BYTE*>(""), 0, text));
  EXPECT_EQ(text, "d41d8cd98f00b204e9800998ecf8427e");

  CStringW wide;
  EXPECT_TRUE(GetMD5HashW(CStringW(u"abc"), wide));
  CString bytes;
  GetMD5Hash(reinterpret_cast<const BYTE*>("a\0b\0c\0"), 6, bytes);
  EXPECT_EQ(CString(wide), bytes);

  const BYTE digest[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  CString hex;
  EXPECT_EQ(FormatHashHex(digest, hex, true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(hex, "900150983CD24FB0D6963F7D28E17F72");
}

TEST(FileChecksums, HashesWholeFilesAndWritesTheSideFile) {
  qvtest::TempTree tree;
  tree.Write("a/report.pdf", "abc");
  tree.Write("a/empty.bin", "");
  tree.Write("a/blocks.bin", std::string(4098 * 2, 'x'));
  CString md5 = "untouched";
  ULONGLONG size = 99;
  ASSERT_TRUE(ComputeFileMD5(tree.Windows("a/report.pdf").c_str(), md5, true, &size));
  EXPECT_EQ(md5, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(tree.Read("a/report.md5"), "900150983cd24fb0d6963f7d28e17f72");

  // An empty file has the digest of no bytes, not the previous file's.
  ASSERT_TRUE(ComputeFileMD5W(CStringW(tree.WindowsW("a/empty.bin").c_str()), md5, true, &size));
  EXPECT_EQ(md5, "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(tree.Read("a/empty.md5"), "d41d8cd98f00b204e9800998ecf8427e");

  // A size that is a multiple of the read block: the last read finds nothing and ends the loop.
  CString expected;
  const std::string blocks(4098 * 2, 'x');
  GetMD5Hash(reinterpret_cast<const BYTE*>(blocks.data()), static_cast<DWORD>(blocks.size()), expected);
  ASSERT_TRUE(ComputeFileMD5(tree.Windows("a/blocks.bin").c_str(), md5, false, nullptr));
  EXPECT_EQ(md5, expected);

  EXPECT_FALSE(ComputeFileMD5(tree.Windows("a/missing.bin").c_str(), md5, false, &size));
}

}  // namespace
