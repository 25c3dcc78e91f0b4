// CFile and CStdioFile on real files in a temporary folder, addressed by Z:\ paths.
#include "platform/mfc/Mfc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MfcExpect.h"
#include "TempTree.h"
#include "platform/win/WinError.h"

namespace {

TEST(CFile, WritesReadsSeeksAndSizes) {
  qvtest::TempTree tree;
  const std::string path = tree.Windows("data.bin");
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone);
    file.Write("hello\nworld", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.GetFileName(), "data.bin");
    EXPECT_EQ(file.GetFileTitle(), "data");
    EXPECT_EQ(file.GetFilePath(), path.c_str());
  }
  EXPECT_EQ(tree.Read("data.bin"), "hello\nworld");  // binary: no line-end change

  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate));
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 5), 5u);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
  EXPECT_EQ(file.Read(buffer, 16), 5u);
  EXPECT_EQ(file.Read(buffer, 16), 0u);
  file.SeekToBegin();
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_EQ(file.SeekToEnd(), 11u);
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  file.Close();
  EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  EXPECT_EQ(tree.Read("data.bin"), "hello");

  // A file created without modeNoTruncate starts empty.
  CFile again(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(again.GetLength(), 0u);
}

TEST(CFile, MissingFileReportsCauseAndPath) {
  qvtest::TempTree tree;
  const std::string missing = tree.Windows("none\\missing.txt");
  const std::string absentFile = tree.Windows("absent.txt");
  CFileException error;
  CFile file;
  EXPECT_FALSE(file.Open(absentFile.c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(error.m_strFileName, absentFile.c_str());
  EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::badPath);

  bool caught = false;
  try {
    CFile thrown(absentFile.c_str(), CFile::modeRead);
  } catch (CException* e) {
    auto* fe = dynamic_cast<CFileException*>(e);
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(fe->m_strFileName, absentFile.c_str());
    caught = true;
    e->Delete();
  }
  EXPECT_TRUE(caught);
  EXPECT_MFC_THROW(CFile::Remove(absentFile.c_str()), CFileException);
}

TEST(CFile, RenameRemoveAndStatus) {
  qvtest::TempTree tree;
  tree.Write("a.txt", "12345");
  const std::string a = tree.Windows("a.txt"), b = tree.Windows("b.txt");
  CFile::Rename(a.c_str(), b.c_str());
  EXPECT_FALSE(tree.Exists("a.txt"));
  EXPECT_EQ(tree.Read("b.txt"), "12345");

  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(b.c_str(), status));
  EXPECT_EQ(status.m_size, 5u);
  EXPECT_STREQ(status.m_szFullName, b.c_str());
  EXPECT_EQ(status.m_attribute & CFile::readOnly, 0);
  EXPECT_GT(status.m_mtime.GetTime(), 0);
  EXPECT_FALSE(CFile::GetStatus(a.c_str(), status));

  // Setting the read-only attribute and an older modification time.
  ASSERT_TRUE(CFile::GetStatus(b.c_str(), status));
  status.m_attribute |= CFile::readOnly;
  status.m_mtime = CTime(2020, 2, 29, 12, 30, 0);
  CFile::SetStatus(b.c_str(), status);
  CFileStatus after;
  ASSERT_TRUE(CFile::GetStatus(b.c_str(), after));
  EXPECT_NE(after.m_attribute & CFile::readOnly, 0);
  EXPECT_EQ(after.m_mtime, CTime(2020, 2, 29, 12, 30, 0));
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(b.c_str(), CFile::modeWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::accessDenied);

  EXPECT_MFC_THROW(CFile::Remove(b.c_str()), CFileException);  // read-only files refuse removal
  EXPECT_TRUE(tree.Exists("b.txt"));
}

TEST(CStdioFile, TextModeTranslatesLineEnds) {
  qvtest::TempTree tree;
  const std::string path = tree.Windows("lines.txt");
  {
    CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    file.WriteString("one\ntwo\n");
    file.WriteString(u"caf\u00E9\n");
    file.WriteString("\nlast");
  }
  EXPECT_EQ(tree.Read("lines.txt"), "one\r\ntwo\r\ncaf\xC3\xA9\r\n\r\nlast");

  CStdioFile file(path.c_str(), CFile::modeRead);
  CStringA line;
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "one");
  char raw[8];
  EXPECT_STREQ(file.ReadString(raw, sizeof raw), "two\n");
  CStringW wide;
  ASSERT_TRUE(file.ReadString(wide));
  EXPECT_EQ(wide, u"caf\u00E9");
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "");  // an empty line is a line
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "last");  // the last line needs no line end
  EXPECT_FALSE(file.ReadString(line));
  EXPECT_EQ(file.ReadString(raw, sizeof raw), nullptr);
}

TEST(CStdioFile, BinaryModeKeepsBytesAndAppendModeAppends) {
  qvtest::TempTree tree;
  tree.Write("b.txt", "x\r\ny\n");
  const std::string path = tree.Windows("b.txt");
  {
    CStdioFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
    CStringA line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "x\r");
    EXPECT_EQ(file.GetPosition(), 3u);
  }
  {
    // Opened for writing without create: every write goes to the end, as with the runtime's "a" mode.
    CStdioFile file(path.c_str(), CFile::modeWrite | CFile::typeBinary);
    file.SeekToBegin();
    file.WriteString("z\n");
    EXPECT_EQ(file.GetLength(), 7u);
  }
  EXPECT_EQ(tree.Read("b.txt"), "x\r\ny\nz\n");
  {
    CStdioFile file(path.c_str(), CFile::modeReadWrite | CFile::typeText);
    CStringA line;
    file.ReadString(line);
    EXPECT_EQ(line, "x");
    file.WriteString("Q");  // read/write without create writes at the position
  }
  EXPECT_EQ(tree.Read("b.txt"), "x\r\nQ\nz\n");
}

}  // namespace

namespace {

TEST(CFileFind, ListsMatchesInNameOrderWithAttributes) {
  qvtest::TempTree tree;
  tree.Write("b.PDF", "12345");
  tree.Write("a.pdf", "1");
  tree.Write(".hidden.pdf", "");
  tree.Write("c.txt", "");
  tree.Write("sub.pdf/inner.txt", "");

  CFileFind finder;
  std::vector<std::string> names;
  for (BOOL more = finder.FindFile(tree.Windows("*.pdf").c_str()); more;) {
    more = finder.FindNextFile();
    names.push_back(finder.GetFileName().GetString());
    if (finder.GetFileName() == "b.PDF") {
      EXPECT_EQ(finder.GetLength(), 5u);
      EXPECT_EQ(finder.GetFileTitle(), "b");
      EXPECT_EQ(finder.GetFilePath(), tree.Windows("b.PDF").c_str());
      EXPECT_FALSE(finder.IsDirectory());
      CTime written;
      EXPECT_TRUE(finder.GetLastWriteTime(written));
      EXPECT_GT(written.GetTime(), 0);
    }
    if (finder.GetFileName() == "sub.pdf") {
      EXPECT_TRUE(finder.IsDirectory());
    }
    if (finder.GetFileName() == ".hidden.pdf") {
      EXPECT_TRUE(finder.IsHidden());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.pdf", "a.pdf", "b.PDF", "sub.pdf"}));
  EXPECT_EQ(finder.GetFileName(), "sub.pdf");  // the last entry stays current

  int dots = 0, all = 0;
  for (BOOL more = finder.FindFile(tree.Windows("*.*").c_str()); more;) {
    more = finder.FindNextFile();
    ++all;
    if (finder.IsDots()) ++dots;
  }
  EXPECT_EQ(dots, 2);
  EXPECT_EQ(all, 7);
  EXPECT_FALSE(finder.FindFile(tree.Windows("*.doc").c_str()));
  EXPECT_FALSE(finder.FindNextFile());
}

}  // namespace
