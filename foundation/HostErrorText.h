// The text of the host error being handled, its display in a host alert, and string resources.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// The text of the host exception being handled (inside a handler); with the host's reason where it
// gave one ("The document could not be saved: <reason>.").
void GetHostErrorText(CString& text);

// A host error kept past its handler: the code callers compare and its text. Code 0 is no error.
struct CHostError {
  ASErrorCode code = 0;
  CString text;

  bool IsSet() const { return code != 0; }
  void Clear() {
    code = 0;
    text.Empty();
  }
};
// The host exception being handled (inside a handler).
CHostError CaughtHostError();
// Shows that text in a host alert note; codes below 0x10000000 show nothing.
void ShowHostError();

// The narrow text of a string resource; empty when there is none.
CString LoadResourceText(UINT resourceId);
void ShowResourceTextAlert(UINT resourceId);
