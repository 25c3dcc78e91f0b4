#include "hostapi/HostFunctions.inc"
#include "platform/win/WinTypes.h"
#include "platform/mfc/Mfc.h"
