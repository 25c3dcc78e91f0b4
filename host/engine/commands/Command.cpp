#include "host/engine/commands/Command.h"

namespace host {
namespace commands {

Command::Command(std::string name, std::shared_ptr<Handler> handler)
    : m_name(std::move(name)), m_handler(std::move(handler)) {}

Command::~Command() = default;

Status Command::Take(const std::function<std::optional<Status>()>& call, Status none) {
  std::optional<Status> answer;
  try {
    answer = call();
  } catch (...) {
    m_status = kInError;
    throw;
  }
  if (!answer) {
    m_status = none;
  } else {
    const ASInt16 value = *answer;
    m_status = value >= kReady && value <= kInError ? static_cast<Status>(value) : kInError;
  }
  return m_status;
}

Status Command::Work() {
  if (m_status != kReady && m_status != kWorking) return m_status;
  ++m_steps;
  // A handler without work has nothing to do: done.
  return Take([this] { return m_handler->Work(*this); }, kDone);
}

Status Command::ShowDialog() {
  const Status unchanged = m_status;
  return Take([this] { return m_handler->ShowDialog(*this); }, unchanged);
}

Status Command::Cancel() {
  return Take([this] { return m_handler->Cancel(*this); }, kCancelled);
}

Status Command::Reset() {
  m_cancelRequested = false;
  m_steps = 0;
  return Take([this] { return m_handler->Reset(*this); }, kReady);
}

Status Command::Execute(bool showDialog, const std::function<bool()>& cancelRequested) {
  if (m_status != kReady && m_status != kWorking) Reset();
  if (showDialog && ShowDialog() != kReady) return m_status;
  while (Work() == kWorking) {
    if (cancelRequested && cancelRequested()) return Cancel();
  }
  return m_status;
}

}  // namespace commands
}  // namespace host
