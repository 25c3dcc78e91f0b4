// One run of text: bytes shown with one font and text state from one starting text matrix, and
// the geometry of its characters.
#pragma once

#include "host/engine/content/Font.h"
#include "host/engine/content/GraphicState.h"
#include "host/engine/content/Matrix.h"

#include <string>
#include <type_traits>
#include <vector>

namespace host {
namespace content {

// One character of a run placed in the space of the run's content.
struct PlacedChar {
  CharInfo info;
  size_t offset = 0;   // byte offset in the run
  Matrix textMatrix;   // text matrix before the character, in text space of the run's element
  Point origin;        // baseline origin in content space
  Point advance;       // displacement in content space
  Rect box;            // glyph box (ascent to descent, advance wide) in content space
  Point corners[4];    // the same box as a quadrilateral: bottom-left, bottom-right, top-right, top-left
};

struct TextRun {
  std::string bytes;
  TextState text;
  GraphicState graphics;
  Matrix textMatrix;  // Tm at the start of the run, in the space the element's matrix maps from

  // Characters with their boxes; ctm maps the text space (Tm's target) into content space.
  std::vector<PlacedChar> Layout(const Matrix& ctm) const;
  // The same into a caller's vector (emptied first), so that a reader of many runs reuses one.
  void Layout(const Matrix& ctm, std::vector<PlacedChar>& out) const;
  // The run's box in content space: the union of its character boxes; empty without characters.
  Rect BBox(const Matrix& ctm) const;
  // The text matrix after the run (where the next character would go).
  Matrix EndMatrix() const;
  int NumChars() const;
};

// The text matrix after showing bytes from tm in a text state (tm itself without a font).
Matrix TextAdvance(const TextState& text, const std::string& bytes, const Matrix& tm);

static_assert(std::is_nothrow_move_constructible<TextRun>::value, "runs must move when their vector grows");

}  // namespace content
}  // namespace host
