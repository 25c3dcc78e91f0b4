// CMaps: embedded or predefined character maps of composite fonts (code bytes to CIDs) and
// ToUnicode maps (codes to Unicode text). Predefined maps and CID-to-Unicode tables of the Adobe
// character collections come from poppler-data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {
namespace content {

class CMap {
 public:
  // Parses CMap source text; usecmap of a predefined map is followed. Never throws: what cannot be
  // read is left out.
  static std::shared_ptr<CMap> Parse(const std::string& text, int depth = 0);
  // A predefined CMap by name ("UniJIS-UCS2-H", "Identity-V"...); nullptr when unknown.
  static std::shared_ptr<CMap> Predefined(const std::string& name);
  // Identity-H/V: two-byte codes that are their own CIDs.
  static std::shared_ptr<CMap> Identity(bool vertical);

  // Reads one code at pos; returns its length in bytes (at least 1 when bytes remain).
  int NextCode(const std::string& bytes, size_t pos, uint32_t& code) const;
  uint32_t Cid(uint32_t code, int length) const;
  // The Unicode text of a code (ToUnicode maps); false when the map has none.
  bool Unicode(uint32_t code, int length, std::u32string& out) const;
  bool HasUnicode() const { return !m_uni.empty() || !m_uniRanges.empty(); }

  bool Vertical() const { return m_vertical; }
  const std::string& Name() const { return m_name; }
  const std::string& Ordering() const { return m_ordering; }
  // The code of a CID, for writing text through an identity-like map.
  bool IsIdentity() const { return m_identity; }

 private:
  struct CodeRange {
    int length;
    uint8_t lo[4];
    uint8_t hi[4];
  };
  struct CidRange {
    uint32_t lo, hi, cid;
  };
  struct UniRange {
    uint32_t lo, hi;
    std::u32string dst;
  };
  static uint64_t Key(uint32_t code, int length) { return (static_cast<uint64_t>(length) << 32) | code; }
  void Merge(const CMap& base);

  std::string m_name;
  std::string m_ordering;
  bool m_vertical = false;
  bool m_identity = false;
  std::vector<CodeRange> m_codespace;
  std::unordered_map<uint64_t, uint32_t> m_cid;
  std::map<uint64_t, CidRange> m_cidRanges;  // keyed by (length, hi)
  std::unordered_map<uint64_t, std::u32string> m_uni;
  std::map<uint64_t, UniRange> m_uniRanges;  // keyed by (length, hi)
  friend class CMapParser;
};

// CID to Unicode of an Adobe character collection ("Adobe-Japan1"), from poppler-data; nullptr when
// not available.
std::shared_ptr<const std::vector<uint32_t>> CollectionToUnicode(const std::string& collection);

// UTF-16BE bytes to UTF-32, pairing surrogates.
std::u32string Utf16BeToUtf32(const std::string& bytes);

}  // namespace content
}  // namespace host
