// pdfhost --run-bat: a batch file's SET lines read as the command interpreter reads them become the
// environment of its last line's program (here env, which prints what it got).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempTree.h"

namespace {

qvtest::ProgramRun RunBat(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{QV_BINARY_DIR "/bin/pdfhost", "--run-bat"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return qvtest::RunProgram(argv, {"QV_BAT_HOME=/home/ann", "QUORVANTADEST=set before"});
}

TEST(RunBat, SetLinesBecomeTheProgramsEnvironment) {
  qvtest::TempTree tree;
  tree.Write("run.bat",
             "@echo off\r\n"
             "REM a remark\r\n"
             ":: another\r\n"
             "SET \"QUORVANTASEQU=C:\\A & B\\50%% ^x.sequ\"\r\n"  // quoted: &, ^ kept, %% is one %
             "SET QUORVANTAFINAL=7\r\n"                           // unquoted: the rest of the line
             "SET \"QUORVANTADEST=\"\r\n"                          // empty: removed
             "SET \"QUORVANTAALTPATH=%1\"\r\n"
             "SET \"QUORVANTAALTOUTPUTPATH=%2\"\r\n"
             "SET \"QV_EXPANDED=%QV_BAT_HOME%\\in %UNSET_VARIABLE%end 100%\"\r\n"
             "\"/usr/bin/env\"");
  qvtest::ProgramRun run = RunBat({tree.Linux("run.bat"), "/data/in dir", "Z:\\out"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"QUORVANTASEQU=C:\\A & B\\50% ^x.sequ\n", "QUORVANTAFINAL=7\n",
                           "QUORVANTAALTPATH=/data/in dir\n", "QUORVANTAALTOUTPUTPATH=Z:\\out\n",
                           "QV_EXPANDED=/home/ann\\in end 100\n"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_EQ(run.output.find("QUORVANTADEST="), std::string::npos) << run.output;

  // Without a second argument %2 is empty.
  run = RunBat({tree.Linux("run.bat"), "/in"});
  EXPECT_EQ(run.output.find("QUORVANTAALTOUTPUTPATH="), std::string::npos) << run.output;
}

TEST(RunBat, AFileThatCannotRunEndsWithItsReason) {
  qvtest::TempTree tree;
  tree.Write("only-set.bat", "SET \"A=1\"\r\n");
  tree.Write("missing-program.bat", "SET \"A=1\"\r\n\"Z:\\no\\such\\program\" /n");
  const struct {
    std::string file;
    const char* reason;
  } cases[] = {
      {tree.Linux("absent.bat"), "cannot read the batch file"},
      {tree.Linux("only-set.bat"), "the batch file has no line that starts a program"},
      {tree.Linux("missing-program.bat"), "cannot run /no/such/program"},
  };
  for (const auto& c : cases) {
    qvtest::ProgramRun run = RunBat({c.file});
    EXPECT_EQ(run.exitCode, 9) << c.file << "\n" << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
  }
}

}  // namespace
