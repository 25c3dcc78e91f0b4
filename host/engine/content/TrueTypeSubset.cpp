#include "host/engine/content/TrueTypeSubset.h"

#include <map>
#include <vector>

namespace host {
namespace content {

namespace {

uint32_t U32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) | static_cast<unsigned char>(s[at + 3]);
}
uint16_t U16(const std::string& s, size_t at) {
  if (at + 2 > s.size()) return 0;
  return static_cast<uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}
void Put32(std::string& s, uint32_t v) {
  s += static_cast<char>(v >> 24);
  s += static_cast<char>(v >> 16);
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
uint32_t Checksum(const std::string& data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
    sum += v;
  }
  return sum;
}

}  // namespace

std::string SubsetTrueType(const std::string& font, const std::set<uint16_t>& glyphs) {
  if (font.size() < 12) return std::string();
  uint32_t version = U32(font, 0);
  if (version != 0x00010000 && version != 0x74727565) return std::string();
  uint16_t numTables = U16(font, 4);
  std::map<std::string, std::string> tables;
  for (uint16_t i = 0; i < numTables; ++i) {
    size_t rec = 12 + static_cast<size_t>(i) * 16;
    if (rec + 16 > font.size()) return std::string();
    std::string tag = font.substr(rec, 4);
    uint32_t offset = U32(font, rec + 8), length = U32(font, rec + 12);
    if (static_cast<uint64_t>(offset) + length > font.size()) return std::string();
    // A table twice: readers take one or the other, so a subset could differ from the font.
    if (!tables.emplace(tag, font.substr(offset, length)).second) return std::string();
  }
  for (const char* need : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"}) {
    if (!tables.count(need)) return std::string();
  }
  std::string& head = tables["head"];
  if (head.size() < 54) return std::string();
  bool longLoca = U16(head, 50) == 1;
  uint16_t numGlyphs = U16(tables["maxp"], 4);
  const std::string& loca = tables["loca"];
  const std::string& glyf = tables["glyf"];
  auto glyphRange = [&](uint32_t gid, uint32_t& start, uint32_t& end) {
    if (longLoca) {
      start = U32(loca, gid * 4);
      end = U32(loca, gid * 4 + 4);
    } else {
      start = U16(loca, gid * 2) * 2u;
      end = U16(loca, gid * 2 + 2) * 2u;
    }
    if (start > glyf.size()) start = static_cast<uint32_t>(glyf.size());
    if (end < start || end > glyf.size()) end = start;
  };

  // Close over the components of composite glyphs.
  std::set<uint16_t> keep(glyphs);
  keep.insert(0);
  std::vector<uint16_t> todo(keep.begin(), keep.end());
  while (!todo.empty()) {
    uint16_t gid = todo.back();
    todo.pop_back();
    if (gid >= numGlyphs) continue;
    uint32_t start, end;
    glyphRange(gid, start, end);
    if (end - start < 10 || static_cast<int16_t>(U16(glyf, start)) >= 0) continue;
    size_t at = start + 10;
    for (int guard = 0; guard < 64 && at + 4 <= end; ++guard) {
      uint16_t flags = U16(glyf, at);
      uint16_t component = U16(glyf, at + 2);
      if (keep.insert(component).second) todo.push_back(component);
      at += 4 + ((flags & 0x1) ? 4 : 2);
      if (flags & 0x8) at += 2;
      else if (flags & 0x40) at += 4;
      else if (flags & 0x80) at += 8;
      if (!(flags & 0x20)) break;
    }
  }

  std::string newGlyf, newLoca;
  for (uint32_t gid = 0; gid < numGlyphs; ++gid) {
    Put32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    if (!keep.count(static_cast<uint16_t>(gid))) continue;
    uint32_t start, end;
    glyphRange(gid, start, end);
    newGlyf += glyf.substr(start, end - start);
    while (newGlyf.size() % 4) newGlyf += '\0';
  }
  Put32(newLoca, static_cast<uint32_t>(newGlyf.size()));
  tables["glyf"] = newGlyf;
  tables["loca"] = newLoca;
  head[50] = 0;
  head[51] = 1;
  for (int i = 8; i < 12; ++i) head[static_cast<size_t>(i)] = 0;  // checkSumAdjustment, set below

  static const char* const kKeep[] = {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "prep"};
  std::vector<std::string> tags;
  for (const char* t : kKeep) {
    if (tables.count(t)) tags.push_back(t);
  }
  uint16_t n = static_cast<uint16_t>(tags.size());
  uint16_t entrySelector = 0;
  while ((2u << entrySelector) <= n) ++entrySelector;
  uint16_t searchRange = static_cast<uint16_t>((1u << entrySelector) * 16);
  std::string out;
  Put32(out, 0x00010000);
  Put16(out, n);
  Put16(out, searchRange);
  Put16(out, entrySelector);
  Put16(out, static_cast<uint16_t>(n * 16 - searchRange));
  size_t offset = 12 + static_cast<size_t>(n) * 16;
  std::string body;
  size_t headAt = 0;
  for (const std::string& t : tags) {
    const std::string& data = tables[t];
    out += t;
    Put32(out, Checksum(data));
    Put32(out, static_cast<uint32_t>(offset + body.size()));
    Put32(out, static_cast<uint32_t>(data.size()));
    if (t == "head") headAt = offset + body.size();
    body += data;
    while (body.size() % 4) body += '\0';
  }
  out += body;
  uint32_t adjust = 0xB1B0AFBAu - Checksum(out);
  for (int i = 0; i < 4; ++i) out[headAt + 8 + static_cast<size_t>(i)] = static_cast<char>(adjust >> (24 - 8 * i));
  return out;
}

}  // namespace content
}  // namespace host
