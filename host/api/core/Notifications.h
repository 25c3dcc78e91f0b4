// The host's notification registry: handlers registered by extensions, fired by the host.
#pragma once

#include <vector>

#include "platform/hostapi/AVTypes.h"

namespace host {

struct NotificationHandler {
  NSelector nsel;
  ExtensionID owner;
  void* proc;
  void* clientData;
};

std::vector<NotificationHandler> NotificationHandlers(NSelector nsel);
// Calls every did-initialise handler, in the order they were registered.
void FireAppDidInitialize();
void ClearNotifications();

}  // namespace host
