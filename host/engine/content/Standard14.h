// Metrics of the 14 standard fonts, which PDF readers supply when a file names them without
// embedding: advance widths by glyph name, ascent, descent and bounding box in 1/1000 em.
#pragma once

#include <cstddef>
#include <string>

namespace host {
namespace content {

struct GlyphWidth {
  const char* glyph;
  int width;
};

struct Standard14Font {
  const char* name;
  int ascent;
  int descent;
  int capHeight;
  int xHeight;
  double italicAngle;
  int bbox[4];
  int flags;  // font descriptor flags
  const GlyphWidth* widths;  // sorted by glyph name
  size_t widthCount;

  // Advance of a glyph, or -1 when the font has no such glyph.
  int Width(const char* glyph) const;
};

extern const Standard14Font kStandard14Fonts[14];

// The standard font a base font name stands for, accepting the usual aliases (Arial, TimesNewRoman,
// "Helvetica,Bold", CourierNew...) and subset prefixes; nullptr when it is none of them.
const Standard14Font* FindStandard14(const std::string& baseFont);

}  // namespace content
}  // namespace host
