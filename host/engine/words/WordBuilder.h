// Assembles words from the characters a text walk shows, in content order: characters join a word
// while they follow in the same direction without white space or a gap of more than a tenth of the
// font size (glyph to glyph, whatever made the gap: character spacing, TJ adjustments, moves or
// a new show operator; evenly letter-spaced text stays whole), on the same baseline or raised or
// lowered within the line at the same size. Spacing accents drawn over a letter compose with it;
// ligature glyphs become their letters with the glyph box split evenly; a word that would pass
// 255 positions goes on in a new word.
#pragma once

#include "host/engine/content/TextRun.h"
#include "host/engine/words/PageWords.h"

#include <array>
#include <bitset>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace host {
namespace words {

class WordBuilder {
 public:
  WordBuilder(QPDF* document, PageWords& out, const WordOptions& options)
      : m_document(document), m_out(out), m_options(options) {}

  void AddRun(const content::TextRun& run, const content::Matrix& ctm);
  // Ends the last word and fills the character data of every word.
  void Finish();

 private:
  struct Char {
    char32_t cp = 0;
    Quad quad;
    double s0 = 0, s1 = 0, base = 0, low = 0, high = 0;
    double pen0 = 0, pen1 = 0;  // pen position before and after the glyph, spacing left out
    double spacing = 0;         // the character spacing after it, when it spaces letters apart
    content::Point dir, up;
    double fontSize = 0;
    _t_PDStyle* style = nullptr;
    uint16_t extraType = 0;  // ligature part
    bool invisible = false;
    bool unmapped = false;
  };

  void AddChar(const Char& c);
  // A spacing accent over the letter before it or after it: composed into one character.
  bool Compose(const Char& c);
  void AddSpace();
  void EndWord(bool continued);
  _t_PDStyle* StyleFor(const content::TextRun& run, double size);
  int EncodedLength(char32_t cp) const;
  // A character's Unicode, asked of its font once per code.
  const std::u32string& UnicodeOf(const content::Font& font, const content::CharInfo& c);

  struct FontText {
    std::array<std::u32string, 256> simple;
    std::bitset<256> known;
    std::unordered_map<uint64_t, std::u32string> composite;
  };

  QPDF* m_document;
  PageWords& m_out;
  WordOptions m_options;
  std::vector<Char> m_current;
  std::vector<content::PlacedChar> m_placed;  // the characters of the run being added
  int m_currentBytes = 0;
  int m_pageChars = 0;
  int m_currentFirstChar = 0;
  std::map<std::tuple<const content::Font*, QPDFObjGen, long long>, _t_PDStyle*> m_styles;
  std::unordered_map<const content::Font*, FontText> m_text;
};

}  // namespace words
}  // namespace host
