#include "foundation/XmlParsing.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/win/Utf.h"

namespace {

// The reader's character classes in its UTF-8 mode: every byte from 127 up counts as a letter.
bool IsWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
bool IsNameChar(unsigned char c) { return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; }

// A walk over the text that takes the reader's way through it: where the reader would stop with an error
// the walk stops too, and it skips exactly what the reader reads as text, so that the deepest level it
// meets is the deepest the reader would reach. It keeps no stack of its own.
class XmlMeasure {
 public:
  explicit XmlMeasure(const char* text) : m_p(reinterpret_cast<const unsigned char*>(text)) {}

  void Run() {
    SkipWhite();
    while (*m_p && !Exceeded()) {
      if (m_depth == 0) {
        if (*m_p != '<' || !Markup()) return;  // the document holds nodes only
      } else if (*m_p != '<') {
        if (!ReadText('<')) return;
      } else if (m_p[1] == '/') {
        if (!EndTag()) return;
      } else if (!Markup()) {
        return;
      }
      SkipWhite();
    }
  }

  int depth = 0;       // the deepest element level met
  int attributes = 0;  // the most attributes of one element

 private:
  bool Exceeded() const { return depth > kMaxXmlDepth || attributes > kMaxXmlAttributes; }

  // White space as the reader skips it between items, byte-order marks included.
  void SkipWhite() {
    for (;;) {
      if (m_p[0] == 0xEF && ((m_p[1] == 0xBB && m_p[2] == 0xBF) || (m_p[1] == 0xBF && (m_p[2] == 0xBE || m_p[2] == 0xBF)))) {
        m_p += 3;
      } else if (IsWhite(*m_p)) {
        ++m_p;
      } else {
        return;
      }
    }
  }

  bool StartsWith(const char* tag, bool ignoreCase) const {
    const unsigned char* q = m_p;
    for (; *tag; ++tag, ++q) {
      const unsigned char a = *q, b = static_cast<unsigned char>(*tag);
      if (a == 0) return false;
      if (ignoreCase ? (a < 128 ? std::tolower(a) : a) != std::tolower(b) : a != b) return false;
    }
    return true;
  }

  // Characters up to `end` as the reader decodes them: a numeric character reference runs to the next ";"
  // when the digits just before it are right, whatever stands between (a "<" or a quote included); false
  // where the reader stops at a reference it cannot read.
  bool ReadText(unsigned char end) {
    while (*m_p && *m_p != end) {
      if (m_p[0] == '&' && m_p[1] == '#' && m_p[2]) {
        if (!CharacterReference()) return false;
      } else {
        ++m_p;
      }
    }
    return true;
  }

  bool CharacterReference() {
    const bool hex = m_p[2] == 'x';
    const unsigned char* from = m_p + (hex ? 3 : 2);
    if (*from == 0) return false;
    const unsigned char* semicolon =
        reinterpret_cast<const unsigned char*>(std::strchr(reinterpret_cast<const char*>(from), ';'));
    if (semicolon == nullptr) return false;
    for (const unsigned char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q)
      if (!(hex ? std::isxdigit(*q) : std::isdigit(*q))) return false;
    m_p = semicolon + 1;
    return true;
  }

  // Past the next `end` (or to the end of the text).
  void SkipPast(const char* end) {
    while (*m_p && !StartsWith(end, false)) ++m_p;
    if (*m_p) m_p += std::strlen(end);
  }

  // Anything from "<" to the next ">".
  void SkipUnknown() {
    ++m_p;
    while (*m_p && *m_p != '>') ++m_p;
    if (*m_p) ++m_p;
  }

  // A node that starts with "<", in the reader's order of tests; false where the reader stops.
  bool Markup() {
    if (StartsWith("<?xml", true)) return Declaration();
    if (StartsWith("<!--", false)) {
      m_p += 4;
      SkipPast("-->");
    } else if (StartsWith("<![CDATA[", false)) {
      m_p += 9;
      SkipPast("]]>");
    } else if (StartsWith("<!", false) || !IsNameStart(m_p[1])) {
      SkipUnknown();
    } else {
      return StartTag();
    }
    return true;
  }

  bool Declaration() {
    m_p += 5;
    while (*m_p) {
      if (*m_p == '>') {
        ++m_p;
        return true;
      }
      SkipWhite();
      if (StartsWith("version", true) || StartsWith("encoding", true) || StartsWith("standalone", true)) {
        if (!Attribute()) return false;
      } else {
        while (*m_p && *m_p != '>' && !IsWhite(*m_p)) ++m_p;
      }
    }
    return false;
  }

  // name = value, the value quoted or not; false where the reader stops.
  bool Attribute() {
    SkipWhite();
    if (!IsNameStart(*m_p)) return false;
    while (IsNameChar(*m_p)) ++m_p;
    SkipWhite();
    if (*m_p != '=') return false;
    ++m_p;
    SkipWhite();
    if (*m_p == '\'' || *m_p == '"') {
      const unsigned char quote = *m_p++;
      if (!ReadText(quote) || !*m_p) return false;
      ++m_p;
      return true;
    }
    for (; *m_p && !IsWhite(*m_p) && *m_p != '/' && *m_p != '>'; ++m_p)
      if (*m_p == '\'' || *m_p == '"') return false;
    return true;
  }

  bool StartTag() {
    ++m_p;
    while (IsNameChar(*m_p)) ++m_p;
    if (m_depth + 1 > depth) depth = m_depth + 1;
    int count = 0;
    while (!Exceeded()) {
      SkipWhite();
      if (*m_p == 0) return false;
      if (*m_p == '/') {
        if (m_p[1] != '>') return false;
        m_p += 2;
        return true;
      }
      if (*m_p == '>') {
        ++m_p;
        ++m_depth;
        return true;
      }
      if (!Attribute() || *m_p == 0) return false;
      if (++count > attributes) attributes = count;
    }
    return false;
  }

  // "</name>" closes the open element (the reader stops at a name that does not match, after which
  // nothing counts).
  bool EndTag() {
    m_p += 2;
    while (IsNameChar(*m_p)) ++m_p;
    SkipWhite();
    if (*m_p != '>') return false;
    ++m_p;
    --m_depth;
    return true;
  }

  const unsigned char* m_p;
  int m_depth = 0;  // elements open at the current place
};

}  // namespace

void MeasureXmlText(const char* text, int& depth, int& attributes) {
  XmlMeasure measure(text ? text : "");
  measure.Run();
  depth = measure.depth;
  attributes = measure.attributes;
}

bool ParseXmlText(const char* text, TiXmlDocument& document, CString& error) {
  error.Empty();
  if (text == nullptr) text = "";
  if (!QvUtf8IsValid(std::string_view(text))) {
    error = "Error: the text is not UTF-8.";
    return false;
  }
  int depth = 0, attributes = 0;
  MeasureXmlText(text, depth, attributes);
  if (depth > kMaxXmlDepth) {
    error.Format("Error: elements are nested more than %d levels deep.", kMaxXmlDepth);
    return false;
  }
  if (attributes > kMaxXmlAttributes) {
    error.Format("Error: an element has more than %d attributes.", kMaxXmlAttributes);
    return false;
  }
  document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) {
    error = document.ErrorDesc();
    return false;
  }
  return true;
}
