// The host's batch commands: one command made from a registered handler, and the status machine it runs.
//
//   ready ──Work──▶ (the handler's answer) working ──Work──▶ ... ──▶ done | cancelled | in error
//     ▲                                                                     │
//     └──────────────────────────────── Reset ◀────────────────────────────┘
//
// Work asks the handler for one step only while the command is ready or working; a command that ended
// (done, cancelled, in error) does nothing until it is reset. Cancel and Reset take the handler's answer
// (cancelled and ready when it has no such procedure); ShowDialog takes the dialog's answer (ready when
// confirmed, cancelled, in error). A handler call that throws leaves the command in error and the
// exception goes on to the caller, so a failure never looks like success. An answer outside 0..4 is an
// error too.
//
// The command knows no cabinets or handles: the host interface's command (host/api/commands) derives
// from it and adds them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hostapi/ASTypes.h"

namespace host {
namespace commands {

enum Status : ASInt16 { kReady = 0, kWorking = 1, kDone = 2, kCancelled = 3, kInError = 4 };

class Command;

// What a handler does for the framework. Each call may throw; std::nullopt answers that the handler has
// no such procedure.
class Handler {
 public:
  virtual ~Handler() = default;
  // Once, on registration: false refuses it.
  virtual bool Initialize(const std::string& /*name*/) { return true; }
  // After Initialize: the handler may make its global commands.
  virtual void RegisterCommands(const std::string& /*name*/) {}
  // Once, when the framework shuts down.
  virtual void Terminate(const std::string& /*name*/) {}
  virtual void Created(Command& /*command*/) {}
  virtual std::optional<Status> ShowDialog(Command& /*command*/) { return std::nullopt; }
  virtual std::optional<Status> Work(Command& command) = 0;
  virtual std::optional<Status> Cancel(Command& /*command*/) { return std::nullopt; }
  virtual std::optional<Status> Reset(Command& /*command*/) { return std::nullopt; }
};

class Command {
 public:
  Command(std::string name, std::shared_ptr<Handler> handler);
  virtual ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const std::string& Name() const { return m_name; }
  Handler& GetHandler() const { return *m_handler; }
  Status GetStatus() const { return m_status; }
  // Work steps asked for since the command was made or last reset.
  int StepsWorked() const { return m_steps; }

  Status Work();
  Status ShowDialog();
  Status Cancel();
  Status Reset();
  // To the end: a command that ended is reset first; the dialog when `showDialog` (a dialog that is not
  // confirmed ends the run with its answer); then steps while working, cancelled when `cancelRequested`
  // answers true between two steps.
  Status Execute(bool showDialog, const std::function<bool()>& cancelRequested);

  // A cancel asked for from outside the handler (the user, a test); cleared by Reset.
  void RequestCancel() { m_cancelRequested = true; }
  bool CancelRequested() const { return m_cancelRequested; }

  // What the handler reported: errors, warnings, notes, in order.
  struct Report {
    ASInt32 kind = 0;
    ASErrorCode code = 0;
    std::string message;  // UTF-8
  };
  void AddReport(Report report) { m_reports.push_back(std::move(report)); }
  const std::vector<Report>& Reports() const { return m_reports; }

  // What the handler told the command's progress monitor.
  struct Progress {
    int begun = 0;
    int ended = 0;
    int duration = 0;
    int current = 0;
    std::string text;
  };
  Progress& GetProgress() { return m_progress; }

 private:
  // Runs one handler call that answers a status; `none` when the handler has no such procedure.
  Status Take(const std::function<std::optional<Status>()>& call, Status none);

  std::string m_name;
  std::shared_ptr<Handler> m_handler;
  Status m_status = kReady;
  int m_steps = 0;
  bool m_cancelRequested = false;
  std::vector<Report> m_reports;
  Progress m_progress;
};

}  // namespace commands
}  // namespace host
