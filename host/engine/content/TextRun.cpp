#include "host/engine/content/TextRun.h"

namespace host {
namespace content {

std::vector<PlacedChar> TextRun::Layout(const Matrix& ctm) const {
  std::vector<PlacedChar> out;
  Layout(ctm, out);
  return out;
}

void TextRun::Layout(const Matrix& ctm, std::vector<PlacedChar>& out) const {
  out.clear();
  if (!text.font) return;
  const Font& font = *text.font;
  const double fs = text.fontSize;
  const double th = text.horizScale / 100.0;
  Matrix tm = textMatrix;
  size_t pos = 0;
  CharInfo c;
  while (int n = font.Next(bytes, pos, c)) {
    PlacedChar pc;
    pc.info = c;
    pc.offset = pos;
    pc.textMatrix = tm;
    double spacing = text.charSpacing + (c.wordSpace ? text.wordSpacing : 0.0);
    double tx = 0, ty = 0;
    Rect glyph;  // in unscaled text space, before Tm
    if (font.Vertical()) {
      ty = c.vertAdvance * fs + spacing;
      // The glyph hangs from its position vector: origin moves by -v.
      double left = -c.vx * fs;
      glyph = Rect{left, -c.vy * fs + ty, left + c.width * fs, -c.vy * fs};
      if (glyph.bottom > glyph.top) std::swap(glyph.bottom, glyph.top);
      glyph.bottom += text.rise;
      glyph.top += text.rise;
    } else {
      tx = (c.width * fs + spacing) * th;
      // The box spans the glyph's advance; spacing after it belongs to no character.
      glyph = Rect{0, font.Descent() * fs + text.rise, c.width * fs * th, font.Ascent() * fs + text.rise};
    }
    Matrix full = tm.Then(ctm);
    pc.origin = full.Apply(0, text.rise);
    Point end = full.Apply(tx, ty + text.rise);
    pc.advance = Point{end.x - pc.origin.x, end.y - pc.origin.y};
    pc.corners[0] = full.Apply(glyph.left, glyph.bottom);
    pc.corners[1] = full.Apply(glyph.right, glyph.bottom);
    pc.corners[2] = full.Apply(glyph.right, glyph.top);
    pc.corners[3] = full.Apply(glyph.left, glyph.top);
    pc.box = full.Apply(glyph);
    out.push_back(pc);
    tm = Matrix::Translate(tx, ty).Then(tm);
    pos += static_cast<size_t>(n);
  }
}

Rect TextRun::BBox(const Matrix& ctm) const {
  std::vector<PlacedChar> chars = Layout(ctm);
  if (chars.empty()) return Rect();
  Rect r = chars.front().box;
  for (const PlacedChar& c : chars) r.Unite(c.box);
  return r;
}

Matrix TextAdvance(const TextState& text, const std::string& bytes, const Matrix& tm) {
  if (!text.font) return tm;
  const Font& font = *text.font;
  const double th = text.horizScale / 100.0;
  double tx = 0, ty = 0;
  if (!font.Composite() && !font.Vertical()) {
    // Most text comes here: simple fonts take one byte per character.
    for (char ch : bytes) {
      const uint8_t code = static_cast<uint8_t>(ch);
      double spacing = text.charSpacing + (code == 32 ? text.wordSpacing : 0.0);
      tx += (font.SimpleWidth(code) * text.fontSize + spacing) * th;
    }
    return Matrix::Translate(tx, ty).Then(tm);
  }
  size_t pos = 0;
  CharInfo c;
  while (int n = font.Next(bytes, pos, c)) {
    double spacing = text.charSpacing + (c.wordSpace ? text.wordSpacing : 0.0);
    if (font.Vertical()) {
      ty += c.vertAdvance * text.fontSize + spacing;
    } else {
      tx += (c.width * text.fontSize + spacing) * th;
    }
    pos += static_cast<size_t>(n);
  }
  return Matrix::Translate(tx, ty).Then(tm);
}

Matrix TextRun::EndMatrix() const { return TextAdvance(text, bytes, textMatrix); }

int TextRun::NumChars() const {
  if (!text.font) return static_cast<int>(bytes.size());
  int count = 0;
  size_t pos = 0;
  CharInfo c;
  while (int n = text.font->Next(bytes, pos, c)) {
    ++count;
    pos += static_cast<size_t>(n);
  }
  return count;
}

}  // namespace content
}  // namespace host
