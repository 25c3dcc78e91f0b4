// The plug-in's four batch commands as the host's sequences use them: registered at initialisation and
// released at unload, made by name, given a real PDF as input and executed. Passwords checked by qpdf,
// external programs started for real, the Catalog through the host's double.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "BatchCommandHost.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "foundation/SecuritySettings.h"
#include "host/engine/commands/CommandRegistry.h"
#include "platform/win/WinUiAnswers.h"
#include "plugin/BatchCommandIndex.h"
#include "plugin/BatchCommandPasswordProtect.h"
#include "plugin/BatchCommandProcessExternal.h"
#include "plugin/CommandExecution.h"
#include "platform/win/WinProcess.h"
#include "resources/SecurityDialogIds.h"

namespace {

const char kPasswordProtect[] = "ZNDK_QuorvantaPasswordProtectCommand";
const char kExternal[] = "ZNDK_QuorvantaProcessWithExternalAppCommand";
const char kPurge[] = "ZNDK_QuorvantaPurgeIndexCommand";
const char kRebuild[] = "ZNDK_QuorvantaRebuildIndexCommand";

class BatchCommands : public BatchCommandHost {
 protected:
  static std::string Qpdf(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::RunProgram(argv).output;
  }
  // The command's properties for a request holding `keys` (all of them when empty).
  static ASCab Props(AVCommand cmd, const std::vector<const char*>& keys) {
    ASCab props = ASCabNew();
    for (const char* key : keys) ASCabPutNull(props, key);
    AVCommandGetProps(cmd, props);
    return props;
  }
  static std::vector<std::string> Description(AVCommand cmd) {
    ASCab props = Props(cmd, {"ParamsDesc"});
    std::vector<std::string> lines;
    ASCab desc = ASCabGetCab(props, "ParamsDesc");
    for (int i = 1; desc && ASCabKnown(desc, std::to_string(i).c_str()); ++i)
      lines.push_back(GetCabString(std::to_string(i).c_str(), desc, "").GetString());
    ASCabDestroy(props);
    return lines;
  }
  static std::string Param(AVCommand cmd, const char* key) {
    ASCab params = ASCabNew();
    AVCommandGetParams(cmd, params);
    const std::string value = GetCabString(key, params, "(missing)").GetString();
    ASCabDestroy(params);
    return value;
  }
};

TEST_F(BatchCommands, InitialisationRegistersTheFourCommandsInOrderAndUnloadReleasesThem) {
  std::vector<std::string> ours;
  for (const std::string& name : host::commands::CommandRegistry::Instance().HandlerNames())
    if (name.rfind("ZNDK_", 0) == 0) ours.push_back(name);
  EXPECT_EQ(ours, (std::vector<std::string>{kRebuild, kPurge, kExternal, kPasswordProtect}));
  EXPECT_EQ(AVCommandNew(ASAtomFromString("ZNDK_QuorvantaSearchAndCopyCommand")), nullptr);
  for (const char* name : {kRebuild, kPurge, kExternal, kPasswordProtect}) {
    // One global command each, with the defaults as its parameters.
    AVCommand global = AVAppFindGlobalCommandByName(ASAtomFromString(name));
    ASSERT_NE(global, nullptr) << name;
    ASCab params = ASCabNew();
    AVCommandGetParams(global, params);
    EXPECT_GT(ASCabNumEntries(params), 0) << name;
    ASCabDestroy(params);
  }
  ASSERT_NE(gPasswordProtectCommand.m_pDefaultParams, nullptr);

  Unload();
  // The host terminated every handler before the plug-in's unload released three of them again.
  for (CBatchCommand* command : std::vector<CBatchCommand*>{&gRebuildIndexCommand, &gPurgeIndexCommand,
                                                             &gProcessExternalCommand, &gPasswordProtectCommand}) {
    EXPECT_EQ(command->m_pDefaultParams, nullptr) << command->m_strTitle.GetString();
    EXPECT_EQ(command->m_pHandlerRec, nullptr) << command->m_strTitle.GetString();
  }
  ReleasePasswordProtectCommand();  // after Terminate: nothing left to do
  EXPECT_EQ(AVAppFindCommandHandlerByName(ASAtomFromString(kPasswordProtect)), nullptr);
}

TEST_F(BatchCommands, PropertiesAnswerWhatIsAskedAndTheDescriptionIsCachedUntilParamsChange) {
  AVCommand cmd = NewCommand(kExternal);
  ASCab all = Props(cmd, {});
  EXPECT_EQ(ASCabNumEntries(all), 8);
  EXPECT_EQ(GetCabString("Title", all, ""), CString("Start External Application"));
  EXPECT_EQ(GetCabString("ScreenName", all, ""), CString("Start External Application"));
  EXPECT_EQ(GetCabString("GroupTitle", all, ""), CString("Quorvanta Plug-in"));
  EXPECT_TRUE(ASCabGetBool(all, "CanShowDialog", false));
  ASCabDestroy(all);
  ASCab title = Props(cmd, {"Title"});
  EXPECT_EQ(ASCabNumEntries(title), 1);
  EXPECT_EQ(GetCabString("Title", title, ""), CString("Start External Application"));
  ASCabDestroy(title);

  EXPECT_EQ(Description(cmd), (std::vector<std::string>{"Application To Start: "}));
  // The cached description answers until the parameters change.
  ASCab cached = AVCommandGetCab(cmd, "ParamsDesc", false);
  ASSERT_NE(cached, nullptr);
  PutCabString("1", cached, "cached line");
  EXPECT_EQ(Description(cmd), (std::vector<std::string>{"cached line"}));
  SetParams(cmd, [](ASCab p) { PutCabString("File", p, "Z:\\bin\\viewer"); });
  EXPECT_EQ(Description(cmd), (std::vector<std::string>{"Application To Start: Z:\\bin\\viewer"}));
}

TEST_F(BatchCommands, ParamsStartAsTheDefaultsAndGainMissingDefaultKeys) {
  AVCommand cmd = NewCommand(kExternal);
  ASCab params = ASCabNew();
  AVCommandGetParams(cmd, params);
  EXPECT_TRUE(ASCabEqual(params, gProcessExternalCommand.m_pDefaultParams));
  ASCabDestroy(params);
  // An older sequence's parameters lack "CommandLine": it is added; "File" keeps its value.
  EXPECT_EQ(SetParams(cmd, [](ASCab p) { PutCabString("File", p, "Z:\\bin\\tool"); }), kAVCommandReady);
  EXPECT_EQ(Param(cmd, "File"), "Z:\\bin\\tool");
  EXPECT_EQ(Param(cmd, "CommandLine"), "");
}

TEST_F(BatchCommands, CancelAndResetAnswerWithoutWorkAndWorkWithoutADocumentFails) {
  AVCommand cmd = NewCommand(kPasswordProtect);
  AVCommandGetCab(cmd, "CommandState", true);
  EXPECT_EQ(AVCommandCancel(cmd), kAVCommandCancelled);
  EXPECT_EQ(AVCommandGetCab(cmd, "CommandState", false), nullptr);
  AVCommandGetCab(cmd, "CommandState", true);
  EXPECT_EQ(AVCommandReset(cmd), kAVCommandReady);
  EXPECT_EQ(AVCommandGetCab(cmd, "CommandState", false), nullptr);
  EXPECT_EQ(AVCommandWork(cmd), kAVCommandInError);  // no document given
}

TEST_F(BatchCommands, TheSettingsDialogsChangeParamsOnlyWhenConfirmed) {
  const std::string tool = m_tree.Linux("bin/tool");
  m_tree.Write("bin/tool", "#!/bin/sh\n");
  AVCommand external = NewCommand(kExternal);
  SetParams(external, [](ASCab p) {
    PutCabString("File", p, "Z:\\old\\tool");
    PutCabString("CommandLine", p, "-q");
  });
  // Cancelled (no answer): status ready, parameters as they were.
  EXPECT_EQ(AVCommandShowDialog(external), kAVCommandReady);
  EXPECT_EQ(Param(external, "File"), "Z:\\old\\tool");
  QvUiQueueFiles({tool});
  EXPECT_EQ(AVCommandShowDialog(external), kAVCommandReady);
  EXPECT_EQ(Param(external, "File"), m_tree.Windows("bin/tool"));
  EXPECT_EQ(Param(external, "CommandLine"), "-q");

  m_tree.Write("idx/index.pdx", "index");
  AVCommand rebuild = NewCommand(kRebuild);
  QvUiQueueFiles({m_tree.Linux("idx/index.pdx")});
  EXPECT_EQ(AVCommandShowDialog(rebuild), kAVCommandReady);
  EXPECT_EQ(Param(rebuild, "File"), m_tree.Windows("idx/index.pdx"));
  EXPECT_EQ(Description(rebuild), (std::vector<std::string>{"Index file to rebuild: " + m_tree.Windows("idx/index.pdx")}));

  AVCommand protect = NewCommand(kPasswordProtect);
  ASCab before = ASCabNew();
  AVCommandGetParams(protect, before);
  EXPECT_EQ(AVCommandShowDialog(protect), kAVCommandReady);  // the settings dialog, cancelled
  ASCab after = ASCabNew();
  AVCommandGetParams(protect, after);
  EXPECT_TRUE(ASCabEqual(before, after));
  ASCabDestroy(before);
  ASCabDestroy(after);
  bool shown = false;
  for (const QvUiRecord& r : QvUiJournal()) shown = shown || r.text.find(std::to_string(IDD_SECURITY_SETTINGS)) == 0;
  EXPECT_TRUE(shown);
}

// --- Password protection ---

class PasswordProtectBatch : public BatchCommands {
 protected:
  static void Protect(CSecuritySettings& s) {
    s.PasswordProtect = true;
    s.Password = "open sesame";
    s.PermPassword = "Owner-Pa55";
    s.EncryptionMethod = 3;
    s.AllowAll = false;
    s.CanCopy = false;
  }
  AVCommand ProtectCommand(const std::function<void(CSecuritySettings&)>& settings) {
    AVCommand cmd = NewCommand(kPasswordProtect);
    SetParams(cmd, [&](ASCab p) {
      CSecuritySettings s;
      settings(s);
      s.Save(p);
    });
    return cmd;
  }
};

TEST_F(PasswordProtectBatch, TheSavedOutputOpensOnlyWithItsPassword) {
  CAcrobatDoc& doc = OpenCopy("pdftex_hyperref_labels.pdf", "in/paper.pdf");
  AVCommand cmd = ProtectCommand(Protect);
  GiveDocument(cmd, doc);
  EXPECT_EQ(ExecuteCommand(cmd), kAVCommandDone);
  EXPECT_TRUE(Reports(cmd).empty());
  ASSERT_TRUE(doc.SaveAsW(CStringW(m_tree.WindowsW("out/paper.pdf").c_str())));

  const std::string out = m_tree.Linux("out/paper.pdf");
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", out}).exitCode, 0);
  EXPECT_NE(Qpdf({"--show-encryption", "--password=open sesame", out}).find("Supplied password is user password"),
            std::string::npos);
  const std::string owner = Qpdf({"--show-encryption", "--password=Owner-Pa55", out});
  EXPECT_NE(owner.find("Supplied password is owner password"), std::string::npos);
  EXPECT_NE(owner.find("AESv3"), std::string::npos);
  EXPECT_NE(qvtest::RunProgram({"qpdf", "--check", "--password=wrong", out}).exitCode, 0);
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--check", "--password=open sesame", out}).exitCode, 0);

  // The parameters hold the passwords protected: a stored sequence never carries them in the clear.
  ASCab params = ASCabNew();
  AVCommandGetParams(cmd, params);
  ASSERT_TRUE(SaveCabToFile(CString(m_tree.Windows("params.cab").c_str()), params));
  ASCabDestroy(params);
  const std::string stored = m_tree.Read("params.cab");
  EXPECT_EQ(stored.find("open sesame"), std::string::npos);
  EXPECT_EQ(stored.find("Owner-Pa55"), std::string::npos);
  EXPECT_EQ(Description(cmd), (std::vector<std::string>{"Require a password to open the document",
                                                        "Restrict editing or printing of the document"}));
}

TEST_F(PasswordProtectBatch, ADocumentThatForbidsChangingSecurityFailsWithAReport) {
  const std::string input = CopyPdf("qpdf_enc_owner_only_restricted.pdf", "in/locked.pdf");
  const std::string before = qvtest::ReadBytes(input);
  m_docs.push_back(std::make_unique<CAcrobatDoc>());
  CAcrobatDoc& doc = *m_docs.back();
  ASSERT_TRUE(doc.OpenW(CStringW(m_tree.WindowsW("in/locked.pdf").c_str())));
  AVCommand cmd = ProtectCommand(Protect);
  GiveDocument(cmd, doc);
  EXPECT_EQ(ExecuteCommand(cmd), kAVCommandInError);
  const std::vector<std::string> reports = Reports(cmd);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("do not allow its security to be changed"), std::string::npos);
  EXPECT_NE(reports[0].find(m_tree.Windows("in/locked.pdf")), std::string::npos);
  // Nothing was put on the document: the file keeps its own security and its bytes.
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(qvtest::ReadBytes(input), before);
}

TEST_F(PasswordProtectBatch, TheDescriptionNamesWhichPasswordsAreSetNeverThePasswords) {
  struct Case {
    const char* open;
    const char* perm;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", "", {"No document opening password specified", "No document access password specified"}},
      {"secret", "", {"Require a password to open the document", "No document access password specified"}},
      {"", "secret", {"No document opening password specified", "Restrict editing or printing of the document"}},
  };
  for (const Case& c : cases) {
    AVCommand cmd = ProtectCommand([&](CSecuritySettings& s) {
      s.PasswordProtect = true;
      s.Password = c.open;
      s.PermPassword = c.perm;
    });
    EXPECT_EQ(Description(cmd), c.lines) << c.open << "/" << c.perm;
  }
}

// --- External application ---

class ExternalApplication : public BatchCommands {
 protected:
  // A real program that writes its arguments, each followed by "|", beside itself.
  std::string MakeRecorder() {
    m_tree.Write("tools dir/record args", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    chmod(m_tree.Linux("tools dir/record args").c_str(), 0755);
    return m_tree.Windows("tools dir/record args");
  }
  std::string WaitForArgs() {
    for (int i = 0; i < 200 && !m_tree.Exists("tools dir/args.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the program finishes its write
    return m_tree.Exists("tools dir/args.txt") ? m_tree.Read("tools dir/args.txt") : std::string("(not started)");
  }
  AVCommand ExternalCommand(const std::string& application) {
    AVCommand cmd = NewCommand(kExternal);
    SetParams(cmd, [&](ASCab p) { PutCabString("File", p, application.c_str()); });
    return cmd;
  }
};

TEST_F(ExternalApplication, TheProgramGetsTheDocumentPathAsOneArgument) {
  const std::string application = MakeRecorder();
  // Blanks and shell characters are part of the name, nothing else.
  const std::string name = "in dir/a b;$(touch INJECTED) & c.pdf";
  CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", name);
  AVCommand cmd = ExternalCommand(application);
  GiveDocument(cmd, doc);
  EXPECT_EQ(ExecuteCommand(cmd), kAVCommandDone);
  EXPECT_EQ(WaitForArgs(), m_tree.Linux(name) + "|");
  EXPECT_FALSE(m_tree.Exists("INJECTED"));
  EXPECT_FALSE(m_tree.Exists("in dir/INJECTED"));
  EXPECT_EQ(LogLinesWith("External application"),
            (std::vector<std::string>{"\t\t\tExternal application started : " + application}));
}

TEST_F(ExternalApplication, AProgramThatCannotStartFailsTheDocument) {
  CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", "in/a.pdf");
  m_tree.Write("tools/run.bat", "@echo off\r\necho %1\r\n");
  m_tree.Write("tools/run.CMD", "@echo off\r\n");
  struct Case {
    std::string application;
    std::string reason;
  };
  const Case cases[] = {
      {m_tree.Windows("tools/run.bat"), "Batch files cannot be run on this system"},
      {m_tree.Windows("tools/run.CMD"), "Batch files cannot be run on this system"},
      {m_tree.Windows("tools/missing"), "The application to start does not exist"},
  };
  for (const Case& c : cases) {
    AVCommand cmd = ExternalCommand(c.application);
    GiveDocument(cmd, doc);
    EXPECT_EQ(ExecuteCommand(cmd), kAVCommandInError) << c.application;
    ASSERT_EQ(Reports(cmd).size(), 1u);
    EXPECT_EQ(Reports(cmd)[0], c.reason + ": " + c.application);
  }
  EXPECT_EQ(LogLinesWith("external application").size(), 3u);
  EXPECT_EQ(LogLinesWith("Could not start external application : ")[0],
            "\t\t\tCould not start external application : " + m_tree.Windows("tools/run.bat"));

  // Nothing configured: nothing to do, nothing logged.
  AVCommand idle = NewCommand(kExternal);
  GiveDocument(idle, doc);
  EXPECT_EQ(ExecuteCommand(idle), kAVCommandDone);
  EXPECT_EQ(LogLinesWith("external application").size(), 3u);
}

TEST(QuoteCommandLineArgument, TheWindowsSplitReadsBackTheSameArgument) {
  const char* const arguments[] = {"plain", "", "a b", "tab\there", "say \"hi\"", "trailing\\", "C:\\dir with blank\\",
                                   "back\\\\\"slash", "Z:\\home\\ann\\a b;$(rm -rf x).pdf"};
  for (const char* argument : arguments) {
    const CString quoted = QuoteCommandLineArgument(argument);
    const std::vector<std::string> split = QvSplitCommandLine(std::string("program ") + quoted.GetString());
    ASSERT_EQ(split.size(), 2u) << argument;
    EXPECT_EQ(split[1], argument);
  }
  EXPECT_EQ(QuoteCommandLineArgument("plain"), CString("plain"));  // quotes only where needed
}

// --- Catalog index ---

class CatalogIndex : public BatchCommands {
 protected:
  AVCommand IndexCommand(const char* name, const std::string& index) {
    AVCommand cmd = NewCommand(name);
    SetParams(cmd, [&](ASCab p) { PutCabString("File", p, index.c_str()); });
    return cmd;
  }
};

TEST_F(CatalogIndex, WithoutTheCatalogTheCommandsFailAndSaySo) {
  m_tree.Write("idx/index.pdx", "index");
  const std::string index = m_tree.Windows("idx/index.pdx");
  CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", "in/a.pdf");
  AVCommand rebuild = IndexCommand(kRebuild, index);
  GiveDocument(rebuild, doc);
  EXPECT_EQ(ExecuteCommand(rebuild), kAVCommandInError);
  EXPECT_EQ(Reports(rebuild), (std::vector<std::string>{"The Catalog is not available on this host: " + index}));
  EXPECT_EQ(LogLinesWith("Catalog Index :"),
            (std::vector<std::string>{"\t\t\tRebuild Catalog Index : The Catalog is not available on this host: " + index}));
}

TEST_F(CatalogIndex, EveryResultCodeIsLoggedAndOnlyTheGoodOnesSucceed) {
  host::api::OfferCatalog(true);
  Unload();
  Load();  // the plug-in fetches the optional table while it registers
  ASSERT_NE(gCatalogHFT, nullptr);
  CloseLog(nullptr);
  ASSERT_TRUE(OpenLog(m_tree.Windows("QuorvantaLog.txt").c_str(), false));
  m_tree.Write("idx/index.pdx", "index");
  const std::string index = m_tree.Windows("idx/index.pdx");
  struct Case {
    ASInt32 code;
    AVCommandStatus status;
    std::string message;
  };
  const Case cases[] = {
      {0, kAVCommandInError, "Index is invalid: " + index},
      {1, kAVCommandInError, "Index could not be saved: " + index},
      {2, kAVCommandDone, "Rebuild is done: " + index},  // the message follows the code, not the command
      {3, kAVCommandDone, "Index is purged: " + index},
      {4, kAVCommandDone, "Index is loaded: " + index},
      {5, kAVCommandInError, "Cannot rebuild index (Catalog is busy): " + index},
      {9, kAVCommandInError, ""},
  };
  std::vector<ASInt32> codes;
  for (const Case& c : cases) codes.push_back(c.code);
  host::api::QueueCatalogResults(codes);
  AVCommand purge = IndexCommand(kPurge, index);
  std::vector<std::string> expected;
  int n = 0;
  for (const Case& c : cases) {
    CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", "in/" + std::to_string(n++) + ".pdf");
    GiveDocument(purge, doc);
    EXPECT_EQ(ExecuteCommand(purge), c.status) << c.code;
    expected.push_back("\t\t\tPurge Catalog Index : " + c.message);
  }
  EXPECT_EQ(LogLinesWith("Purge Catalog Index :"), expected);
  ASSERT_EQ(host::api::CatalogCalls().size(), std::size(cases));
  for (const auto& call : host::api::CatalogCalls()) {
    EXPECT_EQ(call.function, "CatalogPurgeIndex");
    EXPECT_EQ(call.indexPath, index);
  }

  // The rebuild command calls the rebuild function; a missing index file is no call at all.
  host::api::QueueCatalogResults({2});
  CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", "in/last.pdf");
  AVCommand rebuild = IndexCommand(kRebuild, index);
  GiveDocument(rebuild, doc);
  EXPECT_EQ(ExecuteCommand(rebuild), kAVCommandDone);
  EXPECT_EQ(host::api::CatalogCalls().back().function, "CatalogRebuildIndex");
  AVCommand missing = IndexCommand(kRebuild, m_tree.Windows("idx/missing.pdx"));
  GiveDocument(missing, doc);
  EXPECT_EQ(ExecuteCommand(missing), kAVCommandInError);
  EXPECT_EQ(host::api::CatalogCalls().size(), std::size(cases) + 1);
}

}  // namespace
