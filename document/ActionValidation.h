// Checks of one action with a readable message per problem, and the online check of a web address.
//
// Check flags: 0x1 perform a same-document jump in the document's open view, 0x2 the GoTo page lies in
// the document, 0x4 the file of a GoToR or Launch action exists, 0x8 the action leads to a page (Thread
// actions excepted), 0x10 the address of a URI action answers on line. Other checks always run.
#pragma once

#include "document/AcrobatAction.h"
#include "platform/mfc/Mfc.h"

// Appends to `problems`; true when the list is empty afterwards.
bool ValidateAction(CAcrobatAction* action, DWORD flags, CStringWArray& problems);
// The same into a narrow list; true when this call found no problem.
bool ValidateActionA(CAcrobatAction* action, DWORD flags, CStringArray& problems);
// True for addresses that are not http, https or ftp, and for a server answer of 200; else the message.
bool ValidateUrlOnline(CAcrobatAction* action, const CStringW& address, CStringW& message);
