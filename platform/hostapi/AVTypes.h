// Application-side types of the host interface: notifications.
#pragma once

#include "platform/hostapi/ASTypes.h"

// Host notifications are numbered; a handler's signature depends on the notification.
typedef ASInt32 NSelector;
#define AVAppDidInitializeNSEL 0

// The did-initialise handler: called once the host has finished its own initialisation.
typedef void (*AVAppDidInitializeNPROTO)(void* clientData);
