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

}  // namespace

CString CsvQuoteField(const CString& text) { return CsvQuote<CString>(text, "\"", "\"\""); }
CStringW CsvQuoteFieldW(const CStringW& text) { return CsvQuote<CStringW>(text, u"\"", u"\"\""); }

CString HtmlNumericEscape(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    const unsigned int value = static_cast<unsigned char>(c);
    if (IsAlnumCharA(c) || IsKept(value, kHtmlKept))
      out.AppendChar(c);
    else
      out.AppendFormat("&#%u;", value);
  }
  return out;
}

CStringW HtmlNumericEscapeW(const CStringW& text) {
  CStringW out;
  const WCHAR* s = text.GetString();
  const int n = text.GetLength();
  for (int i = 0; i < n;) {
    int units = 1;
    const unsigned int cp = CodePointAtW(s, n, i, units);
    if (IsAlnumCodePoint(cp) || IsKept(cp, kHtmlKept))
      out.Append(s + i, units);
    else
      // A character outside the BMP is one reference: halves of a pair are not characters in HTML.
      out.AppendFormat(u"&#%u;", units == 2 ? cp : static_cast<unsigned int>(s[i]));
    i += units;
  }
  return out;
}

CString UrlEscape(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    const unsigned int value = static_cast<unsigned char>(c);
    if (IsAlnumCharA(c) || IsKept(value, kUrlKept))
      out.AppendChar(c);
    else
      out.AppendFormat("%%%02x", value);
  }
  return out;
}

CStringW UrlEscapeW(const CStringW& text) {
  CStringW out;
  const WCHAR* s = text.GetString();
  const int n = text.GetLength();
  for (int i = 0; i < n;) {
    int units = 1;
    const unsigned int cp = CodePointAtW(s, n, i, units);
    if (cp < 0x80 && (IsAlnumCharA(static_cast<char>(cp)) || IsKept(cp, kUrlKept)))
      out.AppendChar(s[i]);
    else if (cp <= 0xFF)
      out.AppendFormat(u"%%%02x", cp);
    else
      AppendUtf8Percent(out, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    i += units;
  }
  return out;
}

CString XmlEscape(const CString& text) {
  CString out(text);
  XmlEscapeInPlace(out);
  return out;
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
