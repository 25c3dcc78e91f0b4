// The grid saved as Excel XML, CSV and tab-delimited text and read back by independent readers (Python's
// csv module and ElementTree, xmllint), and records updated from CSV and tab-delimited files.
#include <gtest/gtest.h>

#include <cstdio>

#include "ProgramRun.h"
#include "SpreadsheetHost.h"
#include "platform/win/WinShell.h"

namespace {

class SpreadsheetFiles : public SpreadsheetHost {
 protected:
  void TearDown() override {
    QvSetShellOpener(nullptr);
    SpreadsheetHost::TearDown();
  }
};

std::string Hex(const std::u16string& text) {
  std::string hex;
  char digits[3];
  const std::string utf8 = CString(CStringW(text.c_str())).Std();
  for (unsigned char c : utf8) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

// The grid, header row included, as lines of hex-coded UTF-8 cells joined by commas.
std::string GridCells(const CDlgSpreadsheet& dlg) {
  std::string out;
  for (int r = 0; r < dlg.m_Grid.GetRowCount(); ++r) {
    for (int c = 0; c < dlg.m_Grid.GetColumnCount(); ++c) {
      out += (c ? "," : "") + Hex(dlg.m_Grid.GetItemText(r, c).Std());
    }
    out += "\n";
  }
  return out;
}

// Python's readers print each file's cells in the same form, after a line "== file"; Excel XML files
// first give their column widths.
const char kReader[] =
    "import csv,sys,xml.etree.ElementTree as ET\n"
    "ss='{urn:schemas-microsoft-com:office:spreadsheet}'\n"
    "for arg in sys.argv[1:]:\n"
    "  path,delimiter=arg.split('|')\n"
    "  print('== '+path.split('/')[-1])\n"
    "  if delimiter:\n"
    "    for r in csv.reader(open(path,encoding='utf-8-sig',newline=''),delimiter=delimiter):\n"
    "      print(','.join(c.encode('utf-8').hex() for c in r))\n"
    "  else:\n"
    "    t=ET.parse(path).getroot()\n"
    "    print(' '.join(c.get(ss+'Width') for c in t.iter(ss+'Column')))\n"
    "    for r in t.iter(ss+'Row'):\n"
    "      print(','.join((c.find(ss+'Data').text or '').encode('utf-8').hex() for c in r.findall(ss+'Cell')))\n";

Records Reports() {
  Records records;
  records.rows.push_back(MetadataRow(u"a.pdf", u"Report, \"final\"", u"line one\nline two", u"Ren\u00e9e"));
  records.rows.push_back(MetadataRow(u"b.pdf", u"tab\there", u"<&>", u"\u041f\u0451\u0442\u0440", false));
  records.rows.push_back(MetadataRow(u"c.pdf", u"", u"", u""));
  return records;
}

TEST_F(SpreadsheetFiles, SavedSpreadsheetsReadBackByOtherReaders) {
  m_tree.Write("reader.py", kReader);
  std::vector<std::string> opened;
  QvSetShellOpener([&opened](const std::string&, const std::string& target) {
    opened.push_back(target);
    return true;
  });
  Records records = Reports();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    const std::string cells = GridCells(dlg);
    std::string widths;
    for (int col = 0; col < dlg.m_Grid.GetColumnCount(); ++col) {
      widths += (col ? " " : "") + std::to_string(dlg.m_Grid.GetColumnWidth(col));
    }
    // The format goes by the extension, in any case; anything but csv and txt is Excel XML.
    struct Case {
      const char* file;
      const char* delimiter;  // empty: Excel XML
    };
    const Case cases[] = {{"out.CSV", ","}, {"out.txt", "\t"}, {"out.xml", ""}, {"out.dat", ""}};
    std::vector<std::string> args{"python3", m_tree.Linux("reader.py")};
    std::string expected;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      QvUiQueueFiles({m_tree.Linux(c.file)});
      Command(dlg, ID_SAVE_RECORDS_AS_SPREADSHEET);
      EXPECT_EQ("Do you want to open output file in the editor?", LastText("alert"));
      ASSERT_TRUE(m_tree.Exists(c.file));
      args.push_back(m_tree.Linux(c.file) + "|" + c.delimiter);
      expected += std::string("== ") + c.file + "\n" + (*c.delimiter ? "" : widths + "\n") + cells;
      if (*c.delimiter == 0) {
        const qvtest::ProgramRun lint = qvtest::RunProgram({"xmllint", "--noout", m_tree.Linux(c.file)});
        EXPECT_EQ(0, lint.exitCode) << lint.output;
        EXPECT_EQ("", lint.output);
      }
    }
    const qvtest::ProgramRun run = qvtest::RunProgram(args);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(expected, run.output);
    EXPECT_TRUE(opened.empty()) << "the question was answered No";

    // Yes opens the file; a chooser cancelled writes nothing; a file that cannot be made is reported.
    QvUiQueueFiles({m_tree.Linux("open.csv")});
    QvUiQueueButton(IDYES);
    Command(dlg, ID_SAVE_RECORDS_AS_SPREADSHEET);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(m_tree.Linux("open.csv"), opened[0]);
    const size_t alerts = Shown("alert").size();
    Command(dlg, ID_SAVE_RECORDS_AS_SPREADSHEET);
    EXPECT_EQ(alerts, Shown("alert").size());
    QvUiQueueFiles({m_tree.Linux("missing/folder/out.xml")});
    Command(dlg, ID_SAVE_RECORDS_AS_SPREADSHEET);
    EXPECT_EQ("Cannot create output file. Please select a different location or filename.", LastText("alert"));
    EXPECT_FALSE(m_tree.Exists("missing"));
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(SpreadsheetFiles, UpdateFilesThatCannotBeUsedChangeNothing) {
  m_tree.Write("one-field.csv", "Filename\r\na.pdf\r\n");
  m_tree.Write("no-filename.csv", "Name,Title\r\na.pdf,x\r\n");
  m_tree.Write("no-required.csv", "Filename,title,Department\r\na.pdf,x,y\r\n");
  m_tree.Write("empty.csv", "");
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"absent.csv", "Cannot open input file. Please verify that this file is not open in another application."},
      {"empty.csv", "The input document contains less than two field.\nPlease verify file content and formatting."},
      {"one-field.csv", "The input document contains less than two field.\nPlease verify file content and formatting."},
      {"no-filename.csv",
       "The input document does not contain a required \"Filename\" field.\nPlease verify file formatting."},
      {"no-required.csv", "The input document does not contain any required fields.\nPlease verify file formatting."},
  };
  Records records = Reports();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    const std::string before = GridCells(dlg);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      QvUiQueueFiles({m_tree.Linux(c.file)});
      Command(dlg, ID_UPDATE_RECORDS_FROM_SPREADSHEET);
      EXPECT_EQ(c.message, LastText("messagebox"));
      EXPECT_EQ(before, GridCells(dlg));
    }
    QvUiClick(h, IDCANCEL);
  });

  // A grid without a "Filename" column cannot be matched.
  m_tree.Write("good.csv", "Filename,Title\r\na.pdf,x\r\n");
  Records plain;
  plain.rows.push_back({{u"a.pdf", "Name"}, {u"t", "Title"}});
  CDlgSpreadsheet other;
  other.m_columns.Add(Column(u"Name"));
  other.m_columns.Add(Column(u"Title"));
  Run(other, plain, [&](HWND h) {
    QvUiQueueFiles({m_tree.Linux("good.csv")});
    Command(other, ID_UPDATE_RECORDS_FROM_SPREADSHEET);
    EXPECT_EQ("Cannot find a \"Filename\" field in the current data view.", LastText("messagebox"));
    EXPECT_EQ(u"t", Cell(other, 1, 1));
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(SpreadsheetFiles, RecordsUpdatedFromCsvAndTabFiles) {
  // Matched by file name ignoring case; a record for a file the grid lacks is skipped; fields the grid
  // lacks become columns after "Producer"; read-only cells keep their text, but the cells of added columns
  // can be set in every row.
  m_tree.Write("update.csv",
               "\xEF\xBB\xBF" "filename,Title,Department,Status,Author,\r\n"
               "A.PDF,\"New, title\",R&D,ok,Ren\xC3\xA9" "e\r\n"
               "b.pdf,changed,Sales,late,nobody\r\n"
               "zzz.pdf,ghost,x,x,x\r\n"
               "c.pdf\r\n");
  m_tree.Write("nomatch.txt", "Filename\tTitle\tExtra\r\nnone.pdf\tx\ty\r\n");
  m_tree.Write("tabs.txt", "Filename\tKeywords\r\nc.pdf\tk1 k2\r\n");
  Records records = Reports();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    QvUiQueueFiles({m_tree.Linux("nomatch.txt")});
    Command(dlg, ID_UPDATE_RECORDS_FROM_SPREADSHEET);
    EXPECT_EQ("0 record(s) have been updated.", LastText("messagebox"));
    EXPECT_EQ(7, dlg.m_Grid.GetColumnCount()) << "no record matched: no column added";

    QvUiQueueFiles({m_tree.Linux("update.csv")});
    Command(dlg, ID_UPDATE_RECORDS_FROM_SPREADSHEET);
    EXPECT_EQ("5 record(s) have been updated.", LastText("messagebox"));
    EXPECT_EQ((std::vector<std::u16string>{u"Filename", u"Title", u"Subject", u"Author", u"Keywords", u"Creator",
                                           u"Producer", u"Status", u"Department"}),
              Headers(dlg));
    EXPECT_EQ((std::vector<std::u16string>{u"New, title", u"tab\there", u""}), ColumnTexts(dlg, 1));
    EXPECT_EQ((std::vector<std::u16string>{u"ok", u"late", u""}), ColumnTexts(dlg, 7));
    EXPECT_EQ((std::vector<std::u16string>{u"R&D", u"Sales", u""}), ColumnTexts(dlg, 8));
    EXPECT_EQ(u"b.pdf", Cell(dlg, 2, 0));
    EXPECT_EQ(u"Ren\u00e9e", Cell(dlg, 1, 3)) << "an equal text is no update";
    EXPECT_FALSE(dlg.m_Grid.GetModified(1, 3));
    EXPECT_TRUE(dlg.m_Grid.GetModified(1, 8));
    EXPECT_EQ(RGB(252, 243, 207), dlg.m_Grid.GetItemBkColour(1, 1));

    QvUiQueueFiles({m_tree.Linux("tabs.txt")});
    Command(dlg, ID_UPDATE_RECORDS_FROM_SPREADSHEET);
    EXPECT_EQ("1 record(s) have been updated.", LastText("messagebox"));
    EXPECT_EQ(u"k1 k2", Cell(dlg, 3, 4));
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ((std::vector<int>{0, 1, 2}), records.saveOrder);
  const auto& saved = records.saved[0];
  ASSERT_EQ(9u, saved.size());
  EXPECT_EQ("Department", saved[8].first);
  EXPECT_EQ(u"R&D", saved[8].second);
}

}  // namespace
