#include "foundation/Escaping.h"

#include <cstdlib>
#include <cstring>

#include "foundation/CharClasses.h"
#include "foundation/StringEscaping.h"

namespace {

const char kHtmlKept[] = "?,!+-[]. \"'():";
const char kUrlKept[] = ",+;/?:@=#&._$*'()";

bool IsKept(unsigned int c, const char* kept) {
  return c != 0 && c < 0x80 && std::strchr(kept, static_cast<int>(c)) != nullptr;
}

template <class STRING>
STRING CsvQuote(const STRING& text, const typename STRING::XCHAR* quote, const typename STRING::XCHAR* doubled) {
  using X = typename STRING::XCHAR;
  STRING out(text);
  out.Replace(X('\n'), X(' '));
  out.Replace(X('\r'), X(' '));
  out.Replace(quote, doubled);
  if (out.Find(X(',')) >= 0 || out.Find(X('"')) >= 0) out = STRING(quote) + out + quote;
  return out;
}

void AppendUtf8Percent(CStringW& out, unsigned int cp) {
  char bytes[4];
  int n = 0;
  if (cp < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  for (int i = 0; i < n; ++i) out.AppendFormat(u"%%%02x", static_cast<unsigned int>(static_cast<unsigned char>(bytes[i])));
}

// Keeps letters, digits and the `kept` marks of a narrow text; `escape` writes every other byte.
template <class Escape>
CString EscapeBytes(const CString& text, const char* kept, Escape escape) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    const unsigned int value = static_cast<unsigned char>(c);
    if (IsAlnumCharA(c) || IsKept(value, kept))
      out.AppendChar(c);
    else
      escape(out, value);
  }
  return out;
}

// Walks a wide text a code point at a time; `put` gets the units of each and writes what stands for it.
template <class Put>
CStringW EscapeCodePointsW(const CStringW& text, Put put) {
  CStringW out;
  const WCHAR* s = text.GetString();
  const int n = text.GetLength();
  for (int i = 0; i < n;) {
    int units = 1;
    const unsigned int cp = CodePointAtW(s, n, i, units);
    put(out, s + i, units, cp);
    i += units;
  }
  return out;
}

}  // namespace

CString CsvQuoteField(const CString& text) { return CsvQuote<CString>(text, "\"", "\"\""); }
CStringW CsvQuoteFieldW(const CStringW& text) { return CsvQuote<CStringW>(text, u"\"", u"\"\""); }

CString HtmlNumericEscape(const CString& text) {
  return EscapeBytes(text, kHtmlKept, [](CString& out, unsigned int value) { out.AppendFormat("&#%u;", value); });
}

CStringW HtmlNumericEscapeW(const CStringW& text) {
  return EscapeCodePointsW(text, [](CStringW& out, const WCHAR* s, int units, unsigned int cp) {
    if (IsAlnumCodePoint(cp) || IsKept(cp, kHtmlKept))
      out.Append(s, units);
    else
      // A character outside the BMP is one reference: halves of a pair are not characters in HTML.
      out.AppendFormat(u"&#%u;", units == 2 ? cp : static_cast<unsigned int>(s[0]));
  });
}

CString UrlEscape(const CString& text) {
  return EscapeBytes(text, kUrlKept, [](CString& out, unsigned int value) { out.AppendFormat("%%%02x", value); });
}

CStringW UrlEscapeW(const CStringW& text) {
  return EscapeCodePointsW(text, [](CStringW& out, const WCHAR* s, int, unsigned int cp) {
    if (cp < 0x80 && (IsAlnumCharA(static_cast<char>(cp)) || IsKept(cp, kUrlKept)))
      out.AppendChar(s[0]);
    else if (cp <= 0xFF)
      out.AppendFormat(u"%%%02x", cp);
    else
      AppendUtf8Percent(out, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
  });
}

CString XmlEscape(const CString& text) {
  CString out(text);
  XmlEscapeInPlace(out);
  return out;
}

CStringW ScriptStringEscapeW(const CStringW& text) {
  CStringW out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text[i];
    if (c == u'\\' || c == u'"' || c == u'\'') {
      out.AppendChar(u'\\');
      out.AppendChar(c);
    } else if (c == u'\r') {
      out += u"\\r";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (c < 0x20 || c == 0x2028 || c == 0x2029) {
      // Line and paragraph separators end a script line inside a literal; other controls (a zero among
      // them) would cut or garble the script text.
      out.AppendFormat(u"\\u%04x", static_cast<unsigned>(c));
    } else {
      out.AppendChar(c);
    }
  }
  return out;
}

// Narrow text is UTF-8: escaped as the characters it holds.
CString ScriptStringEscape(const CString& text) {
  const CStringW escaped = ScriptStringEscapeW(CStringW(text.GetString(), text.GetLength()));
  return CString(escaped.GetString(), escaped.GetLength());
}

COLORREF ParseHexColor(const CString& text) {
  const char* digits = nullptr;
  if (text.GetLength() == 7)
    digits = text.GetString() + 1;
  else if (text.GetLength() == 6)
    digits = text.GetString();
  else
    return 0;
  COLORREF color = 0;
  for (int k = 0; k < 3; ++k) {
    char group[5] = {'0', 'x', digits[2 * k], digits[2 * k + 1], 0};
    const long value = std::strtol(group, nullptr, 16);
    color |= static_cast<COLORREF>(value & 0xFF) << (8 * k);
  }
  return color;
}
