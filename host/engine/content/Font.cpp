#include "host/engine/content/Font.h"

#include "host/engine/content/CMap.h"
#include "host/engine/content/FontFactory.h"
#include "host/engine/content/GlyphList.h"
#include "host/engine/content/NamedEncoding.h"
#include "host/engine/content/Standard14.h"

#include <qpdf/QUtil.hh>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

namespace host {
namespace content {

namespace {

std::string NameOf(QPDFObjectHandle h) { return h.isName() ? h.getName().substr(1) : std::string(); }

double Num(QPDFObjectHandle h, double fallback) { return h.isNumber() ? h.getNumericValue() : fallback; }

std::string StreamData(QPDFObjectHandle stream) {
  if (!stream.isStream()) return std::string();
  try {
    auto buf = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
  } catch (std::exception&) {
    return std::string();
  }
}

// Glyph names of the built-in encoding of an embedded Type 1 or CFF font program.
bool BuiltinEncoding(const std::string& program, std::array<std::string, 256>& glyphs) {
  static std::mutex mutex;  // one library for the process; FreeType faces are not shared
  static FT_Library library = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (!library && FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(program.data()), static_cast<FT_Long>(program.size()), 0,
                         &face) != 0) {
    return false;
  }
  bool ok = false;
  if (FT_HAS_GLYPH_NAMES(face) &&
      (FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM) == 0 || FT_Select_Charmap(face, FT_ENCODING_ADOBE_STANDARD) == 0)) {
    for (FT_ULong code = 0; code < 256; ++code) {
      FT_UInt gid = FT_Get_Char_Index(face, code);
      if (gid == 0) continue;
      char name[128] = {0};
      if (FT_Get_Glyph_Name(face, gid, name, sizeof(name)) == 0 && name[0] && std::string(name) != ".notdef") {
        glyphs.at(code) = name;
        ok = true;
      }
    }
  }
  FT_Done_Face(face);
  return ok;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsHex(char c) { return IsDigit(c) || IsHexLetter(c); }

// A glyph name that only a hexadecimal reading makes sense of: Axx or xx with a hex letter.
bool LooksHex(const std::string& n) {
  if (n.size() == 3) return IsAlpha(n[0]) && IsHex(n[1]) && IsHex(n[2]) && (IsHexLetter(n[1]) || IsHexLetter(n[2]));
  return n.size() == 2 && IsHex(n[0]) && IsHexLetter(n[1]);
}

// The number of a numbered glyph name as poppler reads them: 'Axx' or 'xx' in hexadecimal, or up
// to two letters and a decimal number ('Ann', 'ABnn', 'nn'), trailing junk other than letters and
// digits allowed.
bool NumericName(const std::string& name, bool hex, uint32_t& out) {
  size_t i = 0;
  if (hex) {
    size_t n = 0;
    while (n < name.size() && (IsAlpha(name[n]) || IsDigit(name[n]))) ++n;
    if (n == 3 && IsAlpha(name[0])) {
      i = 1;
    } else if (n != 2) {
      return false;
    }
  } else {
    while (i < 2 && i < name.size() && IsAlpha(name[i])) ++i;
  }
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < name.size() && (hex ? IsHex(name[i]) : IsDigit(name[i])); ++i, ++digits) {
    const char c = name[i];
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    if (v > 0x10FFFF) return false;
  }
  if (digits == 0) return false;
  for (; i < name.size(); ++i) {
    if (IsAlpha(name[i]) || IsDigit(name[i])) return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

// A name that numbers its glyph (g3, cid123, index45): letters, then digits.
bool NumberedName(const std::string& name) {
  size_t i = 0;
  while (i < name.size() && IsAlpha(name[i])) ++i;
  if (i == name.size()) return false;
  for (; i < name.size(); ++i) {
    if (!IsDigit(name[i])) return false;
  }
  return true;
}

// Unicode that may stand in word text: no control codes.
bool Printable(uint32_t u) {
  return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0) && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

}  // namespace

std::shared_ptr<Font> Font::Cached(QPDFObjectHandle dict, std::map<QPDFObjGen, std::shared_ptr<Font>>& cache) {
  if (!dict.isIndirect()) return Load(dict);
  auto it = cache.find(dict.getObjGen());
  if (it != cache.end()) return it->second;
  auto font = Load(dict);
  cache[dict.getObjGen()] = font;
  return font;
}

std::shared_ptr<Font> Font::Load(QPDFObjectHandle dict) {
  auto font = std::make_shared<Font>();
  font->m_dict = dict;
  if (!dict.isDictionary()) {
    font->m_std = FindStandard14("Helvetica");
    font->LoadSimple();
    return font;
  }
  font->m_subtype = NameOf(dict.getKey("/Subtype"));
  font->m_baseFont = NameOf(dict.getKey("/BaseFont"));
  font->m_type3 = font->m_subtype == "Type3";
  QPDFObjectHandle tu = dict.getKey("/ToUnicode");
  font->m_toUnicodeStream = tu;
  if (font->m_subtype == "Type0") {
    font->m_composite = true;
    font->LoadComposite();
  } else {
    font->LoadSimple();
  }
  return font;
}

void Font::LoadDescriptor(QPDFObjectHandle desc) {
  if (!desc.isDictionary()) return;
  m_embedded = desc.getKey("/FontFile").isStream() || desc.getKey("/FontFile2").isStream() ||
               desc.getKey("/FontFile3").isStream();
  QPDFObjectHandle flags = desc.getKey("/Flags");
  if (flags.isInteger()) m_symbolic = (flags.getIntValue() & 4) != 0 && (flags.getIntValue() & 32) == 0;
  double ascent = Num(desc.getKey("/Ascent"), 0) / 1000.0;
  double descent = Num(desc.getKey("/Descent"), 0) / 1000.0;
  // An Ascent or Descent of 0 means none given: the defaults stay (the font box is far taller than
  // the glyphs, and readers such as poppler do not use it for text boxes).
  if (descent > 0) descent = -descent;
  if (ascent > 0 && ascent < 3) m_ascent = ascent;
  if (descent < 0 && descent > -3) m_descent = descent;
  m_missingWidth = Num(desc.getKey("/MissingWidth"), 0);
}

void Font::LoadBuiltinEncoding(QPDFObjectHandle desc) const {
  // Called from BuildGlyphs under its once flag.
  if (!desc.isDictionary()) return;
  QPDFObjectHandle file = desc.getKey("/FontFile");
  if (!file.isStream()) {
    file = desc.getKey("/FontFile3");
    if (!file.isStream() || NameOf(file.getDict().getKey("/Subtype")) != "Type1C") return;
  }
  std::array<std::string, 256> builtin;
  if (BuiltinEncoding(StreamData(file), builtin)) *m_glyphs = builtin;
}

void Font::LoadSimple() {
  QPDFObjectHandle dict = m_dict;
  bool isDict = dict.isDictionary();
  if (!m_std) m_std = FindStandard14(m_baseFont);
  if (m_std) {
    m_ascent = m_std->ascent / 1000.0;
    m_descent = m_std->descent / 1000.0;
    m_symbolic = std::string(m_std->name) == "Symbol" || std::string(m_std->name) == "ZapfDingbats";
  } else {
    m_ascent = 0.95;
    m_descent = -0.35;
  }
  QPDFObjectHandle desc = isDict ? dict.getKey("/FontDescriptor") : QPDFObjectHandle::newNull();
  LoadDescriptor(desc);
  if (m_std && !m_embedded) {
    // A standard font drawn from the standard metrics: its descriptor's extents describe another font.
    m_ascent = m_std->ascent / 1000.0;
    m_descent = m_std->descent / 1000.0;
  }
  if (m_subtype == "Type3" && isDict) {
    QPDFObjectHandle fm = dict.getKey("/FontMatrix");
    if (fm.isArray() && fm.getArrayNItems() == 6) {
      double v[6];
      for (int i = 0; i < 6; ++i) v[i] = Num(fm.getArrayItem(i), i == 0 || i == 3 ? 0.001 : 0);
      m_fontMatrix = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    QPDFObjectHandle bbox = dict.getKey("/FontBBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
      Rect r = m_fontMatrix.Apply(Rect{Num(bbox.getArrayItem(0), 0), Num(bbox.getArrayItem(1), 0), Num(bbox.getArrayItem(2), 0),
                                       Num(bbox.getArrayItem(3), 0)});
      if (r.top > r.bottom) {
        m_ascent = r.top;
        m_descent = r.bottom;
      }
    }
  }

  // Base encoding: the one named, else the font's own.
  QPDFObjectHandle enc = isDict ? dict.getKey("/Encoding") : QPDFObjectHandle::newNull();
  if (enc.isName()) {
    m_encodingName = NameOf(enc);
    m_baseEncoding = FindNamedEncoding(m_encodingName);
  } else if (enc.isDictionary()) {
    m_encodingName = NameOf(enc.getKey("/BaseEncoding"));
    m_baseEncoding = FindNamedEncoding(m_encodingName);
    m_differences = enc.getKey("/Differences");
  }
  m_descriptor = desc;
  m_builtinEncoding = !m_baseEncoding && m_embedded && (m_subtype == "Type1" || m_subtype == "MMType1");

  // Widths.
  QPDFObjectHandle widths = isDict ? dict.getKey("/Widths") : QPDFObjectHandle::newNull();
  if (widths.isArray()) {
    long long first = isDict && dict.getKey("/FirstChar").isInteger() ? dict.getKey("/FirstChar").getIntValue() : 0;
    const std::vector<QPDFObjectHandle> items = widths.getArrayAsVector();
    for (size_t i = 0; i < items.size(); ++i) {
      long long code = first + static_cast<long long>(i);
      if (code < 0 || code > 255) continue;
      QPDFObjectHandle w = items[i];
      if (w.isNumber()) {
        m_widths.at(static_cast<size_t>(code)) = w.getNumericValue();
        m_hasWidth.at(static_cast<size_t>(code)) = true;
      }
    }
  } else if (m_std) {
    const StandardWidths* shared = nullptr;
    if (!m_differences.isArray() && !m_builtinEncoding) shared = SharedStandardWidths();
    if (shared) {
      m_widths = shared->widths;
      m_hasWidth = shared->hasWidth;
      return;
    }
    EnsureGlyphs();
    for (size_t code = 0; code < 256; ++code) {
      const std::string& glyph = (*m_glyphs)[code];
      if (glyph.empty()) continue;
      int w = m_std->Width(glyph.c_str());
      if (w >= 0) {
        m_widths[code] = w;
        m_hasWidth[code] = true;
      }
    }
  }
}

const Font::StandardWidths* Font::SharedStandardWidths() const {
  // Without Differences, the glyph names of a standard font come from one encoding table alone
  // (as BuildGlyphs picks it), so that the widths are the same for every such font: computed
  // once for the process rather than for every font of every document read.
  const char* const* table = m_baseEncoding;
  if (!table && m_subtype != "Type3") {
    const char* name = "StandardEncoding";
    if (std::string(m_std->name) == "Symbol") name = "SymbolEncoding";
    if (std::string(m_std->name) == "ZapfDingbats") name = "ZapfDingbatsEncoding";
    table = FindNamedEncoding(name);
  }
  static std::mutex mutex;
  static std::map<std::pair<const Standard14Font*, const char* const*>, std::unique_ptr<StandardWidths>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<StandardWidths>& entry = cache[{m_std, table}];
  if (!entry) {
    entry = std::make_unique<StandardWidths>();
    for (size_t code = 0; table && code < 256; ++code) {
      if (!table[code] || !table[code][0]) continue;
      int w = m_std->Width(table[code]);
      if (w >= 0) {
        entry->widths[code] = w;
        entry->hasWidth[code] = true;
      }
    }
  }
  return entry.get();
}

void Font::BuildGlyphs() const {
  if (m_composite) return;
  // Kept apart from the font: most fonts read for layout never need their glyph names.
  m_glyphs = std::make_unique<std::array<std::string, 256>>();
  std::array<std::string, 256>& glyphs = *m_glyphs;
  if (m_baseEncoding) {
    for (int i = 0; i < 256; ++i) glyphs.at(static_cast<size_t>(i)) = m_baseEncoding[i] ? m_baseEncoding[i] : "";
  } else {
    bool fromProgram = false;
    if (m_builtinEncoding) {
      LoadBuiltinEncoding(m_descriptor);
      for (const std::string& g : glyphs) fromProgram = fromProgram || !g.empty();
    }
    if (!fromProgram) {
      const char* name = "StandardEncoding";
      if (m_std && std::string(m_std->name) == "Symbol") name = "SymbolEncoding";
      if (m_std && std::string(m_std->name) == "ZapfDingbats") name = "ZapfDingbatsEncoding";
      if (m_subtype != "Type3" && !(m_subtype == "TrueType" && m_symbolic && !m_std)) {
        const char* const* table = FindNamedEncoding(name);
        for (int i = 0; i < 256; ++i) glyphs.at(static_cast<size_t>(i)) = table[i] ? table[i] : "";
      }
    }
  }
  QPDFObjectHandle differences = m_differences;
  if (differences.isArray()) {
    long long code = -1;
    for (auto& item : differences.aitems()) {
      if (item.isInteger()) {
        code = item.getIntValue();
      } else if (item.isName() && code >= 0 && code < 256) {
        glyphs.at(static_cast<size_t>(code)) = NameOf(item);
        ++code;
      }
    }
  }
}

void Font::ReadNumberedNames() const {
  // Called under its once flag, after BuildGlyphs. Numbered names (Type 3 fonts, old TeX fonts)
  // are Unicode values when every name of the Differences is one and their sequences start at
  // codes 0 to 5, as poppler reads them.
  QPDFObjectHandle differences = m_differences;
  if (!differences.isArray()) return;
  for (const std::string& g : *m_glyphs) {
    if (!g.empty() && g != ".notdef" && LooksHex(g) && GlyphNameToUnicode(g).empty()) m_hexNames = true;
  }
  bool numeric = true;
  for (auto& item : differences.aitems()) {
    uint32_t v = 0;
    if (item.isInteger()) {
      numeric = numeric && item.getIntValue() <= 5;
    } else {
      numeric = numeric && item.isName() && NumericName(NameOf(item), m_hexNames, v);
    }
  }
  m_numericNames = numeric;
}

void Font::LoadComposite() {
  QPDFObjectHandle dict = m_dict;
  m_fontMatrix = Matrix{0.001, 0, 0, 0.001, 0, 0};
  m_ascent = 0.95;
  m_descent = -0.35;
  QPDFObjectHandle enc = dict.getKey("/Encoding");
  if (enc.isName()) {
    m_encodingName = NameOf(enc);
    m_cmap = CMap::Predefined(m_encodingName);
  } else if (enc.isStream()) {
    m_cmap = CMap::Parse(StreamData(enc));
    QPDFObjectHandle use = enc.getDict().getKey("/UseCMap");
    if (use.isName()) {
      // Merging a predefined base is done by the parser for usecmap; the dictionary form names it too.
      auto combined = CMap::Parse("/" + NameOf(use) + " usecmap\n" + StreamData(enc));
      m_cmap = combined;
    }
    m_encodingName = m_cmap->Name();
  }
  if (!m_cmap) m_cmap = CMap::Identity(false);
  m_vertical = m_cmap->Vertical();

  QPDFObjectHandle descendants = dict.getKey("/DescendantFonts");
  QPDFObjectHandle cid = descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0) : descendants;
  if (!cid.isDictionary()) return;
  LoadDescriptor(cid.getKey("/FontDescriptor"));
  QPDFObjectHandle info = cid.getKey("/CIDSystemInfo");
  if (info.isDictionary() && info.getKey("/Ordering").isString()) m_ordering = info.getKey("/Ordering").getStringValue();
  if (m_ordering.empty()) m_ordering = m_cmap->Ordering();
  if (!m_ordering.empty() && m_ordering != "Identity") m_cidToUnicode = CollectionToUnicode("Adobe-" + m_ordering);

  m_defaultWidth = Num(cid.getKey("/DW"), 1000);
  QPDFObjectHandle w = cid.getKey("/W");
  if (w.isArray()) {
    int n = w.getArrayNItems();
    for (int i = 0; i + 1 < n;) {
      QPDFObjectHandle a = w.getArrayItem(i), b = w.getArrayItem(i + 1);
      if (!a.isInteger()) break;
      uint32_t first = static_cast<uint32_t>(a.getIntValue());
      if (b.isArray()) {
        int k = 0;
        for (auto& v : b.aitems()) m_cidWidths[first + static_cast<uint32_t>(k++)] = Num(v, m_defaultWidth);
        i += 2;
      } else if (i + 2 < n && b.isInteger()) {
        uint32_t last = static_cast<uint32_t>(b.getIntValue());
        double width = Num(w.getArrayItem(i + 2), m_defaultWidth);
        for (uint32_t c = first; c <= last && c - first < 65536; ++c) m_cidWidths[c] = width;
        i += 3;
      } else {
        break;
      }
    }
  }
  QPDFObjectHandle dw2 = cid.getKey("/DW2");
  if (dw2.isArray() && dw2.getArrayNItems() == 2) {
    m_dw2Vy = Num(dw2.getArrayItem(0), 880);
    m_dw2W1 = Num(dw2.getArrayItem(1), -1000);
  }
  QPDFObjectHandle w2 = cid.getKey("/W2");
  if (w2.isArray()) {
    int n = w2.getArrayNItems();
    for (int i = 0; i + 1 < n;) {
      QPDFObjectHandle a = w2.getArrayItem(i), b = w2.getArrayItem(i + 1);
      if (!a.isInteger()) break;
      uint32_t first = static_cast<uint32_t>(a.getIntValue());
      if (b.isArray()) {
        int m = b.getArrayNItems();
        for (int k = 0; k + 2 < m; k += 3) {
          m_cidVMetrics[first + static_cast<uint32_t>(k / 3)] = {Num(b.getArrayItem(k), m_dw2W1), Num(b.getArrayItem(k + 1), 0),
                                                                Num(b.getArrayItem(k + 2), m_dw2Vy)};
        }
        i += 2;
      } else if (i + 4 < n) {
        uint32_t last = static_cast<uint32_t>(Num(b, first));
        std::array<double, 3> v{Num(w2.getArrayItem(i + 2), m_dw2W1), Num(w2.getArrayItem(i + 3), 0),
                                Num(w2.getArrayItem(i + 4), m_dw2Vy)};
        for (uint32_t c = first; c <= last && c - first < 65536; ++c) m_cidVMetrics[c] = v;
        i += 5;
      } else {
        break;
      }
    }
  }
}

int Font::Next(const std::string& bytes, size_t pos, CharInfo& out) const {
  if (pos >= bytes.size()) return 0;
  out = CharInfo();
  if (!m_composite) {
    uint8_t code = static_cast<uint8_t>(bytes[pos]);
    out.code = code;
    out.cid = code;
    out.length = 1;
    out.width = SimpleWidth(code);
    out.wordSpace = code == 32;
    return 1;
  }
  uint32_t code = 0;
  int n = m_cmap->NextCode(bytes, pos, code);
  out.code = code;
  out.length = n;
  out.cid = m_cmap->Cid(code, n);
  auto it = m_cidWidths.find(out.cid);
  double w0 = it != m_cidWidths.end() ? it->second : m_defaultWidth;
  if (m_embedding) w0 = m_embedding->Width(out.cid);
  out.width = w0 / 1000.0;
  out.wordSpace = n == 1 && code == 32;
  if (m_vertical) {
    auto v = m_cidVMetrics.find(out.cid);
    if (v != m_cidVMetrics.end()) {
      out.vertAdvance = v->second[0] / 1000.0;
      out.vx = v->second[1] / 1000.0;
      out.vy = v->second[2] / 1000.0;
    } else {
      out.vertAdvance = m_dw2W1 / 1000.0;
      out.vx = w0 / 2000.0;
      out.vy = m_dw2Vy / 1000.0;
    }
  }
  return n;
}

std::vector<CharInfo> Font::Decode(const std::string& bytes) const {
  std::vector<CharInfo> out;
  size_t pos = 0;
  CharInfo c;
  while (int n = Next(bytes, pos, c)) {
    out.push_back(c);
    pos += static_cast<size_t>(n);
  }
  return out;
}

std::string Font::GlyphName(uint32_t code) const {
  if (m_composite || code > 255) return std::string();
  EnsureGlyphs();
  return (*m_glyphs)[code];
}

std::u32string Font::Unicode(const CharInfo& c) const {
  std::u32string out;
  if (m_embedding) {
    // Created fonts use Unicode values as CIDs.
    out += static_cast<char32_t>(c.cid);
    return out;
  }
  std::call_once(m_toUnicodeOnce, [this] {
    QPDFObjectHandle tu = m_toUnicodeStream;
    if (tu.isStream()) m_toUnicode = CMap::Parse(StreamData(tu));
  });
  if (m_toUnicode && m_toUnicode->Unicode(c.code, c.length, out)) return out;
  // Maps of simple fonts written with a two-byte code space (as gropdf writes them) map the
  // one-byte codes by their value.
  if (m_toUnicode && !m_composite && m_toUnicode->Unicode(c.code, 2, out)) return out;
  if (!m_composite) {
    EnsureGlyphs();
    const std::string& g = (*m_glyphs)[c.code & 0xFF];
    if (g.empty() || g == ".notdef") return out;
    out = GlyphNameToUnicode(g);
    if (!out.empty()) return out;
    // Numbered glyphs: their numbers, or else their codes, as poppler reads them, where that
    // gives a character.
    std::call_once(m_numberedOnce, [this] { ReadNumberedNames(); });
    uint32_t v = 0;
    if (!(m_numericNames && NumericName(g, m_hexNames, v))) {
      // Dingbats fonts name their glyphs a1 to a191: names of symbols, not of codes.
      if (!NumberedName(g) || m_baseFont.find("Dingbats") != std::string::npos) return out;
      v = c.code & 0xFF;
    }
    if (Printable(v)) out += static_cast<char32_t>(v);
    return out;
  }
  const std::string& enc = m_encodingName;
  if (enc.find("UCS2") != std::string::npos || enc.find("UTF16") != std::string::npos) {
    out += static_cast<char32_t>(c.code);
    return out;
  }
  if (m_cidToUnicode && c.cid < m_cidToUnicode->size() && m_cidToUnicode->at(c.cid) != 0) {
    out += static_cast<char32_t>(m_cidToUnicode->at(c.cid));
  }
  return out;
}

std::u32string Font::UnicodeOf(const std::string& bytes) const {
  std::u32string out;
  for (const CharInfo& c : Decode(bytes)) out += Unicode(c);
  return out;
}

}  // namespace content
}  // namespace host
