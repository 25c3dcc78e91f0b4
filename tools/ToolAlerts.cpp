#include "tools/ToolAlerts.h"

#include "platform/hostapi/HostCalls.h"

bool AskYesNoAlert(const char* message) {
  return AVAlert(ALERT_QUESTION, message != nullptr ? message : "", "Yes", "No", nullptr, true) == 1;
}
