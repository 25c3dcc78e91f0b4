// Unattended runs end to end: the host program started with the unattended variables runs an XML
// workflow over a folder of real PDFs through the plug-in's idle procedure and quits; the variants that
// end early, a worker that crashes on one file, and the values of the variables as the run reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "TempTree.h"
#include "plugin/UnattendedMode.h"

namespace {

namespace fs = std::filesystem;

const char kOpenPassword[] = "open sesame";

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One command of a workflow with its items ("name", "type", "value").
struct Item {
  const char* name;
  const char* type;
  std::string value;
};

std::string CommandXml(const std::string& name, const std::vector<Item>& items) {
  std::string xml = "    <Command name=\"" + name + "\">\n      <Items>\n";
  for (const Item& i : items)
    xml += std::string("        <Item name=\"") + i.name + "\" type=\"" + i.type + "\" value=\"" + i.value + "\"/>\n";
  return xml + "      </Items>\n    </Command>\n";
}

class UnattendedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_tree.Linux("in"));
    fs::create_directories(m_tree.Linux("out"));
    fs::create_directories(m_tree.Linux("done"));
  }

  std::string In(const std::string& name) const { return m_tree.Linux("in/" + name); }
  void CopyPdf(const std::string& fixture, const std::string& relative) {
    fs::create_directories(fs::path(m_tree.Linux(relative)).parent_path());
    fs::copy_file(qvtest::DataPath("pdf/" + fixture), m_tree.Linux(relative), fs::copy_options::overwrite_existing);
  }
  std::string Log() const { return m_tree.Read("home/config/Zendrik/Quorvanta/QuorvantaLog.txt"); }

  std::string ProtectCommand() const {
    return CommandXml("ZNDK_QuorvantaPasswordProtectCommand", {{"PasswordProtect", "boolean", "true"},
                                                               {"Password", "text", kOpenPassword},
                                                               {"PermPassword", "text", "Owner-Pa55"},
                                                               {"CanCopy", "boolean", "false"},
                                                               {"EncryptionMethod", "integer", "3"}});
  }
  std::string SaveCommand() const {
    return CommandXml("WorkflowPlaybackSaveFiles", {{"DocSaveDestType", "string", "WorkflowPlaybackSaveInAFolder"},
                                                    {"PreselectedFolderPath", "text", "/Z" + m_tree.Linux("out")}});
  }
  // A workflow file of the commands; its Linux path.
  std::string Workflow(const std::string& commands) {
    m_tree.Write("sequence.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Protect\">\n"
                                 "  <Group label=\"Protect\">\n" + commands + "  </Group>\n</Workflow>\n");
    return m_tree.Linux("sequence.xml");
  }

  // pdfhost with its own settings folder and the unattended variables given ("NAME=value"); its test build
  // for the options of tests.
  HostRun Run(const std::vector<std::string>& variables, const std::vector<std::string>& args = {},
              bool testBuild = false) {
    std::vector<std::string> environment{
        "HOME=" + m_tree.Linux("home"), "XDG_CONFIG_HOME=" + m_tree.Linux("home/config"),
        "QV_REGISTRY_DIR=" + m_tree.Linux("home/registry"), "QV_PROTECT_KEY=" + m_tree.Linux("home/protect.key"),
        "QUORVANTAFINAL=", "QUORVANTADEST=", "QUORVANTAALTPATH=", "QUORVANTAALTOUTPUTPATH=",
        "QUORVANTANOPROGRESS=yes", "QUORVANTAFILEEXT=", "QUORVANTANOSUBFOLDERS=", "EXECUTEINSTEPS="};
    // A variable given replaces its default.
    for (const std::string& v : variables) {
      const std::string name = v.substr(0, v.find('=') + 1);
      environment.erase(std::remove_if(environment.begin(), environment.end(),
                                       [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                        environment.end());
      environment.push_back(v);
    }
    return testBuild ? RunPdfHostTestBuildWith(args, environment) : RunPdfHostWith(args, environment);
  }
  // The protect-and-save workflow over the input folder, moving each input into "done" in versions.
  std::vector<std::string> ProtectAndMove(const std::string& commands) {
    return {"QUORVANTASEQU=" + Workflow(commands), "QUORVANTAALTPATH=" + m_tree.Linux("in"), "QUORVANTAFINAL=7",
            "QUORVANTADEST=" + m_tree.Linux("done")};
  }

  qvtest::TempTree m_tree;
};

TEST_F(UnattendedRunTest, ProtectWorkflowOverAFolderEncryptsMovesInVersionsAndQuits) {
  const std::vector<std::string> fixtures{"cairo_truetype_links.pdf", "groff_ms_gropdf.pdf", "rl_outlines_labels.pdf"};
  for (const std::string& f : fixtures) CopyPdf(f, "in/" + f);
  CopyPdf("qpdf_rotate_inherited.pdf", "done/groff_ms_gropdf.pdf");  // a taken name: the move makes a version
  HostRun run = Run(ProtectAndMove(ProtectCommand() + SaveCommand()));
  ASSERT_EQ(run.exitCode, 0) << run.output;

  for (const std::string& f : fixtures) {
    const std::string output = m_tree.Linux("out/" + f);
    ASSERT_TRUE(fs::exists(output)) << f << "\n" << Log();
    EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", output}).exitCode, 0) << f << " is not encrypted";
    EXPECT_TRUE(qvtest::QpdfCheck(output, kOpenPassword)) << f;
    EXPECT_FALSE(fs::exists(In(f))) << f << " was not moved";
  }
  // The inputs moved as they were; the taken name kept its file and the input came in beside it.
  EXPECT_EQ(FileBytes(m_tree.Linux("done/cairo_truetype_links.pdf")),
            FileBytes(qvtest::DataPath("pdf/cairo_truetype_links.pdf")));
  EXPECT_EQ(FileBytes(m_tree.Linux("done/groff_ms_gropdf.pdf")),
            FileBytes(qvtest::DataPath("pdf/qpdf_rotate_inherited.pdf")));
  EXPECT_EQ(FileBytes(m_tree.Linux("done/groff_ms_gropdf (1).pdf")),
            FileBytes(qvtest::DataPath("pdf/groff_ms_gropdf.pdf")));

  const std::string log = Log();
  for (const std::string& line : std::vector<std::string>{
           "Registering sequence file : " + m_tree.Linux("sequence.xml"), "\tFinal action : 7\r\n",
        "\tDestination : " + m_tree.Linux("done") + "\r\n", "\tSequence file is loaded from XML format : \r\n",
        "\tNumber of input files : 3\r\n", "\tAdobe Acrobat has been closed. : \r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(Count(log, "\tOpening input document : "), 3u) << log;
  EXPECT_EQ(Count(log, "\t\tBatch command is successfully completed. : \r\n"), 6u) << log;
  EXPECT_EQ(Count(log, "\tFile is moved to : "), 3u) << log;
  EXPECT_NE(log.find(": " + std::string(86, '-') + "\r\n"), std::string::npos) << log;
  EXPECT_LT(log.find("Adobe Acrobat has been closed."), log.find(std::string(86, '-')));
}

TEST_F(UnattendedRunTest, RunsThatEndEarlyLoseNoInput) {
  struct Case {
    const char* name;
    std::string commands;  // empty: no workflow is written
    std::string sequenceFile;  // when not the workflow
    std::vector<std::string> extra;  // more variables
    bool testCommands;  // the run needs the host's test commands
    int exitCode;
    std::vector<std::string> logLines;
    std::vector<std::string> movedInputs;
  };
  const std::string raise = CommandXml("QvTest:RaiseError", {{"RaiseInPreflightFile", "boolean", "true"}});
  const std::string endInError = CommandXml("QvTest:EndInError", {});
  m_tree.Write("broken.xml", "<Workflow><Group label=\"x\"><Command name=");
  const Case cases[] = {
      {"missing sequence file", "", m_tree.Linux("missing.sequ"), {}, false, 10,
       {"Sequence file does not existing at specified location : " + m_tree.Linux("missing.sequ"),
        "Error reading sequence file : " + m_tree.Linux("missing.sequ"), "\tAdobe Acrobat has been closed."},
       {}},
      {"broken XML", "", m_tree.Linux("broken.xml"), {}, false, 10,
       {"Error loading XML format : ", "Error reading sequence file : " + m_tree.Linux("broken.xml")}, {}},
      {"command ends in error", endInError + SaveCommand(), "", {}, true, 10,
       {"\t\tBatch command is finished with an error. : 4\r\n",
        "Final action is skipped: a batch command ended with an error"},
       {}},
      {"command raises where the runner does not expect it", raise + SaveCommand(), "", {}, true, 7,
       {"\tUnexpected application exception occured during Quorvanta execution : "}, {}},
      {"damaged input among good ones", ProtectCommand() + SaveCommand(), "", {}, false, 10,
       {"\tCan't open input document : "}, {"cairo_truetype_links.pdf", "rl_outlines_labels.pdf"}},
  };
  const std::vector<std::string> inputs{"b_damaged.pdf", "cairo_truetype_links.pdf", "rl_outlines_labels.pdf"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_tree.Linux("in"));
    fs::remove_all(m_tree.Linux("done"));
    fs::remove_all(m_tree.Linux("home"));
    fs::create_directories(m_tree.Linux("done"));
    CopyPdf("damaged_truncated.pdf", "in/b_damaged.pdf");
    CopyPdf("cairo_truetype_links.pdf", "in/cairo_truetype_links.pdf");
    CopyPdf("rl_outlines_labels.pdf", "in/rl_outlines_labels.pdf");
    std::vector<std::string> variables = ProtectAndMove(c.commands);
    if (!c.sequenceFile.empty()) variables[0] = "QUORVANTASEQU=" + c.sequenceFile;
    variables.insert(variables.end(), c.extra.begin(), c.extra.end());
    HostRun run = c.testCommands ? Run(variables, {"--test-commands"}, true) : Run(variables);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    const std::string log = Log();
    for (const std::string& line : c.logLines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find(": " + std::string(86, '-') + "\r\n"), std::string::npos) << log;
    // Every input is where it was and as it was, or moved as it was.
    for (const std::string& input : inputs) {
      const bool moved = std::find(c.movedInputs.begin(), c.movedInputs.end(), input) != c.movedInputs.end();
      const std::string at = moved ? m_tree.Linux("done/" + input) : In(input);
      ASSERT_TRUE(fs::exists(at)) << input << (moved ? " was not moved" : " was moved");
      const std::string fixture = input == "b_damaged.pdf" ? "damaged_truncated.pdf" : input;
      EXPECT_EQ(FileBytes(at), FileBytes(qvtest::DataPath("pdf/" + fixture))) << input;
    }
  }
}

// The user's Cancel is noticed after the command under way: the run ends there, the file keeps its place.
TEST_F(UnattendedRunTest, CancelStopsAfterTheFirstCommandOfTheFirstFile) {
  CopyPdf("cairo_truetype_links.pdf", "in/a.pdf");
  CopyPdf("rl_outlines_labels.pdf", "in/b.pdf");
  m_tree.Write("answers.txt", "dialog 111\n  post-click 2\nend\n");
  std::vector<std::string> variables = ProtectAndMove(ProtectCommand() + SaveCommand());
  variables.push_back("QUORVANTANOPROGRESS=no");
  HostRun run = Run(variables, {"--answers", m_tree.Linux("answers.txt")});
  ASSERT_EQ(run.exitCode, 11) << run.output;  // cancelled
  const std::string log = Log();
  EXPECT_EQ(Count(log, "\tOpening input document : "), 1u) << log;
  EXPECT_EQ(Count(log, "\tProcessing command : "), 1u) << log;
  const size_t failed = log.find("\t\tERROR: Command execution failed without an exception. : 2030\r\n");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_NE(log.find("\t\tCommand execution is aborted : \r\n", failed), std::string::npos) << log;
  EXPECT_EQ(log.find("Document has been saved successfully"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(m_tree.Linux("out")));
  EXPECT_EQ(FileBytes(In("a.pdf")), FileBytes(qvtest::DataPath("pdf/cairo_truetype_links.pdf")));
  EXPECT_EQ(FileBytes(In("b.pdf")), FileBytes(qvtest::DataPath("pdf/rl_outlines_labels.pdf")));
}

TEST_F(UnattendedRunTest, AWorkerThatCrashesOnOneFileIsStartedAgainOnTheRest) {
  const std::vector<std::string> names{"a.pdf", "b.pdf", "c.pdf", "d.pdf"};
  for (const std::string& n : names) CopyPdf("rl_outlines_labels.pdf", "in/" + n);
  // With no final action the inputs stay where they are: the new worker must not take a.pdf again.
  HostRun run = Run({"QUORVANTASEQU=" + Workflow(ProtectCommand() + SaveCommand()),
                     "QUORVANTAALTPATH=" + m_tree.Linux("in")},
                    {"--crash-on-file", "b.pdf"}, true);
  ASSERT_EQ(run.exitCode, 10) << run.output;  // the file it crashed on failed
  EXPECT_NE(run.output.find("ended by signal 11 while reading " + In("b.pdf")), std::string::npos) << run.output;
  // The new worker's plug-in logs the crash, once, before its own run.
  const std::string log = Log();
  const std::string crash = "\tERROR: The host process ended by signal 11 (Segmentation fault) while processing the "
                            "file; the file is left as it was : " + m_tree.Windows("in/b.pdf") + "\r\n";
  const size_t crashAt = log.find(crash);
  ASSERT_NE(crashAt, std::string::npos) << log;
  EXPECT_EQ(Count(log, crash), 1u) << log;
  const size_t next = log.find("\r\n", crashAt + crash.size());
  ASSERT_NE(next, std::string::npos) << log;
  EXPECT_TRUE(log.substr(crashAt + crash.size(), next + 2 - crashAt - crash.size())
                  .find(": \tThe run goes on in a new host process with the files not yet processed : \r\n") !=
              std::string::npos)
      << log;
  EXPECT_LT(crashAt, log.rfind("\tSequence file : ")) << log;
  // Each file opened once, the crashed one included; every other one protected.
  for (const std::string& n : names) {
    EXPECT_EQ(Count(log, "Opening input document : " + m_tree.Linux("in") + "\\" + n + "\r\n"), 1u) << n << "\n" << log;
    EXPECT_EQ(fs::exists(m_tree.Linux("out/" + n)), n != "b.pdf") << n;
  }
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", m_tree.Linux("out/d.pdf")}).exitCode, 0);
  for (const std::string& n : names)
    EXPECT_EQ(FileBytes(In(n)), FileBytes(qvtest::DataPath("pdf/rl_outlines_labels.pdf"))) << n;
}

TEST_F(UnattendedRunTest, VariablesAreReadAsTheBatchFileSetsThem) {
  CopyPdf("cairo_truetype_links.pdf", "in/a.pdf");
  CopyPdf("rl_outlines_labels.pdf", "in/sub/b.pdf");
  m_tree.Write("in/c.txt", "plain text\n");
  const std::string sequence = Workflow(ProtectCommand() + SaveCommand());
  HostRun run = Run({"QUORVANTASEQU=\"" + sequence + "\"", "QUORVANTAALTPATH=\"" + m_tree.Linux("in") + "\"",
                     "QUORVANTAFILEEXT= pdf;;doc, ", "QUORVANTANOSUBFOLDERS=Yes", "QUORVANTAFINAL=3 "});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string log = Log();
  for (const std::string& line : std::vector<std::string>{
           "\tSequence file : \"" + sequence + "\"\r\n", "\tProcessing batch sequence : " + sequence + "\r\n",
        std::string("Allowed file extentions : pdf;;doc,\r\n"), std::string("\tAllowed file extension : pdf\r\n"),
        std::string("\tAllowed file extension : doc\r\n"), std::string("\tNumber of input files : 1\r\n")})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_FALSE(fs::exists(In("a.pdf"))) << "final action 3 (delete) did not run";
  EXPECT_TRUE(fs::exists(In("sub/b.pdf")));
  EXPECT_TRUE(fs::exists(In("c.txt")));
}

TEST(UnattendedFinalAction, CodesOutsideZeroToEightBecomeZero) {
  const struct {
    const char* text;
    int code;
  } cases[] = {{"", 0}, {"7", 7}, {"3 ", 3}, {" 8", 8}, {"9", 0}, {"-1", 0}, {"abc", 0}, {"5x", 5}, {"+2", 2}};
  for (const auto& c : cases) EXPECT_EQ(ParseFinalActionCode(c.text), c.code) << "\"" << c.text << "\"";
}

TEST_F(UnattendedRunTest, WithoutTheSequenceVariableTheHostRunsAsUsual) {
  HostRun run = Run({"QUORVANTASEQU="}, {"--menus"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(Log().find(": No sequence file specified\r\n"), std::string::npos) << Log();
}

}  // namespace

namespace {

// The save command writes "a.Pdf" as "a.Pdf"; a save that fails (its folder is gone) is no success in the
// log, and the run says which file failed and why.
TEST_F(UnattendedRunTest, SavedNamesKeepTheirExtensionAndAFailedSaveIsNoSuccess) {
  CopyPdf("cairo_truetype_links.pdf", "in/a.Pdf");
  CopyPdf("rl_outlines_labels.pdf", "in/b.PDF");
  HostRun run = Run({"QUORVANTASEQU=" + Workflow(ProtectCommand() + SaveCommand()), "QUORVANTAALTPATH=" + m_tree.Linux("in")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(m_tree.Linux("out/a.Pdf"))) << run.output;
  EXPECT_TRUE(fs::exists(m_tree.Linux("out/b.PDF"))) << run.output;
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", m_tree.Linux("out/a.Pdf")}).exitCode, 0);
  EXPECT_NE(run.output.find("pdfhost: 2 files done, 0 failed, 0 skipped in "), std::string::npos) << run.output;

  fs::remove_all(m_tree.Linux("out"));
  fs::remove_all(m_tree.Linux("home/config/Zendrik/Quorvanta/QuorvantaLog.txt"));
  run = Run({"QUORVANTASEQU=" + Workflow(ProtectCommand() + SaveCommand()), "QUORVANTAALTPATH=" + m_tree.Linux("in")});
  EXPECT_EQ(run.exitCode, 10) << run.output;
  EXPECT_NE(run.output.find("pdfhost: failed: " + In("a.Pdf") + ": The folder " + m_tree.Linux("out") +
                            " does not exist."),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("pdfhost: 0 files done, 2 failed, 0 skipped in "), std::string::npos) << run.output;
  const std::string log = Log();
  EXPECT_EQ(log.find("Document has been saved successfully"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "\tERROR: Document is not processed correctly: a batch command ended with an error : "), 2u)
      << log;
}

}  // namespace
