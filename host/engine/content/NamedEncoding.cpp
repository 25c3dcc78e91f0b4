#include "host/engine/content/NamedEncoding.h"

#include <cstdint>

#include "host/engine/content/GlyphList.h"

namespace host {
namespace content {

const char* const* FindNamedEncoding(const std::string& name) {
  for (const NamedEncodingTable& t : kNamedEncodings) {
    if (name == t.name) return t.glyphs;
  }
  return nullptr;
}

std::string ToWinAnsi(const std::u16string& text) {
  const char* const* glyphs = FindNamedEncoding("WinAnsiEncoding");
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    const std::string name = UnicodeToGlyphName(c);
    int code = -1;
    for (int k = 0; k < 256 && code < 0 && !name.empty(); ++k)
      if (glyphs[k] && name == glyphs[k]) code = k;
    if (code < 0 && c >= 0x20 && c < 0x7F) code = static_cast<int>(c);
    out.push_back(static_cast<char>(code < 0 ? '?' : code));
  }
  return out;
}

}  // namespace content
}  // namespace host
