// The host's document progress monitor and cancel procedure, as tests see them: what the monitor was told,
// and a cancel request they can trip.
#pragma once

#include <string>
#include <vector>

namespace host {
namespace ui {

struct ProgressRecord {
  int begun = 0;
  int ended = 0;
  int duration = 0;
  int current = 0;
  std::vector<int> values;  // every value set, in order
  std::string text;
};

const ProgressRecord& DocProgress();
// The cancel procedure answers true from now on (or after `afterCalls` more calls answered false).
void TripCancel(int afterCalls = 0);
int CancelProcCalls();
void ResetProgress();

}  // namespace ui
}  // namespace host
