// Idle procedures and the host's tick clock. Ticks are sixtieths of a second on a virtual clock: the host
// never sleeps to wait for a period. When nothing is due, the clock jumps to the next due time, so that a
// run is as fast as its work and the same on every machine.
#pragma once

#include <cstdint>

namespace host {
namespace ui {

uint64_t Ticks();
void AdvanceTicks(uint64_t ticks);
// Runs the idle procedures that are due now, in registration order; the number run.
int RunDueIdleProcs();
// Moves the clock to the next due time and runs what is due then; 0 when no procedure is registered.
int RunNextIdleProcs();
int IdleProcCount();
// Forgets every idle procedure and sets the clock to 0.
void ResetIdleProcs();

}  // namespace ui
}  // namespace host
