// The password-protect road as the README runs it: the answers file of the road, on copies of the sample
// PDFs (different producers), with the sample settings file that asks for AES-256; through the host's
// answers-file reader in this process, and through `pdfhost --menu ... --answers FILE`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "TempTree.h"
#include "foundation/CabFile.h"
#include "foundation/SecuritySettings.h"
#include "foundation/TextEncoding.h"
#include "host/ui/AnswersFile.h"
#include "host/ui/UiSession.h"
#include "plugin/QuorvantaApp.h"
#include "testkit/PasswordProtectAnswers.h"
#include "tests/host/PdfFiles.h"

// POSIX leaves this declaration to the program. RunQpdf passes it on, so qpdf runs with the
// environment of the test process.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The tests put "Z:" in front of this path to get the Windows form that LoadCabFromFile takes, so
// QV_SOURCE_DIR has to be an absolute path.
const std::string kSamples = std::string(QV_SOURCE_DIR) + "/samples";

// Runs qpdf, found through PATH, and waits for it. Returns its exit status, or -1 when it could
// not be started or was ended by a signal. `output`, if given, is replaced by standard output and
// standard error together.
int RunQpdf(const std::vector<std::string>& args, std::string* output = nullptr) {
  qvtest::TempTree temp;
  const std::string outPath = temp.Linux("out.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output goes to a file rather than a pipe, so qpdf cannot block on a full pipe while
  // waitpid waits for it. The order matters: descriptor 2 is made a copy of 1 after 1 has been
  // opened on the file.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawnp wants writable, null-terminated strings, hence the copies of the const arguments.
  // The vector is filled completely before the pointers are taken, because a later insertion could
  // move the strings and leave argv dangling.
  std::vector<std::string> copies = {"qpdf"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int code = -1;
  pid_t pid;
  if (posix_spawnp(&pid, "qpdf", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) *output = temp.Read("out.txt");
  return code;
}

// The answers of the road, as the README shows them.
std::string AnswersFor(const std::string& folder) { return ProtectFolderAnswersFile(folder); }

// Copies the PDFs lying directly in the samples folder; subfolders such as settings are not
// entered. directory_iterator gives no fixed order, so callers rely on the number of files and on
// checks per file, not on positions in the result.
std::vector<std::string> CopySamples(const qvtest::TempTree& tree) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(kSamples)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string target = tree.Linux("documents/" + entry.path().filename().string());
    // copy_file does not create missing folders. For the second and later files this call finds
    // the folder there and does nothing.
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(entry.path(), target);
    files.push_back(target);
  }
  return files;
}

// The closing message of a run without failures, which is why one count fills both places: 4 gives
// "4 out of 4 documents have been successfully processed."
std::string DoneText(size_t count) {
  char text[96];
  snprintf(text, sizeof text, "%d out of %d documents have been successfully processed.", static_cast<int>(count),
           static_cast<int>(count));
  return text;
}

// Checks the finished file with qpdf, independently of the plug-in: it cannot be opened without a
// password or with a wrong one, and both passwords of the answers open it, each in its own role.
void ExpectProtected(const std::string& file) {
  SCOPED_TRACE(file);
  // For --requires-password, qpdf's status 0 means that a password is needed; a file without
  // encryption gives 2.
  EXPECT_EQ(RunQpdf({"--requires-password", file}), 0);
  EXPECT_NE(RunQpdf({"--check", "--password=wrong", file}), 0);
  std::string shown;
  EXPECT_EQ(RunQpdf({"--show-encryption", "--password=open sesame", file}, &shown), 0);
  // Revision 6 with AESv3 is the AES-256 form of PDF encryption. The remaining lines pin the
  // permissions, allowed ones as well as refused ones, so a file with everything locked or
  // everything open fails too.
  for (const char* line : {"R = 6", "Supplied password is user password", "file encryption method: AESv3",
                           "print low resolution: allowed", "print high resolution: not allowed",
                           "modify forms: allowed", "modify other: not allowed", "extract for any purpose: not allowed"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  // Both passwords open the file, so the exit status cannot tell them apart; qpdf's own wording
  // shows which role the password has.
  EXPECT_EQ(RunQpdf({"--show-encryption", "--password=Owner-Pa55", file}, &shown), 0);
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
}

class PasswordProtectRoadTest : public PluginHost {};

// `pdfhost` on the road's answers for the folder "documents" of the tree, with the sample settings file
// (AES-256) in the tree's settings folder.
HostRun RunRoad(const qvtest::TempTree& tree) {
  // The settings file has to be in place before the host starts. copy_file throws if the target
  // exists, so this function can run once per tree.
  fs::create_directories(tree.Linux("config/Zendrik/Quorvanta"));
  fs::copy_file(kSamples + "/settings/Quorvanta.cfs", tree.Linux("config/Zendrik/Quorvanta/Quorvanta.cfs"));
  tree.Write("answers.txt", AnswersFor(tree.Linux("documents")));
  // Both variables point into the tree, which keeps the run away from the settings and the key of
  // the user running the tests.
  return RunPdfHostWith({"--menu", "ZNDK:QuorvantaPasswordProtect", "--answers", tree.Linux("answers.txt")},
                        {"XDG_CONFIG_HOME=" + tree.Linux("config"), "QV_PROTECT_KEY=" + tree.Linux("key/protect.key")});
}

TEST_F(PasswordProtectRoadTest, SampleSettingsFileAsksForAes256AndHoldsNoPassword) {
  Load();
  ASCab cab = LoadCabFromFile(CString(("Z:" + kSamples + "/settings/Quorvanta.cfs").c_str()));
  ASSERT_NE(cab, nullptr);
  CSecuritySettings settings;
  // The sub-cabinet belongs to `cab`, so destroying `cab` at the end is enough, and `sub` must not
  // be used after that.
  ASCab sub = ASCabGetCab(cab, "PasswordProtectFiles");
  ASSERT_NE(sub, nullptr);
  settings.Load(sub);
  EXPECT_EQ(settings.EncryptionMethod, 3);
  EXPECT_FALSE(settings.PasswordProtect);
  EXPECT_TRUE(settings.Password.IsEmpty() && settings.PermPassword.IsEmpty());
  EXPECT_EQ(settings.FileMapping.GetCount(), 0);
  ASCabDestroy(cab);
}

TEST_F(PasswordProtectRoadTest, AnswersFileDrivesTheCommand) {
  Load();
  // Stands in for the settings file, which this test does not copy into place: ExpectProtected
  // demands AES-256.
  gPasswordProtectSettings.EncryptionMethod = 3;
  qvtest::TempTree tree;
  const std::vector<std::string> files = CopySamples(tree);
  ASSERT_GE(files.size(), 4u);
  std::string error;
  ASSERT_TRUE(host::ui::LoadAnswersText(AnswersFor(tree.Linux("documents")), &error)) << error;
  ASSERT_TRUE(host::ui::ExecuteMenuItemByName("ZNDK:QuorvantaPasswordProtect", &error)) << error;
  // Zero left over means that the dialogs and alerts of the road used up the whole answers file;
  // an answer for a dialog that never appeared would be counted here.
  EXPECT_EQ(QvUiUnusedAnswers(), 0u);
  auto alerts = Records("alert");
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().text, DoneText(files.size()));
  for (const std::string& file : files) ExpectProtected(file);
}

TEST_F(PasswordProtectRoadTest, HostProgramProtectsAFolderOfRealPdfsFromTheAnswersFile) {
  qvtest::TempTree tree;
  const std::vector<std::string> files = CopySamples(tree);
  ASSERT_GE(files.size(), 4u);
  HostRun run = RunRoad(tree);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(DoneText(files.size())), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Press OK button to start password-protecting files."), std::string::npos) << run.output;
  for (const std::string& file : files) ExpectProtected(file);
  // The confirmed settings reach the settings file at unload, passwords only in protected form.
  const std::string settings = tree.Read("config/Zendrik/Quorvanta/Quorvanta.cfs");
  // Comes before the two searches for passwords, which would also succeed on an empty text.
  EXPECT_NE(settings.find("PasswordProtectFiles"), std::string::npos);
  EXPECT_EQ(settings.find("open sesame"), std::string::npos);
  EXPECT_EQ(settings.find("Owner-Pa55"), std::string::npos);
}

// A run without a screen prints the rows of the results dialog: which file failed, why, and its number.
TEST_F(PasswordProtectRoadTest, HostProgramPrintsTheRowsOfTheResults) {
  qvtest::TempTree tree;
  const std::vector<std::string> files = CopySamples(tree);
  // The name sorts after the samples, so the file is reached last and its number is one more than
  // their count: with 4 samples it is 5, although its row is row 1.
  tree.Write("documents/zz-not-a.pdf", "plain text, not a PDF");
  tree.Write("answers.txt", AnswersFor(tree.Linux("documents")));
  HostRun run = RunPdfHostWith({"--menu", "ZNDK:QuorvantaPasswordProtect", "--answers", tree.Linux("answers.txt")},
                               {"XDG_CONFIG_HOME=" + tree.Linux("config")});
  ASSERT_EQ(run.exitCode, 10) << run.output;  // a file failed
  const std::string row = "\n  row 1: Cannot open input document. The file is not a PDF document. | " +
                          tree.Windows("documents/zz-not-a.pdf") + " | " + std::to_string(files.size() + 1) + "\n";
  const size_t dialog = run.output.find("[dialog] Processing Results: ");
  ASSERT_NE(dialog, std::string::npos) << run.output;
  // The row text begins with the line break that ends the dialog's title line. Equal positions
  // therefore prove that row 1 follows the title directly, with nothing printed between.
  EXPECT_EQ(run.output.find(row), run.output.find('\n', dialog)) << run.output;
  EXPECT_EQ(run.output.find("row 2:"), std::string::npos) << run.output;
}

// A folder of damaged files between sound ones: the run ends with its results, every sound file
// protected (also those QPDF cannot write linearized: they are written plainly, and the processing log
// says so), every damaged file untouched and named with what is wrong with it.
TEST_F(PasswordProtectRoadTest, HostProgramEndsARunOverDamagedFilesWithItsResults) {
  qvtest::TempTree tree;
  const std::string sample = qvtest::ReadBytes(kSamples + "/groff_ms_gropdf.pdf");
  const std::string truncated = sample.substr(0, sample.size() / 2);
  tree.Write("locked.pdf", "");
  hosttest::WriteOnePagePdf(tree.Linux("locked.pdf"), "0 0 m 9 9 l S", "someone else's");
  struct File {
    std::string name;
    std::string bytes;
    std::string reason;  // empty: protected
  };
  const std::string damaged = "Cannot open input document. The file is damaged.";
  // A file the host could not read is named with QPDF's own words for it.
  qvtest::TempTree probe;
  // Gets the expected reason by letting QPDF fail on the same bytes, so the test follows the
  // wording of the installed QPDF. The probe has a tree of its own, which keeps it out of the
  // folder being processed.
  auto unreadable = [&](const std::string& bytes) {
    probe.Write("probe.pdf", bytes);
    return "Cannot open input document. The file is damaged and could not be repaired, or it is not a PDF file: " +
           hosttest::QpdfReadFailure(probe.Linux("probe.pdf")) + ".";
  };
  // The number prefixes fix the order of processing, so index + 1 is the number printed in a row.
  // The names carry meaning as well: "sound" in a name marks a file expected to be linearized.
  const std::vector<File> files = {
      {"01-sound.pdf", sample, ""},
      {"02-no-root.pdf", hosttest::kPdfWithoutRoot, unreadable(hosttest::kPdfWithoutRoot)},
      {"03-page-tree-loop.pdf", hosttest::PdfWithPageTreeLoop(), damaged + " The page tree of the document contains a cycle."},
      {"04-sound.pdf", qvtest::ReadBytes(kSamples + "/rl_outlines_labels.pdf"), ""},
      {"05-truncated.pdf", truncated, unreadable(truncated)},
      {"06-encrypted.pdf", tree.Read("locked.pdf"), "Cannot open input document. Document can be already password protected."},
      {"07-not-a-pdf.pdf", "plain text, not a PDF\n", "Cannot open input document. The file is not a PDF document."},
      {"08-no-pages.pdf", hosttest::PdfWithoutPages(), ""},
      {"09-two-generations.pdf", hosttest::PdfWithTwoGenerations(), ""},
      {"10-trailer-string.pdf", hosttest::PdfWithTrailerString(), ""},
      {"11-deep-page-tree.pdf", hosttest::PdfWithDeepPageTree(5000), damaged + " The page tree of the document is damaged."},
      {"12-sound.pdf", qvtest::ReadBytes(kSamples + "/cairo_truetype_links.pdf"), ""},
  };
  for (const File& file : files) tree.Write("documents/" + file.name, file.bytes);
  HostRun run = RunRoad(tree);
  ASSERT_EQ(run.exitCode, 10) << run.output;  // the damaged files failed
  const size_t dialog = run.output.find("[dialog] Processing Results: ");
  ASSERT_NE(dialog, std::string::npos) << run.output;
  std::string rows;
  int row = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].reason.empty()) continue;
    // A row has two counters: its own number counts failures, the last column counts all files.
    // Thus 02-no-root is row 1 with number 2, 05-truncated is row 3 with number 5, and
    // 11-deep-page-tree is row 6 with number 11.
    rows += "  row " + std::to_string(++row) + ": " + files[i].reason + " | " + tree.Windows("documents/" + files[i].name) +
            " | " + std::to_string(i + 1) + "\n";
  }
  // Compares the block as a whole, which also checks the order of the rows; the next line makes
  // sure that no seventh row follows.
  EXPECT_EQ(run.output.substr(run.output.find('\n', dialog) + 1, rows.size()), rows) << run.output;
  EXPECT_EQ(run.output.find("  row " + std::to_string(row + 1) + ":"), std::string::npos) << run.output;

  const std::string log = tree.Read("config/Zendrik/Quorvanta/QuorvantaLog.txt");
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = tree.Linux("documents/" + file.name);
    if (!file.reason.empty()) {
      EXPECT_EQ(tree.Read("documents/" + file.name), file.bytes);
      continue;
    }
    ExpectProtected(path);
    std::string shown;
    RunQpdf({"--show-linearization", "--password=open sesame", path}, &shown);
    // True for 08, 09 and 10, which are protected but written plainly. Output and log are compared
    // with it in both directions, so a sound file that lost its linearization, or was logged as
    // such, fails too.
    const bool plain = file.name.find("sound") == std::string::npos;
    EXPECT_EQ(shown.find("is not linearized") != std::string::npos, plain) << shown;
    EXPECT_EQ(log.find(tree.Windows("documents/" + file.name) + " : saved without linearization") != std::string::npos, plain)
        << log;
  }
}

// The stored-password key cannot be made: the typed passwords still protect every file, and the settings
// file keeps what it stored before, the log saying which key file failed and why.
TEST_F(PasswordProtectRoadTest, WithoutAUsableKeyTheFilesAreProtectedAndTheStoredPasswordsStay) {
  qvtest::TempTree tree;
  const std::vector<std::string> files = CopySamples(tree);
  ASSERT_GE(files.size(), 4u);
  Load();
  ASCab cab = LoadCabFromFile(CString(("Z:" + kSamples + "/settings/Quorvanta.cfs").c_str()));
  ASSERT_NE(cab, nullptr);
  ASCab security = ASCabGetCab(cab, "PasswordProtectFiles");
  ASSERT_NE(security, nullptr);
  // Differs from the password in the answers, so the check at the end can tell the old stored
  // value from the newly typed one.
  ASCabPutText(security, "Password", StringToASText("stored before"));  // an older file's plain form
  fs::create_directories(tree.Linux("config/Zendrik/Quorvanta"));
  const std::string settingsFile = tree.Linux("config/Zendrik/Quorvanta/Quorvanta.cfs");
  ASSERT_TRUE(SaveCabToFile(CString(("Z:" + settingsFile).c_str()), cab));
  ASCabDestroy(cab);
  // A regular file in the place of a parent folder makes creating the key's folder fail even for
  // root, whom missing write permission would not stop.
  tree.Write("blocker", "a file where the key's folder would be");
  const std::string key = tree.Linux("blocker/keys/protect.key");
  tree.Write("answers.txt", AnswersFor(tree.Linux("documents")));

  HostRun run = RunPdfHostWith({"--menu", "ZNDK:QuorvantaPasswordProtect", "--answers", tree.Linux("answers.txt")},
                               {"XDG_CONFIG_HOME=" + tree.Linux("config"), "QV_PROTECT_KEY=" + key});
  // A key that cannot be made costs the saving of the settings, not the run: no file failed, so
  // the status is 0.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(DoneText(files.size())), std::string::npos) << run.output;
  for (const std::string& file : files) ExpectProtected(file);

  const std::string log = tree.Read("config/Zendrik/Quorvanta/QuorvantaLog.txt");
  EXPECT_NE(log.find("The password-protection settings were not saved. The passwords cannot be protected with the "
                     "key file \"" + key + "\": The system cannot find the path specified."),
            std::string::npos)
      << log;
  cab = LoadCabFromFile(CString(("Z:" + settingsFile).c_str()));
  ASSERT_NE(cab, nullptr);
  CSecuritySettings stored;
  // Reads through the same Load that the settings test uses, so the check is on the value the
  // settings give back, not on the bytes in the file.
  stored.Load(ASCabGetCab(cab, "PasswordProtectFiles"));
  ASCabDestroy(cab);
  EXPECT_EQ(stored.Password, CString("stored before"));
  EXPECT_EQ(stored.EncryptionMethod, 3);
}

}  // namespace
