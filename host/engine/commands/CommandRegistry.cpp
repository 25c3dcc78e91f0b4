#include "host/engine/commands/CommandRegistry.h"

#include <algorithm>

namespace host {
namespace commands {

CommandRegistry& CommandRegistry::Instance() {
  static CommandRegistry* registry = new CommandRegistry;
  return *registry;
}

bool CommandRegistry::Register(const std::string& name, std::shared_ptr<Handler> handler) {
  if (!handler || !handler->Initialize(name)) return false;
  m_handlers.push_back(Entry{name, handler});
  handler->RegisterCommands(name);
  return true;
}

std::shared_ptr<Handler> CommandRegistry::Find(const std::string& name) const {
  for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
    if (it->name == name) return it->handler;
  return nullptr;
}

std::vector<std::string> CommandRegistry::HandlerNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : m_handlers)
    if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
  return names;
}

void CommandRegistry::AddGlobal(std::unique_ptr<Command> command) {
  if (command) m_globals.push_back(std::move(command));
}

Command* CommandRegistry::FindGlobal(const std::string& name) const {
  for (const auto& command : m_globals)
    if (command->Name() == name) return command.get();
  return nullptr;
}

bool CommandRegistry::IsGlobal(const Command* command) const {
  for (const auto& global : m_globals)
    if (global.get() == command) return true;
  return false;
}

std::unique_ptr<Command> CommandRegistry::TakeGlobal(const Command* command) {
  for (auto it = m_globals.begin(); it != m_globals.end(); ++it) {
    if (it->get() != command) continue;
    std::unique_ptr<Command> taken = std::move(*it);
    m_globals.erase(it);
    return taken;
  }
  return nullptr;
}

void CommandRegistry::Shutdown() {
  // Newest first, as they were made; a command's destruction may still call its handler.
  while (!m_globals.empty()) {
    std::unique_ptr<Command> command = std::move(m_globals.back());
    m_globals.pop_back();
  }
  std::vector<Entry> handlers;
  handlers.swap(m_handlers);
  m_builtIns = false;
  for (const Entry& entry : handlers) {
    // One handler that fails to terminate keeps none of the others from terminating.
    try {
      entry.handler->Terminate(entry.name);
    } catch (...) {
    }
  }
}

}  // namespace commands
}  // namespace host
