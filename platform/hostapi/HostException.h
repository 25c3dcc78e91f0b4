// The one exception type the host raises. Host calls that fail throw it carrying the 32-bit error code;
// the system's exception-frame macros catch it.
#pragma once

#include "platform/hostapi/ASTypes.h"

struct __attribute__((visibility("default"))) HostException {  // one type identity across modules
  ASErrorCode code;
};

// Error codes are laid out as severity (4 bits), system (12 bits) and error number (16 bits).
#define ErrBuildCode(severity, sys, error) \
  static_cast<ASErrorCode>((static_cast<ASUns32>(severity) << 28) | (static_cast<ASUns32>(sys) << 16) | static_cast<ASUns32>(error))
#define ErrGetSeverity(code) ((static_cast<ASUns32>(code) >> 28) & 0x0F)
#define ErrGetSystem(code) ((static_cast<ASUns32>(code) >> 16) & 0x0FFF)
#define ErrGetCode(code) (static_cast<ASUns32>(code) & 0xFFFF)

#define ErrNoError 0
#define ErrSuppressable 1
#define ErrWarning 2
#define ErrSevere 3
