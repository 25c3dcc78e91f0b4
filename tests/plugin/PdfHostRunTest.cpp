// What `pdfhost` tells its user about a run: the exit status (0 every file done, 10 a file failed or was
// skipped, 11 cancelled, 1 nothing to run), one summary line on standard output, a line per failed file on
// standard error and a progress line per file; menu runs and unattended runs under the supervisor alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramStreams.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;

using HostRun = qvtest::ProgramStreams;

// The host program built beside the tests (or its test build, for the options of tests), its standard
// output and standard error apart.
HostRun RunPdfHostApart(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                        const char* program = "pdfhost") {
  std::vector<std::string> argv{std::string(QV_BINARY_DIR) + "/bin/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::RunProgramApart(argv, environment);
}

// The password-protect road's answers for a folder; `last` answers the confirmation alert.
std::string ProtectAnswers(const std::string& folder, const std::string& last = "alert ok\n") {
  return "folder \"" + folder + "\"\n"
         "dialog CDlgAddFiles\n  click 1092\n  click 1\nend\n"
         "dialog 120\n"
         "  check 1224 on\n  type 1018 \"open sesame\"\n  type 4040 \"open sesame\"\n"
         "  check 1225 off\n  click 1\n"
         "end\n" +
         last;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(text))
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

class PdfHostRunTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(m_tree.Linux("in")); }

  std::vector<std::string> Environment() const {
    return {"HOME=" + m_tree.Linux("home"), "XDG_CONFIG_HOME=" + m_tree.Linux("home/config"),
            "QV_REGISTRY_DIR=" + m_tree.Linux("home/registry"), "QV_PROTECT_KEY=" + m_tree.Linux("home/protect.key")};
  }
  std::string LogPath() const { return m_tree.Linux("home/config/Zendrik/Quorvanta/QuorvantaLog.txt"); }
  void CopyPdf(const std::string& fixture, const std::string& name) {
    fs::copy_file(qvtest::DataPath("pdf/" + fixture), m_tree.Linux("in/" + name));
  }
  // Two sound files, a truncated one and a text file named .pdf.
  void GoodAndDamaged() {
    CopyPdf("cairo_truetype_links.pdf", "a good.pdf");
    CopyPdf("damaged_truncated.pdf", "b truncated.pdf");
    CopyPdf("rl_outlines_labels.pdf", "c good.pdf");
    m_tree.Write("in/d not a pdf.pdf", "plain text, not a PDF\n");
  }
  HostRun Protect(const std::string& answers, const std::vector<std::string>& more = {}) {
    m_tree.Write("answers.txt", answers);
    std::vector<std::string> args{"--menu", "ZNDK:QuorvantaPasswordProtect", "--answers", m_tree.Linux("answers.txt")};
    args.insert(args.end(), more.begin(), more.end());
    return RunPdfHostApart(args, Environment());
  }

  qvtest::TempTree m_tree;
};

// Each way a run ends, with its status, its summary counts and what standard error says about it.
TEST_F(PdfHostRunTest, ExitStatusSaysHowTheRunEnded) {
  struct Case {
    const char* name;
    bool damaged;          // the damaged files join the sound ones
    std::string last;      // the answer to the confirmation alert
    int status;
    std::string counts;    // the summary's counts
    std::string errorLine;  // a line standard error must hold
  };
  const Case cases[] = {
      {"every file done", false, "alert ok\n", 0, "2 files done, 0 failed, 0 skipped in ", ""},
      {"damaged files fail", true, "alert ok\n", 10, "2 files done, 2 failed, 0 skipped in ",
       "pdfhost: failed: " + m_tree.Linux("in/b truncated.pdf") + ": "},
      {"the confirmation has no answer", false, "", 11, "0 files done, 0 failed, 0 skipped (cancelled) in ",
       "pdfhost: cancelled: no answer for the alert: \"Press OK button to start password-protecting files."},
      {"the confirmation is answered Cancel", true, "alert cancel\n", 11,
       "0 files done, 0 failed, 0 skipped (cancelled) in ", "pdfhost: cancelled: the alert: \"Press OK button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_tree.Linux("in"));
    fs::create_directories(m_tree.Linux("in"));
    CopyPdf("cairo_truetype_links.pdf", "a good.pdf");
    CopyPdf("rl_outlines_labels.pdf", "c good.pdf");
    if (c.damaged) {
      CopyPdf("damaged_truncated.pdf", "b truncated.pdf");
      m_tree.Write("in/d not a pdf.pdf", "plain text, not a PDF\n");
    }
    const HostRun run = Protect(ProtectAnswers(m_tree.Linux("in"), c.last));
    EXPECT_EQ(run.exitCode, c.status) << run.output;
    const std::vector<std::string> summary = LinesStartingWith(run.standardOutput, "pdfhost: ");
    ASSERT_FALSE(summary.empty()) << run.output;
    EXPECT_EQ(summary.back().find("pdfhost: " + c.counts), 0u) << summary.back();
    EXPECT_NE(summary.back().find("; processing log: " + LogPath()), std::string::npos) << summary.back();
    if (!c.errorLine.empty()) {
      EXPECT_NE(run.standardError.find(c.errorLine), std::string::npos) << run.standardError;
    }
    if (c.status == 0) {
      EXPECT_EQ(run.standardError.find("failed:"), std::string::npos) << run.standardError;
    }
    if (c.status == 11) {
      // Nothing was protected.
      EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", m_tree.Linux("in/a good.pdf")}).exitCode, 2);
    }
  }
}

// A bare `pdfhost` loads the plug-in and has nothing to run: usage status, with the hint.
TEST_F(PdfHostRunTest, ABareRunIsAUsageErrorWithAHint) {
  const HostRun run = RunPdfHostApart({}, Environment());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.standardOutput.find("loaded and initialised"), std::string::npos) << run.output;
  EXPECT_NE(run.standardError.find("pdfhost: nothing to run: give --menu NAME"), std::string::npos) << run.output;
  EXPECT_EQ(run.standardOutput.find("files done"), std::string::npos) << run.output;
}

// The road over good and damaged files: one summary line on standard output after what the run showed,
// one error line per damaged file naming it with the host's reason (the one the results dialog shows
// after its own words), a progress line per file; --quiet leaves out the progress only.
TEST_F(PdfHostRunTest, SummaryAndErrorLinesOfAMenuRunOverGoodAndDamagedFiles) {
  GoodAndDamaged();
  const HostRun run = Protect(ProtectAnswers(m_tree.Linux("in")));
  ASSERT_EQ(run.exitCode, 10) << run.output;
  const std::vector<std::string> out = Lines(run.standardOutput);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().find("pdfhost: 2 files done, 2 failed, 0 skipped in "), 0u) << out.back();
  EXPECT_EQ(LinesStartingWith(run.standardOutput, "pdfhost: 2 files done").size(), 1u) << run.standardOutput;

  const std::vector<std::string> failed = LinesStartingWith(run.standardError, "pdfhost: failed: ");
  ASSERT_EQ(failed.size(), 2u) << run.standardError;
  const std::string names[] = {"b truncated.pdf", "d not a pdf.pdf"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string prefix = "pdfhost: failed: " + m_tree.Linux("in/" + names[i]) + ": ";
    ASSERT_EQ(failed[i].rfind(prefix, 0), 0u) << failed[i];
    // The host's reason for the failed open: QPDF's words (the plug-in's row may say it its own way).
    const std::string reason = failed[i].substr(prefix.size());
    EXPECT_EQ(reason.rfind("The file is damaged and could not be repaired, or it is not a PDF file: ", 0), 0u)
        << failed[i];
  }
  // The results dialog's row of the truncated file holds the same reason.
  const std::string truncatedReason = failed[0].substr(failed[0].find(".pdf: ") + 6);
  bool inRows = false;
  for (const std::string& row : LinesStartingWith(run.standardOutput, "  row "))
    inRows = inRows || (row.find(truncatedReason) != std::string::npos &&
                        row.find(m_tree.Windows("in/b truncated.pdf")) != std::string::npos);
  EXPECT_TRUE(inRows) << truncatedReason << "\n" << run.standardOutput;
  // Progress: a line per file, in the order reached (standard error is a file here, not a terminal).
  const std::vector<std::string> progress = LinesStartingWith(run.standardError, "pdfhost: file ");
  ASSERT_EQ(progress.size(), 4u) << run.standardError;
  EXPECT_EQ(progress[0], "pdfhost: file 1: " + m_tree.Linux("in/a good.pdf"));
  EXPECT_EQ(progress[3], "pdfhost: file 4: " + m_tree.Linux("in/d not a pdf.pdf"));

  fs::remove_all(m_tree.Linux("in"));
  fs::create_directories(m_tree.Linux("in"));
  GoodAndDamaged();
  const HostRun quiet = Protect(ProtectAnswers(m_tree.Linux("in")), {"--quiet"});
  EXPECT_EQ(quiet.exitCode, 10) << quiet.output;
  EXPECT_TRUE(LinesStartingWith(quiet.standardError, "pdfhost: file ").empty()) << quiet.standardError;
  EXPECT_EQ(LinesStartingWith(quiet.standardError, "pdfhost: failed: ").size(), 2u) << quiet.standardError;
  EXPECT_EQ(LinesStartingWith(quiet.standardOutput, "pdfhost: 2 files done, 2 failed").size(), 1u) << quiet.standardOutput;
}

// An unattended run under the supervisor with a worker that crashes on one file: the supervisor's one
// summary counts every worker's files, the crashed one failed with its signal.
TEST_F(PdfHostRunTest, SummaryOfASupervisedRunCountsEveryWorker) {
  GoodAndDamaged();
  CopyPdf("groff_ms_gropdf.pdf", "e crash.pdf");
  fs::create_directories(m_tree.Linux("out"));
  m_tree.Write("protect.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Protect\">\n  <Group label=\"Protect\">\n"
               "    <Command name=\"ZNDK_QuorvantaPasswordProtectCommand\"><Items>\n"
               "      <Item name=\"PasswordProtect\" type=\"boolean\" value=\"true\"/>\n"
               "      <Item name=\"Password\" type=\"text\" value=\"open sesame\"/>\n"
               "    </Items></Command>\n"
               "    <Command name=\"WorkflowPlaybackSaveFiles\"><Items>\n"
               "      <Item name=\"DocSaveDestType\" type=\"string\" value=\"WorkflowPlaybackSaveInAFolder\"/>\n"
               "      <Item name=\"PreselectedFolderPath\" type=\"text\" value=\"/Z" + m_tree.Linux("out") + "\"/>\n"
               "    </Items></Command>\n  </Group>\n</Workflow>\n");
  std::vector<std::string> environment = Environment();
  for (const std::string& v : {"QUORVANTASEQU=" + m_tree.Linux("protect.xml"), "QUORVANTAALTPATH=" + m_tree.Linux("in"),
                               std::string("QUORVANTANOPROGRESS=yes"), std::string("QUORVANTAFINAL=0")})
    environment.push_back(v);
  const HostRun run = RunPdfHostApart({"--crash-on-file", "e crash.pdf"}, environment, "pdfhost-test");
  ASSERT_EQ(run.exitCode, 10) << run.output;
  const std::vector<std::string> summary = LinesStartingWith(run.standardOutput, "pdfhost: 2 files done, 3 failed, 0 skipped in ");
  ASSERT_EQ(summary.size(), 1u) << run.output;
  EXPECT_NE(summary[0].find("; processing log: " + LogPath()), std::string::npos) << summary[0];
  const std::vector<std::string> failed = LinesStartingWith(run.standardError, "pdfhost: failed: ");
  ASSERT_EQ(failed.size(), 3u) << run.standardError;
  EXPECT_EQ(failed[2], "pdfhost: failed: " + m_tree.Linux("in/e crash.pdf") +
                           ": The host process ended by signal 11 (Segmentation fault) while processing the file; the "
                           "file is left as it was.");
  EXPECT_EQ(LinesStartingWith(run.standardError, "pdfhost: file ").size(), 5u) << run.standardError;
  EXPECT_TRUE(fs::exists(m_tree.Linux("out/a good.pdf")));
  EXPECT_TRUE(fs::exists(m_tree.Linux("out/c good.pdf")));
  // The crashed file was the last: a worker starts on nothing and its plug-in still logs the crash.
  const std::string log = m_tree.Read("home/config/Zendrik/Quorvanta/QuorvantaLog.txt");
  EXPECT_NE(log.find("\tERROR: The host process ended by signal 11 (Segmentation fault) while processing the file; "
                     "the file is left as it was : " + m_tree.Windows("in/e crash.pdf") + "\r\n"),
            std::string::npos)
      << log;
}

// A sequence naming a command the host does not have fails every file it reaches, and says which.
TEST_F(PdfHostRunTest, ACommandTheHostLacksFailsTheFiles) {
  CopyPdf("cairo_truetype_links.pdf", "a.pdf");
  m_tree.Write("missing.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Missing\">\n  <Group label=\"x\">\n"
               "    <Command name=\"NoSuchCommand\"><Items/></Command>\n  </Group>\n</Workflow>\n");
  std::vector<std::string> environment = Environment();
  environment.push_back("QUORVANTASEQU=" + m_tree.Linux("missing.xml"));
  environment.push_back("QUORVANTAALTPATH=" + m_tree.Linux("in"));
  environment.push_back("QUORVANTANOPROGRESS=yes");
  const HostRun run = RunPdfHostApart({"--no-supervisor"}, environment);
  EXPECT_EQ(run.exitCode, 10) << run.output;
  EXPECT_NE(run.standardError.find("pdfhost: failed: " + m_tree.Linux("in/a.pdf") +
                                   ": The batch command \"NoSuchCommand\" is not available on this host."),
            std::string::npos)
      << run.output;
  const std::string log = m_tree.Read("home/config/Zendrik/Quorvanta/QuorvantaLog.txt");
  EXPECT_EQ(log.find("Document has been saved successfully"), std::string::npos) << log;
}

// Files the plug-in refuses on its own, with no failure of the host's (a file whose owner restricts
// changes, a file the host had to repair to open), are failed from the results the run ends with: the
// row's words are the reason, and a run with no other failure still ends with status 10.
TEST_F(PdfHostRunTest, FilesThePluginRefusesFailFromItsResults) {
  CopyPdf("cairo_truetype_links.pdf", "a good.pdf");
  ASSERT_EQ(qvtest::RunProgram({"qpdf", "--encrypt", "", "the owner's", "256", "--modify=none", "--",
                                qvtest::DataPath("pdf/rl_outlines_labels.pdf"), m_tree.Linux("in/b restricted.pdf")})
                .exitCode,
            0);
  // Every cross-reference offset wrong: QPDF reads the file by repairing it.
  std::string bytes = qvtest::ReadBytes(qvtest::DataPath("pdf/groff_ms_gropdf.pdf"));
  const size_t startxref = bytes.rfind("startxref");
  ASSERT_NE(startxref, std::string::npos);
  bytes.replace(startxref, std::string::npos, "startxref\n17\n%%EOF\n");
  m_tree.Write("in/c repaired.pdf", bytes);
  const std::string restrictedBefore = m_tree.Read("in/b restricted.pdf");

  const HostRun run = Protect(ProtectAnswers(m_tree.Linux("in")));
  EXPECT_EQ(run.exitCode, 10) << run.output;
  const std::vector<std::string> summary = LinesStartingWith(run.standardOutput, "pdfhost: 1 file done, 2 failed, 0 skipped in ");
  EXPECT_EQ(summary.size(), 1u) << run.output;
  const std::vector<std::string> failed = LinesStartingWith(run.standardError, "pdfhost: failed: ");
  ASSERT_EQ(failed.size(), 2u) << run.standardError;
  // In the order reached, each with its row's words as the reason.
  const std::string names[] = {"b restricted.pdf", "c repaired.pdf"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string prefix = "pdfhost: failed: " + m_tree.Linux("in/" + names[i]) + ": ";
    ASSERT_EQ(failed[i].rfind(prefix, 0), 0u) << failed[i];
    const std::string reason = failed[i].substr(prefix.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(run.standardOutput.find(": " + reason + " | " + m_tree.Windows("in/" + names[i]) + " | "), std::string::npos)
        << run.standardOutput;
  }
  EXPECT_EQ(m_tree.Read("in/b restricted.pdf"), restrictedBefore);
  EXPECT_EQ(m_tree.Read("in/c repaired.pdf"), bytes);
}

// An unattended run whose sequence file is missing or is no sequence reaches no file: it says why and
// ends with status 10, not as a run that did everything.
TEST_F(PdfHostRunTest, AnUnreadableSequenceFileIsAnErrorOfTheRun) {
  CopyPdf("cairo_truetype_links.pdf", "a.pdf");
  m_tree.Write("broken.xml", "<?xml version=\"1.0\"?>\n<Workflow title=\"Broken\">\n  <Group label=\"x\">\n");
  struct Case {
    const char* name;
    std::string sequence;
    std::string error;
  };
  const Case cases[] = {
      {"missing", m_tree.Linux("no such.xml"),
       "pdfhost: error: the sequence file " + m_tree.Linux("no such.xml") + " could not be read: it does not exist"},
      {"broken", m_tree.Linux("broken.xml"), "pdfhost: error: the sequence file " + m_tree.Linux("broken.xml") + " could not be read: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* supervised : {"", "--no-supervisor"}) {
      std::vector<std::string> environment = Environment();
      environment.push_back("QUORVANTASEQU=" + c.sequence);
      environment.push_back("QUORVANTAALTPATH=" + m_tree.Linux("in"));
      environment.push_back("QUORVANTANOPROGRESS=yes");
      const HostRun run = RunPdfHostApart(*supervised ? std::vector<std::string>{supervised} : std::vector<std::string>{}, environment);
      EXPECT_EQ(run.exitCode, 10) << run.output;
      const std::vector<std::string> errors = LinesStartingWith(run.standardError, "pdfhost: error: ");
      ASSERT_EQ(errors.size(), 1u) << run.output;
      EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
      // The missing file's reason is all there is; the broken file's goes on with what is wrong with it.
      EXPECT_EQ(errors[0].size() > c.error.size(), c.error.back() == ' ') << errors[0];
      EXPECT_EQ(LinesStartingWith(run.standardOutput, "pdfhost: 0 files done, 0 failed, 0 skipped in ").size(), 1u)
          << run.output;
    }
  }
}

// --version names the host with its engine's libraries and the plug-in beside it with its version.
TEST_F(PdfHostRunTest, VersionPrintsTheHostsAndThePluginsVersions) {
  const HostRun run = RunPdfHostApart({"--version"}, Environment());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = Lines(run.standardOutput);
  ASSERT_EQ(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[0].rfind("pdfhost 11.0 (QPDF ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(", poppler "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "plug-in " + std::string(QV_BINARY_DIR) + "/bin/Quorvanta.api: version 2.5");
  const HostRun absent = RunPdfHostApart({"--version", "--plugin", "/nonexistent/Quorvanta.api"}, Environment());
  EXPECT_EQ(absent.exitCode, 2) << absent.output;
  EXPECT_NE(absent.standardError.find("cannot load the plug-in /nonexistent/Quorvanta.api"), std::string::npos);
}

}  // namespace
