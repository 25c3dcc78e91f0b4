// A font as content reads it: how text bytes split into character codes, each code's advance,
// its Unicode text, and the vertical extent of its glyph box. Shared by the content model's run
// and character boxes and by the word finder, so that both measure text alike.
#pragma once

#include "host/engine/content/Matrix.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {
namespace content {

class CMap;
class FontEmbedding;
struct Standard14Font;

struct CharInfo {
  uint32_t code = 0;
  int length = 1;          // bytes of the code
  uint32_t cid = 0;        // the CID for composite fonts, the code for simple ones
  double width = 0;        // horizontal advance in text space per unit font size (w0 / 1000)
  double vertAdvance = 0;  // vertical advance (w1y / 1000, negative downwards) in vertical mode
  double vx = 0, vy = 0;   // position vector of vertical mode (/1000)
  bool wordSpace = false;  // a single-byte code 32, which takes word spacing
};

class Font {
 public:
  // Reads a font dictionary. Never throws for a malformed font: missing parts fall back to
  // defaults (standard-14 metrics by name, StandardEncoding, zero widths).
  static std::shared_ptr<Font> Load(QPDFObjectHandle dict);
  // A cache per font object, so that every run of a page shares one Font.
  static std::shared_ptr<Font> Cached(QPDFObjectHandle dict, std::map<QPDFObjGen, std::shared_ptr<Font>>& cache);

  // The next character of a string at pos; returns the number of bytes read (0 at the end).
  int Next(const std::string& bytes, size_t pos, CharInfo& out) const;
  // For a simple font, the width that Next gives a one-byte code, without decoding a string.
  double SimpleWidth(uint8_t code) const {
    double w = m_hasWidth[code] ? m_widths[code] : m_missingWidth;
    return m_type3 ? w * m_fontMatrix.a : w / 1000.0;
  }
  // Characters of a string.
  std::vector<CharInfo> Decode(const std::string& bytes) const;
  // Unicode of one character (UTF-32; empty when unknown).
  std::u32string Unicode(const CharInfo& c) const;
  std::u32string UnicodeOf(const std::string& bytes) const;

  QPDFObjectHandle Dict() const { return m_dict; }
  const std::string& Subtype() const { return m_subtype; }
  const std::string& BaseFont() const { return m_baseFont; }  // as stored, subset prefix kept
  const std::string& EncodingName() const { return m_encodingName; }
  bool Composite() const { return m_composite; }
  bool Vertical() const { return m_vertical; }
  bool Embedded() const { return m_embedded; }
  bool Symbolic() const { return m_symbolic; }
  // Text-space box extents per unit font size: glyph boxes run from descent to ascent.
  double Ascent() const { return m_ascent; }
  double Descent() const { return m_descent; }
  // Glyph space to text space (Type 3 fonts; 1/1000 for the others).
  const Matrix& FontMatrix() const { return m_fontMatrix; }
  // The glyph name of a code in a simple font; empty when none.
  std::string GlyphName(uint32_t code) const;
  const CMap* Encoding() const { return m_cmap.get(); }
  const std::string& Ordering() const { return m_ordering; }
  // For fonts this program creates: the font program still to be embedded as text uses it.
  FontEmbedding* Embedding() const { return m_embedding.get(); }

 private:
  friend class FontFactory;
  void LoadSimple();
  void LoadComposite();
  void LoadDescriptor(QPDFObjectHandle desc);
  void LoadBuiltinEncoding(QPDFObjectHandle desc) const;
  void BuildGlyphs() const;
  void ReadNumberedNames() const;
  struct StandardWidths {
    std::array<double, 256> widths{};
    std::array<bool, 256> hasWidth{};
  };
  const StandardWidths* SharedStandardWidths() const;
  void EnsureGlyphs() const { std::call_once(m_glyphsOnce, [this] { BuildGlyphs(); }); }

  QPDFObjectHandle m_dict;
  std::string m_subtype;
  std::string m_baseFont;
  std::string m_encodingName;
  std::string m_ordering;
  bool m_composite = false;
  bool m_type3 = false;
  bool m_vertical = false;
  bool m_embedded = false;
  bool m_symbolic = false;
  double m_ascent = 0.75;
  double m_descent = -0.25;
  Matrix m_fontMatrix{0.001, 0, 0, 0.001, 0, 0};
  const Standard14Font* m_std = nullptr;

  // Simple fonts. Glyph names and the ToUnicode map are read when first needed: laying out
  // content needs only the widths.
  mutable std::once_flag m_glyphsOnce;
  mutable std::unique_ptr<std::array<std::string, 256>> m_glyphs;  // made by BuildGlyphs
  // Glyph names that are numbers (a98, g3, cid123): numbers as Unicode values when every name of the
  // Differences is one, read as hexadecimal when some are (Axx).
  mutable std::once_flag m_numberedOnce;
  mutable bool m_numericNames = false;
  mutable bool m_hexNames = false;
  const char* const* m_baseEncoding = nullptr;
  bool m_builtinEncoding = false;  // take the base encoding from the embedded font program
  QPDFObjectHandle m_descriptor;
  QPDFObjectHandle m_differences;
  std::array<double, 256> m_widths{};  // in glyph space units
  std::array<bool, 256> m_hasWidth{};
  double m_missingWidth = 0;

  // Composite fonts.
  std::shared_ptr<CMap> m_cmap;
  std::shared_ptr<const std::vector<uint32_t>> m_cidToUnicode;
  double m_defaultWidth = 1000;
  std::map<uint32_t, double> m_cidWidths;
  double m_dw2Vy = 880, m_dw2W1 = -1000;
  std::map<uint32_t, std::array<double, 3>> m_cidVMetrics;  // w1y, vx, vy

  mutable std::once_flag m_toUnicodeOnce;
  mutable std::shared_ptr<CMap> m_toUnicode;
  QPDFObjectHandle m_toUnicodeStream;
  std::shared_ptr<FontEmbedding> m_embedding;
};

}  // namespace content
}  // namespace host
