// File names made from text that comes from documents and messages (subjects, attachment names, titles):
// one name that stays inside the folder it is joined to, whatever the text holds.
#pragma once

#include "platform/mfc/Mfc.h"

// Cleans the name as MakeValidFileNameW does (path separators, drive colons and other characters a file
// name cannot hold become "_"), cuts it to `maxLength` characters (0: no cut beyond the cleaner's 240),
// strips trailing dots and blanks, gives `fallback` for a name left empty (".", "..", dots or blanks only)
// and puts "_" before a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension).
// True when the name was already safe and is unchanged.
bool MakeSafeFileNameW(CStringW& name, int maxLength, LPCWSTR fallback);
// The name is one such component: not empty, no separator, colon or control character, no trailing dot
// or blank, not a reserved device name.
bool IsSafeFileNameW(const CStringW& name);
bool IsReservedDeviceNameW(const CStringW& name);
// The folder and a safe name joined with one backslash; false (path untouched) for a name that is not
// safe, so that nothing is written outside the folder.
bool JoinSafeFileNameW(const CStringW& folder, const CStringW& name, CStringW& path);

// The most one name in a folder can take here: 255 bytes of its UTF-8 form (Linux file systems count bytes
// where Windows counts UTF-16 units).
const int kMaxFileNameBytes = 255;
// Cuts the title between characters (a surrogate pair is one) so that title + tail (an extension such as
// ".pdf", a number before it) fits kMaxFileNameBytes; true when it was cut.
bool FitFileTitleW(CStringW& title, const CStringW& tail);
