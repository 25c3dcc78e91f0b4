// Private data of a page: entries of the "ZENDRIK" dictionary in the page dictionary, each key's value
// the UTF-16LE code units of a text (no byte-order mark, no terminator).
#pragma once
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// False on a host exception (what was written stays).
bool SetPagePrivateString(PDPage page, const char* key, const CStringW& value);
// The key's value; false with an empty value when the page carries no such key (or on a host exception).
bool GetPagePrivateString(PDPage page, const char* key, CStringW& value);
