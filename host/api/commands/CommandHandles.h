// Host commands as the host interface hands them out: the engine's command (host/engine/commands) with
// its cabinets (the named ones, among them "Params", the configuration and the inputs), and handlers
// made from the records that AVCommandRegisterCommandHandler receives.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/engine/commands/Command.h"
#include "host/engine/commands/CommandRegistry.h"
#include "platform/hostapi/HostTypes.h"

namespace host {
namespace api {

// A handler that calls the callbacks of a handler record. The host keeps its own copy of the record, so
// the registrant may free its record once it is registered.
class RecordHandler : public commands::Handler {
 public:
  RecordHandler(ASAtom name, const AVCommandHandlerRec& record) : m_name(name), m_record(record) {}

  AVCommandHandler Record() { return &m_record; }

  bool Initialize(const std::string& name) override;
  void RegisterCommands(const std::string& name) override;
  void Terminate(const std::string& name) override;
  void Created(commands::Command& command) override;
  std::optional<commands::Status> ShowDialog(commands::Command& command) override;
  std::optional<commands::Status> Work(commands::Command& command) override;
  std::optional<commands::Status> Cancel(commands::Command& command) override;
  std::optional<commands::Status> Reset(commands::Command& command) override;

 private:
  ASAtom m_name;
  AVCommandHandlerRec m_record;
};

// The registry, with the host's own commands registered.
commands::CommandRegistry& Commands();
// Registers a record under a name: the host's own commands and AVCommandRegisterCommandHandler.
void RegisterHandlerRecord(const char* name, const AVCommandHandlerRec& record);
// The handler record of a name; null when none is registered.
AVCommandHandler FindHandlerRecord(const std::string& name);

// Shuts the framework down (global commands destroyed, every handler terminated). The host does it before
// a plug-in unloads, so that no handler is called after its plug-in let go of it.
void ShutDownCommands();

// genErrBadParm for a null command or one that was destroyed.
AVCommand CheckCommand(AVCommand cmd);

// A cabinet of the host's own, destroyed on every way out.
struct ScopedCab {
  ScopedCab();
  ~ScopedCab();
  ScopedCab(const ScopedCab&) = delete;
  ScopedCab& operator=(const ScopedCab&) = delete;
  ASCab cab;
};

}  // namespace api
}  // namespace host

struct _t_AVCommand : host::commands::Command {
  _t_AVCommand(ASAtom atom, std::shared_ptr<host::api::RecordHandler> recordHandler);
  // Calls the handler's Destroy callback, then destroys the command's cabinets.
  ~_t_AVCommand() override;

  host::api::RecordHandler& Handler() const { return *handler; }
  // A named cabinet of the command; null when it has none.
  ASCab Cab(const std::string& name) const;
  // Stores a cabinet under a name (the command owns it); null removes the name.
  void PutCab(const std::string& name, ASCab cab);
  ASInt32 UIPolicy() const;
  PDDoc Document() const;

  ASAtom nameAtom;
  std::shared_ptr<host::api::RecordHandler> handler;
  ASCab config = nullptr;  // merged from every AVCommandSetConfig
  ASCab inputs = nullptr;  // a copy of the last AVCommandSetInputs
  std::vector<std::pair<std::string, ASCab>> cabs;
};

namespace host {
namespace api {
inline _t_AVCommand& Handle(commands::Command& command) { return static_cast<_t_AVCommand&>(command); }
}  // namespace api
}  // namespace host
