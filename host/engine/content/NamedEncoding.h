// The single-byte encodings that PDF names (StandardEncoding, WinAnsiEncoding, ...), as glyph
// names per code.
#pragma once

#include <string>

namespace host {
namespace content {

struct NamedEncodingTable {
  const char* name;
  const char* const* glyphs;  // 256 entries, nullptr where the code is unused
};

extern const NamedEncodingTable kNamedEncodings[7];

// The glyph names of a named encoding ("WinAnsiEncoding", "SymbolEncoding", ...); nullptr when
// the name is unknown.
const char* const* FindNamedEncoding(const std::string& name);

// The text in WinAnsiEncoding codes; "?" for what that encoding lacks.
std::string ToWinAnsi(const std::u16string& text);

}  // namespace content
}  // namespace host
