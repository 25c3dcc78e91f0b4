#include "foundation/TableReportWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FoundationHost.h"
#include "TempTree.h"
#include "foundation/DelimitedTextReader.h"

namespace {

typedef std::vector<std::vector<std::u16string>> Table;

// The table of the checks: quotes, commas, line breaks, tabs, markup and text in several scripts.
const Table kTable = {
    {u"Name", u"Note \"quoted\"", u"\u00dcn\u00efcode"},
    {u"a,b", u"say \"hi\"", u"Stra\u00dfe"},
    {u"line1\r\nline2", u"  spaced  ", u""},
    {u"tab\there", u"\u65e5\u672c\u8a9e \U0001F600", u"<&>'"},
};

CExcelXLSFieldArray Fields(const std::vector<std::u16string>& row) {
  CExcelXLSFieldArray fields;
  for (const auto& text : row) fields.Add(CExcelXLSField(CStringW(text.c_str())));
  return fields;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    if (pclose(p) != 0) out += "\n<failed>";
  } else {
    out = "<failed>";
  }
  return out;
}

bool HaveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Hex(const std::u16string& text) {
  std::string utf8 = CString(CStringW(text.c_str())).Std();
  std::string hex;
  char digits[3];
  for (unsigned char c : utf8) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

// Cells as lines of hex-coded UTF-8, comma-joined; line breaks inside cells compared as LF.
std::string Canonical(const Table& table) {
  std::string out;
  for (const auto& row : table) {
    for (size_t i = 0; i < row.size(); ++i) {
      std::u16string cell;
      for (size_t k = 0; k < row[i].size(); ++k)
        if (!(row[i][k] == u'\r' && k + 1 < row[i].size() && row[i][k + 1] == u'\n')) cell += row[i][k];
      out += (i ? "," : "") + Hex(cell);
    }
    out += "\n";
  }
  return out;
}

// The cells as Python's csv module reads them, in the form of Canonical.
std::string PythonCsvCells(const qvtest::TempTree& tree, const std::string& file, const char* delimiter) {
  tree.Write("cells.py",
             "import csv,sys\n"
             "rows=csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),delimiter=sys.argv[2])\n"
             "for r in rows: print(','.join(c.replace('\\r\\n','\\n').encode('utf-8').hex() for c in r))\n");
  return RunCommand("python3 '" + tree.Linux("cells.py") + "' '" + tree.Linux(file) + "' '" + delimiter + "' 2>&1");
}

Table ReaderCells(const CStringW& path, WCHAR separator) {
  CDelimitedTextReader reader;
  EXPECT_TRUE(reader.OpenW(path, separator));
  Table table;
  std::vector<std::u16string> header;
  CStringWArray fields;
  reader.GetFields(fields);
  for (INT_PTR i = 0; i < fields.GetSize(); ++i) header.push_back(fields[i].Std());
  table.push_back(header);
  while (reader.ReadRecord(fields)) {
    std::vector<std::u16string> row;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) row.push_back(fields[i].Std());
    table.push_back(row);
  }
  return table;
}

class TableReportWriter : public FoundationHost {
 protected:
  CStringW Write(DWORD format, const char* name, const Table& table = kTable) {
    const CStringW path(m_tree.WindowsW(name).c_str());
    CTableReportWriter writer;
    writer.SetFormat(format);
    EXPECT_TRUE(writer.OpenW(path, Fields(table.at(0))));
    for (size_t r = 1; r < table.size(); ++r) EXPECT_TRUE(writer.AddRow(Fields(table.at(r))));
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.AddRow(Fields(table.at(0))));
    return path;
  }
  qvtest::TempTree m_tree;
};

TEST_F(TableReportWriter, OneTableInThreeFormatsReadsBackTheSame) {
  Write(CTableReportWriter::kExcelXml, "t.xml");
  Write(CTableReportWriter::kCsv, "t.csv");
  Write(CTableReportWriter::kText, "t.txt");
  const std::string expected = Canonical(kTable);

  if (HaveTool("xmllint")) {
    EXPECT_EQ("", RunCommand("xmllint --noout '" + m_tree.Linux("t.xml") + "' 2>&1"));
  }
  const std::string xml = m_tree.Read("t.xml");
  EXPECT_NE(std::string::npos, xml.find("<ss:Data ss:Type=\"String\">&lt;&amp;&gt;&apos;</ss:Data>"));
  EXPECT_NE(std::string::npos, xml.find("line1&#13;&#10;line2"));

  if (HaveTool("python3")) {
    EXPECT_EQ(expected, PythonCsvCells(m_tree, "t.csv", ","));
    EXPECT_EQ(expected, PythonCsvCells(m_tree, "t.txt", "\t"));
  }
  EXPECT_EQ(expected, Canonical(ReaderCells(CStringW(m_tree.WindowsW("t.csv").c_str()), u',')));
  EXPECT_EQ(expected, Canonical(ReaderCells(CStringW(m_tree.WindowsW("t.txt").c_str()), u'\t')));

  const std::string csv = m_tree.Read("t.csv");
  EXPECT_EQ(0u, csv.find("\xEF\xBB\xBFName,\"Note \"\"quoted\"\"\",\xC3\x9Cn\xC3\xAF" "code\r\n"));
  EXPECT_NE(std::string::npos, csv.find("\"line1\r\nline2\",  spaced  ,\r\n"));
  EXPECT_NE(std::string::npos, csv.find("\r\ntab\there,"));  // a tab needs no quotes in CSV
  const std::string text = m_tree.Read("t.txt");
  EXPECT_NE(std::string::npos, text.find("\r\na,b\t"));        // nor a comma in the text format
  EXPECT_NE(std::string::npos, text.find("\r\n\"tab\there\"\t"));
}

TEST_F(TableReportWriter, ExcelHeadIsExact) {
  CExcelXLSFieldArray columns = Fields({u"A", u"B"});
  columns[1].Width = 150;
  const CStringW path(m_tree.WindowsW("head.xml").c_str());
  CTableReportWriter writer;
  ASSERT_TRUE(writer.OpenW(path, columns, CTableReportWriter::kExcelXml));
  writer.Close();
  const std::string expected =
      "\xEF\xBB\xBF"
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
      "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
      "<ss:Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\r\n"
      "<Styles><Style ss:ID=\"s62\" ss:Name=\"Hyperlink\"><Font ss:Color=\"#0000FF\" ss:Underline=\"Single\"/>"
      "</Style></Styles>\r\n"
      "<ss:Worksheet ss:Name=\"Sheet1\">\n<ss:Table>\r\n\r\n"
      "<ss:Column ss:Width=\"100\"/>\r\n"
      "<ss:Column ss:Width=\"150\"/>\r\n"
      "<ss:Row>\r\n"
      "<ss:Cell><ss:Data ss:Type=\"String\">A</ss:Data></ss:Cell>\r\n"
      "<ss:Cell><ss:Data ss:Type=\"String\">B</ss:Data></ss:Cell>\r\n"
      "</ss:Row>\r\n"
      "</ss:Table>\n</ss:Worksheet></ss:Workbook>\r\n";
  EXPECT_EQ(expected, m_tree.Read("head.xml"));
  EXPECT_EQ(1u, writer.GetRowCount());
}

TEST_F(TableReportWriter, JsonEscapesKeysAndEveryControlCharacter) {
  const Table table = {{u"Ti\"tle", u"Note"}, {u"a\x01" u"b\x1f", u"c\\d\te"}, {u"x", u"y", u"extra"}};
  Write(CTableReportWriter::kJson, "t.json", table);
  const std::string json = m_tree.Read("t.json");
  EXPECT_EQ(
      "\xEF\xBB\xBF{\"Data\":[\r\n"
      "{\"Ti\\\"tle\":\"a\\u0001b\\u001f\",\"Note\":\"c\\\\d\\te\"}\r\n"
      ", {\"Ti\\\"tle\":\"x\",\"Note\":\"y\",\"Unknown\":\"extra\"}\r\n"
      "]}\r\n",
      json);
  if (HaveTool("python3")) {
    EXPECT_EQ("ok\n", RunCommand("python3 -c \"import json,sys; json.load(open(sys.argv[1],encoding='utf-8-sig')); "
                                 "print('ok')\" '" + m_tree.Linux("t.json") + "' 2>&1"));
  }
}

TEST_F(TableReportWriter, HtmlTable) {
  Write(CTableReportWriter::kHtml, "t.htm", {{u"H<1>"}, {u"a&b"}});
  const std::string html = m_tree.Read("t.htm");
  EXPECT_NE(std::string::npos, html.find("<table class=\"nolines\"><tr>\n<th class=\"nolines\">H&#60;1&#62;</th></tr>\n"));
  EXPECT_NE(std::string::npos, html.find("<tr>\n<td>a&#38;b</td></tr>\n</table>\n\n</body>\n</html>\n"));
}

TEST_F(TableReportWriter, LinkDetection) {
  const CStringW folder(m_tree.WindowsW().c_str());
  const CStringW inFolder = folder + u"\\a.pdf";
  CStringW lower(inFolder);
  lower.SetAt(0, u'z');
  for (const bool relative : {true, false}) {
    const CStringW path(m_tree.WindowsW(relative ? "rel.xml" : "abs.xml").c_str());
    CTableReportWriter writer;
    writer.SetLinkDetection(true);
    writer.SetRelativeLinks(relative);
    ASSERT_TRUE(writer.OpenW(path, Fields({u"c"}), CTableReportWriter::kExcelXml));
    for (const CStringW& cell : {inFolder, CStringW(u"https://x.org/?a=1&b=2"), CStringW(u"plain"),
                                 CStringW(u"C:\\Docs\\noextension"), lower})
      writer.AddRow(Fields({cell.Std()}));
    writer.Close();
  }
  const std::string rel = m_tree.Read("rel.xml");
  EXPECT_NE(std::string::npos, rel.find("ss:HRef=\"a.pdf\""));
  EXPECT_NE(std::string::npos, rel.find("ss:HRef=\"https://x.org/?a=1&amp;b=2\""));
  EXPECT_EQ(std::string::npos, rel.find("ss:HRef=\"plain\""));
  EXPECT_EQ(std::string::npos, rel.find("noextension\""));
  const std::string abs = m_tree.Read("abs.xml");
  EXPECT_NE(std::string::npos, abs.find("ss:HRef=\"" + CString(inFolder).Std() + "\""));
  EXPECT_NE(std::string::npos, abs.find("ss:HRef=\"z:"));  // a lower-case drive is detected too
  EXPECT_EQ(std::string::npos, rel.find("ss:HRef=\"C:\\Docs\\noextension"));
}

TEST_F(TableReportWriter, UnknownFormatOpensNothing) {
  CTableReportWriter writer;
  EXPECT_FALSE(writer.OpenW(CStringW(m_tree.WindowsW("x.bin").c_str()), Fields({u"a"}), 7));
  EXPECT_FALSE(m_tree.Exists("x.bin"));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(CStringW(), CTableReportWriter::GetFileExtension(7));
  EXPECT_EQ(CStringW(u".htm"), CTableReportWriter::GetFileExtension(4));
  EXPECT_FALSE(writer.OpenW(CStringW(m_tree.WindowsW("no/folder/x.csv").c_str()), Fields({u"a"}), 1));
}

}  // namespace
