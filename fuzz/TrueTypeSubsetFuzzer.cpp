// Fuzz target: the TrueType subsetter. The first bytes choose the glyphs to keep, the rest is the
// font program; a subset that comes out must be a font FreeType opens.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/engine/content/TrueTypeSubset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const size_t count = data[0] % 16;
  std::set<uint16_t> glyphs;
  size_t pos = 1;
  for (size_t i = 0; i < count && pos + 1 < size; ++i, pos += 2) glyphs.insert(static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]));
  const std::string font(reinterpret_cast<const char*>(data + pos), size - pos);
  const std::string subset = host::content::SubsetTrueType(font, glyphs);
  if (subset.empty()) return 0;
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) std::abort();
    return l;
  }();
  // The input opened, so its subset must too.
  FT_Face original = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), static_cast<FT_Long>(font.size()), 0, &original) != 0) {
    return 0;
  }
  FT_Done_Face(original);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(subset.data()), static_cast<FT_Long>(subset.size()), 0, &face) != 0) {
    std::fprintf(stderr, "the subset of a font FreeType opens does not open\n");
    std::abort();
  }
  for (uint16_t g : glyphs) FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE);
  FT_Done_Face(face);
  return 0;
}
