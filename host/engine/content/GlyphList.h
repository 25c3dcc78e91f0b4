// Glyph names to Unicode: the Adobe Glyph List plus the uniXXXX, uXXXX[XX] and ligature naming
// conventions (f_i, T_h) that producers use for glyphs outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {
namespace content {

struct GlyphListEntry {
  const char* name;
  uint32_t code;
};

extern const GlyphListEntry kGlyphList[];
extern const size_t kGlyphListSize;

// The Unicode text of a glyph name as UTF-32; empty when the name means nothing known.
std::u32string GlyphNameToUnicode(const std::string& name);

// The Adobe Glyph List name of a code point, or empty.
std::string UnicodeToGlyphName(uint32_t code);

}  // namespace content
}  // namespace host
