// The host's command handlers by name and its global commands.
//
// Registering a handler initialises it and lets it make its global commands; a later registration of a
// name wins the look-ups. At shutdown the global commands go first, then every handler is terminated
// once, in the order of registration, and forgotten; the host's own handlers are registered again on
// the next use (see BuiltInsRegistered).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/engine/commands/Command.h"

namespace host {
namespace commands {

class CommandRegistry {
 public:
  // Lives to the end of the process: plug-in objects may still reach the host while they are destroyed.
  static CommandRegistry& Instance();

  // Initialize, then RegisterCommands; false, and nothing registered, when Initialize refuses.
  bool Register(const std::string& name, std::shared_ptr<Handler> handler);
  std::shared_ptr<Handler> Find(const std::string& name) const;
  std::vector<std::string> HandlerNames() const;

  // The registry owns a global command from now on; the first one of a name is the one found.
  void AddGlobal(std::unique_ptr<Command> command);
  Command* FindGlobal(const std::string& name) const;
  bool IsGlobal(const Command* command) const;
  // Hands a global command back to the caller that destroys it; null when it is none.
  std::unique_ptr<Command> TakeGlobal(const Command* command);

  void Shutdown();

  // Whether the host's own handlers are registered since the last shutdown.
  bool BuiltInsRegistered() const { return m_builtIns; }
  void SetBuiltInsRegistered() { m_builtIns = true; }

 private:
  CommandRegistry() = default;
  struct Entry {
    std::string name;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> m_handlers;
  std::vector<std::unique_ptr<Command>> m_globals;
  bool m_builtIns = false;
};

}  // namespace commands
}  // namespace host
