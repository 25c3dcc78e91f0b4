#include "host/engine/words/WordBuilder.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace host {
namespace words {

namespace {

using content::Matrix;
using content::PlacedChar;
using content::Point;

constexpr int kMaxPositions = 255;
constexpr double kWordGap = 0.1;        // of the font size: a wider gap starts a new word
constexpr double kBackwardGap = 0.3;    // of the font size: text that steps back this far starts one
constexpr double kBaselineShift = 0.5;  // points: baselines closer than this are one baseline
constexpr double kLineShift = 0.5;      // of the font size: a glyph raised or lowered less is on the line
constexpr double kSameSize = 0.05;      // of the font size: sizes closer than this are one size
// Letters set apart evenly by character spacing stay one word while the spacing is below this
// (of the font size), with 30% to spare for glyphs that round their advances.
constexpr double kLetterSpacing = 0.4;
constexpr double kLetterSpacingSlack = 1.3;
// A spacing accent composes with a letter when their middles are apart by less than this (of the
// letter's width) and their baselines by less than this (of the letter's height).
constexpr double kAccentMiddle = 0.3;
constexpr double kAccentBase = 0.4;
// A glyph drawn again less than this far from where it was drawn (of the font size, along and
// across the line) is the same character.
constexpr double kDuplicateShift = 0.1;
constexpr double kDuplicateRise = 0.2;

double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
Point Lerp(const Point& a, const Point& b, double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Point Unit(double x, double y) {
  double len = std::hypot(x, y);
  if (!(len > 1e-12) || !std::isfinite(len)) return Point{1, 0};
  return Point{x / len, y / len};
}

bool IsWhite(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return true;
  return cp == 0x20 || cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000 || cp == 0x2028 || cp == 0x2029;
}

// Letters of the ligatures in the Alphabetic Presentation Forms block.
const char* LigatureLetters(char32_t cp) {
  switch (cp) {
    case 0xFB00: return "ff";
    case 0xFB01: return "fi";
    case 0xFB02: return "fl";
    case 0xFB03: return "ffi";
    case 0xFB04: return "ffl";
    case 0xFB05: return "st";
    case 0xFB06: return "st";
    default: return nullptr;
  }
}

// The combining mark of a spacing accent that is drawn as a glyph of its own over a letter.
char32_t CombiningOf(char32_t cp) {
  switch (cp) {
    case 0x0060: return 0x0300;  // grave
    case 0x00A8: return 0x0308;  // dieresis
    case 0x00AF: return 0x0304;  // macron
    case 0x00B4: return 0x0301;  // acute
    case 0x00B8: return 0x0327;  // cedilla
    case 0x02C6: return 0x0302;  // circumflex
    case 0x02C7: return 0x030C;  // caron
    case 0x02D8: return 0x0306;  // breve
    case 0x02D9: return 0x0307;  // dot above
    case 0x02DA: return 0x030A;  // ring
    case 0x02DC: return 0x0303;  // tilde
    case 0x02DD: return 0x030B;  // double acute
    default: return 0;
  }
}

// A letter with a combining mark as one character; 0 when Unicode has none.
char32_t Composed(char32_t letter, char32_t mark) {
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (!nfc) return 0;
  UChar32 c = nfc->composePair(static_cast<UChar32>(letter), static_cast<UChar32>(mark));
  return c > 0 ? static_cast<char32_t>(c) : 0;
}

bool IsScalar(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

uint16_t CharType(char32_t cp) {
  UChar32 c = static_cast<UChar32>(cp);
  uint16_t type = 0;
  // Only one-unit characters: a reader skipping an ignorable one steps over one unit of the text.
  if (cp <= 0xFFFF && u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return WXE_CHAR_IGNORABLE;
  if (u_isalpha(c)) type |= WXE_CHAR_LETTER;
  if (u_isdigit(c)) type |= WXE_CHAR_DIGIT;
  if (u_ispunct(c)) type |= WXE_CHAR_PUNCT;
  if (u_isupper(c)) type |= WXE_CHAR_UPPER;
  if (cp == '-' || cp == 0x2010 || cp == 0x2011) type |= WXE_CHAR_HYPHEN;
  if (cp > 0xFFFF) type |= WXE_CHAR_MULTI;
  return type;
}

}  // namespace

ASFixedQuad ToFixedQuad(const Quad& q) {
  auto fx = [](double v) -> ASFixed {
    double f = std::round(v * 65536.0);
    if (!(f > -2147483647.0)) return -2147483647;
    if (f > 2147483647.0) return 2147483647;
    return static_cast<ASFixed>(f);
  };
  ASFixedQuad out;
  out.tl = ASFixedPoint{fx(q.tl.x), fx(q.tl.y)};
  out.tr = ASFixedPoint{fx(q.tr.x), fx(q.tr.y)};
  out.bl = ASFixedPoint{fx(q.bl.x), fx(q.bl.y)};
  out.br = ASFixedPoint{fx(q.br.x), fx(q.br.y)};
  return out;
}

_t_PDStyle* WordBuilder::StyleFor(const content::TextRun& run, double size) {
  QPDFObjectHandle dict = run.text.fontRes.object;
  auto key = std::make_tuple(run.text.font.get(), dict.isIndirect() ? dict.getObjGen() : QPDFObjGen(), std::llround(std::min(size, 1e9) * 1000.0));
  auto it = m_styles.find(key);
  if (it != m_styles.end()) return it->second;
  m_out.styles.emplace_back();
  _t_PDStyle* s = &m_out.styles.back();
  s->font = run.text.font;
  s->fontDict = dict;
  s->size = size;
  s->document = m_document;
  m_styles.emplace(key, s);
  return s;
}

int WordBuilder::EncodedLength(char32_t cp) const {
  if (m_options.unicode) return cp > 0xFFFF ? 4 : 2;
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

const std::u32string& WordBuilder::UnicodeOf(const content::Font& font, const content::CharInfo& c) {
  FontText& cache = m_text[&font];
  if (!font.Composite() && c.length == 1 && c.code < 256) {
    if (!cache.known.test(c.code)) {
      cache.simple[c.code] = font.Unicode(c);
      cache.known.set(c.code);
    }
    return cache.simple[c.code];
  }
  uint64_t key = static_cast<uint64_t>(c.code) << 3 | static_cast<uint64_t>(c.length & 7);
  auto it = cache.composite.find(key);
  if (it == cache.composite.end()) it = cache.composite.emplace(key, font.Unicode(c)).first;
  return it->second;
}

void WordBuilder::AddRun(const content::TextRun& run, const Matrix& ctm) {
  if (!run.text.font) return;
  const content::Font& font = *run.text.font;
  std::vector<PlacedChar>& placed = m_placed;
  run.Layout(ctm, placed);
  if (placed.empty()) return;
  const Matrix full = run.textMatrix.Then(ctm);
  // The text direction and the ascent side, from the text space axes on the page.
  Point dir, up;
  if (font.Vertical()) {
    dir = Unit(-full.c, -full.d);
    up = Point{-dir.y, dir.x};
  } else {
    dir = Unit(full.a, full.b);
    up = Point{-dir.y, dir.x};
    if (Dot(up, Point{full.c, full.d}) * run.text.fontSize < 0) up = Point{-up.x, -up.y};
  }
  double size = std::fabs(run.text.fontSize) * std::hypot(full.c, full.d);
  if (font.Vertical()) size = std::fabs(run.text.fontSize) * std::hypot(full.a, full.b);
  _t_PDStyle* style = StyleFor(run, size);
  const bool invisible = run.text.renderMode == 3;
  // Spacing after a glyph, along the text direction: spacing puts a gap between glyphs as any
  // move does. Positive character spacing sets letters apart evenly.
  const double th = run.text.horizScale / 100.0;
  auto along = [&](double amount) {
    const double tx = font.Vertical() ? 0 : amount * th, ty = font.Vertical() ? amount : 0;
    return Dot(Point{full.a * tx + full.c * ty, full.b * tx + full.d * ty}, dir);
  };
  const double charSpacing = along(run.text.charSpacing);
  const double wordSpacing = along(run.text.wordSpacing);
  // Spacing is letter spacing in strings of three glyphs or more; in shorter ones (the last letter
  // of a word and the first of the next, as Ghostscript and groff write them) it is a word gap.
  const double letterSpacing = charSpacing > 0 && placed.size() >= 3 ? charSpacing : 0;

  for (const PlacedChar& pc : placed) {
    std::u32string text = UnicodeOf(font, pc.info);
    bool unmapped = false;
    for (char32_t& cp : text) {
      if (!IsScalar(cp)) {
        cp = 0xFFFD;
        unmapped = true;
      }
    }
    if (text.empty()) {
      if (pc.info.wordSpace) {
        AddSpace();
        ++m_pageChars;
        continue;
      }
      text.assign(1, static_cast<char32_t>(0xFFFD));
      unmapped = true;
    }
    uint16_t extra = 0;
    if (m_options.expandLigatures && text.size() == 1) {
      if (const char* letters = LigatureLetters(text[0])) {
        text.clear();
        for (const char* p = letters; *p; ++p) text += static_cast<char32_t>(*p);
      }
    }
    if (text.size() > 1) extra = WXE_CHAR_LIGATURE;
    // Glyph corners: bottom-left, bottom-right, top-right, top-left.
    const Point& bl = pc.corners[0];
    const Point& br = pc.corners[1];
    const Point& tr = pc.corners[2];
    const Point& tl = pc.corners[3];
    const double n = static_cast<double>(text.size());
    const double base = Dot(pc.origin, up);
    const double penStart = Dot(pc.origin, dir);
    const double penEnd = penStart + Dot(pc.advance, dir) - charSpacing - (pc.info.wordSpace ? wordSpacing : 0.0);
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t cp = text[i];
      if (IsWhite(cp)) {
        AddSpace();
        continue;
      }
      Char c;
      c.cp = cp;
      double t0 = static_cast<double>(i) / n, t1 = static_cast<double>(i + 1) / n;
      c.quad.bl = Lerp(bl, br, t0);
      c.quad.br = Lerp(bl, br, t1);
      c.quad.tl = Lerp(tl, tr, t0);
      c.quad.tr = Lerp(tl, tr, t1);
      const Point* corners[4] = {&c.quad.bl, &c.quad.br, &c.quad.tr, &c.quad.tl};
      c.s0 = c.s1 = Dot(*corners[0], dir);
      c.low = c.high = Dot(*corners[0], up);
      for (const Point* p : corners) {
        double s = Dot(*p, dir), v = Dot(*p, up);
        c.s0 = std::min(c.s0, s);
        c.s1 = std::max(c.s1, s);
        c.low = std::min(c.low, v);
        c.high = std::max(c.high, v);
      }
      c.pen0 = i == 0 ? penStart : c.s0;
      c.pen1 = i + 1 == text.size() ? penEnd : c.s1;
      c.spacing = i + 1 == text.size() ? letterSpacing : 0.0;
      c.base = base;
      c.dir = dir;
      c.up = up;
      c.fontSize = size;
      c.style = style;
      c.extraType = extra;
      c.invisible = invisible;
      c.unmapped = unmapped;
      AddChar(c);
    }
    ++m_pageChars;
  }
}

void WordBuilder::AddSpace() {
  if (!m_current.empty()) {
    EndWord(false);
    m_out.contentOrder.back()->spaceAfter = true;
  }
}

bool WordBuilder::Compose(const Char& c) {
  if (m_current.empty()) return false;
  Char& p = m_current.back();
  const Char* letter = &p;
  const Char* accent = &c;
  char32_t mark = CombiningOf(c.cp);
  if (!mark || !u_isalnum(static_cast<UChar32>(p.cp))) {
    // The accent drawn first, the letter under it after.
    mark = CombiningOf(p.cp);
    if (!mark || !u_isalnum(static_cast<UChar32>(c.cp))) return false;
    letter = &c;
    accent = &p;
  }
  if (Dot(p.dir, c.dir) <= 0.996) return false;
  const double width = letter->s1 - letter->s0;
  const double apart = std::fabs((accent->s0 + accent->s1) / 2 - (letter->s0 + letter->s1) / 2);
  if (!(apart < kAccentMiddle * width) || !(std::fabs(accent->base - letter->base) < kAccentBase * (letter->high - letter->low))) {
    return false;
  }
  // The letter keeps its box: the accent's sits above it.
  Char composed = *letter;
  Char markChar = *accent;
  markChar.cp = mark;
  markChar.pen0 = markChar.pen1 = letter->pen1;
  m_currentBytes -= EncodedLength(p.cp);
  if (char32_t single = Composed(letter->cp, mark)) {
    composed.cp = single;
    p = composed;
    m_currentBytes += EncodedLength(p.cp);
    return true;
  }
  p = composed;
  m_currentBytes += EncodedLength(p.cp);
  m_current.push_back(markChar);
  m_currentBytes += EncodedLength(mark);
  return true;
}

void WordBuilder::AddChar(const Char& c) {
  if (Compose(c)) return;
  if (!m_current.empty()) {
    const Char& p = m_current.back();
    // The same glyph drawn again where it was (fake bold by overstriking, as groff draws bold):
    // one character.
    if (c.cp == p.cp && std::fabs(c.pen0 - p.pen0) < kDuplicateShift * p.fontSize &&
        std::fabs(c.base - p.base) < kDuplicateRise * p.fontSize && Dot(p.dir, c.dir) > 0.996) {
      return;
    }
    double fs = std::max(p.fontSize, 1e-6);
    bool sameDirection = Dot(p.dir, c.dir) > 0.996;  // within 5 degrees
    // Measured from glyph to glyph: character spacing is a gap as any other, unless it spaces
    // letters evenly apart.
    double gap = c.pen0 - p.pen1;
    double allowed = kWordGap * fs;
    if (p.spacing > 0) allowed = std::max(allowed, std::min(kLetterSpacingSlack * p.spacing, kLetterSpacing * fs));
    // A glyph raised or lowered within the line at the same size is part of the word (a logo, an
    // operator's star); at another size it is a word of its own (an index, a footnote mark).
    const double shift = std::fabs(c.base - p.base);
    const bool sameSize = std::fabs(c.fontSize - p.fontSize) <= kSameSize * std::max(c.fontSize, p.fontSize);
    const bool overlaps = std::min(p.high, c.high) > std::max(p.low, c.low);
    const bool onLine = shift <= kBaselineShift || (shift < kLineShift * fs && sameSize && overlaps);
    bool follows = sameDirection && onLine && gap <= allowed && gap >= -kBackwardGap * fs;
    if (!follows) {
      EndWord(false);
    } else if (m_currentBytes + EncodedLength(c.cp) > kMaxPositions) {
      EndWord(true);
    }
  }
  if (m_current.empty()) m_currentFirstChar = m_pageChars;
  m_current.push_back(c);
  m_currentBytes += EncodedLength(c.cp);
}

void WordBuilder::EndWord(bool continued) {
  if (m_current.empty()) return;
  _t_PDWord& w = m_out.words.Add();
  m_out.contentOrder.push_back(&w);
  w.chars.reserve(m_current.size());
  w.unicode = m_options.unicode;
  w.pageCharOffset = m_currentFirstChar;
  const Char& first = m_current.front();
  w.dir = first.dir;
  w.up = first.up;
  w.start = first.s0;
  w.end = first.s1;
  w.low = first.low;
  w.high = first.high;
  w.base = first.base;
  w.directionKey = static_cast<int>(std::lround(std::atan2(first.dir.y, first.dir.x) * 180.0 / M_PI));
  if (w.directionKey <= -180) w.directionKey += 360;
  bool anyLetter = false, upper = false, lower = false, digit = false, other = false, ligature = false;
  bool invisible = false, unmapped = false;
  for (const Char& c : m_current) {
    w.start = std::min(w.start, c.s0);
    w.end = std::max(w.end, c.s1);
    w.low = std::min(w.low, c.low);
    w.high = std::max(w.high, c.high);
    w.fontSize = std::max(w.fontSize, c.fontSize);
    host::words::WordChar wc;
    wc.quad = c.quad;
    wc.style = c.style;
    wc.type = static_cast<uint16_t>(CharType(c.cp) | c.extraType);
    wc.position = static_cast<int>(w.bytes.size());
    if (c.cp > 0xFFFF) {
      char32_t v = c.cp - 0x10000;
      wc.units[0] = static_cast<char16_t>(0xD800 + (v >> 10));
      wc.units[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      wc.numUnits = 2;
    } else {
      wc.units[0] = static_cast<char16_t>(c.cp);
    }
    for (int u = 0; u < wc.numUnits; ++u) w.text += wc.units[u];
    if (m_options.unicode) {
      for (int u = 0; u < wc.numUnits; ++u) {
        w.bytes += static_cast<char>(wc.units[u] >> 8);
        w.bytes += static_cast<char>(wc.units[u] & 0xFF);
      }
    } else {
      uint32_t cp = c.cp;
      if (cp < 0x80) {
        w.bytes += static_cast<char>(cp);
      } else if (cp < 0x800) {
        w.bytes += static_cast<char>(0xC0 | (cp >> 6));
        w.bytes += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        w.bytes += static_cast<char>(0xE0 | (cp >> 12));
        w.bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        w.bytes += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        w.bytes += static_cast<char>(0xF0 | (cp >> 18));
        w.bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        w.bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        w.bytes += static_cast<char>(0x80 | (cp & 0x3F));
      }
      if (cp >= 0x80) wc.type |= WXE_CHAR_MULTI;
    }
    wc.length = static_cast<int>(w.bytes.size()) - wc.position;
    if (wc.type & WXE_CHAR_LETTER) {
      anyLetter = true;
      if (u_isupper(static_cast<UChar32>(c.cp))) upper = true;
      if (u_islower(static_cast<UChar32>(c.cp))) lower = true;
    } else if (wc.type & WXE_CHAR_DIGIT) {
      digit = true;
    } else {
      other = true;
    }
    ligature = ligature || (wc.type & WXE_CHAR_LIGATURE);
    invisible = invisible || c.invisible;
    unmapped = unmapped || c.unmapped;
    w.chars.push_back(wc);
  }
  uint16_t attr = 0;
  if (other) attr |= WXE_HAS_NONALPHANUM;
  if (anyLetter) attr |= WXE_HAS_LETTER;
  if (upper) attr |= WXE_HAS_UPPERCASE;
  if (lower) attr |= WXE_HAS_LOWERCASE;
  if (digit) attr |= WXE_HAS_DIGIT;
  if (unmapped) attr |= WXE_HAS_UNMAPPED;
  if (w.chars.front().type & WXE_CHAR_PUNCT) attr |= WXE_HAS_LEADING_PUNC;
  if (w.chars.back().type & WXE_CHAR_PUNCT) attr |= WXE_HAS_TRAILING_PUNC;
  if (ligature) attr |= WXE_HAS_LIGATURE;
  if (w.directionKey != 0) attr |= WXE_ROTATED;
  if (invisible) attr |= WXE_INVISIBLE;
  if (continued) attr |= WXE_CONTINUED;
  w.attr = attr;
  // Matrices that overflow give no position: such words sort as if at the origin.
  for (double* v : {&w.start, &w.end, &w.base, &w.low, &w.high, &w.fontSize}) {
    if (!std::isfinite(*v)) *v = 0;
  }
  // One quad over the word, in its own frame.
  auto at = [&](double s, double v) { return Point{s * w.dir.x + v * w.up.x, s * w.dir.y + v * w.up.y}; };
  w.quad.tl = at(w.start, w.high);
  w.quad.tr = at(w.end, w.high);
  w.quad.bl = at(w.start, w.low);
  w.quad.br = at(w.end, w.low);
  m_current.clear();
  m_currentBytes = 0;
}

void WordBuilder::Finish() { EndWord(false); }

}  // namespace words
}  // namespace host
