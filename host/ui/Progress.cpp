#include "host/ui/Progress.h"

#include "host/api/HostImpl.h"
#include "host/api/core/HostText.h"
#include "platform/win/Utf.h"

namespace host {
namespace ui {
namespace {

struct ProgressState {
  ProgressRecord record;
  bool tripped = false;
  int tripAfter = -1;
  int calls = 0;
};

ProgressState& S() {
  static ProgressState state;
  return state;
}

void Begin(void*) { ++S().record.begun; }
void End(void*) { ++S().record.ended; }
void SetDuration(ASInt32 duration, void*) { S().record.duration = duration; }
void SetCurrValue(ASInt32 value, void*) {
  S().record.current = value;
  S().record.values.push_back(value);
}
ASInt32 GetDuration(void*) { return S().record.duration; }
ASInt32 GetCurrValue(void*) { return S().record.current; }
void SetText(ASText text, void*) { S().record.text = text != nullptr ? QvUtf16ToUtf8(host::TextValue(text)) : ""; }

ASBool Cancel(void*) {
  ProgressState& s = S();
  ++s.calls;
  if (!s.tripped && s.tripAfter >= 0) {
    if (s.tripAfter == 0) {
      s.tripped = true;
    } else {
      --s.tripAfter;
    }
  }
  return s.tripped ? 1 : 0;
}

ASProgressMonitorRec g_monitor = {sizeof(ASProgressMonitorRec), &Begin, &End, &SetDuration, &SetCurrValue,
                                  &GetDuration, &GetCurrValue, &SetText};

}  // namespace

const ProgressRecord& DocProgress() { return S().record; }

void TripCancel(int afterCalls) {
  S().tripAfter = afterCalls;
  if (afterCalls == 0) S().tripped = true;
}

int CancelProcCalls() { return S().calls; }

void ResetProgress() { S() = ProgressState(); }

}  // namespace ui
}  // namespace host

namespace host {
namespace api {

ASProgressMonitor AVAppGetDocProgressMonitor(void** progMonClientData) {
  if (progMonClientData != nullptr) *progMonClientData = nullptr;
  return &host::ui::g_monitor;
}

ASCancelProc AVAppGetCancelProc(void** cancelProcClientDataP) {
  if (cancelProcClientDataP != nullptr) *cancelProcClientDataP = nullptr;
  return &host::ui::Cancel;
}

}  // namespace api
}  // namespace host
