// The plug-in shell inside the host program: the log and the settings file after a run, the menus it
// prints, and a menu item run on hosts the gate refuses.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHost.h"
#include "TempTree.h"
#include "foundation/CabFile.h"

namespace {

class PdfHostShellTest : public PluginHost {
 protected:
  std::vector<std::string> Environment() const {
    return {"XDG_CONFIG_HOME=" + m_home.Linux("config"), "QV_REGISTRY_DIR=" + m_home.Linux("registry"),
            "HOME=" + m_home.Path()};
  }
  std::string Settings(const std::string& name) const { return "config/Zendrik/Quorvanta/" + name; }
  HostRun Run(const std::vector<std::string>& args) { return RunPdfHostWith(args, Environment()); }

  qvtest::TempTree m_home;
};

TEST_F(PdfHostShellTest, ARunLeavesTheLogAndTheSettingsFile) {
  HostRun run = Run({});  // nothing to run: the usage status, after the plug-in's start and end
  ASSERT_EQ(run.exitCode, 1) << run.output;
  std::string log = m_home.Read(Settings("QuorvantaLog.txt"));
  EXPECT_EQ(log.rfind("1: LOG STARTED: ", 0), 0u) << log;
  EXPECT_NE(log.find(": LOG STOPPED: "), std::string::npos) << log;
  EXPECT_NE(log.find(": Plugin : Z:\\"), std::string::npos) << log;
  EXPECT_NE(log.find("QUORVANTA.API\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": Software build date: Mar 17 2025, Adobe Acrobat version: 11.0 \r\n"), std::string::npos);
  ASSERT_TRUE(m_home.Exists(Settings("Quorvanta.cfs")));

  // A second run appends; the settings file keeps an entry of its own.
  Load();
  ASCab cab = LoadCabFromFile(m_home.Windows(Settings("Quorvanta.cfs")).c_str());
  ASSERT_NE(cab, nullptr);
  EXPECT_TRUE(ASCabGetBool(cab, "AllowLogging", false));
  EXPECT_NE(ASCabGetCab(cab, "PasswordProtectFiles"), nullptr);
  ASCabPutInt(cab, "SomeoneElses", 5);
  ASSERT_TRUE(SaveCabToFile(m_home.Windows(Settings("Quorvanta.cfs")).c_str(), cab));
  ASCabDestroy(cab);
  run = Run({});
  ASSERT_EQ(run.exitCode, 1) << run.output;
  log = m_home.Read(Settings("QuorvantaLog.txt"));
  EXPECT_NE(log.find("LOG STARTED", log.find("LOG STOPPED")), std::string::npos) << "appended: " << log;
  cab = LoadCabFromFile(m_home.Windows(Settings("Quorvanta.cfs")).c_str());
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(ASCabGetInt(cab, "SomeoneElses", 0), 5);
  ASCabDestroy(cab);
}

TEST_F(PdfHostShellTest, AnOversizedLogIsRenamedBeforeTheRunLogs) {
  m_home.Write(Settings("QuorvantaLog.txt"), std::string(2000001, 'x'));
  HostRun run = Run({});  // nothing to run: the usage status, after the plug-in's start and end
  ASSERT_EQ(run.exitCode, 1) << run.output;
  std::string log = m_home.Read(Settings("QuorvantaLog.txt"));
  EXPECT_EQ(log.rfind("1: LOG STARTED", 0), 0u);
  EXPECT_LT(log.size(), 2000u);
  // QuorvantaLog-D-M-YYYY-s-m-h.log beside it, holding the old bytes.
  std::string listing;
  bool found = false;
  std::string folder = m_home.Linux("config/Zendrik/Quorvanta");
  DIR* dir = opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    listing += name + " ";
    if (name.rfind("QuorvantaLog-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log") {
      found = true;
      EXPECT_TRUE(m_home.Read(Settings(name)) == std::string(2000001, 'x'));
    }
  }
  closedir(dir);
  EXPECT_TRUE(found) << listing;
}

TEST_F(PdfHostShellTest, MenusListThePluginItems) {
  HostRun run = Run({"--menus"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"Quorvanta Tools [ZNDK:QuorvantaTools]", "- [ZNDK:QuorvantaSepHelpDest]",
                           "&Help... [ZNDK:QuorvantaHelp2]", "Quorvanta... [ZNDK:AboutQuorvanta]",
                           "Quorvanta... [ZNDK:QuorvantaHelp]"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_LT(run.output.find("[ZNDK:QuorvantaSepHelpDest]"), run.output.find("[ZNDK:QuorvantaHelp2]"));
}

TEST_F(PdfHostShellTest, GatedItemOnARefusedHostShowsOnlyTheAlert) {
  std::string answers = m_home.Linux("answers.txt");
  m_home.Write("answers.txt", "# nothing to answer\n");
  struct Case {
    std::vector<std::string> hostOptions;
    const char* alert;
  } cases[] = {
      {{"--host-version", "8.0"}, "Can't execute in the Acrobat version prior 9.0."},
      {{"--no-batch-edition"}, "Batch processing is not available in Standard version."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.hostOptions;
    for (const char* a : {"--menu", "ZNDK:QuorvantaPasswordProtect", "--answers"}) args.push_back(a);
    args.push_back(answers);
    HostRun run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(c.alert), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[dialog]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[open]"), std::string::npos) << run.output;
  }
}

}  // namespace
