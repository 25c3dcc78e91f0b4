// The metadata edit and export commands as a user runs them: `pdfhost --menu ... --answers FILE` over
// copies of real PDFs, the results checked with qpdf, exiftool, Python's csv module and LibreOffice; and
// the editor's row reader on the files whose rows are coloured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../plugin/PluginHost.h"
#include "PdfObjects.h"
#include "TempTree.h"
#include "document/AcrobatDoc.h"
#include "tools/MetadataCommands.h"

namespace {

const char* const kSources[] = {"rl_report_multiline.pdf", "qpdf_enc_owner_only_restricted.pdf", "cairo_truetype_links.pdf"};

class MetadataRoadTest : public PluginHost {
 protected:
  // Copies of the sources and a file that is no PDF, in list order; their Linux paths.
  std::vector<std::string> CopyInputs() {
    std::vector<std::string> paths;
    for (const char* source : kSources) {
      m_tree.Write(std::string("in/") + source, qvtest::ReadBytes(qvtest::DataPath(std::string("pdf/") + source)));
      paths.push_back(m_tree.Linux(std::string("in/") + source));
    }
    m_tree.Write("in/broken.pdf", "%PDF-1.4 this file ends here");
    paths.insert(paths.begin() + 1, m_tree.Linux("in/broken.pdf"));
    return paths;
  }
  std::string FileAnswers(const std::vector<std::string>& paths) {
    std::string text = "open";
    for (const std::string& p : paths) text += " " + p;
    return text + "\ndialog CDlgAddFiles\n  click 1068\n  click 1\nend\n";
  }
  HostRun RunMenu(const std::string& item, const std::string& answers) {
    m_tree.Write("answers.txt", answers);
    return RunPdfHostWith({"--menu", item, "--answers", m_tree.Linux("answers.txt")},
                          {"XDG_CONFIG_HOME=" + m_tree.Linux("config")});
  }
  static std::string Tool(const std::vector<std::string>& args) {
    const qvtest::ProgramRun run = qvtest::RunProgram(args);
    EXPECT_EQ(run.exitCode, 0) << args[0] << ": " << run.output;
    return run.output;
  }

  qvtest::TempTree m_tree;
};

TEST_F(MetadataRoadTest, EditedTitleAndCustomFieldAreWrittenAndRestrictedFilesStayAsTheyWere) {
  const std::vector<std::string> paths = CopyInputs();
  const std::string restricted = qvtest::ReadBytes(paths[2]);
  // Row 1 is the first file; the added field's column comes after "Producer" (column 7).
  const HostRun run = RunMenu("ZNDK:QuorvantaEditMetadata", FileAnswers(paths) +
                                                                 "dialog 166\n  click 1\nend\n"
                                                                 "dialog 127\n"
                                                                 "  menu 40005\n"
                                                                 "  cell 2013 1 1 \"Edited \u00c4 Title\"\n"
                                                                 "  cell 2013 1 7 \"Alpha Budget\"\n"
                                                                 "  cell 2013 3 1 \"Not allowed\"\n"
                                                                 "  click 1\n"
                                                                 "end\n"
                                                                 "dialog 164\n  type 1083 \"Project\"\n  click 1\nend\n");
  ASSERT_EQ(run.exitCode, 10) << run.output;  // the broken file failed
  EXPECT_NE(run.output.find("1 document(s) out of 4 have been updated with metadata changes."), std::string::npos)
      << run.output;
  // The grid's rows are printed as the dialog closed, the typed cells in them.
  const size_t grid = run.output.find(": 127 CDlgSpreadsheet -> IDOK\n  row 1: rl_report_multiline.pdf | Edited \u00c4 Title | ");
  ASSERT_NE(grid, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" | Alpha Budget", grid), std::string::npos) << run.output;
  // The yellow row takes no typing.
  EXPECT_NE(run.output.find("cell 2013 3 1 (no such grid or cell, or the cell is read-only) -> not done"),
            std::string::npos)
      << run.output;

  const std::string json = Tool({"qpdf", "--json=2", "--json-key=qpdf", paths[0]});
  EXPECT_NE(json.find("\"/Title\": \"u:Edited \u00c4 Title\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"/Project\": \"u:Alpha Budget\""), std::string::npos) << json;
  // Unchanged cells are written back as they were read.
  EXPECT_NE(json.find("\"/Producer\": \"u:ReportLab PDF Library - www.reportlab.com\""), std::string::npos) << json;
  const std::string exif = Tool({"exiftool", "-s", "-s", "-G1", "-PDF:Title", "-XMP-dc:Title", "-XMP-pdfx:Project",
                                 "-PDF:Project", paths[0]});
  EXPECT_NE(exif.find("[PDF] Title: Edited \u00c4 Title"), std::string::npos) << exif;
  EXPECT_NE(exif.find("[XMP-dc] Title: Edited \u00c4 Title"), std::string::npos) << exif;
  EXPECT_NE(exif.find("[XMP-pdfx] Project: Alpha Budget"), std::string::npos) << exif;
  EXPECT_NE(exif.find("[PDF] Project: Alpha Budget"), std::string::npos) << exif;
  EXPECT_TRUE(qvtest::QpdfCheck(paths[0]));

  EXPECT_TRUE(qvtest::ReadBytes(paths[2]) == restricted);

  // The field is a custom field of the document now: the next grid shows it as a column of its own.
  Load();
  CStringWArray files;
  files.Add(CStringW(m_tree.WindowsW("in/rl_report_multiline.pdf").c_str()));
  CSpreadsheetRow row;
  ASSERT_TRUE(ReadMetadataRow(0, row, &files));
  bool found = false;
  for (INT_PTR i = 0; i < row.GetSize(); ++i)
    if (row[i].Key == "Project") found = row[i].Text == u"Alpha Budget" && !row[i].ReadOnly;
  EXPECT_TRUE(found);
  Unload();
}

TEST_F(MetadataRoadTest, RowsOfFilesThatCannotBeEditedOrOpened) {
  const std::vector<std::string> paths = CopyInputs();
  Load();
  CStringWArray files;
  for (const char* name : {"in/qpdf_enc_owner_only_restricted.pdf", "in/broken.pdf"})
    files.Add(CStringW(m_tree.WindowsW(name).c_str()));

  CSpreadsheetRow yellow;
  ASSERT_TRUE(ReadMetadataRow(0, yellow, &files));
  ASSERT_GE(yellow.GetSize(), 14);
  for (INT_PTR i = 0; i < yellow.GetSize(); ++i) {
    EXPECT_EQ(yellow[i].BackColor, RGB(255, 255, 80)) << i;
    EXPECT_TRUE(yellow[i].ReadOnly) << i;
  }
  EXPECT_NE(yellow[yellow.GetSize() - 1].Text.Find(u"No Document Editing,No Changing Security"), -1);

  // Red cells carry their columns' keys, so that they show also when unknown keys make new columns.
  CSpreadsheetRow red;
  ASSERT_TRUE(ReadMetadataRow(1, red, &files));
  const char* const keys[] = {"Filename", "Title",  "Subject", "Author", "Keywords", "Creator", "Producer",
                              "PDF Version", "File Size", "Modified", "Pages", "Attachments", "Fields", "Security"};
  ASSERT_EQ(red.GetSize(), 14);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(red[i].Key, keys[i]) << i;
    EXPECT_EQ(red[i].BackColor, RGB(255, 50, 50)) << i;
    EXPECT_TRUE(red[i].ReadOnly) << i;
  }
  EXPECT_EQ(red[0].Text, u"broken.pdf");
  EXPECT_EQ(red[1].Text, u"Cannot open file");
  EXPECT_EQ(red[8].Text, u"28");
  EXPECT_EQ(red[13].Text, u"Cannot open a file");
  // Nothing is written for a file that does not open.
  EXPECT_FALSE(WriteMetadataRow(1, red, &files));
  EXPECT_FALSE(ReadMetadataRow(5, red, &files));
  Unload();
}

TEST_F(MetadataRoadTest, ExportWritesTheSameCellsInEachFormat) {
  const std::vector<std::string> paths = CopyInputs();
  for (const char* name : {"out.xml", "out.csv", "out.TXT"}) {
    const HostRun run = RunMenu("ZNDK:QuorvantaExportMetadata",
                                FileAnswers(paths) + "save " + m_tree.Linux(name) + "\nmessagebox no\n");
    ASSERT_EQ(run.exitCode, 10) << run.output;  // the broken file failed
    EXPECT_NE(run.output.find("Do you want to open output file in the editor?"), std::string::npos) << run.output;
  }
  // LibreOffice reads the Excel XML; its CSV, ours and the tab text must hold the same cells.
  const std::string profile = "-env:UserInstallation=file://" + m_tree.Linux("lo-profile");
  Tool({"soffice", "--headless", profile, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
        m_tree.Linux("lo"), m_tree.Linux("out.xml")});
  const std::string script = R"(
import csv, sys
def read(path, **kw):
    with open(path, encoding='utf-8-sig', newline='') as f:
        return list(csv.reader(f, **kw))
ours, lo, tab = read(sys.argv[1]), read(sys.argv[2]), read(sys.argv[3], delimiter='\t')
print('rows', len(ours), 'widths', sorted(set(len(r) for r in ours)))
print('same-as-libreoffice', ours == lo, 'same-as-text', ours == tab)
print('header', ours[0][0], ours[0][22])
print('title', ours[1][2], '|', ours[4][2])
print('broken', ours[2][0], '|', ours[2][1], '|', all(c == 'Cannot open file' for c in ours[2][2:]))
print('restrictions', ours[3][22])
)";
  m_tree.Write("check.py", script);
  const std::string out = Tool({"python3", m_tree.Linux("check.py"), m_tree.Linux("out.csv"), m_tree.Linux("lo/out.csv"),
                                m_tree.Linux("out.TXT")});
  EXPECT_NE(out.find("rows 5 widths [23]"), std::string::npos) << out;
  EXPECT_NE(out.find("same-as-libreoffice True same-as-text True"), std::string::npos) << out;
  EXPECT_NE(out.find("header Filename Security Restrictions"), std::string::npos) << out;
  // UTF-16 titles as text, not as the bytes of their mark.
  EXPECT_NE(out.find("title Τριμηνιαία αναφορά / Квартальный отчёт Q1 2024 | Cairo TrueType fixture – Ελληνικά"),
            std::string::npos)
      << out;
  // A file that cannot be opened keeps its name and path, so that its row can be told from others.
  EXPECT_NE(out.find("broken broken.pdf | " + m_tree.Windows("in\\broken.pdf") + " | True"), std::string::npos) << out;
  EXPECT_NE(out.find("restrictions No Document Editing,No Changing Security,No HiRes Printing,No Printing"),
            std::string::npos)
      << out;
}

// A form that shares its kids at every level is cheap to walk once: its row has the right count. A form
// too deep to walk has the reason in its row, and the files after it are read and written as usual.
TEST_F(MetadataRoadTest, FormsSharedOrTooDeepEndWithACountOrAReasonAndTheRunGoesOn) {
  m_tree.Write("in/report.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/rl_report_multiline.pdf")));
  qvtest::WritePdfObjects(m_tree.Linux("in/shared.pdf"), qvtest::NestedFieldObjects(40, true));
  qvtest::WritePdfObjects(m_tree.Linux("in/deep.pdf"), qvtest::NestedFieldObjects(300, false));
  const std::vector<std::string> paths = {m_tree.Linux("in/shared.pdf"), m_tree.Linux("in/deep.pdf"),
                                          m_tree.Linux("in/report.pdf")};
  const std::string reason = "The document's structure is too large or too deeply shared to be read.";

  const HostRun exported = RunMenu("ZNDK:QuorvantaExportMetadata",
                                   FileAnswers(paths) + "save " + m_tree.Linux("out.csv") + "\nmessagebox no\n");
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  m_tree.Write("check.py", R"(
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
print('rows', len(rows))
print('shared', rows[1][0], rows[1][14], rows[1][16])
print('deep', len(rows[2]), all(c == sys.argv[2] for c in rows[2]))
print('report', rows[3][0], rows[3][11])
)");
  const std::string out = Tool({"python3", m_tree.Linux("check.py"), m_tree.Linux("out.csv"), reason});
  EXPECT_NE(out.find("rows 4"), std::string::npos) << out;
  EXPECT_NE(out.find("shared shared.pdf Yes 2"), std::string::npos) << out;
  EXPECT_NE(out.find("deep 23 True"), std::string::npos) << out;
  EXPECT_NE(out.find("report report.pdf 3"), std::string::npos) << out;

  // The editor: every file takes its new title; the deep form's field count is its reason.
  const HostRun edited = RunMenu("ZNDK:QuorvantaEditMetadata", FileAnswers(paths) +
                                                                   "dialog 166\n  click 1\nend\n"
                                                                   "dialog 127\n"
                                                                   "  cell 2013 1 1 \"One\"\n"
                                                                   "  cell 2013 2 1 \"Two\"\n"
                                                                   "  cell 2013 3 1 \"Three\"\n"
                                                                   "  click 1\n"
                                                                   "end\n");
  ASSERT_EQ(edited.exitCode, 0) << edited.output;
  EXPECT_NE(edited.output.find("3 document(s) out of 3 have been updated with metadata changes."), std::string::npos)
      << edited.output;
  for (const std::string& path : paths) EXPECT_TRUE(qvtest::QpdfCheck(path)) << path;
  const std::string json = Tool({"qpdf", "--json=2", "--json-key=qpdf", paths[1]});
  EXPECT_NE(json.find("\"/Title\": \"u:Two\""), std::string::npos) << json;

  Load();
  CStringWArray files;
  for (const char* name : {"in/shared.pdf", "in/deep.pdf"}) files.Add(CStringW(m_tree.WindowsW(name).c_str()));
  for (int record = 0; record < 2; ++record) {
    CSpreadsheetRow row;
    ASSERT_TRUE(ReadMetadataRow(record, row, &files));
    CStringW fields;
    for (INT_PTR i = 0; i < row.GetSize(); ++i)
      if (row[i].Key == "Fields") fields = row[i].Text;
    EXPECT_EQ(fields, record == 0 ? CStringW(u"2") : CStringW(reason.c_str())) << record;
  }
  Unload();
}

}  // namespace
