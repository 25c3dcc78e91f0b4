// Batch files for unattended runs: the text the writer makes for its options, the dialog driven by an
// answers file inside the host program, and the written file run end to end by pdfhost --run-bat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PluginHost.h"
#include "TempTree.h"
#include "plugin/DlgCreateBatchFile.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BatchFileText, EveryOptionWritesItsLine) {
  struct Case {
    const char* name;
    CBatchFileOptions options;
    const char* text;
  } cases[] = {
      {"do nothing, progress shown, no type filter, subfolders",
       {"C:\\Seq\\Protect.sequ", 0, "", true, "", true, false, "C:\\Host\\host.exe", false},
       "SET \"QUORVANTASEQU=C:\\Seq\\Protect.sequ\"\r\nSET \"QUORVANTAFINAL=0\"\r\nSET \"QUORVANTADEST=\"\r\n"
       "SET \"QUORVANTAALTPATH=%1\"\r\nSET \"QUORVANTAALTOUTPUTPATH=%2\"\r\nSET \"QUORVANTANOPROGRESS=no\"\r\n"
       "SET \"QUORVANTAFILEEXT=\"\r\nSET \"QUORVANTANOSUBFOLDERS=no\"\r\n\"C:\\Host\\host.exe\" /n"},
      {"move, no progress, filter, no subfolders, in steps, minimised",
       {"C:\\Seq\\P.sequ", 7, "D:\\Done", false, "pdf,txt", false, true, "C:\\host.exe", true},
       "SET \"QUORVANTASEQU=C:\\Seq\\P.sequ\"\r\nSET \"QUORVANTAFINAL=7\"\r\nSET \"QUORVANTADEST=D:\\Done\"\r\n"
       "SET \"QUORVANTAALTPATH=%1\"\r\nSET \"QUORVANTAALTOUTPUTPATH=%2\"\r\nSET \"QUORVANTANOPROGRESS=yes\"\r\n"
       "SET \"QUORVANTAFILEEXT=pdf,txt\"\r\nSET \"QUORVANTANOSUBFOLDERS=yes\"\r\nSET \"EXECUTEINSTEPS=yes\"\r\n"
       "\"C:\\host.exe\" /n /h"},
      // "&" and "^" stay inside the quotes; "%" is doubled so that the interpreter gives it back as one.
      {"characters the interpreter treats specially",
       {"C:\\A & B\\50% ^x.sequ", 2, "C:\\%TEMP%\\out", true, "", true, false, "C:\\h.exe", false},
       "SET \"QUORVANTASEQU=C:\\A & B\\50%% ^x.sequ\"\r\nSET \"QUORVANTAFINAL=2\"\r\n"
       "SET \"QUORVANTADEST=C:\\%%TEMP%%\\out\"\r\nSET \"QUORVANTAALTPATH=%1\"\r\n"
       "SET \"QUORVANTAALTOUTPUTPATH=%2\"\r\nSET \"QUORVANTANOPROGRESS=no\"\r\nSET \"QUORVANTAFILEEXT=\"\r\n"
       "SET \"QUORVANTANOSUBFOLDERS=no\"\r\n\"C:\\h.exe\" /n"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(BuildBatchFileText(c.options).GetString()), c.text) << c.name;
}

class BatchFileDialogTest : public ::testing::Test {
 protected:
  std::vector<std::string> Environment() const {
    return {"HOME=" + m_tree.Linux("home"), "XDG_CONFIG_HOME=" + m_tree.Linux("home/config"),
            "QV_REGISTRY_DIR=" + m_tree.Linux("home/registry"), "QV_PROTECT_KEY=" + m_tree.Linux("home/protect.key"),
            "QUORVANTASEQU="};
  }
  qvtest::TempTree m_tree;
};

TEST_F(BatchFileDialogTest, TheWrittenFileRunsTheSequenceUnattended) {
  // A sequence under the application-data folder, in a folder whose name the interpreter would misread.
  const std::string sequences = "home/config/Adobe/Acrobat/11.0/Sequences/A & B 100% ^x";
  fs::create_directories(m_tree.Linux(sequences));
  fs::create_directories(m_tree.Linux("out"));
  fs::create_directories(m_tree.Linux("done"));
  fs::create_directories(m_tree.Linux("in"));
  fs::copy_file(qvtest::DataPath("pdf/cairo_truetype_links.pdf"), m_tree.Linux("in/a.pdf"));
  m_tree.Write(sequences + "/Protect.sequ",
               "<Workflow title=\"Protect\"><Group label=\"g\">"
               "<Command name=\"ZNDK_QuorvantaPasswordProtectCommand\"><Items>"
               "<Item name=\"PasswordProtect\" type=\"boolean\" value=\"true\"/>"
               "<Item name=\"Password\" type=\"text\" value=\"open sesame\"/></Items></Command>"
               "<Command name=\"WorkflowPlaybackSaveFiles\"><Items>"
               "<Item name=\"DocSaveDestType\" type=\"string\" value=\"WorkflowPlaybackSaveInAFolder\"/>"
               "<Item name=\"PreselectedFolderPath\" type=\"text\" value=\"/Z" + m_tree.Linux("out") + "\"/>"
               "</Items></Command></Group></Workflow>\n");
  const std::string batch = m_tree.Linux("protect.bat");
  m_tree.Write("answers.txt", "folder " + m_tree.Linux("done") + "\nsave " + batch +
                                  "\ndialog 107\n"
                                  "  select 1023 \"Move to a different folder (create multiple versions)\"\n"
                                  "  click 1025\n"
                                  "  check 1035 off\n"
                                  "  click 1016\n"
                                  "  click 1\n"
                                  "end\n");
  HostRun made =
      RunPdfHostWith({"--menu", "ZNDK:Quorvanta", "--answers", m_tree.Linux("answers.txt")}, Environment());
  ASSERT_EQ(made.exitCode, 0) << made.output;
  ASSERT_TRUE(fs::exists(batch)) << made.output;

  const std::string text = FileBytes(batch);
  const std::string sequence = m_tree.Windows(sequences + "/Protect.sequ");
  std::string escaped;
  for (char ch : sequence) escaped += ch == '%' ? std::string("%%") : std::string(1, ch);
  const std::string expectedStart = "SET \"QUORVANTASEQU=" + escaped + "\"\r\nSET \"QUORVANTAFINAL=7\"\r\n" +
                                    "SET \"QUORVANTADEST=" + m_tree.Windows("done") + "\"\r\n" +
                                    "SET \"QUORVANTAALTPATH=%1\"\r\nSET \"QUORVANTAALTOUTPUTPATH=%2\"\r\n" +
                                    "SET \"QUORVANTANOPROGRESS=yes\"\r\nSET \"QUORVANTAFILEEXT=\"\r\n" +
                                    "SET \"QUORVANTANOSUBFOLDERS=no\"\r\n\"";
  EXPECT_EQ(text.rfind(expectedStart, 0), 0u) << text;
  EXPECT_NE(text.find("pdfhost\" /n"), std::string::npos) << text;
  EXPECT_EQ(text.back(), 'n') << "no line end after the host line";

  // The file run as the interpreter would, with the input folder as its first argument.
  HostRun ran = RunPdfHostWith({"--run-bat", batch, m_tree.Linux("in")}, Environment());
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", m_tree.Linux("out/a.pdf")}).exitCode, 0) << ran.output;
  EXPECT_EQ(FileBytes(m_tree.Linux("done/a.pdf")), FileBytes(qvtest::DataPath("pdf/cairo_truetype_links.pdf")));
  const std::string log = m_tree.Read("home/config/Zendrik/Quorvanta/QuorvantaLog.txt");
  EXPECT_NE(log.find("\tProcessing batch sequence : " + sequence + "\r\n"), std::string::npos) << log;
}

TEST_F(BatchFileDialogTest, RefusalsLeaveTheDialogOpenAndWriteNothing) {
  fs::create_directories(m_tree.Linux("home/config/Adobe/Acrobat/11.0/Sequences"));
  m_tree.Write("home/config/Adobe/Acrobat/11.0/Sequences/Broken.sequ", "<Workflow><Group");
  m_tree.Write("home/config/Adobe/Acrobat/11.0/Sequences/Good.sequ",
               "<Workflow><Group label=\"g\"><Command name=\"JavaScript\"/></Group></Workflow>\n");
  m_tree.Write("answers.txt",
               "dialog 107\n"
               "  select 1021 \"Broken\"\n  click 1016\n"   // not a readable sequence
               "  select 1021 \"Good\"\n"
               "  select 1023 \"Copy to a different folder (create multiple versions)\"\n  click 1016\n"  // no destination
               "  select 1023 \"Delete document from disk\"\n  click 1016\n"  // needs none: the save dialog, cancelled
               "  click 1\n"
               "end\n");
  HostRun run = RunPdfHostWith({"--menu", "ZNDK:Quorvanta", "--answers", m_tree.Linux("answers.txt")}, Environment());
  // The save dialog has no answer: the run counts as cancelled, and says which question it was.
  ASSERT_EQ(run.exitCode, 11) << run.output;
  EXPECT_NE(run.output.find("pdfhost: cancelled: no answer for the save \"Save As\"\n"), std::string::npos) << run.output;
  const size_t corrupt = run.output.find("Error reading a batch sequence file. Please verify that input batch sequence is not corrupt.");
  const size_t destination = run.output.find("Please select a destination folder or a filename.");
  const size_t save = run.output.find("[save]");
  EXPECT_NE(corrupt, std::string::npos) << run.output;
  EXPECT_NE(destination, std::string::npos) << run.output;
  EXPECT_NE(save, std::string::npos) << run.output;
  EXPECT_LT(corrupt, destination);
  EXPECT_LT(destination, save);
}

}  // namespace
