// The command status machine and the handler registry of the host's engine, driven by a handler whose
// answers the test scripts.
#include "host/engine/commands/Command.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/engine/commands/CommandRegistry.h"

namespace {

using host::commands::Command;
using host::commands::CommandRegistry;
using host::commands::Handler;
using host::commands::Status;
namespace c = host::commands;

struct Thrown {};

// Answers from queues; a missing queue means the handler has no such procedure. `throwOnWork` throws at
// that work step (1-based). Every call is logged.
class ScriptedHandler : public Handler {
 public:
  std::deque<ASInt16> work, dialog, cancel, reset;
  bool hasDialog = false, hasCancel = false, hasReset = false;
  int throwOnWork = 0;
  bool initializeAnswer = true;
  std::vector<std::string>* log = nullptr;
  int workCalls = 0;

  bool Initialize(const std::string& name) override {
    Log("Initialize " + name);
    return initializeAnswer;
  }
  void RegisterCommands(const std::string& name) override { Log("RegisterCommands " + name); }
  void Terminate(const std::string& name) override { Log("Terminate " + name); }
  std::optional<Status> Work(Command&) override {
    ++workCalls;
    if (workCalls == throwOnWork) throw Thrown();
    return Next(work, true);
  }
  std::optional<Status> ShowDialog(Command&) override { return Next(dialog, hasDialog); }
  std::optional<Status> Cancel(Command&) override { return Next(cancel, hasCancel); }
  std::optional<Status> Reset(Command&) override { return Next(reset, hasReset); }

 private:
  void Log(const std::string& line) {
    if (log) log->push_back(line);
  }
  static std::optional<Status> Next(std::deque<ASInt16>& answers, bool has) {
    if (!has) return std::nullopt;
    if (answers.empty()) return c::kDone;
    const ASInt16 answer = answers.front();
    answers.pop_front();
    return static_cast<Status>(answer);
  }
};

TEST(CommandStatus, WorkTakesTheHandlersAnswerOnlyWhileReadyOrWorking) {
  auto handler = std::make_shared<ScriptedHandler>();
  handler->work = {c::kWorking, c::kWorking, c::kDone};
  Command command("Steps", handler);
  EXPECT_EQ(command.GetStatus(), c::kReady);
  EXPECT_EQ(command.Work(), c::kWorking);
  EXPECT_EQ(command.Work(), c::kWorking);
  EXPECT_EQ(command.Work(), c::kDone);
  EXPECT_EQ(command.StepsWorked(), 3);
  // An ended command does nothing until it is reset.
  EXPECT_EQ(command.Work(), c::kDone);
  EXPECT_EQ(handler->workCalls, 3);
  EXPECT_EQ(command.Reset(), c::kReady);
  EXPECT_EQ(command.StepsWorked(), 0);
  handler->work = {c::kInError};
  EXPECT_EQ(command.Work(), c::kInError);
  EXPECT_EQ(command.Work(), c::kInError);
  EXPECT_EQ(handler->workCalls, 4);
}

TEST(CommandStatus, AnswersOfHandlersAndTheirAbsence) {
  struct Case {
    const char* what;
    ASInt16 answer;  // -1: the handler has no such procedure
    Status (Command::*call)();
    Status expected;
  };
  const Case cases[] = {
      {"cancel answered", c::kCancelled, &Command::Cancel, c::kCancelled},
      {"no cancel procedure", -1, &Command::Cancel, c::kCancelled},
      {"reset answered", c::kReady, &Command::Reset, c::kReady},
      {"no reset procedure", -1, &Command::Reset, c::kReady},
      {"dialog confirmed", c::kReady, &Command::ShowDialog, c::kReady},
      {"dialog cancelled", c::kCancelled, &Command::ShowDialog, c::kCancelled},
      {"no dialog", -1, &Command::ShowDialog, c::kReady},
      {"answer out of range", 9, &Command::Cancel, c::kInError},
      {"negative answer", -5, &Command::Reset, c::kInError},
  };
  for (const Case& k : cases) {
    auto handler = std::make_shared<ScriptedHandler>();
    const bool has = k.answer != -1;
    handler->hasCancel = handler->hasReset = handler->hasDialog = has;
    if (has) handler->cancel = handler->reset = handler->dialog = {k.answer};
    Command command("Answers", handler);
    EXPECT_EQ((command.*k.call)(), k.expected) << k.what;
    EXPECT_EQ(command.GetStatus(), k.expected) << k.what;
  }
  // A handler without work is done at once.
  class NoWork : public Handler {
    std::optional<Status> Work(Command&) override { return std::nullopt; }
  };
  Command idle("Idle", std::make_shared<NoWork>());
  EXPECT_EQ(idle.Work(), c::kDone);
}

TEST(CommandStatus, AThrowingHandlerLeavesTheCommandInError) {
  auto handler = std::make_shared<ScriptedHandler>();
  handler->work = {c::kWorking};
  handler->throwOnWork = 2;
  Command command("Throws", handler);
  EXPECT_EQ(command.Work(), c::kWorking);
  EXPECT_THROW(command.Work(), Thrown);
  EXPECT_EQ(command.GetStatus(), c::kInError);
  EXPECT_EQ(command.Work(), c::kInError);  // not asked again
  EXPECT_EQ(handler->workCalls, 2);
}

TEST(CommandStatus, ExecuteRunsToTheEnd) {
  // Steps while working, from a fresh command.
  auto steps = std::make_shared<ScriptedHandler>();
  steps->work = {c::kWorking, c::kWorking, c::kWorking, c::kDone};
  Command command("Execute", steps);
  EXPECT_EQ(command.Execute(false, nullptr), c::kDone);
  EXPECT_EQ(steps->workCalls, 4);

  // An ended command is reset first and works again.
  steps->work = {c::kDone};
  EXPECT_EQ(command.Execute(false, nullptr), c::kDone);
  EXPECT_EQ(steps->workCalls, 5);

  // A cancel asked for between two steps cancels; no step after it.
  auto cancelled = std::make_shared<ScriptedHandler>();
  cancelled->work = {c::kWorking, c::kWorking, c::kWorking};
  Command stopped("Stopped", cancelled);
  int asked = 0;
  EXPECT_EQ(stopped.Execute(false, [&] { return ++asked == 2; }), c::kCancelled);
  EXPECT_EQ(cancelled->workCalls, 2);

  // The dialog first; a dialog that is not confirmed ends the run with its answer and no work.
  auto dialog = std::make_shared<ScriptedHandler>();
  dialog->hasDialog = true;
  dialog->dialog = {c::kCancelled, c::kReady};
  Command withDialog("Dialog", dialog);
  EXPECT_EQ(withDialog.Execute(true, nullptr), c::kCancelled);
  EXPECT_EQ(dialog->workCalls, 0);
  EXPECT_EQ(withDialog.Execute(true, nullptr), c::kDone);  // reset, confirmed, worked
  EXPECT_EQ(dialog->workCalls, 1);
  EXPECT_EQ(withDialog.Execute(false, nullptr), c::kDone);  // no dialog asked for
  EXPECT_TRUE(dialog->dialog.empty());

  // A throw during the run leaves the command in error and reaches the caller.
  auto throws = std::make_shared<ScriptedHandler>();
  throws->throwOnWork = 1;
  Command failing("Failing", throws);
  EXPECT_THROW(failing.Execute(false, nullptr), Thrown);
  EXPECT_EQ(failing.GetStatus(), c::kInError);
}

TEST(CommandStatus, CancelRequestsLastUntilReset) {
  Command command("Request", std::make_shared<ScriptedHandler>());
  EXPECT_FALSE(command.CancelRequested());
  command.RequestCancel();
  EXPECT_TRUE(command.CancelRequested());
  command.Reset();
  EXPECT_FALSE(command.CancelRequested());
}

class Registry : public ::testing::Test {
 protected:
  void TearDown() override { CommandRegistry::Instance().Shutdown(); }
  std::shared_ptr<ScriptedHandler> Handler(std::vector<std::string>& log) {
    auto handler = std::make_shared<ScriptedHandler>();
    handler->log = &log;
    return handler;
  }
};

TEST_F(Registry, RegistrationInitialisesAndShutdownTerminatesEachHandlerOnce) {
  CommandRegistry& registry = CommandRegistry::Instance();
  registry.Shutdown();
  std::vector<std::string> log;
  auto first = Handler(log);
  auto second = Handler(log);
  auto refused = Handler(log);
  refused->initializeAnswer = false;
  EXPECT_TRUE(registry.Register("A", first));
  EXPECT_TRUE(registry.Register("B", second));
  EXPECT_FALSE(registry.Register("C", refused));
  EXPECT_EQ(registry.Find("C"), nullptr);
  EXPECT_EQ(registry.Find("A"), first);
  EXPECT_EQ(registry.Find("a"), nullptr);  // names are exact
  EXPECT_EQ(registry.HandlerNames(), (std::vector<std::string>{"A", "B"}));

  registry.SetBuiltInsRegistered();
  registry.Shutdown();
  EXPECT_FALSE(registry.BuiltInsRegistered());
  EXPECT_EQ(registry.Find("A"), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"Initialize A", "RegisterCommands A", "Initialize B", "RegisterCommands B",
                                           "Initialize C", "Terminate A", "Terminate B"}));
  registry.Shutdown();  // nothing left to terminate
  EXPECT_EQ(log.size(), 7u);
}

TEST_F(Registry, ALaterRegistrationWinsAndGlobalCommandsGoFirstAtShutdown) {
  CommandRegistry& registry = CommandRegistry::Instance();
  std::vector<std::string> log;
  auto older = Handler(log);
  auto newer = Handler(log);
  registry.Register("Same", older);
  registry.Register("Same", newer);
  EXPECT_EQ(registry.Find("Same"), newer);

  // The destructor of a global command still sees its handler alive.
  struct Global : Command {
    Global(std::shared_ptr<host::commands::Handler> h, std::vector<std::string>& l)
        : Command("Same", std::move(h)), log(l) {}
    ~Global() override { log.push_back("destroyed " + Name()); }
    std::vector<std::string>& log;
  };
  auto global = std::make_unique<Global>(newer, log);
  Command* raw = global.get();
  registry.AddGlobal(std::move(global));
  EXPECT_TRUE(registry.IsGlobal(raw));
  EXPECT_EQ(registry.FindGlobal("Same"), raw);
  EXPECT_EQ(registry.FindGlobal("Other"), nullptr);

  auto taken = registry.TakeGlobal(raw);
  EXPECT_EQ(taken.get(), raw);
  EXPECT_FALSE(registry.IsGlobal(raw));
  registry.AddGlobal(std::move(taken));

  log.clear();
  registry.Shutdown();
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed Same", "Terminate Same", "Terminate Same"}));
}

}  // namespace
