#include "host/engine/content/FontFactory.h"

#include "host/engine/content/CMap.h"
#include "host/engine/content/Standard14.h"
#include "host/engine/content/TrueTypeSubset.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdio>
#include <fstream>
#include <sstream>

namespace host {
namespace content {

namespace {

std::string Hex4(uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof(buf), "%04X", v & 0xFFFF);
  return buf;
}

// A subset tag derived from the glyphs used, so that equal subsets get equal names.
std::string SubsetTag(const std::set<uint32_t>& used) {
  uint32_t h = 2166136261u;
  for (uint32_t c : used) h = (h ^ c) * 16777619u;
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

}  // namespace

double FontEmbedding::Width(uint32_t cid) const {
  auto g = m_gids.find(cid);
  if (g == m_gids.end()) return 0;
  auto a = m_advances.find(g->second);
  return a == m_advances.end() ? 0 : a->second;
}

void FontEmbedding::Use(const std::string& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    m_used.insert((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
  }
}

void FontEmbedding::Finish() {
  if (m_used == m_finished && m_descriptor.getKey("/FontFile2").isStream()) return;
  std::set<uint16_t> glyphs;
  for (uint32_t c : m_used) {
    auto g = m_gids.find(c);
    if (g != m_gids.end()) glyphs.insert(g->second);
  }
  std::string subset = SubsetTrueType(m_program, glyphs);
  if (subset.empty()) subset = m_program;
  QPDFObjectHandle file = m_descriptor.getKey("/FontFile2");
  if (file.isStream()) {
    file.replaceStreamData(subset, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  } else {
    file = m_qpdf->makeIndirectObject(QPDFObjectHandle::newStream(m_qpdf, subset));
    m_descriptor.replaceKey("/FontFile2", file);
  }
  file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(subset.size())));

  // Widths, the CID-to-glyph map and the ToUnicode map of the characters used.
  QPDFObjectHandle w = QPDFObjectHandle::newArray();
  std::string cidToGid;
  std::string bf;
  int bfCount = 0;
  std::string bfAll;
  for (uint32_t c : m_used) {
    auto g = m_gids.find(c);
    if (g == m_gids.end()) continue;
    w.appendItem(QPDFObjectHandle::newInteger(c));
    w.appendItem(QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(Width(c), 3)}));
    if (cidToGid.size() < (c + 1) * 2) cidToGid.resize((c + 1) * 2, '\0');
    cidToGid[c * 2] = static_cast<char>(g->second >> 8);
    cidToGid[c * 2 + 1] = static_cast<char>(g->second & 0xFF);
    bf += "<" + Hex4(c) + "> <" + Hex4(c) + ">\n";
    if (++bfCount == 100) {
      bfAll += "100 beginbfchar\n" + bf + "endbfchar\n";
      bf.clear();
      bfCount = 0;
    }
  }
  if (bfCount) bfAll += std::to_string(bfCount) + " beginbfchar\n" + bf + "endbfchar\n";
  m_cidFont.replaceKey("/W", w);
  QPDFObjectHandle map = m_cidFont.getKey("/CIDToGIDMap");
  if (map.isStream()) {
    map.replaceStreamData(cidToGid, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  } else {
    m_cidFont.replaceKey("/CIDToGIDMap", m_qpdf->makeIndirectObject(QPDFObjectHandle::newStream(m_qpdf, cidToGid)));
  }
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
      bfAll + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  QPDFObjectHandle tu = m_type0.getKey("/ToUnicode");
  if (tu.isStream()) {
    tu.replaceStreamData(cmap, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  } else {
    m_type0.replaceKey("/ToUnicode", m_qpdf->makeIndirectObject(QPDFObjectHandle::newStream(m_qpdf, cmap)));
  }
  // The subset tag names the glyph set.
  std::string base = m_cidFont.getKey("/BaseFont").getName().substr(1);
  if (base.size() > 7 && base[6] == '+') base = base.substr(7);
  std::string tagged = "/" + SubsetTag(m_used) + "+" + base;
  m_type0.replaceKey("/BaseFont", QPDFObjectHandle::newName(tagged));
  m_cidFont.replaceKey("/BaseFont", QPDFObjectHandle::newName(tagged));
  m_descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(tagged));
  m_finished = m_used;
}

std::shared_ptr<Font> FontFactory::CreateStandard14(QPDF& qpdf, const std::string& name, const std::string& encoding) {
  const Standard14Font* std14 = FindStandard14(name);
  if (!std14) return nullptr;
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
  dict.replaceKey("/BaseFont", QPDFObjectHandle::newName(std::string("/") + std14->name));
  if (!encoding.empty()) dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/" + encoding));
  return Font::Load(qpdf.makeIndirectObject(dict));
}

std::string FontFactory::EncodeUtf16(const std::u32string& text) {
  std::string out;
  for (char32_t ch : text) {
    uint32_t c = static_cast<uint32_t>(ch);
    auto put = [&](uint32_t u) {
      out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
    };
    if (c >= 0x10000) {
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

std::shared_ptr<Font> FontFactory::CreateFromSystemFont(QPDF& qpdf, const SystemFontInfo& info) {
  std::ifstream in(info.file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream ss;
  ss << in.rdbuf();
  auto emb = std::make_shared<FontEmbedding>();
  emb->m_program = ss.str();
  emb->m_qpdf = &qpdf;

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(emb->m_program.data()),
                         static_cast<FT_Long>(emb->m_program.size()), info.index, &face) != 0) {
    FT_Done_FreeType(library);
    return nullptr;
  }
  double upem = face->units_per_EM ? face->units_per_EM : 1000;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  FT_UInt gid = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0; c = FT_Get_Next_Char(face, c, &gid)) {
    if (c > 0xFFFF) continue;  // CIDs are single UTF-16 code units
    emb->m_gids[static_cast<uint32_t>(c)] = static_cast<uint16_t>(gid);
    if (!emb->m_advances.count(static_cast<uint16_t>(gid))) {
      FT_Fixed adv = 0;
      FT_Get_Advance(face, gid, FT_LOAD_NO_SCALE, &adv);
      emb->m_advances[static_cast<uint16_t>(gid)] = static_cast<double>(adv) * 1000.0 / upem;
    }
  }
  double ascent = face->ascender * 1000.0 / upem, descent = face->descender * 1000.0 / upem;
  long long bbox[4] = {static_cast<long long>(face->bbox.xMin * 1000 / upem), static_cast<long long>(face->bbox.yMin * 1000 / upem),
                       static_cast<long long>(face->bbox.xMax * 1000 / upem), static_cast<long long>(face->bbox.yMax * 1000 / upem)};
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (emb->m_gids.empty()) return nullptr;

  std::string base = "/" + info.postscriptName;
  QPDFObjectHandle desc = QPDFObjectHandle::newDictionary();
  desc.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
  desc.replaceKey("/FontName", QPDFObjectHandle::newName(base));
  desc.replaceKey("/Flags", QPDFObjectHandle::newInteger(4 | (info.fixedPitch ? 1 : 0) | (info.italic ? 64 : 0)));
  desc.replaceKey("/FontBBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(bbox[0]), QPDFObjectHandle::newInteger(bbox[1]),
                                                           QPDFObjectHandle::newInteger(bbox[2]), QPDFObjectHandle::newInteger(bbox[3])}));
  desc.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(info.italic ? -12 : 0));
  desc.replaceKey("/Ascent", QPDFObjectHandle::newReal(ascent, 3));
  desc.replaceKey("/Descent", QPDFObjectHandle::newReal(descent, 3));
  desc.replaceKey("/CapHeight", QPDFObjectHandle::newReal(ascent, 3));
  desc.replaceKey("/StemV", QPDFObjectHandle::newInteger(info.bold ? 140 : 80));
  desc = qpdf.makeIndirectObject(desc);
  QPDFObjectHandle cid = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
      "/DW 0 /W [] >>");
  cid.replaceKey("/BaseFont", QPDFObjectHandle::newName(base));
  cid.replaceKey("/FontDescriptor", desc);
  cid = qpdf.makeIndirectObject(cid);
  QPDFObjectHandle type0 = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>");
  type0.replaceKey("/BaseFont", QPDFObjectHandle::newName(base));
  type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid}));
  type0 = qpdf.makeIndirectObject(type0);
  emb->m_type0 = type0;
  emb->m_cidFont = cid;
  emb->m_descriptor = desc;

  auto font = Font::Load(type0);
  font->m_embedding = emb;
  font->m_ascent = ascent / 1000.0;
  font->m_descent = descent / 1000.0;
  font->m_embedded = true;
  return font;
}

}  // namespace content
}  // namespace host
