// The user's own pass phrase of enciphered redaction dictionaries, for callers that give none: 24 random
// lower-case letters and digits made on first use and kept protected by the per-user data protection, as a
// binary value of the per-user registry key HKCU\Software\Zendrik\Quorvanta\TextSearch. Nothing of it is
// in the program.
#pragma once

#include "platform/mfc/Mfc.h"

// False when the phrase can be neither read nor made. A stored value that does not open (the protection
// key was replaced) is left as it is and gives false: dictionaries saved under it stay closed rather than
// a new phrase taking its place silently.
bool GetDictionaryPassPhrase(CStringW& phrase);
