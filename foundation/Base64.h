// Base64 with the standard alphabet (RFC 4648) and "=" padding. Decoding is lenient: every character
// outside the alphabet ("=", blanks and line breaks included) is skipped wherever it stands.
// The buffer operations take the output capacity in *outLength and give the length written; an output
// that does not fit gives false and writes nothing.
#pragma once

#include "platform/mfc/Mfc.h"

// Encoding flags.
#define BASE64_NO_PADDING 0x1
#define BASE64_NO_LINE_BREAKS 0x2  // otherwise CR LF after every 76 characters, none after the last line

bool Base64Decode(const char* text, int length, BYTE* out, int* outLength);
// The output capacity that decoding `textLength` characters needs.
int Base64DecodedSize(int textLength);
bool Base64Encode(const BYTE* bytes, int count, char* out, int* outLength, DWORD flags);
// A capacity that always holds the encoded text (without a terminating zero).
int Base64EncodedSize(int count, DWORD flags);
// 0-63, or -1 outside the alphabet.
int Base64CharValue(char c);

// The UTF-16 little-endian bytes of the text (two per character), encoded without line breaks, and back
// (up to the first zero unit).
void Base64EncodeText(const CStringW& text, CString& out);
bool Base64DecodeToText(const char* text, CStringW& out);

// Byte arrays and base64 text as the XML forms store them: decoding empties the bytes first and is false
// when the text cannot be decoded; encoding uses no line breaks.
bool Base64ToByteArray(const CString& text, CByteArray& bytes);
bool Base64EncodeBytes(const CByteArray& bytes, CString& text);
