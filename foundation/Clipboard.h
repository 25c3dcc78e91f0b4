// Plain text in and out of the clipboard.
#pragma once

#include "platform/mfc/Mfc.h"

// True and the text when the clipboard holds Unicode or ANSI text (Unicode preferred).
bool GetClipboardTextW(CStringW& text);
// Puts the text on the clipboard as CF_TEXT; false when the clipboard cannot be opened.
bool SetClipboardText(const char* text, HWND owner);
