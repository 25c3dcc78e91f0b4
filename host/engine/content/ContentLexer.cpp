#include "host/engine/content/ContentLexer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace host {
namespace content {

namespace {

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a word is a number as PDF writes them: a sign, digits and at most one point, with at
// least one digit.
bool IsNumber(std::string_view w, bool& integer) {
  size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < w.size(); ++i) {
    if (IsDigit(w[i])) {
      digits = true;
    } else if (w[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  integer = !point;
  return digits;
}

}  // namespace

double ParseContentNumber(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // Most content numbers have few digits: those are one exact division (correctly rounded, so
  // the same double as strtod gives); the rest go through from_chars, also correctly rounded.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t mantissa = 0;
  int digits = 0, fraction = 0;
  bool point = false, fast = true;
  for (const char* q = p; q != end && fast; ++q) {
    if (*q >= '0' && *q <= '9') {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
      ++digits;
      if (point) ++fraction;
      fast = mantissa < (uint64_t{1} << 53) && digits <= 19;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      fast = false;
    }
  }
  if (fast && digits > 0 && fraction <= 22) {
    double v = static_cast<double>(mantissa) / kPow10[fraction];
    return negative ? -v : v;
  }
  if (p != end && (*p == '-' || *p == '+')) return 0.0;  // one sign at most
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: infinite when the integer part is not zero, else zero.
    bool big = false;
    for (const char* q = p; q != end && *q != '.'; ++q) big = big || (*q >= '1' && *q <= '9');
    v = big ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    return 0.0;
  }
  return negative ? -v : v;
}

bool ContentLexer::Next(Token& token) {
  const char* data = m_data.data();
  const size_t size = m_data.size();
  // White space and comments.
  for (;;) {
    while (m_pos < size && IsSpace(data[m_pos])) ++m_pos;
    if (m_pos < size && data[m_pos] == '%') {
      while (m_pos < size && data[m_pos] != '\n' && data[m_pos] != '\r') ++m_pos;
      continue;
    }
    break;
  }
  const size_t start = m_pos;
  token.error = nullptr;
  if (m_pos >= size) {
    token.type = kEnd;
    token.raw = std::string_view();
    return false;
  }
  bool ok = true;
  switch (data[m_pos]) {
    case '/':
      ++m_pos;
      ok = ReadName(token);
      break;
    case '(':
      ++m_pos;
      ok = ReadLiteral(token);
      break;
    case '<':
      if (m_pos + 1 < size && data[m_pos + 1] == '<') {
        m_pos += 2;
        token.type = kDictOpen;
      } else {
        ++m_pos;
        ok = ReadHex(token);
      }
      break;
    case '>':
      if (m_pos + 1 < size && data[m_pos + 1] == '>') {
        m_pos += 2;
        token.type = kDictClose;
      } else {
        ++m_pos;
        token.type = kBad;
        token.error = m_pos >= size ? "EOF while reading token" : "unexpected >";
      }
      break;
    case '[':
      ++m_pos;
      token.type = kArrayOpen;
      break;
    case ']':
      ++m_pos;
      token.type = kArrayClose;
      break;
    case '{':
    case '}':
      ++m_pos;
      token.type = kBrace;
      break;
    case ')':
      ++m_pos;
      token.type = kBad;
      token.error = "unexpected )";
      break;
    default:
      ReadWord(token);
      break;
  }
  if (!ok) token.type = kBad;
  token.raw = m_data.substr(start, m_pos - start);
  return true;
}

void ContentLexer::ReadWord(Token& token) {
  const char* data = m_data.data();
  const size_t start = m_pos;
  while (m_pos < m_data.size() && IsRegular(data[m_pos])) ++m_pos;
  std::string_view w = m_data.substr(start, m_pos - start);
  const char first = w[0];
  if (IsDigit(first) || first == '-' || first == '+' || first == '.') {
    if (IsNumber(w, token.integer)) {
      token.type = kNumber;
      token.number = m_numbers ? ParseContentNumber(w) : 0.0;
      return;
    }
  } else if (w == "true" || w == "false") {
    token.type = kBool;
    return;
  } else if (w == "null") {
    token.type = kNull;
    return;
  }
  token.type = kWord;
}

bool ContentLexer::ReadName(Token& token) {
  token.type = kName;
  std::string& out = token.text;
  out.clear();
  const char* data = m_data.data();
  const size_t size = m_data.size();
  while (m_pos < size && IsRegular(data[m_pos])) {
    char c = data[m_pos++];
    if (c != '#') {
      out += c;
      continue;
    }
    const int high = m_pos < size ? HexValue(data[m_pos]) : -1;
    const int low = high >= 0 && m_pos + 1 < size ? HexValue(data[m_pos + 1]) : -1;
    if (low < 0) {
      // A stray #, as names were written before PDF 1.2: kept as QPDF keeps it, as a zero byte.
      out += '\0';
      continue;
    }
    m_pos += 2;
    const char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0') {
      // The rest of the name is read so that reading goes on after it.
      while (m_pos < size && IsRegular(data[m_pos])) ++m_pos;
      token.error = "null character not allowed in name token";
      return false;
    }
    out += decoded;
  }
  return true;
}

bool ContentLexer::ReadLiteral(Token& token) {
  token.type = kString;
  std::string& out = token.text;
  out.clear();
  const char* data = m_data.data();
  const size_t size = m_data.size();
  int depth = 1;
  while (m_pos < size) {
    // Runs of plain bytes are copied at once.
    size_t run = m_pos;
    while (run < size && data[run] != '(' && data[run] != ')' && data[run] != '\\' && data[run] != '\r') ++run;
    out.append(data + m_pos, run - m_pos);
    m_pos = run;
    if (m_pos >= size) break;
    char c = data[m_pos++];
    if (c == '\r') {
      // An end of line in a string reads as one line feed.
      if (m_pos < size && data[m_pos] == '\n') ++m_pos;
      c = '\n';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return true;
    } else {
      if (m_pos >= size) break;
      char e = data[m_pos++];
      switch (e) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case '\r':
          if (m_pos < size && data[m_pos] == '\n') ++m_pos;
          continue;
        case '\n':
          continue;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int k = 0; k < 2 && m_pos < size && data[m_pos] >= '0' && data[m_pos] <= '7'; ++k) {
              v = v * 8 + (data[m_pos++] - '0');
            }
            c = static_cast<char>(v & 0xFF);
          } else {
            c = e;
          }
      }
    }
    out += c;
  }
  token.error = "EOF while reading token";
  return false;
}

bool ContentLexer::ReadHex(Token& token) {
  token.type = kString;
  std::string& out = token.text;
  out.clear();
  const char* data = m_data.data();
  const size_t size = m_data.size();
  int high = -1;
  while (m_pos < size) {
    char c = data[m_pos++];
    if (c == '>') {
      if (high >= 0) out += static_cast<char>(high * 16);
      return true;
    }
    if (IsSpace(c)) continue;
    int v = HexValue(c);
    if (v < 0) {
      token.error = "invalid character in hexstring";
      return false;
    }
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  token.error = "EOF while reading token";
  return false;
}

}  // namespace content
}  // namespace host
