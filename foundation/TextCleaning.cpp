#include "foundation/TextCleaning.h"

#include <string>

#include "foundation/CharClasses.h"
#include "foundation/RegularExpression.h"

namespace {

const char kTrailingZerosPattern[] = "^(-?\\+?\\d+\\.[1-9]*)0+$";

// Letters and digits of narrow UTF-8 text: ASCII ones, and every byte of a multi-byte character (those
// are letters of other scripts far more often than not, and cutting inside them would corrupt the text).
bool IsAlnumByte(char c) { return IsAlnumCharA(c) || (static_cast<unsigned char>(c) & 0x80) != 0; }

// Rewrites wide text code point by code point: `fn` appends what takes the character's place.
template <class Fn>
void RewriteW(CStringW& text, Fn fn) {
  const int n = text.GetLength();
  const WCHAR* s = text.GetString();
  std::u16string out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n;) {
    int units = 1;
    const unsigned int cp = CodePointAtW(s, n, i, units);
    fn(cp, s + i, units, out);
    i += units;
  }
  text = CStringW(out.data(), static_cast<int>(out.size()));
}

}  // namespace

void CollapseBlankLines(CString& text) {
  CRegularExpression re;
  if (!re.Compile("((^|\\R|\\r|\\n|\\v)+\\s*($|\\R|\\r|\\n|\\v)+)+", 0)) return;
  CString out;
  re.Replace("\r\n", text, out);
  text = out;
}

void CollapseBlankLinesW(CStringW& text) {
  CStringW result(text);
  CRegularExpression re;
  if (re.Compile("((\\r\\n)+[ \\t]*(\\r\\n)+)+|(\\r+[ \\t]*\\r+)|(\\n+[ \\t]*\\n+)", 0)) {
    CStringW out;
    re.ReplaceW(u"\r", result, out);
    result = out;
  }
  if (re.Compile("(\\A[ \\t]*[\\r\\n]+)|([\\r\\n]+[ \\t]*\\z)", 0)) {
    CStringW out;
    re.ReplaceW(u"", result, out);
    result = out;
  }
  text = result;
}

bool CollapseSpaces(CString& text) {
  while (text.Find("  ") >= 0) text.Replace("  ", " ");
  return true;
}

bool CollapseSpacesW(CStringW& text) {
  while (text.Find(u"  ") >= 0) text.Replace(u"  ", u" ");
  return true;
}

bool CutAtLineBreak(CString& text) {
  const int at = text.FindOneOf("\r\n");
  if (at > 0) text.Truncate(at);
  return true;
}

bool CutAtLineBreakW(CStringW& text) {
  const int at = text.FindOneOf(u"\r\n");
  if (at > 0) text.Truncate(at);
  return true;
}

void ReplaceLineBreaksW(CStringW& text, WCHAR replacement) {
  text.Replace(u'\r', replacement);
  text.Replace(u'\n', replacement);
}

bool StripNonAlnum(CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (IsAlnumByte(c) || IsSpaceCharA(c)) out += c;
  }
  text = CString(out.data(), static_cast<int>(out.size()));
  return true;
}

bool StripNonAlnumW(CStringW& text) {
  RewriteW(text, [](unsigned int cp, const WCHAR* at, int units, std::u16string& out) {
    if (IsAlnumCodePoint(cp) || IsSpaceCodePoint(cp)) out.append(at, static_cast<size_t>(units));
  });
  return true;
}

bool ReplaceNonAlnum(CString& text, char replacement) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (!IsAlnumByte(text[i])) text.SetAt(i, replacement);
  return true;
}

bool ReplaceNonAlnumW(CStringW& text, WCHAR replacement) {
  RewriteW(text, [replacement](unsigned int cp, const WCHAR* at, int units, std::u16string& out) {
    if (IsAlnumCodePoint(cp))
      out.append(at, static_cast<size_t>(units));
    else
      out += replacement;
  });
  return true;
}

bool ControlToSpace(CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 1 && c <= 31) text.SetAt(i, ' ');
  }
  return true;
}

bool ControlToSpaceW(CStringW& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < 0x20) text.SetAt(i, u' ');
  return true;
}

bool ReplaceNonPrintableW(CStringW& text, WCHAR replacement) {
  RewriteW(text, [replacement](unsigned int cp, const WCHAR* at, int units, std::u16string& out) {
    if (IsPrintableCodePoint(cp))
      out.append(at, static_cast<size_t>(units));
    else
      out += replacement;
  });
  return true;
}

void PunctuationToSpace(CString& text) {
  CRegularExpression re;
  if (!re.Compile("[.,!?-]", 0)) return;
  CString out;
  re.Replace(" ", text, out);
  text = out;
}

void PunctuationToSpaceW(CStringW& text) {
  CRegularExpression re;
  if (!re.CompileW(u"[.,!?-]'&", 0)) return;
  CStringW out;
  re.ReplaceW(u" ", text, out);
  text = out;
}

void StripTrailingZeros(CString& text) {
  CRegularExpression re;
  if (!re.Compile(kTrailingZerosPattern, 0)) return;
  CString out;
  re.Replace("\\1", text, out);
  text = out;
}

void StripTrailingZerosW(CStringW& text) {
  CRegularExpression re;
  if (!re.Compile(kTrailingZerosPattern, 0)) return;
  CStringW out;
  re.ReplaceW(u"\\1", text, out);
  text = out;
}

void RemoveWhiteSpace(CString& text) {
  for (int i = text.GetLength() - 1; i >= 0; --i)
    if (IsSpaceCharA(text[i])) text.Delete(i);
}

void RemoveWhiteSpaceW(CStringW& text) {
  RewriteW(text, [](unsigned int cp, const WCHAR* at, int units, std::u16string& out) {
    if (!IsSpaceCodePoint(cp)) out.append(at, static_cast<size_t>(units));
  });
}

CString TrimAfterLastAlnum(const CString& text) {
  for (int i = text.GetLength() - 1; i >= 0; --i) {
    if (IsAlnumByte(text[i])) {
      // Keep a whole multi-byte character: continuation bytes follow their lead.
      int end = i + 1;
      while (end < text.GetLength() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      return text.Left(end);
    }
  }
  return CString();
}

CStringW TrimAfterLastAlnumW(const CStringW& text) {
  const int n = text.GetLength();
  int keep = 0;
  for (int i = 0; i < n;) {
    int units = 1;
    const unsigned int cp = CodePointAtW(text.GetString(), n, i, units);
    i += units;
    if (IsAlnumCodePoint(cp)) keep = i;
  }
  return text.Left(keep);
}

CStringW TrimTrailingCharsW(const CStringW& text, const CStringW& characters) {
  if (characters.IsEmpty()) return text;
  int end = text.GetLength();
  while (end > 0 && characters.Find(text[end - 1]) >= 0) --end;
  return text.Left(end);
}
