// The rename job on real files: proposals as the review grid shows them, renames of confirmed rows (never
// replacing a file, never leaving the target folder), the user's batch script, the report and the
// settings cabinet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PluginSession.h"
#include "TempTree.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "foundation/MachineFacts.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinUiAnswers.h"
#include "tools/AutoRenameJob.h"

namespace {

namespace fs = std::filesystem;

std::string U8(const CStringW& text) { return std::string(CString(text).GetString()); }

CFileNamePart Custom(const char16_t* text) {
  CFileNamePart part;
  part.FileConstructionMode = kNamePartCustomText;
  part.CustomTextW = text;
  return part;
}

CFileNamePart Original() {
  CFileNamePart part;
  part.FileConstructionMode = kNamePartOriginalName;
  return part;
}

class AutoRenameJobTest : public qvtest::PluginSession {
 protected:
  void SetUp() override {
    QvUiReset();
    m_job.MaxFilename = 120;
  }
  CStringW File(const std::string& name, const std::string& bytes = "%PDF-1.4 stand-in") {
    m_tree.Write(name, bytes);
    return CStringW(m_tree.WindowsW(name).c_str());
  }
  CStringW Path(const std::string& name) const { return CStringW(m_tree.WindowsW(name).c_str()); }
  // The proposal's new-name cell for file n.
  CSpreadsheetRow Propose(int n) {
    CSpreadsheetRow row;
    EXPECT_TRUE(CAutoRenameJob::MakeNewName(n, row, &m_job));
    EXPECT_EQ(row.GetSize(), 2);
    return row;
  }
  void Confirm(const CStringW& input, const CStringW& newName) {
    CSpreadsheetRow row;
    CSpreadsheetColumn a, b;
    a.Text = input;
    b.Text = newName;
    row.Add(a);
    row.Add(b);
    EXPECT_TRUE(CAutoRenameJob::RenameFile(0, row, &m_job));
  }
  void Use(std::initializer_list<CFileNamePart> parts, const std::vector<CStringW>& files) {
    CFileNamePartArray list;
    for (const CFileNamePart& p : parts) list.Add(p);
    m_job.SetRules(list);
    CStringWArray paths;
    for (const CStringW& f : files) paths.Add(f);
    m_job.SetFiles(paths);
  }
  qvtest::TempTree m_tree;
  CAutoRenameJob m_job;
};

TEST_F(AutoRenameJobTest, ProposalsShowInputAndNewNameCells) {
  const CStringW a = File("in/a.pdf");
  Use({Custom(u"AnnualReport")}, {a});
  CSpreadsheetRow row = Propose(0);
  EXPECT_EQ(U8(row[0].Text), U8(a));
  EXPECT_TRUE(row[0].ReadOnly);
  EXPECT_EQ(row[0].BackColor, 0xFFE8E8u);
  EXPECT_EQ(row[0].Width, 350);
  EXPECT_EQ(U8(row[1].Text), "AnnualReport.pdf");
  EXPECT_FALSE(row[1].ReadOnly);
  EXPECT_EQ(row[1].BackColor, 0xFFFFFFu);
  // The name may be cut into its extension.
  m_job.MaxFilename = 10;
  EXPECT_EQ(U8(Propose(0)[1].Text), "AnnualRepo");
  m_job.MaxFilename = -1;
  row = Propose(0);
  EXPECT_EQ(U8(row[1].Text), "");
  EXPECT_EQ(row[1].BackColor, 0x3232FFu);
  EXPECT_EQ(row[1].TextColor, 0xFFFFFFu);
  // A proposal equal to the current name: the file itself exists.
  m_job.MaxFilename = 120;
  Use({Original()}, {a});
  EXPECT_EQ(U8(Propose(0)[1].Text), "a (1).pdf");
  m_job.OverwriteExisting = true;
  EXPECT_EQ(U8(Propose(0)[1].Text), "a.pdf");
  // Rules then case.
  m_job.OverwriteExisting = false;
  Use({Custom(u"my  big report")}, {a});
  CFileRenameRule spaces;
  spaces.SetCleanupRule(3);
  m_job.m_rules.Add(spaces);
  m_job.UseReplaceRules = true;
  m_job.TextCase = 2;
  EXPECT_EQ(U8(Propose(0)[1].Text), "MY__BIG_REPORT.PDF");
  EXPECT_FALSE(CAutoRenameJob::MakeNewName(5, row, &m_job));
}

TEST_F(AutoRenameJobTest, RenamesNeverReplaceAndKeepTheInputsExtension) {
  const CStringW a = File("in/a.pdf", "A");
  const CStringW b = File("in/b.pdf", "B");
  const CStringW c = File("in/c.pdf", "C");
  const CStringW d = File("in/d.pdf", "D");
  Confirm(a, u"Invoice 2024.final");
  Confirm(b, u"Invoice 2024.pdf");  // same proposal: numbered
  Confirm(c, u"   ");               // cleared by the user
  m_job.OverwriteExisting = true;
  Confirm(d, u"Invoice 2024.pdf");  // would replace: fails, nothing lost
  EXPECT_EQ(m_tree.Read("in/Invoice 2024.pdf"), "A");
  EXPECT_EQ(m_tree.Read("in/Invoice 2024_1.pdf"), "B");
  EXPECT_EQ(m_tree.Read("in/c.pdf"), "C");
  EXPECT_EQ(m_tree.Read("in/d.pdf"), "D");
  EXPECT_EQ(m_job.m_processed, 4);
  EXPECT_EQ(m_job.m_skipped, 1);
  EXPECT_EQ(m_job.m_failed, 1);
  ASSERT_EQ(m_job.m_notRenamed.GetSize(), 2);
  EXPECT_EQ(U8(m_job.m_notRenamed[0]), U8(c) + " has been skipped - no valid output filename specified");
  EXPECT_EQ(U8(m_job.m_notRenamed[1]).rfind(U8(d) + " failed to be renamed to " + U8(Path("in/Invoice 2024.pdf")) +
                                               " (error code: ", 0), 0u)
      << U8(m_job.m_notRenamed[1]);
  EXPECT_EQ(U8(m_job.m_renamed[0]), U8(a) + " has been renamed to " + U8(Path("in/Invoice 2024.pdf")));
  CSpreadsheetRow three;
  three.SetSize(3);
  EXPECT_FALSE(CAutoRenameJob::RenameFile(0, three, &m_job));
  EXPECT_EQ(m_job.m_processed, 4);
}

// Names are cut between characters to the 255 bytes a folder entry holds, extension and number kept;
// characters the page text could not map are left out; an extension is not doubled.
TEST_F(AutoRenameJobTest, NamesFitAFolderEntryWithoutJunkOrDoubledExtensions) {
  m_job.MaxFilename = 400;
  const CStringW a = File("in/a.pdf", "A");
  std::u16string wide(300, u'\u65E5');  // three bytes each in UTF-8
  Use({Custom(wide.c_str())}, {a});
  const std::string proposal = U8(Propose(0)[1].Text);
  EXPECT_EQ(proposal.size(), 83u * 3 + 4);
  EXPECT_EQ(proposal.substr(proposal.size() - 4), ".pdf");

  std::u16string unmapped = u"Invoice";
  unmapped.append(67, u'\uFFFD');
  Use({Custom(unmapped.c_str())}, {a});
  EXPECT_EQ(U8(Propose(0)[1].Text), "Invoice.pdf");
  Use({Custom(u"Report.pdf")}, {a});
  EXPECT_EQ(U8(Propose(0)[1].Text), "Report.pdf");

  // Confirmed names: the second of two equal long names gets its number and gives way to it.
  const std::u16string accents(200, u'\u00E9');  // two bytes each
  const CStringW b = File("in/b.pdf", "B");
  Confirm(a, accents.c_str());
  Confirm(b, accents.c_str());
  std::u16string emoji;
  for (int i = 0; i < 70; ++i) emoji += u"\U0001F600";
  const CStringW c = File("in/c.pdf", "C");
  Confirm(c, emoji.c_str());
  const CStringW d = File("in/d.pdf", "D");
  Confirm(d, u"Summary.PDF.pdf");
  EXPECT_EQ(m_job.m_failed + m_job.m_skipped, 0) << (m_job.m_notRenamed.GetSize() ? U8(m_job.m_notRenamed[0]) : "");
  auto repeat = [](const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
  };
  EXPECT_EQ(m_tree.Read("in/" + repeat("\xC3\xA9", 125) + ".pdf"), "A");
  EXPECT_EQ(m_tree.Read("in/" + repeat("\xC3\xA9", 124) + "_1.pdf"), "B");
  EXPECT_EQ(m_tree.Read("in/" + repeat("\xF0\x9F\x98\x80", 62) + ".pdf"), "C");
  EXPECT_EQ(m_tree.Read("in/Summary.pdf"), "D");

  // Only junk: nothing to name the file by.
  const CStringW e = File("in/e.pdf", "E");
  Confirm(e, std::u16string(67, u'\uFFFD').c_str());
  Use({Custom(std::u16string(67, u'\uFFFD').c_str())}, {e});
  Confirm(e, Propose(0)[1].Text);
  EXPECT_EQ(m_tree.Read("in/e.pdf"), "E");
  EXPECT_EQ(m_job.m_skipped, 2);
}

// A rename that fails says why, in the system's words.
TEST_F(AutoRenameJobTest, AFailedRenameNamesItsCause) {
  const CStringW a = File("in/a.pdf", "A");
  m_job.MoveOnSuccess = true;
  m_job.OutputFolder = Path("missing");
  Confirm(a, u"moved.pdf");
  ASSERT_EQ(m_job.m_failed, 1);
  EXPECT_EQ(U8(m_job.m_notRenamed[0]), U8(a) + " failed to be renamed to " + U8(Path("missing\\moved.pdf")) +
                                           " (error code: 3) - The system cannot find the path specified.");
  EXPECT_EQ(m_tree.Read("in/a.pdf"), "A");
}

TEST_F(AutoRenameJobTest, NamesThatPointElsewhereStayInTheFolder) {
  struct Case {
    const char16_t* typed;
    const char* expected;  // file name inside in/
  };
  const Case cases[] = {
      {u"..\\..\\escaped.pdf", "escaped.pdf"},
      {u"../../up.pdf", ".._.._up.pdf"},
      {u"C:evil.pdf", "C_evil.pdf"},
      {u"CON.pdf", "_CON.pdf"},
      {u"x/..", "x_.pdf"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const CStringW input = File("in/f" + std::to_string(i++) + ".pdf");
    Confirm(input, c.typed);
    EXPECT_TRUE(m_tree.Exists("in/" + std::string(c.expected))) << c.expected;
  }
  EXPECT_EQ(m_job.m_failed + m_job.m_skipped, 0);
  for (const auto& entry : fs::directory_iterator(m_tree.Path()))
    EXPECT_TRUE(entry.path().filename() == "in") << entry.path();
}

TEST_F(AutoRenameJobTest, MoveOnSuccessRenamesIntoTheOutputFolder) {
  const CStringW a = File("in/a.pdf", "A");
  m_tree.Write("out/keep.txt", "");
  m_job.MoveOnSuccess = true;
  m_job.OutputFolder = Path("out");
  Confirm(a, u"moved.pdf");
  EXPECT_EQ(m_tree.Read("out/moved.pdf"), "A");
  EXPECT_FALSE(m_tree.Exists("in/a.pdf"));
}

TEST_F(AutoRenameJobTest, BatchScriptDoublesPercentSignsOfDocumentNames) {
  CString documents;
  ASSERT_TRUE(GetMyDocumentsFolder(documents));
  const std::string folder = std::string(getenv("HOME")) + "/Documents";
  fs::remove(folder + "/_batch.bat");
  fs::remove(folder + "/_batch_1.bat");
  const CStringW a = File("in/a.pdf");
  m_job.ExecuteScript = true;
  m_job.Script = u"";
  Confirm(a, u"none.pdf");
  EXPECT_FALSE(fs::exists(folder + "/_batch.bat"));
  m_job.Script = u"copy %OUTPUTDOCUMENT% backup\r\necho done";
  const CStringW b = File("in/b.pdf");
  Confirm(b, u"100% sure.pdf");
  ASSERT_TRUE(fs::exists(folder + "/_batch.bat"));
  const std::string text = qvtest::ReadBytes(folder + "/_batch.bat");
  const std::string renamed = U8(Path("in/100%% sure.pdf"));
  EXPECT_EQ(text, "SET OUTPUTDOCUMENT=\"" + renamed + "\"\r\nSET INPUTDOCUMENT=\"" + U8(b) +
                      "\"\r\ncopy %OUTPUTDOCUMENT% backup\r\necho done\r\nDEL \"" + std::string(documents.GetString()) +
                      "\\_batch.bat\"\r\n");
  // A second one gets its own name.
  const CStringW c = File("in/c.pdf");
  Confirm(c, u"c2.pdf");
  EXPECT_TRUE(fs::exists(folder + "/_batch_1.bat"));
}

TEST_F(AutoRenameJobTest, ReportListsSkippedBeforeRenamedOnlyWhenAsked) {
  const CStringW a = File("in/a.pdf");
  const CStringW b = File("in/b.pdf");
  Confirm(a, u"");
  Confirm(b, u"bee");
  CStringW report = u"stale";
  QvUiQueueButton(IDNO);
  m_job.WriteReport(report);
  EXPECT_TRUE(report.IsEmpty());
  QvUiQueueButton(IDYES);
  m_job.WriteReport(report);
  const std::string text = U8(report);
  EXPECT_EQ(text.rfind("FILE PROCESSING REPORT\r\n\r\nSoftware Build Date: ", 0), 0u);
  for (const std::string& line :
       {std::string("Total number of input files selected: 2\r\n"), std::string("Number of files renamed: 1\r\n"),
        std::string("Number of files skipped (no valid filename generated): 1\r\n"),
        "1. " + U8(a) + " has been skipped", "List of files that have been renamed:\r\n\r\n1. " + U8(b)})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_LT(text.find("skipped or failed to be renamed"), text.find("have been renamed:"));
  EXPECT_EQ(text.substr(text.size() - 29), "\r\n------ END OF REPORT ------");
  bool asked = false;
  for (const QvUiRecord& r : QvUiJournal())
    asked |= r.text.find("1 file(s) out of 2 have been renamed.\n1 document(s) have been skipped or failed.") == 0;
  EXPECT_TRUE(asked);
}

TEST_F(AutoRenameJobTest, SettingsRoundTripThroughAFileAndOlderKeys) {
  CRenameSettings settings;
  settings.components.Add(Original());
  CFileNamePart rule;
  rule.FileConstructionMode = kNamePartRule;
  rule.Childs.Add(Custom(u"x"));
  settings.components.Add(rule);
  settings.MoveOnSuccess = true;
  settings.OutputFolder = u"Z:\\out \u00e9";
  settings.TextCase = 3;
  settings.OverwriteExisting = true;
  settings.MaxFilename = 77;
  settings.UseReplaceRules = true;
  settings.ExecuteScript = true;
  settings.Script = "echo %INPUTDOCUMENT%\r\n";
  CFileRenameRule r;
  r.SetCleanupRule(5);
  settings.rules.Add(r);
  ASCab cab = ASCabNew();
  settings.Save(cab);
  const CStringW file = Path("s.docren");
  ASSERT_TRUE(SaveCabToFileW(file, cab));
  ASCabDestroy(cab);
  cab = LoadCabFromFileW(file);
  ASSERT_NE(cab, nullptr);
  CRenameSettings back;
  EXPECT_TRUE(back.Load(cab));
  ASSERT_EQ(back.components.GetSize(), 2);
  EXPECT_EQ(back.components[1].Childs.GetSize(), 1);
  EXPECT_TRUE(back.MoveOnSuccess);
  EXPECT_EQ(U8(back.OutputFolder), U8(settings.OutputFolder));
  EXPECT_EQ(back.TextCase, 3);
  EXPECT_TRUE(back.OverwriteExisting);
  EXPECT_EQ(back.MaxFilename, 77);
  EXPECT_TRUE(back.UseReplaceRules);
  EXPECT_TRUE(back.ExecuteScript);
  EXPECT_EQ(std::string(back.Script.GetString()), "echo %INPUTDOCUMENT%\r\n");
  ASSERT_EQ(back.rules.GetSize(), 1);
  EXPECT_EQ(back.rules[0].RuleIndex, 5);
  // Saving again writes the same file.
  ASCab again = ASCabNew();
  back.Save(again);
  const CStringW file2 = Path("s2.docren");
  SaveCabToFileW(file2, again);
  EXPECT_EQ(m_tree.Read("s.docren"), m_tree.Read("s2.docren"));
  ASCabDestroy(again);
  // Components stop at the first gap; a missing MaxFilename is 100; the narrow folder key wins.
  ASCabDestroy(ASCabDetachCab(cab, "NamePart0"));
  PutCabString("OutputFolder", cab, "Z:\\old");
  ASCabRemove(cab, "MaxFilename");
  EXPECT_FALSE(back.Load(cab));
  EXPECT_EQ(back.components.GetSize(), 0);
  EXPECT_EQ(back.MaxFilename, 100);
  EXPECT_EQ(U8(back.OutputFolder), "Z:\\old");
  ASCabDestroy(cab);
}

}  // namespace
