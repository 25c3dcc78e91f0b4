// The gate before the menu commands that process documents: refuses hosts before version 9 and editions
// without batch sequences, and shows a notice (then goes on) when the host runs in Protected Mode.
#pragma once

bool VerifyHostForCommand();
// A probe write under the application's registry key fails in Protected Mode; true also without an
// application object.
bool IsHostInProtectedMode();
