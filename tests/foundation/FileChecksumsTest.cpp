// Whether a file begins like a PDF or PostScript file; checksums of files and folders; embedded-file streams.
#include "foundation/FileChecksums.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FoundationHost.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "platform/hostapi/HostCalls.h"

namespace {

class FileTypes : public FoundationHost {};

TEST_F(FileTypes, PdfAndPostScriptAreKnownByTheirFirstBytes) {
  qvtest::TempTree tree;
  struct Case {
    std::string bytes;
    bool expected;
  };
  const Case cases[] = {
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", true},
      {"%!PS-Adobe-3.0\n", true},
      {"%XRXbegin: 001.0300\n", true},
      {"%PDF-2.0\n", false},
      {" %PDF-1.4\n", false},
      {"\xEF\xBB\xBF%PDF-1.4\n", false},
      {std::string("%PDF\0-1.4", 9), false},  // a zero byte ends the text
      {"", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "file" + std::to_string(i++);
    tree.Write(name, c.bytes);
    EXPECT_EQ(IsPdfOrPostScriptFileW(CStringW(tree.WindowsW(name).c_str())), c.expected) << c.bytes;
  }
  EXPECT_FALSE(IsPdfOrPostScriptFileW(CStringW(tree.WindowsW("missing").c_str())));
}

}  // namespace

namespace {

// MD5 and CRC-32 of files against md5sum and Python's zlib, folder checksum lists, the CRC table (emptied
// before every test, so no test leans on another's table) and embedded-file streams in saved files.
class Checksums : public FoundationHost {
 protected:
  void SetUp() override {
    FoundationHost::SetUp();
    ClearCrc32Table();
  }
  void TearDown() override {
    ClearCrc32Table();
    FoundationHost::TearDown();
  }
  // md5sum's digest of each file (one run for all).
  std::vector<std::string> Md5Sums(const std::vector<std::string>& paths) {
    std::vector<std::string> args{"md5sum"};
    args.insert(args.end(), paths.begin(), paths.end());
    const std::string out = qvtest::RunProgram(args).output;
    std::vector<std::string> sums;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) sums.push_back(line.substr(0, 32));
    return sums;
  }
  qvtest::TempTree m_tree;
};

TEST_F(Checksums, Md5AndCrcAgreeWithIndependentTools) {
  std::string noise;
  for (int i = 0; i < 10000; ++i) noise += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  const std::pair<const char*, std::string> files[] = {
      {"empty.pdf", ""},
      {"abc.pdf", "abc"},
      {"block.pdf", std::string(4098, 'b')},
      {"blocks.pdf", std::string(4098 * 3, '\0')},
      {"noise.pdf", noise},
  };
  std::vector<std::string> paths;
  for (const auto& f : files) {
    m_tree.Write(f.first, f.second);
    paths.push_back(m_tree.Linux(f.first));
  }
  const std::vector<std::string> sums = Md5Sums(paths);
  std::vector<std::string> python{"python3", "-c", "import sys, zlib\nfor p in sys.argv[1:]: print(zlib.crc32(open(p, 'rb').read()))"};
  python.insert(python.end(), paths.begin(), paths.end());
  const std::string crcs = qvtest::RunProgram(python).output;
  ASSERT_EQ(sums.size(), paths.size());

  EXPECT_EQ(GetCrc32TableEntry(1), 0u);  // built on first use
  std::string ours;
  for (size_t i = 0; i < paths.size(); ++i) {
    const char* name = files[i].first;
    SCOPED_TRACE(name);
    CString md5 = "stale", crc = "stale";
    ASSERT_TRUE(ComputeFileMD5AndCRC(m_tree.Windows(name).c_str(), md5, crc, true));
    EXPECT_EQ(std::string(md5.GetString()), sums[i]);
    ours += std::string(crc.GetString()) + "\n";
    EXPECT_EQ(m_tree.Read(std::string(name).substr(0, std::strlen(name) - 4) + ".md5"), sums[i]);
  }
  EXPECT_EQ(ours, crcs);
  CString md5 = "stale", crc = "stale";
  EXPECT_FALSE(ComputeFileMD5AndCRC(m_tree.Windows("missing.pdf").c_str(), md5, crc, false));
  EXPECT_EQ(md5, "");
  EXPECT_EQ(crc, "");
}

TEST_F(Checksums, Crc32TableIsTheReflectedStandardOne) {
  EXPECT_EQ(ReflectBits(0x1, 4), 0x8u);
  EXPECT_EQ(ReflectBits(0xF0, 8), 0x0Fu);
  EXPECT_EQ(ReflectBits(0x1, 32), 0x80000000u);
  EXPECT_EQ(ReflectBits(0xFF, 0), 0u);
  EXPECT_EQ(ReflectBits(0xFF, -3), 0u);
  BuildCrc32Table();
  EXPECT_EQ(GetCrc32TableEntry(0), 0u);
  EXPECT_EQ(GetCrc32TableEntry(1), 0x77073096u);
  EXPECT_EQ(GetCrc32TableEntry(128), 0xEDB88320u);
  EXPECT_EQ(GetCrc32TableEntry(255), 0x2D02EF8Du);
}

TEST_F(Checksums, FolderListsHoldOneLinePerFile) {
  m_tree.Write("d/a.pdf", "first");
  m_tree.Write("d/empty.pdf", "");
  m_tree.Write("d/note.txt", "not listed");
  m_tree.Write("d/sub/file.pdf", "nested");
  const std::string folder = m_tree.Windows("d");
  auto lines = [&](const std::string& list) {
    std::vector<std::string> out;
    const std::string text = m_tree.Read(list);
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) out.push_back(text.substr(at, end - at));
    return out;
  };
  const std::vector<std::string> sums = Md5Sums({m_tree.Linux("d/a.pdf"), m_tree.Linux("d/empty.pdf"), m_tree.Linux("d/sub/file.pdf")});
  ASSERT_EQ(sums.size(), 3u);
  const std::string &a = sums[0], &empty = sums[1], &nested = sums[2];

  int count = -1;
  ASSERT_TRUE(WriteFolderChecksumList(folder.c_str(), "pdf", m_tree.Windows("flat.txt").c_str(), false, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lines("flat.txt"), (std::vector<std::string>{a + " \\a.pdf", empty + " \\empty.pdf"}));

  ASSERT_TRUE(WriteFolderChecksumList((folder + "\\").c_str(), "pdf", m_tree.Windows("deep.txt").c_str(), true, &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines("deep.txt"), (std::vector<std::string>{a + " a.pdf", empty + " empty.pdf", nested + " sub\\file.pdf"}));

  EXPECT_FALSE(WriteFolderChecksumList(folder.c_str(), "doc", m_tree.Windows("none.txt").c_str(), true, &count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(m_tree.Exists("none.txt"));
  EXPECT_FALSE(WriteFolderChecksumList(folder.c_str(), "pdf", m_tree.Windows("no\\such\\list.txt").c_str(), true, &count));
  EXPECT_FALSE(WriteFolderChecksumList(nullptr, "pdf", m_tree.Windows("x.txt").c_str(), true, &count));
  EXPECT_FALSE(WriteFolderChecksumList(folder.c_str(), "pdf", m_tree.Windows("x.txt").c_str(), true, nullptr));
}

TEST_F(Checksums, EmbeddedFileStreamsCarryTheirSizeAndDates) {
  m_tree.Write("ten.bin", "0123456789");
  m_tree.Write("d\xc3\xa9j\xc3\xa0.bin", "wide");
  PDDoc doc = PDDocCreate();
  CosDoc cosDoc = PDDocGetCosDoc(doc);
  PDPageRelease(PDDocCreatePage(doc, PDBeforeFirstPage, ASFixedRect{0, FloatToASFixed(200), FloatToASFixed(200), 0}));

  EXPECT_EQ(CosObjGetType(CreateEmbeddedFileStream(cosDoc, m_tree.Windows("missing.bin").c_str())), CosNull);
  EXPECT_EQ(CosObjGetType(CreateEmbeddedFileStreamW(cosDoc, CStringW(m_tree.WindowsW("missing.bin").c_str()))), CosNull);
  const CosObj ten = CreateEmbeddedFileStream(cosDoc, m_tree.Windows("ten.bin").c_str());
  ASSERT_EQ(CosObjGetType(ten), CosStream);
  const CosObj wide = CreateEmbeddedFileStreamW(cosDoc, CStringW(m_tree.WindowsW("d\xc3\xa9j\xc3\xa0.bin").c_str()));
  ASSERT_EQ(CosObjGetType(wide), CosStream);
  const CosObj root = CosDocGetRoot(cosDoc);
  CosDictPut(root, ASAtomFromString("QvTen"), ten);
  CosDictPut(root, ASAtomFromString("QvWide"), wide);
  const std::string out = m_tree.Windows("embedded.pdf");
  ASPathName path = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"), out.c_str(), nullptr);
  PDDocSave(doc, PDSaveFull, path, nullptr, nullptr, nullptr);
  ASFileSysReleasePath(ASGetDefaultFileSys(), path);
  PDDocClose(doc);

  ASSERT_TRUE(qvtest::QpdfCheck(m_tree.Linux("embedded.pdf")));
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=qpdf", "--json-stream-data=inline",
                                               m_tree.Linux("embedded.pdf")}).output;
  // Both streams: their bytes unfiltered, an indirect Params with the size and the file's dates.
  const std::regex params(R"re("/CreationDate": "u:D:\d{14}",\s*"/ModDate": "u:D:\d{14}",\s*"/Size": (\d+))re");
  std::vector<std::string> sizes;
  for (std::sregex_iterator it(json.begin(), json.end(), params), end; it != end; ++it) sizes.push_back((*it)[1]);
  EXPECT_EQ(sizes.size(), 2u) << json;
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), "10"), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), "4"), sizes.end());
  EXPECT_NE(json.find("\"data\": \"MDEyMzQ1Njc4OQ==\""), std::string::npos);  // "0123456789" in Base64
  EXPECT_EQ(json.find("/Filter"), std::string::npos);
}

}  // namespace
