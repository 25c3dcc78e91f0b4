#include "foundation/HostErrorText.h"

#include "platform/hostapi/HostCalls.h"

namespace {
const ASSize_t kErrorTextSize = 255;
}

void GetHostErrorText(CString& text) {
  char buffer[kErrorTextSize] = {};
  ASGetErrorString(ASGetExceptionErrorCode(), buffer, kErrorTextSize);
  text = buffer;
}

CHostError CaughtHostError() {
  CHostError error;
  error.code = ASGetExceptionErrorCode();
  GetHostErrorText(error.text);
  return error;
}

void ShowHostError() {
  const ASErrorCode code = ASGetExceptionErrorCode();
  if (static_cast<ASUns32>(code) < 0x10000000u) return;
  CString text;
  GetHostErrorText(text);
  AVAlertNote(text);
}

CString LoadResourceText(UINT resourceId) {
  CString text;
  if (!text.LoadString(resourceId)) text.Empty();
  return text;
}

void ShowResourceTextAlert(UINT resourceId) { AVAlertNote(LoadResourceText(resourceId)); }
