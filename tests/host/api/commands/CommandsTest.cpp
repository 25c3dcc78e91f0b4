// The host's command functions as a plug-in calls them: handler records registered by name, commands made,
// configured, given inputs and run, the procedures a command hands its handler, global commands, the
// host's own commands on real files, the test commands and the Catalog double.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../PdfSupport.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/testing/CatalogDouble.h"
#include "host/api/commands/CommandHandles.h"
#include "host/testing/TestCommands.h"
#include "host/api/core/HostText.h"
#include "host/api/core/TableRegistry.h"
#include "host/ui/Progress.h"
#include "platform/win/Utf.h"

namespace {

using pdftest::A;
using pdftest::HostErrorOf;

// What the handler of the record below was asked, in order.
std::vector<std::string> g_calls;

std::string NameOf(AVCommand cmd) { return hostimpl::ASAtomGetString(hostimpl::AVCommandGetName(cmd)); }

ASBool RecInitialize(ASAtom name) {
  g_calls.push_back(std::string("Initialize ") + hostimpl::ASAtomGetString(name));
  return true;
}
void RecRegisterCommands(ASAtom name) {
  g_calls.push_back(std::string("RegisterCommands ") + hostimpl::ASAtomGetString(name));
  AVCommand global = hostimpl::AVCommandNew(name);
  hostimpl::AVAppRegisterGlobalCommand(global);
}
void RecTerminate(ASAtom name) { g_calls.push_back(std::string("Terminate ") + hostimpl::ASAtomGetString(name)); }
void RecCreated(AVCommand cmd) { g_calls.push_back("Created " + NameOf(cmd)); }
void RecDestroy(AVCommand cmd) { g_calls.push_back("Destroy " + NameOf(cmd)); }
// Keeps a copy of the parameters with a marker key, as a plug-in's handler does.
AVCommandStatus RecSetParams(AVCommand cmd, ASCab params) {
  ASCab copy = hostimpl::ASCabDup(params);
  hostimpl::ASCabPutBool(copy, "SeenByHandler", true);
  hostimpl::AVCommandPutCab(cmd, "Params", copy);
  return kAVCommandReady;
}
AVCommandStatus RecWork(AVCommand cmd) {
  PDDoc doc = hostimpl::AVCommandGetPDDoc(cmd);
  g_calls.push_back(std::string("Work ") + (doc ? "with document" : "without document"));
  return doc ? kAVCommandDone : kAVCommandInError;
}

AVCommandHandlerRec Record() {
  AVCommandHandlerRec rec{};
  rec.size = sizeof rec;
  rec.Initialize = &RecInitialize;
  rec.RegisterCommands = &RecRegisterCommands;
  rec.Terminate = &RecTerminate;
  rec.Created = &RecCreated;
  rec.Destroy = &RecDestroy;
  rec.SetParams = &RecSetParams;
  rec.Work = &RecWork;
  return rec;
}

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    host::api::ShutDownCommands();
    host::api::ResetJavaScriptCommand();
    host::api::CommandCallLog().clear();
    g_calls.clear();
  }
  void TearDown() override {
    host::api::ShutDownCommands();
    host::api::ResetJavaScriptCommand();
    host::TableRegistry::Instance().ResetConfiguration();
  }

  // A command's inputs as a plug-in hands them over: a cabinet it destroys at once.
  static void GiveDocument(AVCommand cmd, PDDoc doc, const char* baseName) {
    ASCab inputs = hostimpl::ASCabNew();
    char* copy = static_cast<char*>(hostimpl::ASmalloc(static_cast<ASSize_t>(std::strlen(baseName) + 1)));
    std::strcpy(copy, baseName);
    hostimpl::ASCabPutString(inputs, "BaseFileName", copy);
    hostimpl::ASCabPutPointer(inputs, "PDDoc", "PDDoc", doc, nullptr);
    EXPECT_EQ(hostimpl::AVCommandSetInputs(cmd, inputs), kAVCommandReady);
    hostimpl::ASCabDestroy(inputs);
  }
  static void SetParams(AVCommand cmd, const std::function<void(ASCab)>& fill) {
    ASCab params = hostimpl::ASCabNew();
    fill(params);
    hostimpl::AVCommandSetParams(cmd, params);
    hostimpl::ASCabDestroy(params);
  }
  static void PutText(ASCab cab, const char* key, const std::string& text) {
    hostimpl::ASCabPutText(cab, key, host::NewText(QvUtf8ToUtf16(text)));
  }
  static std::vector<std::string> Reports(AVCommand cmd) {
    std::vector<std::string> texts;
    for (const auto& r : cmd->Reports()) texts.push_back(std::to_string(r.kind) + " " + r.message);
    return texts;
  }

  qvtest::TempTree m_tree;
};

TEST_F(Commands, AHandlerRecordIsInitialisedOnRegistrationAndTerminatedOnceAtShutdown) {
  EXPECT_EQ(hostimpl::AVCommandNew(A("Test:Record")), nullptr);  // no handler of that name yet
  // The host keeps its own copy: the registrant may free its record at once.
  auto* rec = new AVCommandHandlerRec(Record());
  hostimpl::AVCommandRegisterCommandHandler(A("Test:Record"), rec);
  delete rec;
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Initialize Test:Record", "RegisterCommands Test:Record",
                                               "Created Test:Record"}));
  AVCommandHandler found = hostimpl::AVAppFindCommandHandlerByName(A("Test:Record"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Work, &RecWork);
  EXPECT_EQ(found->size, sizeof(AVCommandHandlerRec));

  AVCommand global = hostimpl::AVAppFindGlobalCommandByName(A("Test:Record"));
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(NameOf(global), "Test:Record");
  hostimpl::AVAppRegisterGlobalCommand(global);  // twice changes nothing
  EXPECT_EQ(hostimpl::AVAppFindGlobalCommandByName(A("Test:Record")), global);

  AVCommand cmd = hostimpl::AVCommandNew(A("Test:Record"));
  ASSERT_NE(cmd, nullptr);
  hostimpl::AVCommandDestroy(cmd);
  // A destroyed command is refused, whatever is asked of it.
  EXPECT_EQ(HostErrorOf([&] { hostimpl::AVCommandGetStatus(cmd); }), genErrBadParm);
  EXPECT_EQ(HostErrorOf([&] { hostimpl::AVCommandWork(nullptr); }), genErrBadParm);

  g_calls.clear();
  host::api::ShutDownCommands();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Destroy Test:Record", "Terminate Test:Record"}));
  EXPECT_EQ(HostErrorOf([&] { hostimpl::AVCommandGetStatus(global); }), genErrBadParm);
  EXPECT_EQ(hostimpl::AVAppFindCommandHandlerByName(A("Test:Record")), nullptr);
  host::api::ShutDownCommands();
  EXPECT_EQ(g_calls.size(), 2u);
  // The host's own commands are back on the next use.
  EXPECT_NE(hostimpl::AVAppFindCommandHandlerByName(A("JavaScript")), nullptr);
}

TEST_F(Commands, InputsAreCopiedAndParamsAndConfigurationKept) {
  qvtest::TempTree& tree = m_tree;
  pdftest::CopyFixture(tree, "rl_report_multiline.pdf");
  pdftest::Doc doc(tree, "rl_report_multiline.pdf");
  AVCommandHandlerRec rec = Record();
  rec.RegisterCommands = nullptr;
  hostimpl::AVCommandRegisterCommandHandler(A("Test:Inputs"), &rec);
  AVCommand cmd = hostimpl::AVCommandNew(A("Test:Inputs"));

  // Without inputs there is no document: the handler's own answer comes back.
  EXPECT_EQ(hostimpl::AVCommandGetPDDoc(cmd), nullptr);
  EXPECT_EQ(hostimpl::AVCommandWork(cmd), kAVCommandInError);
  EXPECT_EQ(hostimpl::AVCommandReset(cmd), kAVCommandReady);

  GiveDocument(cmd, doc.doc, "report");
  EXPECT_EQ(hostimpl::AVCommandGetPDDoc(cmd), doc.doc);
  EXPECT_EQ(hostimpl::AVCommandGetAVDoc(cmd), nullptr);
  EXPECT_STREQ(hostimpl::ASCabGetString(cmd->inputs, "BaseFileName"), "report");
  EXPECT_EQ(hostimpl::AVCommandWork(cmd), kAVCommandDone);

  // Parameters go through the handler; the caller keeps its cabinet.
  SetParams(cmd, [](ASCab p) { hostimpl::ASCabPutInt(p, "Level", 3); });
  ASCab out = hostimpl::ASCabNew();
  hostimpl::ASCabPutInt(out, "Stale", 1);
  hostimpl::AVCommandGetParams(cmd, out);
  EXPECT_EQ(hostimpl::ASCabGetInt(out, "Level", 0), 3);
  EXPECT_TRUE(hostimpl::ASCabGetBool(out, "SeenByHandler", false));
  EXPECT_FALSE(hostimpl::ASCabKnown(out, "Stale"));
  hostimpl::ASCabDestroy(out);

  // Configuration entries join; a command without "UIPolicy" is interactive.
  EXPECT_EQ(hostimpl::AVCommandGetUIPolicy(cmd), kAVCommandUIInteractive);
  ASCab config = hostimpl::ASCabNew();
  hostimpl::ASCabPutInt(config, "UIPolicy", kAVCommandUISilent);
  EXPECT_EQ(hostimpl::AVCommandSetConfig(cmd, config), kAVCommandReady);
  hostimpl::ASCabDestroy(config);
  EXPECT_EQ(hostimpl::AVCommandGetUIPolicy(cmd), kAVCommandUISilent);

  // Named cabinets: made on request, replaced, removed.
  EXPECT_EQ(hostimpl::AVCommandGetCab(cmd, "State", false), nullptr);
  ASCab state = hostimpl::AVCommandGetCab(cmd, "State", true);
  EXPECT_EQ(hostimpl::AVCommandGetCab(cmd, "State", false), state);
  hostimpl::AVCommandPutCab(cmd, "State", nullptr);
  EXPECT_EQ(hostimpl::AVCommandGetCab(cmd, "State", false), nullptr);
  EXPECT_EQ(HostErrorOf([&] { hostimpl::AVCommandGetCab(cmd, nullptr, true); }), genErrBadParm);
  EXPECT_EQ(HostErrorOf([&] { hostimpl::AVCommandSetInputs(cmd, nullptr); }), genErrBadParm);
  hostimpl::AVCommandDestroy(cmd);
}

TEST_F(Commands, TheProceduresACommandHandsOutWorkOnThatCommand) {
  host::api::RegisterTestCommands();
  AVCommand cmd = hostimpl::AVCommandNew(A("QvTest:StayWorking"));
  ASSERT_NE(cmd, nullptr);

  AVCommandReportProc report = hostimpl::AVCommandGetReportProc(cmd);
  ASSERT_NE(report, nullptr);
  ASText message = host::NewText(u"Page 3 is damaged.");
  report(kAVCommandReportWarning, 0, message, nullptr, nullptr, cmd);
  hostimpl::ASTextDestroy(message);
  report(kAVCommandReportError, pdErrPermissionDenied, nullptr, nullptr, nullptr, cmd);
  EXPECT_EQ(Reports(cmd), (std::vector<std::string>{
                              "1 Page 3 is damaged.",
                              "2 The security settings of the document do not allow this operation."}));

  void* data = nullptr;
  ASProgressMonitor monitor = hostimpl::AVCommandGetProgressMonitor(cmd, &data);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(data, cmd);
  monitor->beginOperation(data);
  monitor->setDuration(10, data);
  monitor->setCurrValue(4, data);
  monitor->endOperation(data);
  EXPECT_EQ(monitor->getCurrValue(data), 4);
  EXPECT_EQ(cmd->GetProgress().begun, 1);
  EXPECT_EQ(cmd->GetProgress().ended, 1);
  EXPECT_EQ(cmd->GetProgress().duration, 10);

  void* cancelData = nullptr;
  ASCancelProc cancel = hostimpl::AVCommandGetCancelProc(cmd, &cancelData);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancelData, cmd);
  EXPECT_FALSE(cancel(cancelData));
  cmd->RequestCancel();
  EXPECT_TRUE(cancel(cancelData));
  hostimpl::AVCommandReset(cmd);
  EXPECT_FALSE(cancel(cancelData));
  host::ui::TripCancel();  // the host's own cancel (its progress window) cancels the command too
  EXPECT_TRUE(cancel(cancelData));
  host::ui::ResetProgress();

  // Execute stops at the cancel between two steps; ten steps were asked for.
  SetParams(cmd, [](ASCab p) { hostimpl::ASCabPutInt(p, "Steps", 10); });
  cmd->RequestCancel();
  EXPECT_EQ(hostimpl::AVCommandExecute(cmd), kAVCommandCancelled);
  EXPECT_EQ(cmd->StepsWorked(), 1);
  hostimpl::AVCommandDestroy(cmd);
  // A procedure called for a command that is gone raises instead of reading freed memory.
  EXPECT_EQ(HostErrorOf([&] { monitor->setCurrValue(1, data); }), genErrBadParm);
}

TEST_F(Commands, TestCommandsDriveEveryBranchOnARealDocument) {
  host::api::RegisterTestCommands();
  pdftest::CopyFixture(m_tree, "rl_report_multiline.pdf");
  pdftest::Doc doc(m_tree, "rl_report_multiline.pdf");

  AVCommand setInfo = hostimpl::AVCommandNew(A("QvTest:SetInfo"));
  GiveDocument(setInfo, doc.doc, "rl_report_multiline");
  SetParams(setInfo, [](ASCab p) {
    PutText(p, "Key", "Subject");
    PutText(p, "Value", "Set by a test command");
  });
  EXPECT_EQ(hostimpl::AVCommandExecute(setInfo), kAVCommandDone);
  char value[64] = {};
  hostimpl::PDDocGetInfo(doc.doc, "Subject", value, sizeof value);
  EXPECT_STREQ(value, "Set by a test command");

  AVCommand working = hostimpl::AVCommandNew(A("QvTest:StayWorking"));
  GiveDocument(working, doc.doc, "rl_report_multiline");
  SetParams(working, [](ASCab p) { hostimpl::ASCabPutInt(p, "Steps", 3); });
  EXPECT_EQ(hostimpl::AVCommandWork(working), kAVCommandWorking);
  EXPECT_EQ(hostimpl::AVCommandExecute(working), kAVCommandDone);  // goes on from the second step
  EXPECT_EQ(working->StepsWorked(), 3);

  AVCommand error = hostimpl::AVCommandNew(A("QvTest:EndInError"));
  GiveDocument(error, doc.doc, "rl_report_multiline");
  EXPECT_EQ(hostimpl::AVCommandExecute(error), kAVCommandInError);
  EXPECT_EQ(Reports(error), (std::vector<std::string>{"2 QvTest:EndInError ended in error."}));

  AVCommand raise = hostimpl::AVCommandNew(A("QvTest:RaiseError"));
  GiveDocument(raise, doc.doc, "rl_report_multiline");
  SetParams(raise, [](ASCab p) { hostimpl::ASCabPutInt(p, "Error", pdErrBadFile); });
  EXPECT_EQ(HostErrorOf([&] { hostimpl::AVCommandWork(raise); }), pdErrBadFile);
  EXPECT_EQ(hostimpl::AVCommandGetStatus(raise), kAVCommandInError);

  // The pre- and postflight callbacks answer what their parameters say, and everything is logged.
  AVCommandHandler handler = hostimpl::AVAppFindCommandHandlerByName(A("QvTest:EndInError"));
  SetParams(error, [](ASCab p) { hostimpl::ASCabPutInt(p, "PostflightFileAnswer", kAVCommandInError); });
  EXPECT_EQ(handler->PreflightFile(error, doc.doc), kAVCommandReady);
  EXPECT_EQ(handler->PostflightFile(error, doc.doc), kAVCommandInError);
  const std::vector<std::string>& log = host::api::CommandCallLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "PreflightFile QvTest:EndInError rl_report_multiline.pdf");
  EXPECT_EQ(log.back(), "PostflightFile QvTest:EndInError rl_report_multiline.pdf");
  for (AVCommand c : {setInfo, working, error, raise}) hostimpl::AVCommandDestroy(c);
}

TEST_F(Commands, TheSaveCommandSavesACopyIntoItsFolderOrFailsWithAReason) {
  pdftest::CopyFixture(m_tree, "rl_outlines_labels.pdf");
  m_tree.Write("out/.keep", "");
  pdftest::Doc doc(m_tree, "rl_outlines_labels.pdf");
  const std::string before = qvtest::ReadBytes(m_tree.Linux("rl_outlines_labels.pdf"));
  AVCommand save = hostimpl::AVCommandNew(A("WorkflowPlaybackSaveFiles"));
  ASSERT_NE(save, nullptr);
  auto saveInto = [&](const char* type, const std::string& folder) {
    SetParams(save, [&](ASCab p) {
      if (type) {
        const size_t n = std::strlen(type) + 1;
        char* copy = static_cast<char*>(hostimpl::ASmalloc(static_cast<ASSize_t>(n)));
        std::memcpy(copy, type, n);
        hostimpl::ASCabPutString(p, "DocSaveDestType", copy);
      }
      pdftest::Path path(QvUtf8ToUtf16(m_tree.Windows(folder)));
      char* di = hostimpl::ASFileSysDIPathFromPath(nullptr, path.name, nullptr);
      PutText(p, "PreselectedFolderPath", di);
      hostimpl::ASfree(di);
    });
    hostimpl::AVCommandReset(save);
    return hostimpl::AVCommandExecute(save);
  };

  // Without a document.
  EXPECT_EQ(saveInto("WorkflowPlaybackSaveInAFolder", "out"), kAVCommandInError);
  GiveDocument(save, doc.doc, "renamed copy");
  EXPECT_EQ(saveInto("WorkflowPlaybackSaveInAFolder", "out"), kAVCommandDone);
  EXPECT_EQ(qvtest::RunProgram({"qpdf", "--check", m_tree.Linux("out/renamed copy.pdf")}).exitCode, 0);
  EXPECT_EQ(qvtest::ReadBytes(m_tree.Linux("rl_outlines_labels.pdf")), before);  // the input stays

  // Only a folder destination is known here, and the folder must exist.
  EXPECT_EQ(saveInto("WorkflowPlaybackSaveSomewhereElse", "out"), kAVCommandInError);
  EXPECT_EQ(saveInto(nullptr, "out"), kAVCommandInError);
  EXPECT_EQ(saveInto("WorkflowPlaybackSaveInAFolder", "missing"), kAVCommandInError);
  const std::vector<std::string> reports = Reports(save);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], "2 The save command has no document to save.");
  EXPECT_NE(reports[1].find("\"WorkflowPlaybackSaveSomewhereElse\""), std::string::npos);
  EXPECT_EQ(reports[3], "2 The folder " + m_tree.Linux("missing") + " does not exist.");  // its user's path
  hostimpl::AVCommandDestroy(save);
}

TEST_F(Commands, TheJavaScriptCommandRecordsScriptsAndAnswersAsAHostWithoutScripts) {
  pdftest::CopyFixture(m_tree, "rl_report_multiline.pdf");
  pdftest::Doc doc(m_tree, "rl_report_multiline.pdf");
  std::vector<std::string> observed;
  host::api::SetScriptObserver([&](const host::api::RecordedScript& s) { observed.push_back(s.script); });
  auto run = [&](const std::string& script) {
    AVCommand cmd = hostimpl::AVCommandNew(A("JavaScript"));
    GiveDocument(cmd, doc.doc, "rl_report_multiline");
    SetParams(cmd, [&](ASCab p) { PutText(p, "ScriptCode", script); });
    ASErrorCode raised = 0;
    AVCommandStatus status = kAVCommandReady;
    try {
      status = hostimpl::AVCommandExecute(cmd);
    } catch (const HostException& e) {
      raised = e.code;
      status = hostimpl::AVCommandGetStatus(cmd);
    }
    std::vector<std::string> reports = Reports(cmd);
    hostimpl::AVCommandDestroy(cmd);
    return std::make_tuple(status, raised, reports);
  };

  auto [status, raised, reports] = run("app.alert('hi');\nthis.print();");
  EXPECT_EQ(status, kAVCommandInError);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(reports, (std::vector<std::string>{"2 JavaScript is not available on this host."}));
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  EXPECT_EQ(host::api::RecordedScripts()[0].script, "app.alert('hi');\nthis.print();");
  EXPECT_EQ(host::api::RecordedScripts()[0].document, m_tree.Windows("rl_report_multiline.pdf"));

  // Tests may stand in for a script that ran.
  host::api::JavaScriptAnswer& answer = host::api::JavaScriptCommandAnswer();
  answer.status = kAVCommandDone;
  answer.report.clear();
  answer.effect = [](PDDoc d, const std::string& script) {
    hostimpl::PDDocSetInfo(d, "Keywords", script.data(), static_cast<ASInt32>(script.size()));
  };
  std::tie(status, raised, reports) = run("signed");
  EXPECT_EQ(status, kAVCommandDone);
  EXPECT_TRUE(reports.empty());
  char keywords[16] = {};
  hostimpl::PDDocGetInfo(doc.doc, "Keywords", keywords, sizeof keywords);
  EXPECT_STREQ(keywords, "signed");

  answer.effect = nullptr;
  answer.raise = genErrNotImplemented;
  std::tie(status, raised, reports) = run("raise");
  EXPECT_EQ(raised, genErrNotImplemented);
  EXPECT_EQ(status, kAVCommandInError);
  EXPECT_EQ(observed, (std::vector<std::string>{"app.alert('hi');\nthis.print();", "signed", "raise"}));
  host::api::SetScriptObserver(nullptr);
}

TEST_F(Commands, TheCatalogIsAbsentUntilOfferedAndThenAnswersQueuedResults) {
  EXPECT_EQ(hostimpl::ASExtensionMgrGetHFT(A("Catalog"), 0), nullptr);
  host::api::OfferCatalog(true);
  HFT catalog = hostimpl::ASExtensionMgrGetHFT(A("Catalog"), 0);
  ASSERT_NE(catalog, nullptr);
  host::api::QueueCatalogResults({3, 5}, 2);
  char path[] = "Z:\\idx\\index.pdx";
  EXPECT_EQ(hostimpl::CatalogPurgeIndex(path), 3);
  EXPECT_EQ(hostimpl::CatalogRebuildIndex(path), 5);
  EXPECT_EQ(hostimpl::CatalogRebuildIndex(path), 2);
  ASSERT_EQ(host::api::CatalogCalls().size(), 3u);
  EXPECT_EQ(host::api::CatalogCalls()[0].function, "CatalogPurgeIndex");
  EXPECT_EQ(host::api::CatalogCalls()[1].indexPath, "Z:\\idx\\index.pdx");
  host::api::OfferCatalog(false);
  EXPECT_EQ(hostimpl::ASExtensionMgrGetHFT(A("Catalog"), 0), nullptr);
  EXPECT_TRUE(host::api::CatalogCalls().empty());
}

}  // namespace
