#include "foundation/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempTree.h"
#include "platform/win/WinError.h"

namespace {

CStringW ZW(const qvtest::TempTree& tree, const char* relative) { return CStringW(tree.WindowsW(relative).c_str()); }

std::string Write(const qvtest::TempTree& tree, DWORD encoding, const char16_t* text, bool eol = true) {
  {
    CTextFileWrite writer(ZW(tree, "out.txt"), encoding, false);
    EXPECT_TRUE(writer.IsOpen());
    writer.WriteW(text);
    if (eol) writer.WriteEol();
  }
  return tree.Read("out.txt");
}

std::vector<std::u16string> Lines(const qvtest::TempTree& tree, const std::string& bytes) {
  tree.Write("in.txt", bytes);
  CTextFileRead reader;
  EXPECT_TRUE(reader.OpenW(ZW(tree, "in.txt")));
  std::vector<std::u16string> lines;
  CStringW line;
  while (reader.ReadLineW(line)) lines.push_back(line.Std());
  return lines;
}

TEST(TextFileWrite, FourEncodingsByteExact) {
  qvtest::TempTree tree;
  EXPECT_EQ(std::string("\xEF\xBB\xBF" "a\r\n"), Write(tree, TEXTFILE_UTF8, u"a"));
  EXPECT_EQ(std::string("\xFF\xFE" "a\0\r\0\n\0", 8), Write(tree, TEXTFILE_UTF16LE, u"a"));
  EXPECT_EQ(std::string("\xFE\xFF\0a\0\r\0\n", 8), Write(tree, TEXTFILE_UTF16BE, u"a"));
  EXPECT_EQ(std::string("a\r\n"), Write(tree, TEXTFILE_ANSI, u"a"));
  EXPECT_EQ(std::string("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC"), Write(tree, TEXTFILE_UTF8, u"\u00e9\u20ac", false));
}

TEST(TextFileWrite, SurrogatePairIsOneFourByteSequence) {
  qvtest::TempTree tree;
  EXPECT_EQ(std::string("\xEF\xBB\xBF\xF0\x9F\x98\x80!"), Write(tree, TEXTFILE_UTF8, u"\U0001F600!", false));
  // Lone halves become U+FFFD; a high half at the very end too.
  EXPECT_EQ(std::string("\xEF\xBB\xBF\xEF\xBF\xBDx\xEF\xBF\xBD"), Write(tree, TEXTFILE_UTF8, u"\xDC00x\xD800", false));
  // In UTF-16 the units go out as they are.
  EXPECT_EQ(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Write(tree, TEXTFILE_UTF16LE, u"\U0001F600", false));
}

TEST(TextFileWrite, EveryEncodingReadsBackWhatWasWritten) {
  qvtest::TempTree tree;
  const std::u16string text = u"caf\u00e9 \u20ac \U0001F600 \u4e2d";
  for (DWORD encoding : {TEXTFILE_ANSI, TEXTFILE_UTF16BE, TEXTFILE_UTF16LE, TEXTFILE_UTF8}) {
    {
      CTextFileWrite writer(ZW(tree, "rt.txt"), encoding, false);
      writer.WriteLine(text.c_str());
      writer.WriteLine(u"second");
    }
    CTextFileRead reader;
    ASSERT_TRUE(reader.OpenW(ZW(tree, "rt.txt")));
    EXPECT_EQ(encoding, reader.GetEncoding());
    CStringW line;
    ASSERT_TRUE(reader.ReadLineW(line));
    EXPECT_EQ(text, line.Std()) << encoding;
    ASSERT_TRUE(reader.ReadLineW(line));
    EXPECT_EQ(u"second", line.Std());
  }
}

TEST(TextFileWrite, AppendWritesMarkOnlyIntoEmptyFiles) {
  qvtest::TempTree tree;
  tree.Write("log.txt", "");
  {
    CTextFileWrite w(ZW(tree, "log.txt"), TEXTFILE_UTF8, true);
    w.WriteLine(u"one");
  }
  {
    CTextFileWrite w(ZW(tree, "log.txt"), TEXTFILE_UTF8, true);
    w.WriteLine(u"two", 2);
    w.WriteLine(u"x", u"y");
  }
  EXPECT_EQ(std::string("\xEF\xBB\xBFone\r\ntwo2\r\nxy\r\n"), tree.Read("log.txt"));
}

TEST(TextFileWrite, BufferFlushesAcrossManyKilobytes) {
  qvtest::TempTree tree;
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char16_t>(u'a' + i % 26);
  text += u"\U0001F600";
  EXPECT_TRUE(WriteTextFile(ZW(tree, "big.txt"), CStringW(text.c_str())));
  CStringW back;
  EXPECT_TRUE(ReadTextFile(ZW(tree, "big.txt"), back, TEXTFILE_FROM_MARK));
  EXPECT_EQ(text, back.Std());
}

TEST(TextFileWrite, OpenFailureLeavesWriterClosed) {
  qvtest::TempTree tree;
  CTextFileWrite writer(ZW(tree, "no\\such\\folder\\x.txt"), TEXTFILE_UTF8, false);
  EXPECT_FALSE(writer.IsOpen());
  writer.WriteW(u"dropped");
  EXPECT_FALSE(writer.Close());
}

TEST(TextFileRead, LineEndsOfEveryKind) {
  qvtest::TempTree tree;
  using V = std::vector<std::u16string>;
  EXPECT_EQ((V{u"x", u"", u"y"}), Lines(tree, "x\r\n\r\ny"));
  EXPECT_EQ((V{u"x", u"y"}), Lines(tree, "x\ny"));
  EXPECT_EQ((V{u"x", u"y"}), Lines(tree, "x\ry"));
  EXPECT_EQ((V{u"x", u""}), Lines(tree, "x\r\n"));
  EXPECT_EQ((V{u""}), Lines(tree, ""));
  EXPECT_EQ((V{u""}), Lines(tree, "\xEF\xBB\xBF"));
  EXPECT_EQ((V{u"ab", u"c"}), Lines(tree, std::string("\xFF\xFE" "a\0b\0\n\0c\0", 10)));
  EXPECT_EQ((V{u"ab"}), Lines(tree, std::string("\xFE\xFF\0a\0b", 6)));
  const std::string longLine(5000, 'q');
  EXPECT_EQ((V{std::u16string(5000, u'q'), u"end"}), Lines(tree, longLine + "\nend"));
}

TEST(TextFileRead, Utf8FourByteSequencesAndOldSurrogateForm) {
  qvtest::TempTree tree;
  using V = std::vector<std::u16string>;
  EXPECT_EQ((V{u"\U0001F600z"}), Lines(tree, "\xEF\xBB\xBF\xF0\x9F\x98\x80z"));
  // Older files hold each half of a pair as a three-byte sequence: still read as the pair.
  EXPECT_EQ((V{u"\U0001F600"}), Lines(tree, "\xEF\xBB\xBF\xED\xA0\xBD\xED\xB8\x80"));
  EXPECT_EQ((V{u"\xFFFD" "a"}), Lines(tree, "\xEF\xBB\xBF\x80" "a"));
}

TEST(TextFileRead, IncompleteMarkIsAnsiText) {
  qvtest::TempTree tree;
  tree.Write("m.txt", "\xEF\xBB" "A");
  CTextFileRead reader;
  ASSERT_TRUE(reader.OpenW(ZW(tree, "m.txt")));
  EXPECT_EQ(static_cast<DWORD>(TEXTFILE_ANSI), reader.GetEncoding());
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(std::string("\xEF\xBB" "A"), line);
}

TEST(TextFileRead, NarrowLinesAndRewind) {
  qvtest::TempTree tree;
  tree.Write("n.txt", std::string("\xFF\xFE" "h\0\xE9\0\r\0\n\0z\0", 12));
  CTextFileRead reader(CString(tree.Windows("n.txt").c_str()));
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(static_cast<DWORD>(TEXTFILE_UTF16LE), reader.GetEncoding());
  CString line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(CString("h\xC3\xA9"), line);
  reader.Rewind();
  CStringW all;
  EXPECT_TRUE(reader.ReadAllW(all, CStringW(u"|")));
  EXPECT_EQ(CStringW(u"h\u00e9|z"), all);
  EXPECT_TRUE(reader.IsEOF());
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextFileRead, WholeFileWithAndWithoutTheMarkEncoding) {
  qvtest::TempTree tree;
  tree.Write("u16.txt", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10));
  CStringW text;
  EXPECT_TRUE(ReadTextFile(ZW(tree, "u16.txt"), text, TEXTFILE_FROM_MARK));
  EXPECT_EQ(CStringW(u"a\r\nb"), text);
  EXPECT_TRUE(ReadTextFile(ZW(tree, "u16.txt"), text, TEXTFILE_UTF8));
  EXPECT_EQ(std::u16string(u"a\0\r\n\0\r\n\0b\0", 10), text.Std()) << "the same bytes decoded as UTF-8";
  EXPECT_FALSE(ReadTextFile(ZW(tree, "missing.txt"), text, TEXTFILE_FROM_MARK));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(TextFileRead, ReadOnClosedReaderReportsEnd) {
  CTextFileRead reader;
  CString line;
  EXPECT_FALSE(reader.ReadLine(line));
  CString all;
  EXPECT_FALSE(reader.ReadAll(all, CString("\n")));
}

TEST(ErrorReport, AppendsTimeStampedUtf8Lines) {
  qvtest::TempTree tree;
  CStringArray entries;
  entries.Add(CString("first problem"));
  entries.Add(CString("second \xC3\xA9"));
  CErrorReport report;
  ASSERT_TRUE(report.SaveEntries(entries, ZW(tree, "errors.txt")));
  ASSERT_TRUE(report.SaveEntries(entries, ZW(tree, "errors.txt")));
  const std::string bytes = tree.Read("errors.txt");
  EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF"));
  EXPECT_EQ(std::string::npos, bytes.find("\xEF\xBB\xBF", 3)) << "one mark only";
  size_t lines = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(4u, lines);
  EXPECT_NE(std::string::npos, bytes.find(": second \xC3\xA9\r\n"));
  EXPECT_NE(std::string::npos, bytes.find(" , ")) << bytes;
}

}  // namespace
