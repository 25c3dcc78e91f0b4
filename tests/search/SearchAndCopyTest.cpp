// "Search and Copy Files" over a folder of real PDFs through the host's command framework: copies of the
// documents a rule found text in, byte for byte, under free names; rule scripts handed to the host with the
// file title escaped; the text report and the CSV table exact (a fixed clock, the table read back by
// Python's csv); a damaged file and a report that cannot be written give errors and lose nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "../plugin/BatchCommandHost.h"
#include "ProgramRun.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/ui/AnswersFile.h"
#include "platform/win/WinUiAnswers.h"
#include "search/BatchCommandSearchAndCopy.h"
#include "search/SearchAndCopyJob.h"

namespace {

const char kCommand[] = "ZNDK_QuorvantaSearchAndCopyCommand";
// Monday, January 5, 2026 10:20:30 UTC.
const time_t kRunTime = 1767608430;

class SearchAndCopy : public BatchCommandHost {
 protected:
  void SetUp() override {
    BatchCommandHost::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    // Initialisation leaves the command unregistered: registering is the caller's.
    EXPECT_EQ(AVCommandNew(ASAtomFromString(kCommand)), nullptr);
    ASSERT_TRUE(RegisterSearchAndCopyCommand());
    gSearchAndCopyCommand.PrepareJob = [](CSearchAndCopyJob& job) {
      job.Clock = [] { return kRunTime; };
      job.BuildDate = "Mar 17 2025";
    };
    host::api::ResetJavaScriptCommand();
    // The folder of inputs.
    CopyPdf("rl_report_multiline.pdf", "in/Invoice.pdf");
    CopyPdf("rl_report_multiline.pdf", "in/O'Brien.pdf");
    CopyPdf("cairo_truetype_links.pdf", "in/links.pdf");
    std::filesystem::create_directories(m_tree.Linux("out"));
    std::filesystem::create_directories(m_tree.Linux("report"));
  }
  void TearDown() override {
    gSearchAndCopyCommand.PrepareJob = nullptr;
    host::api::ResetJavaScriptCommand();
    BatchCommandHost::TearDown();
    ReleaseSearchAndCopyCommand();
  }

  // Rule 1 copies and runs a script where the report's title is (the header of its three pages); rule 2
  // finds unit counts on page 1 (a comma in every text found); rule 3 finds a text that starts with a
  // hyphen, on page 3 only. pdftotext finds the same texts on the same pages.
  CSearchSettings Settings(const std::string& reportFile) {
    CSearchSettings settings;
    CTextSearchRule copy;
    copy.RegExp = u"Quarterly Report";
    copy.UseRegExp = false;
    copy.CopyFile = true;
    copy.CopyFolder = CStringW(m_tree.WindowsW("out").c_str()) + u"\\";
    copy.Prefix = u"Q-";
    copy.ExecuteCode = true;
    copy.ActionCode = u"app.alert(originalFileName);";
    settings.Rules.Add(copy);
    CTextSearchRule units;
    units.RegExp = u"\\d+,\\d+ units";
    units.PageRange.PageSelection = 2;
    units.PageRange.FirstPage = 0;
    units.PageRange.LastPage = 0;
    settings.Rules.Add(units);
    CTextSearchRule hyphen;
    hyphen.RegExp = u"- all figures";
    hyphen.PageRange.PageSelection = 2;
    hyphen.PageRange.FirstPageExpression = "last";
    hyphen.PageRange.LastPageExpression = "last";
    settings.Rules.Add(hyphen);
    settings.CreateReport = 1;
    settings.AppendReport = 1;
    settings.ReportFile = CString(m_tree.Windows(reportFile).c_str());
    return settings;
  }

  // One step of a sequence: the command made by name, the settings as its parameters, the document as its
  // input; the status of its execution.
  AVCommandStatus Step(const CSearchSettings& settings, const std::string& relative) {
    CAcrobatDoc& doc = OpenCopyInPlace(relative);
    AVCommand cmd = NewCommand(kCommand);
    EXPECT_EQ(SetParams(cmd, [&](ASCab params) { settings.SaveToCab(params); }), kAVCommandReady);
    GiveDocument(cmd, doc);
    const AVCommandStatus status = AVCommandExecute(cmd);
    m_lastReports = Reports(cmd);
    return status;
  }
  CAcrobatDoc& OpenCopyInPlace(const std::string& relative) {
    m_docs.push_back(std::make_unique<CAcrobatDoc>());
    EXPECT_TRUE(m_docs.back()->OpenW(CStringW(m_tree.WindowsW(relative).c_str()))) << relative;
    return *m_docs.back();
  }
  bool SameBytes(const std::string& a, const std::string& b) {
    return qvtest::RunProgram({"cmp", m_tree.Linux(a), m_tree.Linux(b)}).exitCode == 0;
  }
  std::string W(const std::string& relative) { return m_tree.Windows(relative); }

  std::vector<std::string> m_lastReports;
};

TEST_F(SearchAndCopy, AFolderOfDocumentsGivesCopiesScriptsAndAnExactReport) {
  const CSearchSettings settings = Settings("report/Report.txt");
  for (const char* file : {"in/Invoice.pdf", "in/O'Brien.pdf", "in/links.pdf"})
    EXPECT_EQ(Step(settings, file), kAVCommandDone) << file;

  // Copies of the two documents the first rule found text in, identical to their sources.
  EXPECT_TRUE(SameBytes("in/Invoice.pdf", "out/Q-Invoice.pdf"));
  EXPECT_TRUE(SameBytes("in/O'Brien.pdf", "out/Q-O'Brien.pdf"));
  EXPECT_FALSE(std::filesystem::exists(m_tree.Linux("out/Q-links.pdf")));
  // A second run finds the names taken.
  EXPECT_EQ(Step(settings, "in/Invoice.pdf"), kAVCommandDone);
  EXPECT_TRUE(SameBytes("in/Invoice.pdf", "out/Q-Invoice (1).pdf"));

  // The scripts, with the title as a string literal; the host runs none, so each is an error of the report.
  const auto& scripts = host::api::RecordedScripts();
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0].script, "var originalFileName = 'Invoice'; app.alert(originalFileName);");
  EXPECT_EQ(scripts[1].script, "var originalFileName = 'O\\'Brien'; app.alert(originalFileName);");
  EXPECT_EQ(scripts[1].document, W("in/O'Brien.pdf"));

  const std::string header = "\xEF\xBB\xBFQuorvanta Text Search Report\r\n"
                             "Processing date and time: Monday, January 05, 2026 10:20:30\r\n";
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  const std::string build = "Software build date: Mar 17 2025, Adobe Acrobat version: " + std::to_string(major) + "." +
                            std::to_string(minor) + " \r\n\r\n";
  auto documentPart = [&](const std::string& file, bool found) {
    const std::string path = W(file);
    std::string text = "Search text: Quarterly Report, Number of matches: " + std::string(found ? "3" : "0") + "\r\n";
    if (found)
      for (const char* page : {"1", "2", "3"}) text += "\tFile: " + path + ", Page: " + page + ", Text found: Quarterly Report\r\n";
    text += "\r\nSearch text: \\d+,\\d+ units, Number of matches: " + std::string(found ? "5" : "0") + "\r\n";
    if (found)
      for (const char* units : {"4,210 units", "3,875 units", "2,960 units", "11,045 units", "10,800 units"})
        text += "\tFile: " + path + ", Page: 1, Text found: " + units + "\r\n";
    text += "\r\nSearch text: - all figures, Number of matches: " + std::string(found ? "1" : "0") + "\r\n";
    if (found) text += "\tFile: " + path + ", Page: 3, Text found: - all figures\r\n";
    text += "\r\n";
    if (found)
      text += "Error occured while executed JavaScript code for rule 1, document: " + path + "\r\n";
    return text;
  };
  // Appended: one part per step, the byte-order mark only at the start.
  const std::string expected = header + build + documentPart("in/Invoice.pdf", true) + header.substr(3) + build +
                               documentPart("in/O'Brien.pdf", true) + header.substr(3) + build +
                               documentPart("in/links.pdf", false) + header.substr(3) + build +
                               documentPart("in/Invoice.pdf", true);
  EXPECT_EQ(m_tree.Read("report/Report.txt"), expected);

  // The table, as Python's csv reads it: headers once per step, every field whole, the hyphen kept as text.
  auto readCsv = [](const std::string& path) {
    return qvtest::RunProgram(
        {"python3", "-c",
         "import csv,sys\n"
         "for row in csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')): print('|'.join(row))",
         path});
  };
  const qvtest::ProgramRun csv = readCsv(m_tree.Linux("report/Report.txt.csv"));
  ASSERT_EQ(csv.exitCode, 0) << csv.output;
  std::string rows;
  for (const char* file : {"in/Invoice.pdf", "in/O'Brien.pdf", "in/links.pdf", "in/Invoice.pdf"}) {
    rows += "File|Page|Text\n";
    if (std::string(file) == "in/links.pdf") continue;
    for (const char* page : {"1", "2", "3"}) rows += W(file) + "|" + page + "|Quarterly Report\n";
    for (const char* units : {"4,210 units", "3,875 units", "2,960 units", "11,045 units", "10,800 units"})
      rows += W(file) + "|1|" + units + "\n";
    rows += W(file) + "|3|'- all figures\n";
  }
  EXPECT_EQ(csv.output, rows);
  // LibreOffice, where it is installed, reads the same cells (the apostrophe keeps the hyphen as text).
  if (qvtest::RunProgram({"sh", "-c", "command -v soffice"}).exitCode == 0) {
    qvtest::RunProgram({"soffice", "--headless", "-env:UserInstallation=file://" + m_tree.Linux("lo-profile"),
                        "--infilter=CSV:44,34,76,1", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                        "--outdir", m_tree.Linux("lo"), m_tree.Linux("report/Report.txt.csv")});
    EXPECT_EQ(readCsv(m_tree.Linux("lo/Report.txt.csv")).output, rows);
  }
}

TEST_F(SearchAndCopy, AScriptTheHostRunsIsNoErrorAndNothingFoundDoesNothing) {
  host::api::JavaScriptCommandAnswer().status = kAVCommandDone;
  host::api::JavaScriptCommandAnswer().report.clear();
  CSearchSettings settings = Settings("report/Report.txt");
  settings.Rules[0].CopyFolder.Empty();  // copies nothing, and that is no error
  EXPECT_EQ(Step(settings, "in/Invoice.pdf"), kAVCommandDone);
  EXPECT_EQ(Step(settings, "in/links.pdf"), kAVCommandDone);
  EXPECT_EQ(host::api::RecordedScripts().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(m_tree.Linux("out")));
  EXPECT_EQ(m_tree.Read("report/Report.txt").find("Error"), std::string::npos);
}

TEST_F(SearchAndCopy, ReportFilesAreNumberedUnlessAppendedOrOverwritten) {
  CSearchSettings settings = Settings("report/Report.txt");
  settings.AppendReport = 0;
  m_tree.Write("report/Report.txt", "kept");
  EXPECT_EQ(Step(settings, "in/links.pdf"), kAVCommandDone);
  EXPECT_EQ(m_tree.Read("report/Report.txt"), "kept");
  EXPECT_NE(m_tree.Read("report/Report (1).txt").find("Quorvanta Text Search Report"), std::string::npos);
  EXPECT_EQ(m_tree.Read("report/Report (1).txt.csv"), "\xEF\xBB\xBF" "File,Page,Text\r\n");
  settings.OverwriteReport = 1;
  EXPECT_EQ(Step(settings, "in/links.pdf"), kAVCommandDone);
  EXPECT_NE(m_tree.Read("report/Report.txt").find("Quorvanta Text Search Report"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Linux("report/Report (2).txt")));
  // No report wanted: nothing written.
  settings.CreateReport = 0;
  settings.ReportFile = CString(m_tree.Windows("report/none.txt").c_str());
  EXPECT_EQ(Step(settings, "in/links.pdf"), kAVCommandDone);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Linux("report/none.txt")));
}

TEST_F(SearchAndCopy, AReportThatCannotBeWrittenFailsTheStepAndLosesNothing) {
  const CSearchSettings settings = Settings("missing/Report.txt");
  EXPECT_EQ(Step(settings, "in/Invoice.pdf"), kAVCommandInError);
  ASSERT_EQ(m_lastReports.size(), 1u);
  EXPECT_NE(m_lastReports[0].find("Cannot open the search report file: " + W("missing/Report.txt")), std::string::npos);
  // The work of the step is done all the same, and the input is untouched.
  EXPECT_TRUE(SameBytes("in/Invoice.pdf", "out/Q-Invoice.pdf"));
  EXPECT_EQ(m_tree.Read("in/Invoice.pdf"), qvtest::ReadBytes(qvtest::DataPath("pdf/rl_report_multiline.pdf")));
}

// A table that cannot be opened: the text report stays as it was, or is not made at all.
TEST_F(SearchAndCopy, ATableThatCannotBeOpenedLeavesTheTextReportAsItWas) {
  std::filesystem::create_directories(m_tree.Linux("report/Report.txt.csv"));  // a folder where the table goes
  CSearchSettings settings = Settings("report/Report.txt");
  for (int append : {0, 1}) {
    SCOPED_TRACE(append);
    settings.AppendReport = append;
    settings.OverwriteReport = 1;
    m_tree.Write("report/Report.txt", "kept");
    EXPECT_EQ(Step(settings, "in/Invoice.pdf"), kAVCommandInError);
    ASSERT_EQ(m_lastReports.size(), 1u);
    EXPECT_NE(m_lastReports[0].find("Cannot open the search report file: " + W("report/Report.txt.csv")),
              std::string::npos);
    EXPECT_EQ(m_tree.Read("report/Report.txt"), "kept");
    std::filesystem::remove(m_tree.Linux("report/Report.txt"));
    EXPECT_EQ(Step(settings, "in/Invoice.pdf"), kAVCommandInError);
    EXPECT_FALSE(std::filesystem::exists(m_tree.Linux("report/Report.txt")));
  }
}

// The first rule in rule order that finds text in a document names it; a job searching one document after
// another counts only what each search adds.
TEST_F(SearchAndCopy, TheFirstMatchingRuleIsTheFirstThatFindsTextInThisDocument) {
  CSearchAndCopyJob job;
  job.Settings = Settings("report/Report.txt");
  job.Settings.Rules[0].RegExp = u"nowhere to be found";
  job.Settings.Rules[1].Description = u"Unit counts \u00e9";
  job.Settings.Rules[2].Description = u"Closing remark";
  CString description = "stale";
  EXPECT_FALSE(job.FindFirstMatchingRule(nullptr, description));
  EXPECT_TRUE(description.IsEmpty());
  CAcrobatDoc& invoice = OpenCopyInPlace("in/Invoice.pdf");
  CAcrobatDoc& links = OpenCopyInPlace("in/links.pdf");
  ASSERT_TRUE(job.FindFirstMatchingRule(invoice.m_pdDoc, description));
  EXPECT_EQ(std::string(description.GetString()), "Unit counts \xC3\xA9");
  EXPECT_GT(job.Settings.Rules[2].Matches.GetSize(), 0);  // the later rule found text too
  description = "stale";
  EXPECT_FALSE(job.FindFirstMatchingRule(links.m_pdDoc, description));
  EXPECT_TRUE(description.IsEmpty());
  // Without rules nothing is searched.
  CSearchAndCopyJob empty;
  EXPECT_FALSE(empty.FindFirstMatchingRule(invoice.m_pdDoc, description));
}

TEST_F(SearchAndCopy, TheJobOnFilesAndADamagedOne) {
  CopyPdf("damaged_truncated.pdf", "in/damaged.pdf");
  const std::string before = m_tree.Read("in/damaged.pdf");
  CSearchAndCopyJob job;
  job.Settings = Settings("report/Report.txt");
  job.Clock = [] { return kRunTime; };
  EXPECT_FALSE(job.ProcessFile(CStringW(m_tree.WindowsW("in/damaged.pdf").c_str())));
  EXPECT_FALSE(job.ProcessFile(CStringW(m_tree.WindowsW("in/none.pdf").c_str())));
  EXPECT_EQ(m_tree.Read("in/damaged.pdf"), before);
  EXPECT_TRUE(job.ProcessFile(CStringW(m_tree.WindowsW("in/Invoice.pdf").c_str())));
  EXPECT_EQ(job.Settings.Rules[1].Matches.GetSize(), 5);
  EXPECT_EQ(job.ClearMatches(), 3);
  EXPECT_TRUE(job.Settings.Rules[1].Matches.IsEmpty());
  EXPECT_FALSE(job.ProcessDocument(nullptr));
}

TEST(SearchReportCsv, FieldsAreQuotedAndFormulasKeptAsText) {
  struct Case {
    const char16_t* text;
    const char16_t* field;
  } cases[] = {
      {u"plain", u"plain"},
      {u"a, b", u"\"a, b\""},
      {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
      {u"=1+2", u"\"'=1+2\""},
      {u"+49 30", u"\"'+49 30\""},
      {u"-5", u"\"'-5\""},
      {u"@SUM(A1)", u"\"'@SUM(A1)\""},
      {u"\tx", u"\"'\tx\""},
      {u"=a,b", u"\"'=a,b\""},
      {u"line\nbreak", u"\"line\nbreak\""},
      {u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(CSearchAndCopyJob::CsvField(c.text).GetString()), std::u16string(c.field))
        << CString(CStringW(c.text)).GetString();
}

}  // namespace

namespace {

// A text in the quotes of an answers file.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The settings dialog answered from an answers file: a rule added through the rule dialog, terms imported
// from a text file, the settings saved as a ".pdfsearch" file; the command then runs with them.
TEST_F(SearchAndCopy, TheSettingsDialogBuildsTheRulesTheCommandRunsWith) {
  m_tree.Write("terms.txt", "\xEF\xBB\xBFQuorvanta Search Terms:\r\n\\d+,\\d+ units\t1\t1\r\n");
  const std::string answers =
      "dialog 156\n"
      "  click 1142\n"  // Add...
      "  click 1059\n"  // Import From Text...
      "  check 1094 on\n"
      "  type 1080 \"" + Escaped(W("report/Report.txt")) + "\"\n"
      "  check 1087 on\n"
      "  click 1058\n"  // Save Settings...
      "  click 1\n"     // Next >>
      "end\n"
      "dialog 158\n"
      "  type 1089 \"Quarterly Report\"\n"
      "  check 1067 off\n"
      "  check 1090 on\n"
      "  click 1092\n"  // Browse... for the copy folder
      "  type 1093 \"Q-\"\n"
      "  click 1\n"
      "end\n"
      "folder " + m_tree.Linux("out") + "\n"
      "open " + m_tree.Linux("terms.txt") + "\n"
      "save " + m_tree.Linux("run.pdfsearch") + "\n";
  std::string error;
  ASSERT_TRUE(host::ui::LoadAnswersText(answers, &error)) << error;
  AVCommand cmd = NewCommand(kCommand);
  EXPECT_EQ(AVCommandShowDialog(cmd), kAVCommandReady);
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);

  // The saved settings file holds what the dialog ended with.
  CSearchSettings saved;
  ASSERT_TRUE(saved.LoadFromFile(CString(m_tree.Windows("run.pdfsearch").c_str())));
  ASSERT_EQ(saved.Rules.GetSize(), 2);
  EXPECT_EQ(CString(saved.Rules[0].RegExp), "Quarterly Report");
  EXPECT_FALSE(saved.Rules[0].UseRegExp);
  EXPECT_TRUE(saved.Rules[0].CopyFile);
  EXPECT_EQ(CString(saved.Rules[0].CopyFolder).GetString(), W("out") + "\\");
  EXPECT_EQ(CString(saved.Rules[1].RegExp), "\\d+,\\d+ units");
  EXPECT_EQ(saved.Rules[1].PageRange.PageSelection, 2);
  EXPECT_EQ(saved.ReportFile.GetString(), W("report/Report.txt"));
  EXPECT_EQ(saved.AppendReport, 1);

  GiveDocument(cmd, OpenCopyInPlace("in/Invoice.pdf"));
  EXPECT_EQ(AVCommandExecute(cmd), kAVCommandDone);
  EXPECT_TRUE(SameBytes("in/Invoice.pdf", "out/Q-Invoice.pdf"));
  const std::string report = m_tree.Read("report/Report.txt");
  EXPECT_NE(report.find("Search text: \\d+,\\d+ units, Number of matches: 5\r\n"), std::string::npos);
  EXPECT_NE(report.find("Search text: Quarterly Report, Number of matches: 3\r\n"), std::string::npos);
}

TEST_F(SearchAndCopy, ACancelledDialogKeepsTheParametersAndInitializeEmptiesTheDefaults) {
  AVCommand cmd = NewCommand(kCommand);
  const CSearchSettings settings = Settings("report/Report.txt");
  SetParams(cmd, [&](ASCab params) { settings.SaveToCab(params); });
  // Cancel with rules asks once whether to save them; no answer is no.
  std::string error;
  ASSERT_TRUE(host::ui::LoadAnswersText("dialog 156\n  click 2\nend\n", &error)) << error;
  EXPECT_EQ(AVCommandShowDialog(cmd), kAVCommandReady);
  ASCab params = ASCabNew();
  AVCommandGetParams(cmd, params);
  CSearchSettings after;
  after.LoadFromCab(params);
  ASCabDestroy(params);
  EXPECT_EQ(after.Rules.GetSize(), 3);
  int confirms = 0;
  for (const QvUiRecord& r : QvUiJournal())
    confirms += r.text.find("Do you want to save search settings into a file?") != std::string::npos;
  EXPECT_EQ(confirms, 1);

  ASSERT_TRUE(gSearchAndCopyCommand.InitDefaultParams());
  ASCab defaults = gSearchAndCopyCommand.m_pDefaultParams;
  ASCabPutInt(defaults, "NumItems", 4);
  ASSERT_TRUE(gSearchAndCopyCommand.InitDefaultParams());
  EXPECT_EQ(gSearchAndCopyCommand.m_pDefaultParams, defaults);
  EXPECT_EQ(ASCabNumEntries(defaults), 0);
}

}  // namespace
