// The host's own error codes: severity, system and number (see HostException.h). Codes of severity 1
// and above are >= 0x10000000; the error strings the plug-in registers always are.
#pragma once

#include "platform/hostapi/HostException.h"

// Error systems of the host core; the other layers define their own (CosTypes.h: Cos).
#define ErrSysGeneral 1
#define ErrSysFile 4
#define ErrSysRegistered 0x0FFF  // strings registered with ASRegisterErrorString

#define genErrNoError 0
#define genErrNoMemory ErrBuildCode(ErrSevere, ErrSysGeneral, 1)
#define genErrBadParm ErrBuildCode(ErrSevere, ErrSysGeneral, 2)
#define genErrGeneral ErrBuildCode(ErrSevere, ErrSysGeneral, 3)
#define genErrBadUnlock ErrBuildCode(ErrSevere, ErrSysGeneral, 4)
#define genErrNotImplemented ErrBuildCode(ErrSevere, ErrSysGeneral, 5)
#define genErrCancelled ErrBuildCode(ErrSevere, ErrSysGeneral, 6)

#define fileErrGeneral ErrBuildCode(ErrSevere, ErrSysFile, 1)
#define fileErrFNF ErrBuildCode(ErrSevere, ErrSysFile, 2)          // no such file or folder
#define fileErrPathNotFound ErrBuildCode(ErrSevere, ErrSysFile, 3)
#define fileErrAccess ErrBuildCode(ErrSevere, ErrSysFile, 4)       // permission denied or read-only
#define fileErrExists ErrBuildCode(ErrSevere, ErrSysFile, 5)
#define fileErrRead ErrBuildCode(ErrSevere, ErrSysFile, 6)
#define fileErrWrite ErrBuildCode(ErrSevere, ErrSysFile, 7)
#define fileErrDiskFull ErrBuildCode(ErrSevere, ErrSysFile, 8)
#define fileErrBadPath ErrBuildCode(ErrSevere, ErrSysFile, 9)      // not a path this host can map
#define fileErrNotEmpty ErrBuildCode(ErrSevere, ErrSysFile, 10)
#define fileErrIsFolder ErrBuildCode(ErrSevere, ErrSysFile, 11)
#define fileErrClosed ErrBuildCode(ErrSevere, ErrSysFile, 12)
