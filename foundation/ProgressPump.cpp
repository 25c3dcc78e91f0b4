#include "foundation/ProgressPump.h"

#include "platform/win/WinWindow.h"

const char kCanceledByUserText[] = "Processing has been canceled by user.";

namespace {

void DispatchRange(UINT first, UINT last, int limit) {
  MSG msg{};
  for (int n = 0; n < limit && PeekMessageA(&msg, nullptr, first, last, PM_REMOVE); ++n) DispatchMessageA(&msg);
}

}  // namespace

void UpdateProgressCheckCancel(ASProgressMonitor monitor, ASInt32 value, void* monitorData, ASCancelProc cancelProc,
                               void* cancelData) {
  if (monitor == nullptr) return;
  if (monitor->setCurrValue != nullptr) monitor->setCurrValue(value, monitorData);
  if (cancelProc != nullptr && cancelProc(cancelData)) ASRaise(ASRegisterErrorString(1, kCanceledByUserText));
  DispatchRange(WM_PAINT, WM_PAINT, 11);
  DispatchRange(WM_MOUSEFIRST, WM_MOUSELAST, 11);
}

void UpdateProgress(ASProgressMonitor monitor, ASInt32 value, void* monitorData) {
  UpdateProgressCheckCancel(monitor, value, monitorData, nullptr, nullptr);
}

void PumpWaitingMessages(HWND window) {
  MSG msg{};
  for (int n = 0; n < 1000 && PeekMessageA(&msg, window, 0, 0, PM_REMOVE); ++n) {
    if (msg.hwnd != nullptr && IsWindow(msg.hwnd)) DispatchMessageA(&msg);
  }
}
