// Fonts this program creates for new text: the standard 14 fonts by name, and system fonts
// embedded as Identity-H composite fonts (CIDFontType2) whose CIDs are the UTF-16 code units of
// the text. The font program is subset to the glyphs that written text uses, when it is written.
#pragma once

#include "host/engine/content/Font.h"
#include "host/engine/content/SystemFonts.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace host {
namespace content {

class FontEmbedding {
 public:
  // Advance of a CID (a Unicode value) in 1/1000 em; 0 for characters the font lacks.
  double Width(uint32_t cid) const;
  bool HasChar(uint32_t cid) const { return m_gids.count(cid) != 0; }
  // Records the characters of text written with the font.
  void Use(const std::string& bytes);
  // Writes the subset font program, widths, CID-to-glyph map and ToUnicode map for everything
  // used so far. Idempotent; later calls take in later use.
  void Finish();

 private:
  friend class FontFactory;
  QPDF* m_qpdf = nullptr;
  QPDFObjectHandle m_type0, m_cidFont, m_descriptor;
  std::string m_program;
  std::map<uint32_t, uint16_t> m_gids;      // Unicode -> glyph id
  std::map<uint16_t, double> m_advances;    // glyph id -> 1/1000 em
  std::set<uint32_t> m_used;
  std::set<uint32_t> m_finished;
};

class FontFactory {
 public:
  // A standard-14 font (also accepting aliases such as Arial); nullptr for other names. The
  // encoding is a named single-byte encoding, or empty for the font's own.
  static std::shared_ptr<Font> CreateStandard14(QPDF& qpdf, const std::string& name, const std::string& encoding);
  // An embedded Identity-H font from an installed TrueType font; nullptr when it cannot be read.
  static std::shared_ptr<Font> CreateFromSystemFont(QPDF& qpdf, const SystemFontInfo& info);
  // UTF-16BE bytes for text in a created system font.
  static std::string EncodeUtf16(const std::u32string& text);
};

}  // namespace content
}  // namespace host
