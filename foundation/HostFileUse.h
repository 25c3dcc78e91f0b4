// The host objects one file operation holds (path, open file, stream), released on every way out.
#pragma once

#include "platform/hostapi/HostCalls.h"

struct HostFileUse {
  ASPathName path = nullptr;
  ASFile file = nullptr;
  ASStm stm = nullptr;

  HostFileUse() = default;
  HostFileUse(const HostFileUse&) = delete;
  HostFileUse& operator=(const HostFileUse&) = delete;
  ~HostFileUse() { Release(); }
  void Release() {
    if (stm) ASStmClose(stm);
    stm = nullptr;
    if (file) ASFileClose(file);
    file = nullptr;
    if (path) ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    path = nullptr;
  }
};
