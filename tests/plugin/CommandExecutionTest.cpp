// The runner's operations on host commands over real documents: the file preflight, running a command to
// its end, the file and sequence postflights in order, the redirection of the host's save command and the
// rules for commands named "DocSecurity" and "AccessibilityCheck"; every step as the processing log shows it.
#include "plugin/CommandExecution.h"

#include <gtest/gtest.h>

#include "BatchCommandHost.h"
#include "foundation/CabinetAccess.h"
#include "foundation/SecuritySettings.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/HostText.h"
#include "host/ui/Progress.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/Utf.h"

namespace {

class CommandExecution : public BatchCommandHost {
 protected:
  void TearDown() override {
    gHostMajorVersion = 0;
    host::ResetFacts();
    BatchCommandHost::TearDown();
  }
  static bool Live(AVCommand cmd) {
    DURING
      AVCommandGetStatus(cmd);
    HANDLER
      return false;
    END_HANDLER
    return true;
  }
};

TEST_F(CommandExecution, PreAndPostflightRunInOrderAndTheSequencePostflightDestroysTheCommands) {
  CAcrobatDoc& first = OpenCopy("rl_report_multiline.pdf", "in/first.pdf");
  CAcrobatDoc& second = OpenCopy("rl_outlines_labels.pdf", "in/second.pdf");
  CAVCommandArray commands;
  AVCommand setInfo = NewCommand("QvTest:SetInfo");
  SetParams(setInfo, [](ASCab p) {
    PutCabString("Key", p, "Subject");
    PutCabString("Value", p, "run");
  });
  AVCommand working = NewCommand("QvTest:StayWorking");
  AVCommand failing = NewCommand("QvTest:EndInError");
  SetParams(failing, [](ASCab p) { ASCabPutInt(p, "PostflightFileAnswer", kAVCommandInError); });
  AVCommand protect = NewCommand("ZNDK_QuorvantaPasswordProtectCommand");
  for (AVCommand cmd : {setInfo, working, failing, protect}) Forget(cmd);  // the sequence postflight owns them
  commands.Add(setInfo);
  commands.Add(nullptr);  // a step the host had no command for
  commands.Add(working);
  commands.Add(failing);
  commands.Add(protect);

  std::vector<AVCommandStatus> statuses;
  for (CAcrobatDoc* doc : {&first, &second}) {
    PreflightFile(*doc, commands);
    for (INT_PTR i = 0; i < commands.GetSize(); ++i)
      if (commands[i]) statuses.push_back(ExecuteCommand(commands[i]));
    PostflightFile(*doc, commands);
  }
  PostflightSequence(commands);
  EXPECT_EQ(commands.GetSize(), 0);
  for (AVCommand cmd : {setInfo, working, failing, protect}) EXPECT_FALSE(Live(cmd));

  // The password command's default parameters ask for no protection: done, nothing applied.
  EXPECT_EQ(statuses, (std::vector<AVCommandStatus>{2, 2, 4, 2, 2, 2, 4, 2}));
  CStringW subject;
  EXPECT_TRUE(second.GetInfoText("Subject", subject));
  EXPECT_EQ(subject, CStringW(u"run"));

  std::vector<std::string> calls;
  for (const std::string& call : host::api::CommandCallLog())
    if (call.rfind("Work QvTest:StayWorking", 0) != 0) calls.push_back(call);
  const std::vector<std::string> perFile[] = {
      {"PreflightFile QvTest:SetInfo first.pdf", "PreflightFile QvTest:StayWorking first.pdf",
       "PreflightFile QvTest:EndInError first.pdf", "Work QvTest:SetInfo first.pdf", "Work QvTest:EndInError first.pdf",
       "PostflightFile QvTest:SetInfo first.pdf", "PostflightFile QvTest:StayWorking first.pdf",
       "PostflightFile QvTest:EndInError first.pdf"},
      {"PreflightFile QvTest:SetInfo second.pdf", "PreflightFile QvTest:StayWorking second.pdf",
       "PreflightFile QvTest:EndInError second.pdf", "Work QvTest:SetInfo second.pdf",
       "Work QvTest:EndInError second.pdf", "PostflightFile QvTest:SetInfo second.pdf",
       "PostflightFile QvTest:StayWorking second.pdf", "PostflightFile QvTest:EndInError second.pdf"}};
  std::vector<std::string> expected(perFile[0]);
  expected.insert(expected.end(), perFile[1].begin(), perFile[1].end());
  for (const char* name : {"QvTest:SetInfo", "QvTest:StayWorking", "QvTest:EndInError"})
    expected.push_back(std::string("PostflightSequence ") + name);
  EXPECT_EQ(calls, expected);

  // The log tells the same story, with the command that was in error reset before the second file.
  EXPECT_EQ(LogLinesWith("Preflighting input file : ").size(), 6u);
  EXPECT_EQ(LogLinesWith("No Preflighting callback for input file : ZNDK_QuorvantaPasswordProtectCommand").size(), 2u);
  EXPECT_EQ(LogLinesWith("Postflighting input file returned an error : QvTest:EndInError").size(), 2u);
  // (ExecuteCommand cancelled it when it ended in error.)
  EXPECT_EQ(LogLinesWith("\tCommand is not ready before execution and is going to be reset. Current state:  : 3"),
            (std::vector<std::string>{"\tCommand is not ready before execution and is going to be reset. Current state:  : 3"}));
  EXPECT_EQ(LogLinesWith("Postflighting the sequence : ").size(), 3u);
  EXPECT_EQ(LogLinesWith("No sequence postflighting callback : ZNDK_QuorvantaPasswordProtectCommand").size(), 1u);
}

TEST_F(CommandExecution, ExecuteCommandResetsRunsStepsAndTurnsExceptionsIntoErrors) {
  CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", "in/a.pdf");

  // A command done before is reset first and works again, step after step.
  AVCommand working = NewCommand("QvTest:StayWorking");
  SetParams(working, [](ASCab p) { ASCabPutInt(p, "Steps", 4); });
  GiveDocument(working, doc);
  EXPECT_EQ(ExecuteCommand(working), kAVCommandDone);
  EXPECT_EQ(LogLinesWith("WARNING").size(), 0u);
  EXPECT_EQ(ExecuteCommand(working), kAVCommandDone);
  EXPECT_EQ(working->StepsWorked(), 4);
  EXPECT_EQ(LogLinesWith("WARNING"),
            (std::vector<std::string>{"\tWARNING: Command is not ready.", "\tWARNING: Command is RESET."}));
  EXPECT_EQ(LogLinesWith("Command starting time").size(), 2u);
  EXPECT_EQ(LogLinesWith("Command ending time").size(), 2u);

  // A cancel from the host's progress window stops the steps: after the second here.
  host::ui::TripCancel(1);
  EXPECT_EQ(ExecuteCommand(working), kAVCommandWorking);
  host::ui::ResetProgress();
  EXPECT_EQ(working->StepsWorked(), 2);
  EXPECT_EQ(LogLinesWith("Processing has been canceled"), (std::vector<std::string>{"Processing has been canceled : 2"}));

  // A host exception during the work: status 4, logged, and the command cancelled.
  AVCommand raising = NewCommand("QvTest:RaiseError");
  GiveDocument(raising, doc);
  EXPECT_EQ(ExecuteCommand(raising), kAVCommandInError);
  EXPECT_EQ(AVCommandGetStatus(raising), kAVCommandCancelled);
  EXPECT_EQ(LogLinesWith("Exeption occured"),
            (std::vector<std::string>{"Exeption occured in ExecuteCommand() function : 1"}));
}

TEST_F(CommandExecution, TheSettingsDialogShowsOnlyWhenThePolicyAllowsIt) {
  CAcrobatDoc& doc = OpenCopy("rl_report_multiline.pdf", "in/a.pdf");
  for (ASInt32 policy : {kAVCommandUIDialogs, kAVCommandUIErrorsOnly}) {
    QvUiReset();
    AVCommand protect = NewCommand("ZNDK_QuorvantaPasswordProtectCommand", policy);
    GiveDocument(protect, doc);
    EXPECT_EQ(ExecuteCommand(protect), kAVCommandDone);
    EXPECT_EQ(Records("dialog").size(), policy == kAVCommandUIDialogs ? 1u : 0u) << policy;
  }
  EXPECT_EQ(LogLinesWith("Command's settings dialog is displayed.").size(), 1u);
}

TEST_F(CommandExecution, TheSaveCommandIsPointedAtTheOutputFolder) {
  CAcrobatDoc& doc = OpenCopy("rl_outlines_labels.pdf", "in/report.pdf");
  m_tree.Write("out/.keep", "");
  AVCommand save = NewCommand("WorkflowPlaybackSaveFiles");
  auto destination = [&](const char* type) {
    SetParams(save, [&](ASCab p) {
      if (type) PutCabPlainString(p, "DocSaveDestType", type);
    });
  };
  destination("WorkflowPlaybackSaveToSomewhere");
  const CString outFile(m_tree.Windows("out/any name.pdf").c_str());
  EXPECT_FALSE(SetCommandSavePath(save, outFile));  // the host version is not known yet
  gHostMajorVersion = 11;
  EXPECT_FALSE(SetCommandSavePath(NewCommand("QvTest:SetInfo"), outFile));  // not the save command
  destination(nullptr);
  EXPECT_FALSE(SetCommandSavePath(save, outFile));  // no destination to redirect

  // A file path stands for its folder.
  destination("WorkflowPlaybackSaveToSomewhere");
  EXPECT_TRUE(SetCommandSavePath(save, outFile));
  EXPECT_EQ(LogLinesWith("Setting save path"),
            (std::vector<std::string>{"\t\tSetting save path : " + m_tree.Windows("out")}));
  GiveDocument(save, doc);
  EXPECT_EQ(ExecuteCommand(save), kAVCommandDone);
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--check", m_tree.Linux("out/report.pdf")}).exitCode, 0);

  // A save command that saves into a folder keeps it.
  EXPECT_TRUE(SetCommandSavePath(save, CString(m_tree.Windows("in").c_str())));
  const std::vector<std::string> kept = LogLinesWith("Save path");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find("/out"), std::string::npos) << kept[0];
  ASSERT_EQ(LogLinesWith("Setting save path").size(), 1u);
  gHostMajorVersion = 10;
  EXPECT_FALSE(SetCommandSavePath(save, outFile));
}

// Commands the host may offer under these names: a dialog that counts, parameters kept by the host.
int g_dialogs = 0;
AVCommandStatus CountDialog(AVCommand) {
  ++g_dialogs;
  return kAVCommandReady;
}

TEST_F(CommandExecution, DocSecurityAndAccessibilityCheckAreSingledOutByName) {
  AVCommandHandlerRec rec{};
  rec.size = sizeof rec;
  rec.ShowDialog = &CountDialog;
  for (const char* name : {"DocSecurity", "AccessibilityCheck", "Plain"}) host::api::RegisterHandlerRecord(name, rec);
  AVCommand security = NewCommand("DocSecurity");
  AVCommand accessibility = NewCommand("AccessibilityCheck");
  AVCommand plain = NewCommand("Plain");
  const ASAtom docSecurity = ASAtomFromString("docsecurity");  // names compare without case
  g_dialogs = 0;

  EXPECT_FALSE(CanExecuteCommand(accessibility, ASAtomFromString("AccessibilityCheck")));
  EXPECT_TRUE(CanExecuteCommand(plain, ASAtomFromString("Plain")));
  EXPECT_TRUE(IsCommandSupportedByHost(plain, ASAtomFromString("Plain")));
  EXPECT_TRUE(CanExecuteCommand(security, docSecurity));
  EXPECT_EQ(g_dialogs, 0);  // no "Standard" handler: no dialog
  SetParams(security, [](ASCab p) { ASCabPutAtom(p, "CryptHandler", ASAtomFromString("Standard")); });

  struct Case {
    ASInt16 major;
    bool supported;
    bool canExecute;
  };
  for (const Case& c : {Case{5, false, false}, Case{6, true, true}, Case{11, true, true}}) {
    host::Facts().majorVersion = c.major;
    EXPECT_EQ(IsCommandSupportedByHost(security, docSecurity), c.supported) << c.major;
    EXPECT_EQ(CanExecuteCommand(security, docSecurity), c.canExecute) << c.major;
  }
  EXPECT_EQ(g_dialogs, 3);
  EXPECT_EQ(LogLinesWith("requires a password").size(), 3u);
}

}  // namespace
