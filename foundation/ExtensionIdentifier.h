// The plug-in's identity with the host, handed over at setup. Host callbacks that the foundations make
// for the plug-in (menu item procedures) are made for it; the handshake sets it.
#pragma once

#include "platform/hostapi/HostTypes.h"

extern ExtensionID gExtensionID;
