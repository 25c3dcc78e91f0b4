// UTF-8 <-> UTF-16 conversion at the Linux boundary. Invalid input (bad bytes, lone surrogates) becomes
// U+FFFD; a surrogate pair becomes one four-byte sequence and back.
#pragma once

#include <string>
#include <string_view>

std::u16string QvUtf8ToUtf16(std::string_view utf8);
std::string QvUtf16ToUtf8(std::u16string_view utf16);
