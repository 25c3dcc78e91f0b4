#include "host/engine/words/ContentLexer.h"

#include <cstdlib>

namespace host {
namespace words {

namespace {

inline bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
inline bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
inline bool IsRegular(char c) { return !IsSpace(c) && !IsDelimiter(c); }
inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number token as PDF writes them: sign, digits, one point. Returns false for anything else.
bool ParseNumber(std::string_view w, double& out) {
  size_t i = 0;
  bool neg = false;
  while (i < w.size() && (w[i] == '+' || w[i] == '-')) {
    if (w[i] == '-') neg = !neg;
    ++i;
  }
  double value = 0;
  bool digits = false;
  for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i) {
    value = value * 10 + (w[i] - '0');
    digits = true;
  }
  if (i < w.size() && w[i] == '.') {
    ++i;
    double scale = 0.1;
    for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i) {
      value += (w[i] - '0') * scale;
      scale *= 0.1;
      digits = true;
    }
  }
  if (!digits || i != w.size()) return false;
  out = neg ? -value : value;
  return true;
}

}  // namespace

void ContentLexer::SkipSpace() {
  while (m_pos < m_data.size()) {
    char c = m_data[m_pos];
    if (IsSpace(c)) {
      ++m_pos;
    } else if (c == '%') {
      while (m_pos < m_data.size() && m_data[m_pos] != '\n' && m_data[m_pos] != '\r') ++m_pos;
    } else {
      break;
    }
  }
}

void ContentLexer::ReadLiteral(std::string& out) {
  int depth = 1;
  while (m_pos < m_data.size()) {
    char c = m_data[m_pos++];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return;
    } else if (c == '\\') {
      if (m_pos >= m_data.size()) return;
      char e = m_data[m_pos++];
      switch (e) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case '\r':
          if (m_pos < m_data.size() && m_data[m_pos] == '\n') ++m_pos;
          continue;
        case '\n':
          continue;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int k = 0; k < 2 && m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '7'; ++k) {
              v = v * 8 + (m_data[m_pos++] - '0');
            }
            c = static_cast<char>(v & 0xFF);
          } else {
            c = e;
          }
      }
    }
    out += c;
  }
}

void ContentLexer::ReadHex(std::string& out) {
  int high = -1;
  while (m_pos < m_data.size()) {
    char c = m_data[m_pos++];
    if (c == '>') break;
    int v = HexValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high * 16);
}

void ContentLexer::ReadName(std::string& out) {
  while (m_pos < m_data.size() && IsRegular(m_data[m_pos])) {
    char c = m_data[m_pos++];
    if (c == '#' && m_pos + 1 < m_data.size() && HexValue(m_data[m_pos]) >= 0 && HexValue(m_data[m_pos + 1]) >= 0) {
      c = static_cast<char>(HexValue(m_data[m_pos]) * 16 + HexValue(m_data[m_pos + 1]));
      m_pos += 2;
    }
    out += c;
  }
}

bool ContentLexer::Next(Token& token) {
  SkipSpace();
  token.text.clear();
  token.word = std::string_view();
  if (m_pos >= m_data.size()) {
    token.type = kEnd;
    return false;
  }
  char c = m_data[m_pos];
  switch (c) {
    case '/':
      ++m_pos;
      token.type = kName;
      ReadName(token.text);
      return true;
    case '(':
      ++m_pos;
      token.type = kString;
      ReadLiteral(token.text);
      return true;
    case '<':
      if (m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '<') {
        m_pos += 2;
        token.type = kDictOpen;
      } else {
        ++m_pos;
        token.type = kString;
        ReadHex(token.text);
      }
      return true;
    case '>':
      m_pos += (m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '>') ? 2 : 1;
      token.type = kDictClose;
      return true;
    case '[':
      ++m_pos;
      token.type = kArrayOpen;
      return true;
    case ']':
      ++m_pos;
      token.type = kArrayClose;
      return true;
    case ')':
    case '{':
    case '}':
      ++m_pos;
      token.type = kOther;
      token.word = m_data.substr(m_pos - 1, 1);
      return true;
    default:
      break;
  }
  size_t start = m_pos;
  while (m_pos < m_data.size() && IsRegular(m_data[m_pos])) ++m_pos;
  token.word = m_data.substr(start, m_pos - start);
  char first = token.word[0];
  if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
    if (ParseNumber(token.word, token.number)) {
      token.type = kNumber;
      return true;
    }
  }
  if (token.word == "true" || token.word == "false" || token.word == "null") {
    token.type = kOther;
    return true;
  }
  token.type = kOperator;
  return true;
}

void ContentLexer::SkipInlineImage() {
  // The dictionary up to ID.
  Token t;
  while (Next(t)) {
    if (t.type == kOperator && t.word == "ID") break;
  }
  if (m_pos < m_data.size()) ++m_pos;  // the single white-space byte after ID
  // The data ends at EI standing between white space (or the end of the content).
  while (m_pos + 1 < m_data.size()) {
    if (m_data[m_pos] == 'E' && m_data[m_pos + 1] == 'I' && (m_pos == 0 || IsSpace(m_data[m_pos - 1])) &&
        (m_pos + 2 >= m_data.size() || IsSpace(m_data[m_pos + 2]) || IsDelimiter(m_data[m_pos + 2]))) {
      m_pos += 2;
      return;
    }
    ++m_pos;
  }
  m_pos = m_data.size();
}

}  // namespace words
}  // namespace host
