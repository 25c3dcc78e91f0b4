#include "foundation/StringEscaping.h"

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CharClasses.h"
#include "foundation/RegularExpression.h"
#include "platform/win/Utf.h"
#include "platform/win/WinLocale.h"

namespace {

// UTF-8 sequences of the typographic characters the narrow forms know.
const char kLeftDoubleQuote[] = "\xE2\x80\x9C";   // U+201C
const char kRightDoubleQuote[] = "\xE2\x80\x9D";  // U+201D
const char kRightSingleQuote[] = "\xE2\x80\x99";  // U+2019
const char kEmDash[] = "\xE2\x80\x94";            // U+2014

// What both XML escapes replace, in this order: `&` first, so that no reference is escaped twice.
const char* const kXmlEscapes[][2] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"},
    {kLeftDoubleQuote, "&quot;"}, {kRightDoubleQuote, "&quot;"}, {kRightSingleQuote, "&apos;"},
    {"'", "&apos;"}, {kEmDash, "-"}};

// The same table in UTF-16, converted once.
const std::vector<std::pair<CStringW, CStringW>>& WideXmlEscapes() {
  static const std::vector<std::pair<CStringW, CStringW>> table = [] {
    const auto wide = [](const char* utf8) {
      const std::u16string w = QvUtf8ToUtf16(utf8);
      return CStringW(w.data(), static_cast<int>(w.size()));
    };
    std::vector<std::pair<CStringW, CStringW>> out;
    for (const auto& e : kXmlEscapes) out.emplace_back(wide(e[0]), wide(e[1]));
    return out;
  }();
  return table;
}

std::string Utf8OfCodePoint(unsigned int cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

template <class Ch>
void CsvEscape(CStringT<Ch>& field, Ch separator) {
  const Ch quote[] = {Ch('"'), 0};
  const Ch twoQuotes[] = {Ch('"'), Ch('"'), 0};
  const int doubled = field.Replace(quote, twoQuotes);
  bool wrap = doubled > 0 || field.Find(Ch('\n')) >= 0 || field.Find(Ch('\r')) >= 0;
  if (separator != 0 && field.Find(separator) >= 0) wrap = true;
  if (wrap) field = CStringT<Ch>(Ch('"')) + field + Ch('"');
}

// LCMapStringW keeps the length unit for unit.
void MapInvariant(CStringW& text, bool upper) {
  const int n = text.GetLength();
  if (n == 0) return;
  std::u16string mapped(static_cast<size_t>(n), u'\0');
  const int done = LCMapStringW(LOCALE_INVARIANT, upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE, text.GetString(), n,
                                &mapped[0], n);
  if (done == n) text = CStringW(mapped.data(), n);
}

WCHAR MapChar(WCHAR c, bool upper) {
  WCHAR out = c;
  if (LCMapStringW(LOCALE_INVARIANT, upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE, &c, 1, &out, 1) != 1) return c;
  return out;
}

bool IsTitleBreak(unsigned int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void EscapeCsvField(CString& field, char separator) { CsvEscape(field, separator); }
void EscapeCsvFieldW(CStringW& field, WCHAR separator) { CsvEscape(field, separator); }

void XmlEscapeInPlace(CString& text) {
  for (const auto& e : kXmlEscapes) text.Replace(e[0], e[1]);
}

void XmlEscapeInPlaceW(CStringW& text) {
  CStringW copy(text);
  for (const auto& e : WideXmlEscapes()) copy.Replace(e.first, e.second);
  copy.Replace(u"\r", u"&#13;");
  copy.Replace(u"\n", u"&#10;");
  copy.Replace(u"\v", u"&#13;");
  RemoveXmlInvalidCharsW(copy, text);
}

void RemoveXmlInvalidCharsW(const CStringW& subject, CStringW& out) {
  const int n = subject.GetLength();
  const WCHAR* s = subject.GetString();
  std::u16string kept;
  kept.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const WCHAR c = s[i];
    if (IsHighSurrogateW(c) && i + 1 < n && IsLowSurrogateW(s[i + 1])) {
      kept += c;
      kept += s[++i];
    } else if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)) {
      kept += c;
    }
  }
  out = CStringW(kept.data(), static_cast<int>(kept.size()));
}

void XmlUnescapeInPlaceW(CStringW& text) {
  text.Replace(u"&lt;", u"<");
  text.Replace(u"&gt;", u">");
  text.Replace(u"&quot;", u"\"");
  text.Replace(u"&apos;", u"'");
  text.Replace(u"&amp;", u"&");
}

void EscapeJsonStringW(CStringW& text) {
  text.Replace(u"\\", u"\\\\");
  text.Replace(u"\b", u"\\b");
  text.Replace(u"\n", u"\\n");
  text.Replace(u"\r", u"\\r");
  text.Replace(u"\t", u"\\t");
  text.Replace(u"\"", u"\\\"");
}

int EncodeCharAsEntity(char c, CString& text) {
  const unsigned int code = static_cast<unsigned char>(c);
  CString reference;
  reference.Format("&#%u;", code);
  return text.Replace(CString(Utf8OfCodePoint(code).c_str()), reference);
}

int EncodeCharAsEntityW(WCHAR c, CStringW& text) {
  CStringW reference;
  reference.Format(u"&#%u;", static_cast<unsigned int>(c));
  const WCHAR one[] = {c, 0};
  return text.Replace(one, reference);
}

int DecodeNumericEntities(CString& text) {
  CRegularExpression re;
  if (!re.Compile("&#(\\d{1,3});", 0)) return 0;
  int count = 0;
  int start = 0;
  int position = -1;
  int length = 0;
  CString reference;
  while (re.Find(text, start, 0, position, length, reference)) {
    const unsigned int value = static_cast<unsigned int>(atoi(reference.GetString() + 2)) & 0xFF;
    // The value names a character; in UTF-8 text one from 128 up takes two bytes.
    text.Replace(reference, value == 0 ? CString() : CString(Utf8OfCodePoint(value).c_str()));
    ++count;
    start = position;
  }
  return count;
}

int DecodeNumericEntitiesW(CStringW& text) {
  // One pass from left to right: a character that a reference gives is never read as part of another
  // reference ("&#38;#38;" is "&#38;", not "&").
  std::set<std::u16string> distinct;
  CStringW out;
  const int length = text.GetLength();
  for (int at = 0; at < length;) {
    if (text[at] == u'&' && at + 1 < length && text[at + 1] == u'#') {
      int end = at + 2;
      unsigned int value = 0;
      while (end < length && text[end] >= u'0' && text[end] <= u'9') {
        value = (value * 10 + static_cast<unsigned int>(text[end] - u'0')) & 0xFFFFFFu;
        ++end;
      }
      if (end > at + 2 && end < length && text[end] == u';') {
        distinct.insert(std::u16string(text.Mid(at, end - at + 1).GetString()));
        if ((value & 0xFFFF) != 0) out += static_cast<WCHAR>(value & 0xFFFF);  // a NUL cannot live inside the text
        at = end + 1;
        continue;
      }
    }
    out += text[at++];
  }
  text = out;
  return static_cast<int>(distinct.size());
}

void UnescapeSequences(CString& out, LPCSTR text) {
  CRegularExpression re;
  out = text ? text : "";
  if (re.Compile("\\\\([^ntrbf\\\\])", 0)) re.Replace("\\1", text ? text : "", out);
  out.Replace("\\n", "\n");
  out.Replace("\\t", "\t");
  out.Replace("\\r", "\r");
  out.Replace("\\b", "\b");
  out.Replace("\\f", "\f");
  out.Replace("\\\\", "\\");
}

void StripQuotes(CString& text) {
  text.Trim();
  if (text.GetLength() > 1) {
    if (text[0] == '"') text.SetAt(0, ' ');
    if (text[text.GetLength() - 1] == '"') text.SetAt(text.GetLength() - 1, ' ');
  }
  text.Trim();
}

namespace {
// Units of a double quote at the start / end of UTF-8 text (1 straight, 3 curly); 0 for none.
int QuoteAtStart(const CString& t) {
  if (t.GetLength() > 0 && t[0] == '"') return 1;
  if (t.Left(3) == kLeftDoubleQuote || t.Left(3) == kRightDoubleQuote) return 3;
  return 0;
}
int QuoteAtEnd(const CString& t) {
  if (t.GetLength() > 0 && t[t.GetLength() - 1] == '"') return 1;
  if (t.Right(3) == kLeftDoubleQuote || t.Right(3) == kRightDoubleQuote) return 3;
  return 0;
}
}  // namespace

void StripOuterQuotes(CString& text) {
  const int head = QuoteAtStart(text);
  const int tail = QuoteAtEnd(text);
  // At least one character between the quotes.
  if (head && tail && text.GetLength() > head + tail) text = text.Mid(head, text.GetLength() - head - tail);
}

void StripOuterQuotesW(CStringW& text) {
  const int n = text.GetLength();
  if (n > 2 && IsDoubleQuoteCharW(text[0]) && IsDoubleQuoteCharW(text[n - 1])) text = text.Mid(1, n - 2);
}

bool IsDoubleQuoteChar(char c) { return c == '"'; }

bool IsDoubleQuoteCharW(WCHAR c) { return c == u'"' || c == 0x201C || c == 0x201D; }

void MakeLowerInvariant(CStringW& text) { MapInvariant(text, false); }
void MakeUpperInvariant(CStringW& text) { MapInvariant(text, true); }

WCHAR ToLowerCharInvariant(WCHAR c) { return MapChar(c, false); }
WCHAR ToUpperCharInvariant(WCHAR c) { return MapChar(c, true); }

bool IsLowerCaseChar(WCHAR c) { return ToLowerCharInvariant(c) == c; }
bool IsUpperCaseChar(WCHAR c) { return ToUpperCharInvariant(c) == c; }

void ChangeCase(CString& text, int mode) {
  if (mode == 1) {
    text.MakeLower();
  } else if (mode == 2) {
    text.MakeUpper();
  } else if (mode == 3) {
    text.MakeLower();
    for (int i = 0; i < text.GetLength(); ++i) {
      const char c = text[i];
      if ((i == 0 || IsTitleBreak(static_cast<unsigned char>(text[i - 1]))) && c >= 'a' && c <= 'z')
        text.SetAt(i, static_cast<char>(c - 'a' + 'A'));
    }
  }
}

void ChangeCaseW(CStringW& text, int mode) {
  if (mode == 1) {
    MakeLowerInvariant(text);
  } else if (mode == 2) {
    MakeUpperInvariant(text);
  } else if (mode == 3) {
    MakeLowerInvariant(text);
    for (int i = 0; i < text.GetLength(); ++i) {
      if (i == 0 || IsTitleBreak(text[i - 1])) text.SetAt(i, ToUpperCharInvariant(text[i]));
    }
  }
}
