#include "host/engine/content/CMap.h"

#include "host/engine/content/ContentLexer.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace host {
namespace content {

namespace {

const char* const kPopplerData = "/usr/share/poppler";

uint32_t BytesToCode(const std::string& s) {
  uint32_t v = 0;
  for (size_t i = 0; i < s.size() && i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[i]);
  return v;
}

// A token of a CMap as the parser keeps it: a string's bytes, a name with its slash, else the token as
// written.
struct CMapToken {
  ContentLexer::Type type = ContentLexer::kEnd;
  bool integer = false;
  std::string value;

  bool Is(ContentLexer::Type t) const { return type == t; }
  bool IsInteger() const { return type == ContentLexer::kNumber && integer; }
};

// A CID operand: an integer from 0 up; false for anything a CID cannot be.
bool CidValue(const CMapToken& t, uint32_t& out) {
  if (!t.IsInteger()) return false;
  const std::string& v = t.value;
  uint64_t n = 0;
  for (char c : v) {
    if (c == '+') continue;
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > 0xFFFFFFFFu) return false;
  }
  out = static_cast<uint32_t>(n);
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::u32string Utf16BeToUtf32(const std::string& bytes) {
  std::u32string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t u = (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t l = (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
      if (l >= 0xDC00 && l < 0xE000) {
        out += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
        i += 2;
        continue;
      }
    }
    out += static_cast<char32_t>(u);
  }
  if (bytes.size() == 1) out += static_cast<char32_t>(static_cast<unsigned char>(bytes[0]));
  return out;
}

class CMapParser {
 public:
  static void Run(CMap& map, const std::string& text, int depth) {
    // The content tokenizer reads tokens as QPDF's does; numbers are kept as written.
    ContentLexer lexer(text, false);
    ContentLexer::Token t;
    std::vector<CMapToken> operands;
    std::string op;
    while (lexer.Next(t)) {
      if (t.type == ContentLexer::kBad) {
        operands.clear();
        continue;
      }
      if (t.type != ContentLexer::kWord) {
        CMapToken& o = operands.emplace_back();
        o.type = t.type;
        o.integer = t.integer;
        if (t.type == ContentLexer::kString) {
          o.value.swap(t.text);
        } else if (t.type == ContentLexer::kName) {
          o.value.reserve(t.text.size() + 1);
          o.value += '/';
          o.value += t.text;
        } else {
          o.value.assign(t.raw);
        }
        if (operands.size() > 4096) operands.erase(operands.begin(), operands.begin() + 2048);
        continue;
      }
      op.assign(t.raw);
      if (op == "endcodespacerange") {
        for (size_t i = 0; i + 1 < operands.size(); i += 2) {
          const std::string& lo = operands[i].value;
          const std::string& hi = operands[i + 1].value;
          if (!operands[i].Is(ContentLexer::kString) || lo.empty() || lo.size() > 4 || lo.size() != hi.size()) continue;
          CMap::CodeRange r{static_cast<int>(lo.size()), {0, 0, 0, 0}, {0, 0, 0, 0}};
          for (size_t k = 0; k < lo.size(); ++k) {
            r.lo[k] = static_cast<uint8_t>(lo[k]);
            r.hi[k] = static_cast<uint8_t>(hi[k]);
          }
          map.m_codespace.push_back(r);
        }
      } else if (op == "endcidchar") {
        for (size_t i = 0; i + 1 < operands.size(); i += 2) {
          const std::string& code = operands[i].value;
          if (!operands[i].Is(ContentLexer::kString) || code.empty() || code.size() > 4) continue;
          uint32_t cid = 0;
          if (!CidValue(operands[i + 1], cid)) continue;
          map.m_cid[CMap::Key(BytesToCode(code), static_cast<int>(code.size()))] = cid;
        }
      } else if (op == "endcidrange") {
        for (size_t i = 0; i + 2 < operands.size(); i += 3) {
          const std::string& lo = operands[i].value;
          const std::string& hi = operands[i + 1].value;
          if (!operands[i].Is(ContentLexer::kString) || lo.empty() || lo.size() > 4 || lo.size() != hi.size()) continue;
          uint32_t cid = 0;
          if (!CidValue(operands[i + 2], cid)) continue;
          uint32_t l = BytesToCode(lo), h = BytesToCode(hi);
          if (h < l) continue;
          map.m_cidRanges[CMap::Key(h, static_cast<int>(hi.size()))] = CMap::CidRange{l, h, cid};
        }
      } else if (op == "endbfchar") {
        for (size_t i = 0; i + 1 < operands.size(); i += 2) {
          const std::string& code = operands[i].value;
          if (!operands[i].Is(ContentLexer::kString) || code.empty() || code.size() > 4) continue;
          std::u32string dst;
          if (operands[i + 1].Is(ContentLexer::kString)) {
            dst = Utf16BeToUtf32(operands[i + 1].value);
          } else if (operands[i + 1].Is(ContentLexer::kName)) {
            continue;  // glyph-name destinations are obsolete
          }
          map.m_uni[CMap::Key(BytesToCode(code), static_cast<int>(code.size()))] = dst;
        }
      } else if (op == "endbfrange") {
        // Operands: lo hi dst, where dst is a string or an array of strings.
        size_t i = 0;
        while (i + 2 < operands.size()) {
          const std::string& lo = operands[i].value;
          const std::string& hi = operands[i + 1].value;
          bool valid = operands[i].Is(ContentLexer::kString) && !lo.empty() && lo.size() <= 4 &&
                       lo.size() == hi.size();
          uint32_t l = BytesToCode(lo), h = BytesToCode(hi);
          if (operands[i + 2].Is(ContentLexer::kArrayOpen)) {
            size_t j = i + 3;
            uint32_t c = l;
            while (j < operands.size() && !operands[j].Is(ContentLexer::kArrayClose)) {
              if (valid && c <= h && operands[j].Is(ContentLexer::kString)) {
                map.m_uni[CMap::Key(c, static_cast<int>(lo.size()))] = Utf16BeToUtf32(operands[j].value);
              }
              ++c;
              ++j;
            }
            i = j + 1;
          } else {
            if (valid && h >= l && operands[i + 2].Is(ContentLexer::kString)) {
              map.m_uniRanges[CMap::Key(h, static_cast<int>(hi.size()))] =
                  CMap::UniRange{l, h, Utf16BeToUtf32(operands[i + 2].value)};
            }
            i += 3;
          }
        }
      } else if (op == "usecmap") {
        if (!operands.empty() && operands.back().Is(ContentLexer::kName) && depth < 4) {
          std::shared_ptr<CMap> base = CMap::Predefined(operands.back().value.substr(1));
          if (base) map.Merge(*base);
        }
      } else if (op == "def") {
        if (operands.size() >= 2 && operands[operands.size() - 2].Is(ContentLexer::kName)) {
          const std::string& key = operands[operands.size() - 2].value;
          const CMapToken& v = operands.back();
          if (key == "/CMapName" && v.Is(ContentLexer::kName)) map.m_name = v.value.substr(1);
          if (key == "/WMode" && v.IsInteger()) map.m_vertical = v.value == "1";
          if (key == "/Ordering" && v.Is(ContentLexer::kString)) map.m_ordering = v.value;
        }
      }
      if (op != "dict" && op != "begin" && op != "dup") operands.clear();
    }
  }
};

std::shared_ptr<CMap> CMap::Parse(const std::string& text, int depth) {
  auto map = std::make_shared<CMap>();
  CMapParser::Run(*map, text, depth);
  return map;
}

std::shared_ptr<CMap> CMap::Identity(bool vertical) {
  auto map = std::make_shared<CMap>();
  map->m_name = vertical ? "Identity-V" : "Identity-H";
  map->m_vertical = vertical;
  map->m_identity = true;
  map->m_codespace.push_back(CodeRange{2, {0, 0, 0, 0}, {0xFF, 0xFF, 0, 0}});
  return map;
}

std::shared_ptr<CMap> CMap::Predefined(const std::string& name) {
  if (name == "Identity-H" || name == "Identity-V") return Identity(name == "Identity-V");
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<CMap>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::shared_ptr<CMap> result;
  static const char* const kCollections[] = {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1", "Adobe-KR",
                                             "Adobe-Japan2"};
  for (const char* collection : kCollections) {
    std::string text = ReadFile(std::string(kPopplerData) + "/cMap/" + collection + "/" + name);
    if (!text.empty()) {
      result = Parse(text, 1);
      if (result->m_name.empty()) result->m_name = name;
      if (result->m_ordering.empty()) result->m_ordering = std::string(collection).substr(6);
      break;
    }
  }
  cache[name] = result;
  return result;
}

void CMap::Merge(const CMap& base) {
  m_codespace.insert(m_codespace.end(), base.m_codespace.begin(), base.m_codespace.end());
  for (const auto& kv : base.m_cid) m_cid.insert(kv);
  for (const auto& kv : base.m_cidRanges) m_cidRanges.insert(kv);
  for (const auto& kv : base.m_uni) m_uni.insert(kv);
  for (const auto& kv : base.m_uniRanges) m_uniRanges.insert(kv);
  if (m_ordering.empty()) m_ordering = base.m_ordering;
  if (base.m_vertical) m_vertical = true;
  if (base.m_identity) m_identity = true;
}

int CMap::NextCode(const std::string& bytes, size_t pos, uint32_t& code) const {
  size_t left = bytes.size() - pos;
  if (left == 0) return 0;
  if (m_codespace.empty()) {
    // No codespace: two-byte codes as for Identity.
    int n = left >= 2 ? 2 : 1;
    code = BytesToCode(bytes.substr(pos, static_cast<size_t>(n)));
    return n;
  }
  int shortest = 4;
  for (int len = 1; len <= 4 && static_cast<size_t>(len) <= left; ++len) {
    for (const CodeRange& r : m_codespace) {
      if (r.length != len) continue;
      bool in = true;
      for (int k = 0; k < len && in; ++k) {
        uint8_t b = static_cast<uint8_t>(bytes[pos + static_cast<size_t>(k)]);
        in = b >= r.lo[k] && b <= r.hi[k];
      }
      if (in) {
        code = BytesToCode(bytes.substr(pos, static_cast<size_t>(len)));
        return len;
      }
    }
  }
  for (const CodeRange& r : m_codespace) shortest = std::min(shortest, r.length);
  int n = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(shortest)));
  code = BytesToCode(bytes.substr(pos, static_cast<size_t>(n)));
  return n;
}

uint32_t CMap::Cid(uint32_t code, int length) const {
  if (m_identity && m_cid.empty() && m_cidRanges.empty()) return code;
  auto it = m_cid.find(Key(code, length));
  if (it != m_cid.end()) return it->second;
  auto r = m_cidRanges.lower_bound(Key(code, length));
  if (r != m_cidRanges.end() && (r->first >> 32) == static_cast<uint64_t>(length) && r->second.lo <= code &&
      code <= r->second.hi) {
    return r->second.cid + (code - r->second.lo);
  }
  return 0;
}

bool CMap::Unicode(uint32_t code, int length, std::u32string& out) const {
  auto it = m_uni.find(Key(code, length));
  if (it != m_uni.end()) {
    out = it->second;
    return true;
  }
  auto r = m_uniRanges.lower_bound(Key(code, length));
  if (r != m_uniRanges.end() && (r->first >> 32) == static_cast<uint64_t>(length) && r->second.lo <= code &&
      code <= r->second.hi) {
    out = r->second.dst;
    if (!out.empty()) out.back() = static_cast<char32_t>(out.back() + (code - r->second.lo));
    return true;
  }
  return false;
}

std::shared_ptr<const std::vector<uint32_t>> CollectionToUnicode(const std::string& collection) {
  if (collection.find('/') != std::string::npos || collection.empty()) return nullptr;
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::vector<uint32_t>>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(collection);
  if (it != cache.end()) return it->second;
  std::shared_ptr<std::vector<uint32_t>> table;
  std::ifstream in(std::string(kPopplerData) + "/cidToUnicode/" + collection);
  if (in) {
    table = std::make_shared<std::vector<uint32_t>>();
    std::string line;
    while (std::getline(in, line)) {
      uint32_t v = 0;
      try {
        v = static_cast<uint32_t>(std::stoul(line, nullptr, 16));
      } catch (...) {
        v = 0;
      }
      table->push_back(v);
    }
  }
  cache[collection] = table;
  return table;
}

}  // namespace content
}  // namespace host
