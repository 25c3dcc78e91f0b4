// UTF-8 <-> UTF-16 conversion at the Linux boundary. Invalid input (bad bytes, lone surrogates) becomes
// U+FFFD; a surrogate pair becomes one four-byte sequence and back.
#pragma once

#include "platform/win/WinExport.h"

#include <string>
#include <string_view>

QV_WINAPI std::u16string QvUtf8ToUtf16(std::string_view utf8);
QV_WINAPI std::string QvUtf16ToUtf8(std::u16string_view utf16);

// True when the text is well-formed (no bad bytes, overlong forms, surrogates; no lone surrogates).
QV_WINAPI bool QvUtf8IsValid(std::string_view utf8);
QV_WINAPI bool QvUtf16IsValid(std::u16string_view utf16);
