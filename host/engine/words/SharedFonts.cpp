#include "host/engine/words/SharedFonts.h"

#include <map>
#include <string>

namespace host {
namespace words {

namespace {

constexpr size_t kMaxShared = 256;

// The key of a font that reads the same everywhere; empty for any other font.
std::string SharedKey(QPDFObjectHandle dict) {
  if (!dict.isDictionary()) return std::string();
  QPDFObjectHandle subtype = dict.getKey("/Subtype");
  if (!subtype.isName() || (subtype.getName() != "/Type1" && subtype.getName() != "/TrueType")) return std::string();
  if (dict.hasKey("/Widths") || dict.hasKey("/ToUnicode") || dict.hasKey("/FontDescriptor")) return std::string();
  QPDFObjectHandle encoding = dict.getKey("/Encoding");
  if (!encoding.isNull() && !encoding.isName() && !encoding.isDictionary()) return std::string();
  if (encoding.isDictionary()) {
    for (const std::string& key : encoding.getKeys()) {
      if (key != "/Type" && key != "/BaseEncoding" && key != "/Differences") return std::string();
    }
    QPDFObjectHandle differences = encoding.getKey("/Differences");
    if (!differences.isNull() && !differences.isArray()) return std::string();
    if (differences.isArray() && differences.getArrayNItems() > 512) return std::string();
  }
  std::string key = subtype.getName() + dict.getKey("/BaseFont").unparseResolved() + encoding.unparseResolved();
  return key;
}

}  // namespace

std::shared_ptr<content::Font> FontFor(QPDFObjectHandle dict, content::FontCache& documentFonts) {
  if (dict.isIndirect()) {
    auto it = documentFonts.fonts.find(dict.getObjGen());
    if (it != documentFonts.fonts.end()) return it->second;
  }
  static auto* shared = new std::map<std::string, std::shared_ptr<content::Font>>;
  std::string key = SharedKey(dict);
  std::shared_ptr<content::Font> font;
  if (!key.empty()) {
    auto it = shared->find(key);
    if (it != shared->end()) font = it->second;
  }
  if (!font) {
    font = content::Font::Load(dict);
    if (!key.empty()) {
      // Glyph names are read lazily from the dictionary: read them now, while it is alive.
      font->GlyphName(0);
      if (shared->size() >= kMaxShared) shared->clear();
      shared->emplace(key, font);
    }
  }
  if (dict.isIndirect()) documentFonts.fonts[dict.getObjGen()] = font;
  return font;
}

}  // namespace words
}  // namespace host
