#include "host/engine/content/GlyphList.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace host {
namespace content {

namespace {

bool ParseHex(const std::string& s, size_t from, size_t len, uint32_t& out) {
  if (from + len > s.size() || len == 0) return false;
  uint32_t v = 0;
  for (size_t i = from; i < from + len; ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;  // not the convention, but written and read so
    else return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  out = v;
  return true;
}

bool Usable(uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

uint32_t Lookup(const std::string& name) {
  const GlyphListEntry* end = kGlyphList + kGlyphListSize;
  const GlyphListEntry* it = std::lower_bound(kGlyphList, end, name.c_str(), [](const GlyphListEntry& e, const char* n) {
    return std::strcmp(e.name, n) < 0;
  });
  if (it != end && name == it->name) return it->code;
  return 0;
}

std::u32string Component(const std::string& name) {
  std::u32string out;
  if (name.empty()) return out;
  if (uint32_t c = Lookup(name)) {
    out += static_cast<char32_t>(c);
    return out;
  }
  uint32_t v = 0;
  if (name.size() >= 7 && name.compare(0, 3, "uni") == 0 && (name.size() - 3) % 4 == 0) {
    for (size_t i = 3; i < name.size(); i += 4) {
      if (!ParseHex(name, i, 4, v) || !Usable(v)) return std::u32string();
      out += static_cast<char32_t>(v);
    }
    return out;
  }
  if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseHex(name, 1, name.size() - 1, v) && Usable(v)) {
    out += static_cast<char32_t>(v);
    return out;
  }
  // Names some producers give numbered glyphs: "g123", "cid123", "a65" carry no meaning, but
  // "Cdd"/"cdd" style two-digit decimal codes (TeX) are too ambiguous to guess either.
  return out;
}

}  // namespace

std::u32string GlyphNameToUnicode(const std::string& glyph) {
  // A suffix after a period is a variant ("a.sc"); components are joined by underscores.
  std::string name = glyph.substr(0, glyph.find('.'));
  if (name.empty()) return std::u32string();
  if (name.find('_') == std::string::npos) return Component(name);
  std::u32string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('_', start);
    if (end == std::string::npos) end = name.size();
    std::u32string part = Component(name.substr(start, end - start));
    if (part.empty()) return std::u32string();
    out += part;
    start = end + 1;
  }
  return out;
}

std::string UnicodeToGlyphName(uint32_t code) {
  static const std::unordered_map<uint32_t, const char*>* reverse = [] {
    auto* m = new std::unordered_map<uint32_t, const char*>();
    for (size_t i = 0; i < kGlyphListSize; ++i) {
      // Prefer the first (alphabetically) plain name; AGL holds several names for some codes.
      m->emplace(kGlyphList[i].code, kGlyphList[i].name);
    }
    return m;
  }();
  auto it = reverse->find(code);
  return it == reverse->end() ? std::string() : std::string(it->second);
}

}  // namespace content
}  // namespace host
