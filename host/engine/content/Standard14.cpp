#include "host/engine/content/Standard14.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace host {
namespace content {

int Standard14Font::Width(const char* glyph) const {
  // Fonts without widths look up all their codes, each time a document is read: a hash index
  // per font, built once, is several times quicker than searching the sorted table.
  using Index = std::unordered_map<std::string_view, int>;
  static const std::array<Index, 14>* const indexes = [] {
    auto* all = new std::array<Index, 14>;
    for (size_t f = 0; f < all->size(); ++f) {
      const Standard14Font& font = kStandard14Fonts[f];
      (*all)[f].reserve(font.widthCount);
      for (size_t i = 0; i < font.widthCount; ++i) (*all)[f].emplace(font.widths[i].glyph, font.widths[i].width);
    }
    return all;
  }();
  std::less<const Standard14Font*> before;
  if (!before(this, kStandard14Fonts) && before(this, kStandard14Fonts + 14)) {
    const Index& index = (*indexes)[static_cast<size_t>(this - kStandard14Fonts)];
    auto it = index.find(glyph);
    return it != index.end() ? it->second : -1;
  }
  const GlyphWidth* end = widths + widthCount;
  const GlyphWidth* it = std::lower_bound(widths, end, glyph, [](const GlyphWidth& w, const char* g) {
    return std::strcmp(w.glyph, g) < 0;
  });
  if (it != end && std::strcmp(it->glyph, glyph) == 0) return it->width;
  return -1;
}

namespace {

std::string Squeeze(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '-' && c != ',' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

const Standard14Font* FindStandard14(const std::string& baseFont) {
  std::string name = baseFont;
  // A subset prefix is six capitals and a plus sign.
  if (name.size() > 7 && name[6] == '+') name = name.substr(7);
  for (const Standard14Font& f : kStandard14Fonts) {
    if (name == f.name) return &f;
  }
  struct Alias {
    const char* squeezed;
    const char* standard;
  };
  static const Alias kAliases[] = {
      {"arial", "Helvetica"},
      {"arialmt", "Helvetica"},
      {"arialbold", "Helvetica-Bold"},
      {"arialboldmt", "Helvetica-Bold"},
      {"arialitalic", "Helvetica-Oblique"},
      {"arialitalicmt", "Helvetica-Oblique"},
      {"arialbolditalic", "Helvetica-BoldOblique"},
      {"arialbolditalicmt", "Helvetica-BoldOblique"},
      {"helvetica", "Helvetica"},
      {"helveticabold", "Helvetica-Bold"},
      {"helveticaitalic", "Helvetica-Oblique"},
      {"helveticaoblique", "Helvetica-Oblique"},
      {"helveticabolditalic", "Helvetica-BoldOblique"},
      {"helveticaboldoblique", "Helvetica-BoldOblique"},
      {"timesnewroman", "Times-Roman"},
      {"timesnewromanps", "Times-Roman"},
      {"timesnewromanpsmt", "Times-Roman"},
      {"timesroman", "Times-Roman"},
      {"timesnewromanbold", "Times-Bold"},
      {"timesnewromanpsboldmt", "Times-Bold"},
      {"timesbold", "Times-Bold"},
      {"timesnewromanitalic", "Times-Italic"},
      {"timesnewromanpsitalicmt", "Times-Italic"},
      {"timesitalic", "Times-Italic"},
      {"timesnewromanbolditalic", "Times-BoldItalic"},
      {"timesnewromanpsbolditalicmt", "Times-BoldItalic"},
      {"timesbolditalic", "Times-BoldItalic"},
      {"courier", "Courier"},
      {"couriernew", "Courier"},
      {"couriernewpsmt", "Courier"},
      {"courierbold", "Courier-Bold"},
      {"couriernewbold", "Courier-Bold"},
      {"couriernewpsboldmt", "Courier-Bold"},
      {"courieritalic", "Courier-Oblique"},
      {"courieroblique", "Courier-Oblique"},
      {"couriernewitalic", "Courier-Oblique"},
      {"couriernewpsitalicmt", "Courier-Oblique"},
      {"courierbolditalic", "Courier-BoldOblique"},
      {"courierboldoblique", "Courier-BoldOblique"},
      {"couriernewbolditalic", "Courier-BoldOblique"},
      {"couriernewpsbolditalicmt", "Courier-BoldOblique"},
      {"symbol", "Symbol"},
      {"zapfdingbats", "ZapfDingbats"},
  };
  std::string key = Squeeze(name);
  for (const Alias& a : kAliases) {
    if (key == a.squeezed) {
      for (const Standard14Font& f : kStandard14Fonts) {
        if (std::strcmp(f.name, a.standard) == 0) return &f;
      }
    }
  }
  return nullptr;
}

}  // namespace content
}  // namespace host
