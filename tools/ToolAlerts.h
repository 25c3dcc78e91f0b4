// The host's alerts as the tools ask them.
#pragma once

// The host's question alert with the buttons "Yes" and "No"; true for Yes.
bool AskYesNoAlert(const char* message);
