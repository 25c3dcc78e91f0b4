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
// Calls every handler of a notification with its arguments and then the handler's client data, in the
// order they were registered.
template <typename Proto, typename... Args>
void FireNotification(NSelector nsel, Args... args) {
  for (const NotificationHandler& h : NotificationHandlers(nsel)) reinterpret_cast<Proto>(h.proc)(args..., h.clientData);
}
// Calls every did-initialise handler, in the order they were registered.
void FireAppDidInitialize();
void ClearNotifications();

}  // namespace host
