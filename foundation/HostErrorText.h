// The text of the host error being handled, its display in a host alert, and string resources.
#pragma once

#include "platform/mfc/Mfc.h"

// The text of the host exception being handled (inside a handler).
void GetHostErrorText(CString& text);
// Shows that text in a host alert note; codes below 0x10000000 show nothing.
void ShowHostError();

// The narrow text of a string resource; empty when there is none.
CString LoadResourceText(UINT resourceId);
void ShowResourceTextAlert(UINT resourceId);
