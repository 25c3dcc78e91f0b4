#include "host/ui/IdleProcs.h"

#include <algorithm>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"
#include "host/ui/MainWindow.h"
#include "host/ui/UiSession.h"

namespace host {
namespace ui {
namespace {

struct Idle {
  AVIdleProc proc;
  void* data;
  uint64_t period;
  uint64_t due;
  bool removed;
};

struct IdleState {
  std::vector<Idle> procs;
  uint64_t now = 0;
};

IdleState& S() {
  static IdleState state;
  return state;
}

}  // namespace

uint64_t Ticks() { return S().now; }

void AdvanceTicks(uint64_t ticks) { S().now += ticks; }

int RunDueIdleProcs() {
  IdleState& s = S();
  // By index over a count fixed now: procedures may register or unregister others while they run.
  size_t count = s.procs.size();
  int run = 0;
  for (size_t i = 0; i < count && i < s.procs.size(); ++i) {
    if (s.procs[i].removed || s.procs[i].due > s.now) continue;
    s.procs[i].due = s.now + std::max<uint64_t>(s.procs[i].period, 1);
    Idle copy = s.procs[i];
    copy.proc(copy.data);
    ++run;
  }
  s.procs.erase(std::remove_if(s.procs.begin(), s.procs.end(), [](const Idle& i) { return i.removed; }), s.procs.end());
  return run;
}

int RunNextIdleProcs() {
  IdleState& s = S();
  uint64_t next = UINT64_MAX;
  for (const Idle& i : s.procs) {
    if (!i.removed) next = std::min(next, i.due);
  }
  if (next == UINT64_MAX) return 0;
  if (next > s.now) s.now = next;
  return RunDueIdleProcs();
}

int IdleProcCount() {
  int n = 0;
  for (const Idle& i : S().procs) n += i.removed ? 0 : 1;
  return n;
}

void ResetIdleProcs() { S() = IdleState(); }

}  // namespace ui
}  // namespace host

namespace host {
namespace api {

// The first call comes one period after registration, as the host calls idle procedures.
void AVAppRegisterIdleProc(AVIdleProc idleProc, void* clientData, ASUns32 period) {
  if (idleProc == nullptr) throw host::Error(genErrBadParm);
  host::ui::IdleState& s = host::ui::S();
  s.procs.push_back(host::ui::Idle{idleProc, clientData, period, s.now + period, false});
  host::ui::WakeEventSources();
}

void AVAppUnregisterIdleProc(AVIdleProc idleProc, void* clientData) {
  for (host::ui::Idle& i : host::ui::S().procs) {
    if (i.proc == idleProc && i.data == clientData) i.removed = true;
  }
}

// Lets the host handle what is waiting (window messages) and lets the time pass on the tick clock; never
// sleeps.
void AVAppYieldToOtherApps(double seconds) {
  host::ui::PumpMessages();
  if (seconds > 0) host::ui::AdvanceTicks(static_cast<uint64_t>(seconds * 60.0 + 0.5));
}

}  // namespace api
}  // namespace host
