// Fonts and text of the graphics layer: faces found with fontconfig, measured and drawn with FreeType, laid
// out with the rules of GDI (cell height from the face's Windows ascent and descent, whole-pixel advances,
// no kerning, the text cell painted in the background colour in opaque mode).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinGdiInternal.h"

namespace qvgdi {

namespace {

struct Resolved {
  std::string file;
  int index = 0;
  std::string family;
  bool synthBold = false;
  bool synthItalic = false;
};

// One face at one pixel size with its GDI metrics and the advances measured so far.
struct Sized {
  FT_Face face = nullptr;
  int em = 0;
  bool bold = false;
  bool italic = false;
  bool mono = false;
  int ascent = 0;
  int descent = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int underlinePos = 0;   // below the baseline, pixels
  int underlineSize = 1;
  int strikePos = 0;      // above the baseline, pixels
  int strikeSize = 1;
  std::unordered_map<uint32_t, int> advances;
};

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return library;
}

FT_Face Face(const std::string& file, int index) {
  static auto* faces = new std::map<std::pair<std::string, int>, FT_Face>;
  auto& slot = (*faces)[{file, index}];
  if (slot == nullptr && Library() != nullptr) {
    if (FT_New_Face(Library(), file.c_str(), index, &slot) != 0) {
      slot = nullptr;
    } else if (FT_Select_Charmap(slot, FT_ENCODING_UNICODE) != 0) {
      FT_Select_Charmap(slot, FT_ENCODING_MS_SYMBOL);
    }
  }
  return slot;
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// fontconfig's choice for a family in a style, and whether that choice is the family itself or one of its
// configured stand-ins rather than the general fallback every unknown name gets.
bool Match(const std::string& family, int weight, bool italic, Resolved* out) {
  if (!QvFontconfigReady()) return false;
  auto query = [&](const std::string& name, Resolved* r, bool* embolden, bool* oblique) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddDouble(p, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (m == nullptr) return false;
    FcChar8* s = nullptr;
    bool named = false;
    if (FcPatternGetString(m, FC_FILE, 0, &s) == FcResultMatch) r->file = reinterpret_cast<char*>(s);
    FcPatternGetInteger(m, FC_INDEX, 0, &r->index);
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i) {
      if (i == 0) r->family = reinterpret_cast<char*>(s);
      named = named || SameText(reinterpret_cast<char*>(s), name);
    }
    // A face without the style asked for gets it synthesised: fontconfig says so with these two.
    FcBool bold = FcFalse;
    *embolden = FcPatternGetBool(m, FC_EMBOLDEN, 0, &bold) == FcResultMatch && bold;
    FcMatrix* matrix = nullptr;
    *oblique = FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr && matrix->xy != 0;
    FcPatternDestroy(m);
    return named;
  };
  Resolved r, fallback;
  bool embolden = false, oblique = false, unused = false;
  const bool named = query(family, &r, &embolden, &oblique);
  if (r.file.empty()) return false;
  if (!named) {
    query("QvNoSuchFace-Fallback", &fallback, &unused, &unused);
    if (fallback.file == r.file && fallback.index == r.index) return false;
  }
  r.synthBold = embolden;
  r.synthItalic = oblique;
  *out = r;
  return true;
}

// Splits "Arial Bold Italic" or "Arial, Bold" into the family and its style words.
std::string StripStyles(const std::string& face, int* weight, bool* italic) {
  std::string family = face;
  for (;;) {
    while (!family.empty() && (family.back() == ' ' || family.back() == ',')) family.pop_back();
    const size_t cut = family.find_last_of(" ,");
    if (cut == std::string::npos) break;
    const std::string word = family.substr(cut + 1);
    if (SameText(word, "Bold")) {
      *weight = std::max(*weight, static_cast<int>(FW_BOLD));
    } else if (SameText(word, "Italic") || SameText(word, "Oblique")) {
      *italic = true;
    } else if (!SameText(word, "Regular")) {
      break;
    }
    family.erase(cut);
  }
  return family;
}

Resolved Resolve(const LOGFONTA& lf) {
  static auto* cache = new std::map<std::tuple<std::string, int, bool, int>, Resolved>;
  const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(lf.lfWeight);
  bool italic = lf.lfItalic != 0;
  const auto key = std::make_tuple(face, weight, italic, static_cast<int>(lf.lfPitchAndFamily));
  auto it = cache->find(key);
  if (it != cache->end()) return it->second;
  Resolved r;
  bool found = !face.empty() && Match(face, weight, italic, &r);
  if (!found && !face.empty()) {
    const std::string family = StripStyles(face, &weight, &italic);
    found = family != face && !family.empty() && Match(family, weight, italic, &r);
  }
  if (!found) {
    // The font mapper's default faces by pitch and family.
    const int family = lf.lfPitchAndFamily & 0xF0;
    const char* fallback = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN ? "Courier New"
                           : family == FF_ROMAN                                              ? "Times New Roman"
                                                                                             : "Arial";
    if (!Match(fallback, weight, italic, &r)) Match("sans-serif", weight, italic, &r);
  }
  (*cache)[key] = r;
  return r;
}

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// The face of a logical font at its pixel size; null when no face could be opened.
Sized* SizedFor(HFONT font) {
  LOGFONTA lf{};
  if (!QvGetFontRecord(font, &lf) && !QvGetFontRecord(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &lf)) {
    return nullptr;
  }
  const Resolved r = Resolve(lf);
  if (r.file.empty()) return nullptr;
  FT_Face face = Face(r.file, r.index);
  if (face == nullptr) return nullptr;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  double winAscent = os2 != nullptr && os2->usWinAscent > 0 ? os2->usWinAscent : face->ascender;
  double winDescent = os2 != nullptr && os2->usWinAscent > 0 ? os2->usWinDescent : -face->descender;
  if (winAscent + winDescent <= 0) winAscent = upem, winDescent = 0;
  // A negative height is the character (em) height; a positive one the cell height; 0 a 16-pixel cell.
  const LONG height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  const int em = std::clamp<int>(height < 0 ? -height : Round(height * upem / (winAscent + winDescent)), 1, 16384);
  const bool mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  static auto* sized = new std::map<std::tuple<std::string, int, int, bool, bool, bool>, Sized>;
  Sized& s = (*sized)[std::make_tuple(r.file, r.index, em, r.synthBold, r.synthItalic, mono)];
  if (s.face == nullptr) {
    s.face = face;
    s.em = em;
    s.bold = r.synthBold;
    s.italic = r.synthItalic;
    s.mono = mono;
    const double scale = em / upem;
    s.ascent = Round(winAscent * scale);
    s.descent = Round(winDescent * scale);
    s.aveCharWidth = os2 != nullptr && os2->xAvgCharWidth > 0 ? Round(os2->xAvgCharWidth * scale) : Round(em / 2.0);
    s.maxCharWidth = Round((face->bbox.xMax - face->bbox.xMin) * scale);
    s.underlinePos = std::max<LONG>(1, Round(-face->underline_position * scale));
    s.underlineSize = std::max<LONG>(1, Round(face->underline_thickness * scale));
    s.strikePos = os2 != nullptr && os2->yStrikeoutPosition > 0 ? Round(os2->yStrikeoutPosition * scale)
                                                                : Round(s.ascent / 3.0);
    s.strikeSize = std::max<LONG>(1, os2 != nullptr ? Round(os2->yStrikeoutSize * scale) : s.underlineSize);
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
  return &s;
}

FT_UInt GlyphIndex(FT_Face face, uint32_t c) {
  FT_UInt g = FT_Get_Char_Index(face, c);
  // Symbol faces map their characters into the private area at U+F000.
  if (g == 0 && face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && c < 0x100) {
    g = FT_Get_Char_Index(face, 0xF000 + c);
  }
  return g;
}

bool LoadGlyph(Sized& s, uint32_t c, bool render) {
  const FT_Int32 flags = FT_LOAD_DEFAULT | (s.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(s.face, GlyphIndex(s.face, c), flags) != 0) return false;
  if (s.italic) FT_GlyphSlot_Oblique(s.face->glyph);
  if (s.bold) FT_GlyphSlot_Embolden(s.face->glyph);
  if (render && FT_Render_Glyph(s.face->glyph, s.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
    return false;
  }
  return true;
}

int Advance(Sized& s, uint32_t c) {
  auto it = s.advances.find(c);
  if (it != s.advances.end()) return it->second;
  int a = 0;
  if (LoadGlyph(s, c, false)) a = static_cast<int>((s.face->glyph->advance.x + 32) >> 6);
  s.advances[c] = a;
  return a;
}

std::u32string CodePoints(std::u16string_view w) {
  std::u32string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    const char16_t u = w[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (w[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(u >= 0xD800 && u < 0xE000 ? U'\uFFFD' : static_cast<char32_t>(u));
    }
  }
  return out;
}

// Narrow text in, as the wide units it stands for, with the bytes each unit came from (for per-byte spacing).
std::u16string Widen(LPCSTR text, int count) {
  if (text == nullptr || count <= 0) return std::u16string();
  return QvUtf8ToUtf16(std::string_view(text, static_cast<size_t>(count)));
}

int Width(Sized& s, const std::u32string& text) {
  int w = 0;
  for (char32_t c : text) w += Advance(s, c);
  return w;
}

// Draws one run with its top-left cell corner at (x, top); `clip` is the area that may change.
void DrawRun(Bitmap& b, const RECT& clip, Sized& s, const std::u32string& text, const std::vector<int>& advances,
             int x, int baseline, COLORREF color, bool underline, bool strikeOut) {
  int pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    if (LoadGlyph(s, text[i], true)) {
      const FT_GlyphSlot g = s.face->glyph;
      const FT_Bitmap& bm = g->bitmap;
      const int left = pen + g->bitmap_left;
      const int top = baseline - g->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < clip.top || y >= clip.bottom) continue;
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
          const int px = left + static_cast<int>(col);
          if (px < clip.left || px >= clip.right) continue;
          const int coverage = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                                   : src[col];
          BlendPixel(b, px, y, color, coverage);
        }
      }
    }
    pen += advances[i];
  }
  RECT line, clipped;
  if (underline) {
    line = RECT{x, baseline + s.underlinePos - s.underlineSize / 2, pen,
                baseline + s.underlinePos - s.underlineSize / 2 + s.underlineSize};
    if (Intersect(clip, line, &clipped)) FillArea(b, clipped, color);
  }
  if (strikeOut) {
    line = RECT{x, baseline - s.strikePos, pen, baseline - s.strikePos + s.strikeSize};
    if (Intersect(clip, line, &clipped)) FillArea(b, clipped, color);
  }
}

// The device context and the sized face of its font (and the font's record); null when either is missing
// (the last error says which).
Sized* FontOf(HDC hdc, Dc** dc, LOGFONTA* lf) {
  *dc = FindDc(hdc);
  if (*dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (lf != nullptr) QvGetFontRecord((*dc)->s.font, lf);
  return SizedFor((*dc)->s.font);
}

// The common text output: ExtTextOut's rules, TextOut and DrawText go through here.
BOOL Output(HDC hdc, int x, int y, UINT options, const RECT* rect, const std::u16string& units,
            const std::vector<int>* unitAdvances, bool useAlignment) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = nullptr;
  LOGFONTA lf{};
  Sized* s = FontOf(hdc, &dc, &lf);
  if (s == nullptr) return FALSE;
  const std::u32string text = CodePoints(units);
  std::vector<int> advances;
  advances.reserve(text.size());
  if (unitAdvances != nullptr) {
    // Spacing is given per unit; a surrogate pair takes the sum of its two.
    size_t u = 0;
    for (char32_t c : text) {
      int a = (*unitAdvances)[u++];
      if (c >= 0x10000) a += (*unitAdvances)[u++];
      advances.push_back(a);
    }
  } else {
    for (char32_t c : text) advances.push_back(Advance(*s, c));
  }
  int width = 0;
  for (int a : advances) width += a;
  const UINT align = useAlignment ? dc->s.align : 0;
  if (align & TA_UPDATECP) {
    x = dc->s.pos.x;
    y = dc->s.pos.y;
  }
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if (align & TA_RIGHT) {
    left = x - width;
  }
  int baseline = y + s->ascent;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    baseline = y;
  } else if (align & TA_BOTTOM) {
    baseline = y - s->descent;
  }
  if (align & TA_UPDATECP) dc->s.pos.x = (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? left : left + width;
  RECT area;
  if (!DrawableArea(*dc, &area)) return TRUE;
  Bitmap& b = *Surface(*dc);
  if (rect != nullptr && (options & ETO_OPAQUE)) {
    RECT filled;
    if (Intersect(area, *rect, &filled)) FillArea(b, filled, dc->s.bk);
  }
  if (rect != nullptr && (options & ETO_CLIPPED) && !Intersect(area, *rect, &area)) return TRUE;
  if (dc->s.bkMode == OPAQUE) {
    RECT cell{left, baseline - s->ascent, left + width, baseline + s->descent}, filled;
    if (Intersect(area, cell, &filled)) FillArea(b, filled, dc->s.bk);
  }
  DrawRun(b, area, *s, text, advances, left, baseline, dc->s.text, lf.lfUnderline != 0, lf.lfStrikeOut != 0);
  return TRUE;
}

std::vector<int> SpacingForNarrow(LPCSTR text, UINT count, const INT* dx) {
  // Narrow spacing is given per byte: a character takes the sum over its bytes, counted as one unit (or
  // two for a surrogate pair, the second taking 0).
  std::vector<int> units;
  size_t i = 0;
  while (i < count) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    int sum = 0;
    for (size_t k = 0; k < len && i + k < count; ++k) sum += dx[i + k];
    units.push_back(sum);
    if (len == 4) units.push_back(0);
    i += len;
  }
  return units;
}

// DrawText's lines: prefixes resolved, tabs expanded, lines split and wrapped.
std::vector<std::u32string> LayoutLines(Sized& s, std::u32string text, UINT format, int width) {
  if (!(format & DT_NOPREFIX)) {
    std::u32string plain;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'&' && i + 1 < text.size()) ++i;  // "&x" shows x (its underline is not drawn)
      plain.push_back(text[i]);
    }
    text = plain;
  }
  std::vector<std::u32string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::u32string one;
    for (char32_t c : text) {
      if (c != U'\r' && c != U'\n') one.push_back(c);
    }
    paragraphs.push_back(one);
  } else {
    std::u32string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\r' || text[i] == U'\n') {
        paragraphs.push_back(cur);
        cur.clear();
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      } else {
        cur.push_back(text[i]);
      }
    }
    paragraphs.push_back(cur);
  }
  if (format & DT_EXPANDTABS) {
    const int stop = std::max(1, 8 * s.aveCharWidth);
    const int space = std::max(1, Advance(s, U' '));
    for (auto& p : paragraphs) {
      std::u32string out;
      int w = 0;
      for (char32_t c : p) {
        if (c == U'\t') {
          const int next = (w / stop + 1) * stop;
          for (; w < next; w += space) out.push_back(U' ');
        } else {
          out.push_back(c);
          w += Advance(s, c);
        }
      }
      p = out;
    }
  }
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return paragraphs;
  std::vector<std::u32string> lines;
  for (const auto& p : paragraphs) {
    std::u32string line;
    size_t i = 0;
    while (i <= p.size()) {
      size_t end = p.find(U' ', i);
      if (end == std::u32string::npos) end = p.size();
      const std::u32string word = p.substr(i, end - i);
      const std::u32string joined = line.empty() ? word : line + U' ' + word;
      if (!line.empty() && Width(s, joined) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = joined;
      }
      i = end + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

int Draw(HDC hdc, const std::u16string& units, LPRECT rect, UINT format) {
  if (rect == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = nullptr;
  Sized* s = FontOf(hdc, &dc, nullptr);
  if (s == nullptr) return 0;
  const int lineHeight = s->ascent + s->descent;
  const std::vector<std::u32string> lines =
      LayoutLines(*s, CodePoints(units), format, static_cast<int>(rect->right - rect->left));
  int maxWidth = 0;
  for (const auto& l : lines) maxWidth = std::max(maxWidth, Width(*s, l));
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (format & DT_BOTTOM) {
      top = rect->bottom - lineHeight;
    }
  }
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int w = Width(*s, lines[i]);
    int x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (rect->right - rect->left - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - w;
    }
    std::u16string line;
    for (char32_t c : lines[i]) {
      if (c >= 0x10000) {
        line.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        line.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        line.push_back(static_cast<char16_t>(c));
      }
    }
    Output(hdc, x, top + lineHeight * static_cast<int>(i), options, rect, line, nullptr, false);
  }
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + lineHeight : height;
}

BOOL Extent(HDC hdc, const std::u16string& units, LPSIZE size) {
  if (size == nullptr) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = nullptr;
  Sized* s = FontOf(hdc, &dc, nullptr);
  if (s == nullptr) return FALSE;
  size->cx = Width(*s, CodePoints(units));
  size->cy = s->ascent + s->descent;
  return TRUE;
}

}  // namespace

}  // namespace qvgdi

using namespace qvgdi;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTA lf = *font;
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return QvCreateFontHandle(lf);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face != nullptr) {
    // Cut at a character boundary within the 31 bytes the record holds.
    size_t n = strnlen(face, LF_FACESIZE);
    if (n >= LF_FACESIZE) {
      n = LF_FACESIZE - 1;
      while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(lf.lfFaceName, face, n);
  }
  return CreateFontIndirectA(&lf);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  const std::string narrow = face != nullptr ? QvUtf16ToUtf8(face) : std::string();
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, face != nullptr ? narrow.c_str() : nullptr);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  return Output(hdc, x, y, 0, nullptr, Widen(text, count), nullptr, true);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  const std::u16string units = text != nullptr && count > 0 ? std::u16string(text, static_cast<size_t>(count)) : u"";
  return Output(hdc, x, y, 0, nullptr, units, nullptr, true);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  const int n = text != nullptr ? static_cast<int>(std::min<UINT>(count, INT32_MAX)) : 0;
  if (dx != nullptr && n > 0) {
    const std::vector<int> spacing = SpacingForNarrow(text, static_cast<UINT>(n), dx);
    return Output(hdc, x, y, options, rect, Widen(text, n), &spacing, true);
  }
  return Output(hdc, x, y, options, rect, Widen(text, n), nullptr, true);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  const std::u16string units = text != nullptr ? std::u16string(text, count) : u"";
  if (dx != nullptr) {
    const std::vector<int> spacing(dx, dx + units.size());
    return Output(hdc, x, y, options, rect, units, &spacing, true);
  }
  return Output(hdc, x, y, options, rect, units, nullptr, true);
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (text == nullptr) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  return Draw(hdc, Widen(text, count), rect, format);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (text == nullptr) return 0;
  const std::u16string units = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
  return Draw(hdc, units, rect, format);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return Extent(hdc, Widen(text, count), size);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  const std::u16string units = text != nullptr && count > 0 ? std::u16string(text, static_cast<size_t>(count)) : u"";
  return Extent(hdc, units, size);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
  if (metrics == nullptr) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = nullptr;
  LOGFONTA lf{};
  Sized* s = FontOf(hdc, &dc, &lf);
  if (s == nullptr) return FALSE;
  *metrics = TEXTMETRICA{};
  metrics->tmAscent = s->ascent;
  metrics->tmDescent = s->descent;
  metrics->tmHeight = s->ascent + s->descent;
  metrics->tmInternalLeading = std::max(0, metrics->tmHeight - s->em);
  metrics->tmAveCharWidth = s->aveCharWidth;
  metrics->tmMaxCharWidth = s->maxCharWidth;
  metrics->tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = 0x1F;
  metrics->tmBreakChar = 0x20;
  metrics->tmItalic = lf.lfItalic;
  metrics->tmUnderlined = lf.lfUnderline;
  metrics->tmStruckOut = lf.lfStrikeOut;
  metrics->tmPitchAndFamily = static_cast<BYTE>(FT_IS_FIXED_WIDTH(s->face) ? 0 : 1);  // set bit: variable pitch
  metrics->tmCharSet = lf.lfCharSet;
  return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  std::string family;
  if (!QvResolvedFontFile(dc->s.font, nullptr, &family)) return 0;
  if (face == nullptr) return static_cast<int>(family.size()) + 1;
  if (count <= 0) return 0;
  const size_t n = std::min(family.size(), static_cast<size_t>(count - 1));
  std::memcpy(face, family.data(), n);
  face[n] = '\0';
  return static_cast<int>(n);
}

bool QvResolvedFontFile(HFONT font, std::string* file, std::string* family) {
  LOGFONTA lf{};
  if (!QvGetFontRecord(font, &lf)) return false;
  std::lock_guard<std::recursive_mutex> g(Lock());
  const Resolved r = Resolve(lf);
  if (r.file.empty()) return false;
  if (file != nullptr) *file = r.file;
  if (family != nullptr) *family = r.family;
  return true;
}

// fontconfig keeps allocations until FcFini: one initialisation for the process, released at exit, shared
// with the host's own font lookups.
bool QvFontconfigReady() {
  static const bool ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(&FcFini);
    return true;
  }();
  return ready;
}
