#include "foundation/DelimitedTextReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempTree.h"

namespace {

typedef std::vector<std::u16string> Record;

class DelimitedTextReader : public ::testing::Test {
 protected:
  // Every data record of the file (header excluded).
  std::vector<Record> ReadAll(const std::string& bytes, WCHAR separator = u',') {
    m_tree.Write("in.csv", bytes);
    EXPECT_TRUE(m_reader.OpenW(CStringW(m_tree.WindowsW("in.csv").c_str()), separator));
    std::vector<Record> records;
    CStringWArray fields;
    while (m_reader.ReadRecord(fields)) {
      Record record;
      for (INT_PTR i = 0; i < fields.GetSize(); ++i) record.push_back(fields[i].Std());
      records.push_back(record);
    }
    return records;
  }
  Record Header() const {
    CStringWArray fields;
    m_reader.GetFields(fields);
    Record record;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) record.push_back(fields[i].Std());
    return record;
  }
  qvtest::TempTree m_tree;
  CDelimitedTextReader m_reader;
};

TEST_F(DelimitedTextReader, HeaderAndQuotedComma) {
  const auto records = ReadAll("Filename,Title\r\na.pdf,\"Report, 2024\"\r\nb.pdf,Plain\r\n");
  EXPECT_EQ((Record{u"Filename", u"Title"}), Header());
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ((Record{u"a.pdf", u"Report, 2024"}), records[0]);
  EXPECT_EQ((Record{u"b.pdf", u"Plain"}), records[1]);
  CStringWArray more;
  EXPECT_FALSE(m_reader.ReadRecord(more));
  EXPECT_TRUE(m_reader.IsEOF());
}

TEST_F(DelimitedTextReader, QuotesLineBreaksAndEmptyFields) {
  const auto records = ReadAll(
      "\xEF\xBB\xBFh1,h2,h3\r\n"
      "\"say \"\"hi\"\" \"\"x\"\"\",\"two\r\nlines\",\r\n"
      "\r\n"
      ",\r\n"
      "  spaced , \xC3\xA9t\xC3\xA9 ,x\r\n"
      "\r\n\r\n");
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ((Record{u"say \"hi\" \"x\"", u"two\nlines", u""}), records[0]);
  EXPECT_EQ((Record{u"", u""}), records[1]);
  EXPECT_EQ((Record{u"  spaced ", u" \u00e9t\u00e9 ", u"x"}), records[2]);
}

TEST_F(DelimitedTextReader, TabSeparatedKeepsCommas) {
  const auto records = ReadAll("a\tb\r\nx,y\t\"q\tr\"\r\n", u'\t');
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ((Record{u"x,y", u"q\tr"}), records[0]);
}

TEST_F(DelimitedTextReader, QuoteInsideAnUnquotedFieldJoinsLines) {
  const auto records = ReadAll("h\r\na\"b,c\r\nd\"e,f\r\n");
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ((Record{u"ab,c\nde", u"f"}), records[0]);
}

TEST_F(DelimitedTextReader, UnclosedQuoteRunsToTheEnd) {
  const auto records = ReadAll("h\r\nok,\"open\r\nnever closed\r\n");
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ((Record{u"ok"}), records[0]);  // the unfinished field is lost
}

TEST_F(DelimitedTextReader, FindFieldRestartAndRecordNumbers) {
  ReadAll("Filename,Title\r\na.pdf,T\r\n");
  int index = 7;
  EXPECT_TRUE(m_reader.FindField(u"filename", false, index));
  EXPECT_EQ(0, index);
  EXPECT_FALSE(m_reader.FindField(u"filename", true, index));
  EXPECT_EQ(-1, index);
  EXPECT_TRUE(m_reader.FindField(u"Title", true, index));
  EXPECT_EQ(1, index);
  CStringW field;
  EXPECT_TRUE(m_reader.GetField(1, field));
  EXPECT_EQ(CStringW(u"Title"), field);
  EXPECT_THROW(
      {
        try {
          m_reader.GetField(2, field);
        } catch (CException* e) {
          e->Delete();
          throw 1;
        }
      },
      int);

  m_reader.Restart();
  EXPECT_EQ(-1, m_reader.GetRecordNumber());
  CStringWArray fields;
  ASSERT_TRUE(m_reader.ReadRecord(fields));
  EXPECT_EQ(CStringW(u"a.pdf"), fields[0]);
  EXPECT_EQ(0, m_reader.GetRecordNumber());
  CStringArray narrow;
  m_reader.Restart();
  ASSERT_TRUE(m_reader.ReadRecordA(narrow));
  EXPECT_EQ(CString("T"), narrow[1]);
}

TEST_F(DelimitedTextReader, EmptyAndMissingFiles) {
  EXPECT_TRUE(ReadAll("").empty());
  EXPECT_TRUE(Header().empty());
  CDelimitedTextReader reader;
  EXPECT_FALSE(reader.OpenW(CStringW(m_tree.WindowsW("missing.csv").c_str()), u','));
  EXPECT_TRUE(reader.IsEOF());
  CStringWArray fields;
  EXPECT_FALSE(reader.ReadRecord(fields));
}

}  // namespace
