#include "host/engine/core/EventLoop.h"

#include <chrono>
#include <deque>
#include <map>
#include <thread>
#include <vector>

namespace host {
namespace {

struct LoopState {
  std::deque<std::function<void()>> tasks;
  std::map<int, std::function<void()>> idle;
  int nextIdleId = 1;
  bool quit = false;
  int exitCode = 0;
};

LoopState& State() {
  static LoopState state;
  return state;
}

}  // namespace

void PostTask(std::function<void()> task) { State().tasks.push_back(std::move(task)); }

int AddIdleProc(std::function<void()> proc) {
  int id = State().nextIdleId++;
  State().idle.emplace(id, std::move(proc));
  return id;
}

void RemoveIdleProc(int id) { State().idle.erase(id); }

void RequestQuit(int exitCode) {
  State().quit = true;
  State().exitCode = exitCode;
}

bool QuitRequested() { return State().quit; }

int RunEventLoop() {
  LoopState& state = State();
  while (!state.quit) {
    if (!state.tasks.empty()) {
      std::function<void()> task = std::move(state.tasks.front());
      state.tasks.pop_front();
      task();
      continue;
    }
    if (state.idle.empty()) break;
    // Ids, not iterators: a procedure may add or remove procedures.
    std::vector<int> ids;
    for (const auto& [id, proc] : state.idle) ids.push_back(id);
    for (int id : ids) {
      auto it = state.idle.find(id);
      if (it == state.idle.end()) continue;
      std::function<void()> proc = it->second;
      proc();
      if (state.quit) break;
    }
    // An idle turn yields the processor: procedures that wait for time do not spin it.
    if (!state.quit && state.tasks.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return state.exitCode;
}

void ResetEventLoop() { State() = LoopState(); }

}  // namespace host
