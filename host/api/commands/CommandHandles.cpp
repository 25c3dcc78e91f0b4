#include "host/api/commands/CommandHandles.h"

#include <cstring>
#include <unordered_set>

#include "host/api/HostImpl.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/core/Atoms.h"
#include "host/engine/core/Error.h"

namespace host {
namespace api {
namespace {

// Commands alive now; lives to the end of the process like the registry that owns the global ones.
std::unordered_set<const _t_AVCommand*>& LiveCommands() {
  static auto* live = new std::unordered_set<const _t_AVCommand*>;
  return *live;
}

std::optional<commands::Status> Answer(AVCommandStatusProc proc, commands::Command& command) {
  if (!proc) return std::nullopt;
  return static_cast<commands::Status>(proc(&Handle(command)));
}

}  // namespace

bool RecordHandler::Initialize(const std::string&) { return !m_record.Initialize || m_record.Initialize(m_name); }

void RecordHandler::RegisterCommands(const std::string&) {
  if (m_record.RegisterCommands) m_record.RegisterCommands(m_name);
}

void RecordHandler::Terminate(const std::string&) {
  if (m_record.Terminate) m_record.Terminate(m_name);
}

void RecordHandler::Created(commands::Command& command) {
  if (m_record.Created) m_record.Created(&Handle(command));
}

std::optional<commands::Status> RecordHandler::ShowDialog(commands::Command& command) {
  return Answer(m_record.ShowDialog, command);
}
std::optional<commands::Status> RecordHandler::Work(commands::Command& command) {
  return Answer(m_record.Work, command);
}
std::optional<commands::Status> RecordHandler::Cancel(commands::Command& command) {
  return Answer(m_record.Cancel, command);
}
std::optional<commands::Status> RecordHandler::Reset(commands::Command& command) {
  return Answer(m_record.Reset, command);
}

commands::CommandRegistry& Commands() {
  commands::CommandRegistry& registry = commands::CommandRegistry::Instance();
  if (!registry.BuiltInsRegistered()) {
    registry.SetBuiltInsRegistered();
    RegisterBuiltInCommands();
  }
  return registry;
}

void RegisterHandlerRecord(const char* name, const AVCommandHandlerRec& record) {
  if (!name || !*name) throw host::Error(genErrBadParm);
  Commands().Register(name, std::make_shared<RecordHandler>(host::Atom(name), record));
}

AVCommandHandler FindHandlerRecord(const std::string& name) {
  auto handler = std::dynamic_pointer_cast<RecordHandler>(Commands().Find(name));
  return handler ? handler->Record() : nullptr;
}

void ShutDownCommands() { commands::CommandRegistry::Instance().Shutdown(); }

AVCommand CheckCommand(AVCommand cmd) {
  if (!cmd || LiveCommands().count(cmd) == 0) throw host::Error(genErrBadParm);
  return cmd;
}

ScopedCab::ScopedCab() : cab(hostimpl::ASCabNew()) {}
ScopedCab::~ScopedCab() { hostimpl::ASCabDestroy(cab); }

}  // namespace api
}  // namespace host

_t_AVCommand::_t_AVCommand(ASAtom atom, std::shared_ptr<host::api::RecordHandler> recordHandler)
    : host::commands::Command(host::AtomText(atom), recordHandler), nameAtom(atom), handler(std::move(recordHandler)) {
  host::api::LiveCommands().insert(this);
}

_t_AVCommand::~_t_AVCommand() {
  AVCommandDestroyProc destroy = handler->Record()->Destroy;
  if (destroy) {
    // The command goes whatever its handler does about it.
    try {
      destroy(this);
    } catch (...) {
    }
  }
  host::api::LiveCommands().erase(this);
  for (auto& named : cabs) hostimpl::ASCabDestroy(named.second);
  hostimpl::ASCabDestroy(config);
  hostimpl::ASCabDestroy(inputs);
}

ASCab _t_AVCommand::Cab(const std::string& name) const {
  for (const auto& named : cabs)
    if (named.first == name) return named.second;
  return nullptr;
}

void _t_AVCommand::PutCab(const std::string& name, ASCab cab) {
  for (auto it = cabs.begin(); it != cabs.end(); ++it) {
    if (it->first != name) continue;
    if (it->second == cab) return;
    hostimpl::ASCabDestroy(it->second);
    if (cab) {
      it->second = cab;
    } else {
      cabs.erase(it);
    }
    return;
  }
  if (cab) cabs.emplace_back(name, cab);
}

ASInt32 _t_AVCommand::UIPolicy() const {
  return config ? hostimpl::ASCabGetInt(config, "UIPolicy", kAVCommandUIInteractive) : kAVCommandUIInteractive;
}

PDDoc _t_AVCommand::Document() const {
  if (!inputs) return nullptr;
  if (auto* doc = static_cast<PDDoc>(hostimpl::ASCabGetPointer(inputs, "PDDoc", "PDDoc"))) return doc;
  auto* view = static_cast<AVDoc>(hostimpl::ASCabGetPointer(inputs, "AVDoc", "AVDoc"));
  return view ? hostimpl::AVDocGetPDDoc(view) : nullptr;
}
