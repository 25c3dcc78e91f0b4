// One word of a page as the word finder hands it out (PDWord), and the character style records
// (PDStyle) its characters refer to. Both are owned by the page's word list (PageWords).
#pragma once

#include "host/engine/content/Font.h"
#include "host/engine/content/Matrix.h"
#include "platform/hostapi/PDWordTypes.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace words {

// A quadrilateral in page space: top-left, top-right, bottom-left, bottom-right, where left is where
// the text starts and top is the ascent side of the glyphs.
struct Quad {
  content::Point tl, tr, bl, br;
};

ASFixedQuad ToFixedQuad(const Quad& q);

struct WordChar {
  char16_t units[2] = {0, 0};
  int numUnits = 1;
  Quad quad;
  uint16_t type = 0;     // WXE_CHAR_* bits
  int position = 0;      // first position in the word
  int length = 0;        // positions
  struct ::_t_PDStyle* style = nullptr;
};

}  // namespace words
}  // namespace host

struct _t_PDStyle {
  std::shared_ptr<host::content::Font> font;
  QPDFObjectHandle fontDict;
  double size = 0;  // points on the page: the font size scaled by the text and page matrices
  QPDF* document = nullptr;  // the document of the page; the font dictionary may be a direct object
};

struct _t_PDWord {
  std::vector<host::words::WordChar> chars;  // in position order
  std::u16string text;
  std::string bytes;                 // in the finder's encoding; one position per byte
  host::words::Quad quad;            // the one quad over the word
  uint16_t attr = 0;
  int pageCharOffset = 0;            // index of the first character among the page's characters
  bool unicode = true;               // bytes are UTF-16BE (else UTF-8)
  ASUns32 magic = 0x57524421;        // tells a live word from a stray pointer

  // Geometry in the word's own frame (along the text direction and across it), for line grouping.
  host::content::Point dir{1, 0}, up{0, 1};
  double start = 0, end = 0;         // along the direction
  double base = 0, low = 0, high = 0;  // across: baseline, descent side, ascent side
  double fontSize = 0;
  bool spaceAfter = false;           // white space followed it in the content
  int directionKey = 0;              // direction in whole degrees
};

namespace host {
namespace words {

// The character that a position of the word belongs to; null outside the word's positions.
inline const WordChar* CharAtPosition(const _t_PDWord& word, int position) {
  if (position < 0 || position >= static_cast<int>(word.bytes.size())) return nullptr;
  auto next = std::upper_bound(word.chars.begin(), word.chars.end(), position,
                               [](int p, const WordChar& c) { return p < c.position; });
  return next == word.chars.begin() ? nullptr : &*(next - 1);
}

}  // namespace words
}  // namespace host
