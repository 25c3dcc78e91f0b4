#include "host/api/core/Notifications.h"

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"

namespace host {
namespace {

std::vector<NotificationHandler>& Registry() {
  static std::vector<NotificationHandler> handlers;
  return handlers;
}

}  // namespace

std::vector<NotificationHandler> NotificationHandlers(NSelector nsel) {
  std::vector<NotificationHandler> found;
  for (const NotificationHandler& h : Registry())
    if (h.nsel == nsel) found.push_back(h);
  return found;
}

void FireAppDidInitialize() {
  // A copy: a handler may register further handlers.
  for (const NotificationHandler& h : NotificationHandlers(AVAppDidInitializeNSEL))
    reinterpret_cast<AVAppDidInitializeNPROTO>(h.proc)(h.clientData);
}

void ClearNotifications() { Registry().clear(); }

}  // namespace host

namespace host {
namespace api {

// The same handler with the same client data is registered once.
void AVAppRegisterNotification(NSelector nsel, ExtensionID owner, void* proc, void* clientData) {
  if (!proc) throw host::Error(genErrBadParm);
  for (const host::NotificationHandler& h : host::Registry())
    if (h.nsel == nsel && h.proc == proc && h.clientData == clientData) return;
  host::Registry().push_back(host::NotificationHandler{nsel, owner, proc, clientData});
}

}  // namespace api
}  // namespace host
