#include "foundation/RegularExpression.h"

#include <pcre.h>

#include <cstring>
#include <string_view>

#include "platform/win/Utf.h"

namespace {

size_t WideLength(LPCWSTR s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

CStringW ToCStringW(const std::u16string& s) { return CStringW(s.data(), static_cast<int>(s.size())); }

// A wide subject with its UTF-8 form and the offset conversions between the two.
class Utf8Subject {
 public:
  explicit Utf8Subject(LPCWSTR s) : m_wide(s ? s : u"", WideLength(s)), m_bytes(QvUtf16ToUtf8(m_wide)) {}

  const std::string& Bytes() const { return m_bytes; }
  const char* Data() const { return m_bytes.c_str(); }
  int ByteLength() const { return static_cast<int>(m_bytes.size()); }
  static CStringW Text(std::string_view part) { return ToCStringW(QvUtf8ToUtf16(part)); }
  bool Empty() const { return m_wide.empty(); }

  // The byte offset of a UTF-16 unit offset; an offset inside a surrogate pair rounds down to the pair.
  int UnitsToBytes(int units) const {
    if (units <= 0) return units < 0 ? units : 0;
    const size_t n = m_wide.size();
    if (static_cast<size_t>(units) > n) return ByteLength() + (units - static_cast<int>(n));
    int bytes = 0;
    for (size_t i = 0; i < static_cast<size_t>(units); ++i) {
      const char16_t c = m_wide[i];
      if (c < 0x80) {
        bytes += 1;
      } else if (c < 0x800) {
        bytes += 2;
      } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(m_wide[i + 1])) {
        if (i + 1 >= static_cast<size_t>(units)) break;
        bytes += 4;
        ++i;
      } else {
        bytes += 3;  // other units, lone surrogates included (they become U+FFFD)
      }
    }
    return bytes;
  }

  // The UTF-16 unit offset of a byte offset at a character boundary; forward calls are incremental.
  int BytesToUnits(int bytes) const {
    if (bytes < m_cursorByte) {
      m_cursorByte = 0;
      m_cursorUnit = 0;
    }
    while (m_cursorByte < bytes && m_cursorByte < ByteLength()) {
      const unsigned char c = static_cast<unsigned char>(m_bytes[m_cursorByte]);
      if ((c & 0xC0) != 0x80) m_cursorUnit += c >= 0xF0 ? 2 : 1;
      ++m_cursorByte;
    }
    return m_cursorUnit;
  }

  std::u16string Slice(int from, int to) const {
    if (from < 0 || to <= from) return std::u16string();
    return QvUtf8ToUtf16(std::string_view(m_bytes).substr(from, to - from));
  }

 private:
  std::u16string_view m_wide;
  std::string m_bytes;
  mutable int m_cursorByte = 0;
  mutable int m_cursorUnit = 0;
};

// A narrow subject, matched as it is: its offsets are byte offsets.
class ByteSubject {
 public:
  explicit ByteSubject(LPCSTR s) : m_bytes(s), m_length(static_cast<int>(strlen(s))) {}

  const char* Data() const { return m_bytes; }
  int ByteLength() const { return m_length; }
  int UnitsToBytes(int units) const { return units; }
  static CString Text(std::string_view part) { return CString(part.data(), static_cast<int>(part.size())); }

 private:
  const char* m_bytes;
  int m_length;
};

void ClearVector(int* v) {
  for (int i = 0; i < CRegularExpression::kVectorSize; ++i) v[i] = -1;
}

int GroupCount(int rc) { return rc == 0 ? CRegularExpression::kMaxGroups : rc; }

// The bytes of a group that captured a non-empty text; false otherwise.
bool GroupBytes(const char* subject, const int* v, int rc, int group, std::string_view& out) {
  if (group < 0 || group >= GroupCount(rc) || group >= CRegularExpression::kMaxGroups) return false;
  const int a = v[2 * group];
  const int b = v[2 * group + 1];
  if (a < 0 || b <= a) return false;
  out = std::string_view(subject + a, static_cast<size_t>(b - a));
  return true;
}

// The start of every wide find: the whole match from `start` in units, then `more` reads the capture vector.
// `run` executes the pattern on UTF-8 bytes.
template <class Run, class More>
bool FindWide(bool compiled, LPCWSTR subject, int start, Run run, int& position, int& length, CStringW& text,
              More more) {
  position = -1;
  length = 0;
  text.Empty();
  if (!compiled || !subject || !*subject) return false;
  const Utf8Subject s(subject);
  int v[CRegularExpression::kVectorSize];
  const int rc = run(s.Data(), s.ByteLength(), s.UnitsToBytes(start), v);
  if (rc < 0 || v[1] == v[0]) return false;
  const std::u16string whole = s.Slice(v[0], v[1]);
  text = ToCStringW(whole);
  length = static_cast<int>(whole.size());
  position = s.BytesToUnits(v[0]);
  more(s.Data(), v, rc);
  return true;
}

// One group of the match from `start`; true when the pattern matched, even if the group captured nothing.
template <class Subject, class Ch, class Run, class Str>
bool GroupFrom(bool compiled, const Ch* subject, int start, int group, Run run, Str& text) {
  text.Empty();
  if (!compiled || !subject || !*subject) return false;
  const Subject s(subject);
  int v[CRegularExpression::kVectorSize];
  const int rc = run(s.Data(), s.ByteLength(), s.UnitsToBytes(start), v);
  if (rc < 0) return false;
  std::string_view part;
  if (GroupBytes(s.Data(), v, rc, group, part)) text = Subject::Text(part);
  return true;
}

// Groups 1 and up of the first match; those that captured nothing are left out.
template <class Subject, class Ch, class Run, class Array>
bool AllGroups(bool compiled, const Ch* subject, Run run, Array& groups) {
  groups.RemoveAll();
  if (!compiled || !subject || !*subject) return false;
  const Subject s(subject);
  int v[CRegularExpression::kVectorSize];
  const int rc = run(s.Data(), s.ByteLength(), 0, v);
  if (rc < 0) return false;
  for (int g = 1; g < GroupCount(rc); ++g) {
    std::string_view part;
    if (GroupBytes(s.Data(), v, rc, g, part)) groups.Add(Subject::Text(part));
  }
  return true;
}

template <class Ch>
void ChangeAsciiCase(std::basic_string<Ch>& s, bool upper) {
  for (auto& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<Ch>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<Ch>(c - 'A' + 'a');
  }
}

// One escape of a replacement template; `group` fetches the text of group d (false when missing or empty).
template <class Ch, class GetGroupText>
int ExpandEscape(Ch c, Ch next, GetGroupText group, bool escapeCommas, std::basic_string<Ch>& out) {
  if (c >= '0' && c <= '9') {
    std::basic_string<Ch> text;
    const bool found = group(static_cast<int>(c - '0'), text);
    const bool lower = next == '<';
    const bool upper = next == '>';
    if (found) {
      if (lower || upper) ChangeAsciiCase(text, upper);
      if (escapeCommas) {
        for (Ch ch : text) {
          if (ch == ',') {
            for (const char* e = "&#44;"; *e; ++e) out += static_cast<Ch>(*e);
          } else {
            out += ch;
          }
        }
      } else {
        out += text;
      }
    }
    return (lower || upper) ? 2 : 0;
  }
  if (c == 'n') {
    out += static_cast<Ch>('\n');
  } else if (c == 'r') {
    out += static_cast<Ch>('\r');
  } else if (c == 't') {
    out += static_cast<Ch>('\t');
  } else {
    out += c;
  }
  return 0;
}

// The walk over a whole template: states 0 normal, 1 after a backslash, 2 skip one character.
template <class Ch, class GetGroupText>
void ExpandTemplate(const Ch* templ, size_t length, GetGroupText group, bool escapeCommas,
                    std::basic_string<Ch>& out) {
  int state = 0;
  for (size_t i = 0; i < length; ++i) {
    const Ch c = templ[i];
    if (state == 2) {
      state = 0;
    } else if (state == 0) {
      if (c == '\\')
        state = 1;
      else
        out += c;
    } else if (c == '\\') {
      out += c;
      state = 0;
    } else {
      const Ch next = i + 1 < length ? templ[i + 1] : Ch(0);
      state = ExpandEscape(c, next, group, escapeCommas, out);
    }
  }
}

// Every non-empty match replaced by the expanded template, left to right. Each search goes on from the end
// of the last match in the same subject, so that "^", "\b", "\A" and look-behind see the text before it;
// `run` finds non-empty matches only, so an empty one neither stops the walk nor is replaced. False when
// nothing matched (the result untouched).
template <class Ch, class Run, class Text>
bool ReplaceAll(const char* bytes, int length, const Ch* templ, size_t templLength, bool escapeCommas, Run run,
                Text text, std::basic_string<Ch>& result) {
  int v[CRegularExpression::kVectorSize];
  int start = 0;
  bool found = false;
  while (start < length) {
    const int rc = run(bytes, length, start, v);
    if (rc < 0 || v[1] <= v[0]) break;
    found = true;
    result += text(std::string_view(bytes + start, static_cast<size_t>(v[0] - start)));
    ExpandTemplate(templ, templLength,
                   [&](int g, std::basic_string<Ch>& groupText) {
                     std::string_view part;
                     if (!GroupBytes(bytes, v, rc, g, part)) return false;
                     groupText = text(part);
                     return true;
                   },
                   escapeCommas, result);
    start = v[1];
  }
  if (!found) return false;
  result += text(std::string_view(bytes + start, static_cast<size_t>(length - start)));
  return true;
}

}  // namespace

CRegularExpression::CRegularExpression()
    : m_pcre(nullptr), m_study(nullptr), m_negate(false), m_utf8(false), m_escapeCommas(false) {}

CRegularExpression::~CRegularExpression() { Free(); }

void CRegularExpression::Free() {
  if (m_study) pcre_free_study(m_study);
  m_study = nullptr;
  if (m_pcre) pcre_free(m_pcre);
  m_pcre = nullptr;
  m_pattern.Empty();
}

bool CRegularExpression::Study() {
  if (!m_pcre) return false;
  if (m_study) return true;
  const char* error = nullptr;
  m_study = pcre_study(m_pcre, 0, &error);
  return m_study != nullptr;
}

bool CRegularExpression::CompileUtf8(const std::string& pattern, int options) {
  Free();
  const char* body = pattern.c_str();
  m_negate = !pattern.empty() && pattern[0] == '!';
  if (m_negate) ++body;
  const char* error = nullptr;
  int errorOffset = 0;
  m_pcre = pcre_compile(body, options, &error, &errorOffset, nullptr);
  if (!m_pcre) {
    m_lastError = error ? error : "";
    return false;
  }
  return true;
}

bool CRegularExpression::Compile(LPCSTR pattern, int options) {
  const std::string text(pattern ? pattern : "");
  if (!CompileUtf8(text, options | PCRE_MULTILINE)) return false;
  m_pattern = ToCStringW(QvUtf8ToUtf16(text));
  return true;
}

bool CRegularExpression::Compile(LPCSTR pattern) { return Compile(pattern, PCRE_CASELESS); }

bool CRegularExpression::CompileW(LPCWSTR pattern, int options) {
  const std::u16string wide(pattern ? pattern : u"", WideLength(pattern));
  if (!CompileUtf8(QvUtf16ToUtf8(wide), options | PCRE_UTF8 | PCRE_MULTILINE)) return false;
  m_pattern = ToCStringW(wide);
  m_utf8 = true;
  return true;
}

bool CRegularExpression::CompileW(LPCWSTR pattern) { return CompileW(pattern, PCRE_CASELESS); }

int CRegularExpression::Exec(const char* subject, int length, int start, int options, int* vector) const {
  ClearVector(vector);
  // Wide subjects come from our own converter and are valid UTF-8: skip PCRE's check on every call.
  if (m_utf8) options |= PCRE_NO_UTF8_CHECK;
  return pcre_exec(m_pcre, m_study, subject, length, start, options, vector, kVectorSize);
}

bool CRegularExpression::Match(LPCSTR subject, int options) {
  if (!m_pcre) return false;
  const char* s = subject ? subject : "";
  int v[kVectorSize];
  const int rc = Exec(s, static_cast<int>(strlen(s)), 0, options, v);
  if (rc < 0 && rc != PCRE_ERROR_NOMATCH) return false;  // engine error: no decision either way
  return (rc >= 0) != m_negate;
}

bool CRegularExpression::MatchW(LPCWSTR subject, int options) {
  if (!m_pcre) return false;
  const Utf8Subject s(subject);
  int v[kVectorSize];
  const int rc = Exec(s.Bytes().c_str(), s.ByteLength(), 0, options, v);
  if (rc < 0 && rc != PCRE_ERROR_NOMATCH) return false;
  return (rc >= 0) != m_negate;
}

bool CRegularExpression::Find(LPCSTR subject, int start, int options, int& position, int& length, CString& text) {
  position = -1;
  length = 0;
  text.Empty();
  if (!m_pcre || !subject || !*subject) return false;
  int v[kVectorSize];
  const int rc = Exec(subject, static_cast<int>(strlen(subject)), start, options, v);
  if (rc < 0 || v[1] == v[0]) return false;
  std::string_view whole;
  if (GroupBytes(subject, v, rc, 0, whole)) {
    text = CString(whole.data(), static_cast<int>(whole.size()));
    length = static_cast<int>(whole.size());
  }
  position = v[0];
  return true;
}

bool CRegularExpression::Find(LPCSTR subject, int start, int options, int& position, int& length) {
  CString text;
  return Find(subject, start, options, position, length, text);
}

bool CRegularExpression::FindW(LPCWSTR subject, int start, int options, int& position, int& length,
                               CStringW& text) {
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return FindWide(m_pcre != nullptr, subject, start, run, position, length, text,
                  [](const char*, const int*, int) {});
}

bool CRegularExpression::FindW(LPCWSTR subject, int start, int options, int& position, int& length) {
  CStringW text;
  return FindW(subject, start, options, position, length, text);
}

bool CRegularExpression::FindWithGroupsW(LPCWSTR subject, int start, int options, int& position, int& length,
                                         CStringW& text, CStringWArray& groups) {
  groups.RemoveAll();
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return FindWide(m_pcre != nullptr, subject, start, run, position, length, text,
                  [&](const char* bytes, const int* v, int rc) {
                    for (int g = 1; g < GroupCount(rc); ++g) {
                      std::string_view part;
                      if (GroupBytes(bytes, v, rc, g, part)) groups.Add(Utf8Subject::Text(part));
                    }
                  });
}

bool CRegularExpression::FindNamedGroupsW(LPCWSTR subject, int start, int options, int& position, int& length,
                                          CStringW& text, const CStringWArray& names, CMapStringWToStringW& values) {
  values.RemoveAll();
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return FindWide(m_pcre != nullptr, subject, start, run, position, length, text,
                  [&](const char* bytes, const int* v, int rc) {
                    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
                      const CStringW& name = names.GetAt(i);
                      const std::string utf8Name = QvUtf16ToUtf8(
                          std::u16string_view(name.GetString(), static_cast<size_t>(name.GetLength())));
                      const int number = pcre_get_stringnumber(m_pcre, utf8Name.c_str());
                      std::string_view part;
                      if (number > 0 && GroupBytes(bytes, v, rc, number, part))
                        values.SetAt(name, Utf8Subject::Text(part));
                    }
                  });
}

bool CRegularExpression::GetGroupFrom(LPCSTR subject, int start, int options, int group, CString& text) {
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return GroupFrom<ByteSubject>(m_pcre != nullptr, subject, start, group, run, text);
}

bool CRegularExpression::GetGroup(LPCSTR subject, int options, int group, CString& text) {
  return GetGroupFrom(subject, 0, options, group, text);
}

bool CRegularExpression::GetGroupFromW(LPCWSTR subject, int start, int options, int group, CStringW& text) {
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return GroupFrom<Utf8Subject>(m_pcre != nullptr, subject, start, group, run, text);
}

bool CRegularExpression::GetGroupW(LPCWSTR subject, int options, int group, CStringW& text) {
  return GetGroupFromW(subject, 0, options, group, text);
}

bool CRegularExpression::GetGroups(LPCSTR subject, int options, CStringArray& groups) {
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return AllGroups<ByteSubject>(m_pcre != nullptr, subject, run, groups);
}

bool CRegularExpression::GetGroupsW(LPCWSTR subject, int options, CStringWArray& groups) {
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, options, v); };
  return AllGroups<Utf8Subject>(m_pcre != nullptr, subject, run, groups);
}

bool CRegularExpression::CopyGroupsW(int count, int bufferSize, const char* utf8Subject, const int* vector,
                                     CStringWArray& groups) {
  if (count < 1) count = kMaxGroups;
  if (count > kMaxGroups) count = kMaxGroups;
  if (!utf8Subject || !vector) return true;
  for (int g = 0; g < count; ++g) {
    const int a = vector[2 * g];
    const int b = vector[2 * g + 1];
    if (a < 0 || b <= a) continue;
    if (bufferSize > 0 && b - a + 1 > bufferSize) continue;  // would not fit the copy buffer
    groups.Add(ToCStringW(QvUtf8ToUtf16(std::string_view(utf8Subject + a, static_cast<size_t>(b - a)))));
  }
  return true;
}

bool CRegularExpression::FindAll(LPCSTR subject, CStringArray& matches) {
  matches.RemoveAll();
  int start = 0;
  for (;;) {
    int position = -1;
    int length = 0;
    CString text;
    if (!Find(subject, start, 0, position, length, text)) break;
    if (text.IsEmpty()) break;  // no text: the start cannot advance
    matches.Add(text);
    start = position + length;
  }
  return matches.GetSize() > 0;
}

bool CRegularExpression::FindAllMatches(LPCSTR subject, CRegexpMatchArray& matches) {
  matches.RemoveAll();
  int start = 0;
  for (;;) {
    CRegexpMatch m;
    if (!Find(subject, start, 0, m.position, m.length, m.text)) break;
    if (m.text.IsEmpty()) break;
    matches.Add(m);
    start = m.position + m.length;
  }
  return matches.GetSize() > 0;
}

// The wide find-all forms convert the subject once and walk it in bytes: the same matches as repeated
// FindW calls, without converting the whole subject again for every match.
bool CRegularExpression::FindAllMatchesW(LPCWSTR subject, CRegexpMatchArrayW& matches) {
  matches.RemoveAll();
  if (!m_pcre || !subject || !*subject) return false;
  const Utf8Subject s(subject);
  int v[kVectorSize];
  int start = 0;
  while (start <= s.ByteLength()) {
    const int rc = Exec(s.Bytes().c_str(), s.ByteLength(), start, 0, v);
    if (rc < 0 || v[1] == v[0]) break;
    CRegexpMatchW m;
    const std::u16string text = s.Slice(v[0], v[1]);
    m.position = s.BytesToUnits(v[0]);
    m.length = static_cast<int>(text.size());
    m.text = ToCStringW(text);
    matches.Add(m);
    start = v[1];
  }
  return matches.GetSize() > 0;
}

bool CRegularExpression::FindAllW(LPCWSTR subject, CStringWArray& matches) {
  matches.RemoveAll();
  CRegexpMatchArrayW all;
  FindAllMatchesW(subject, all);
  for (INT_PTR i = 0; i < all.GetSize(); ++i) matches.Add(all[i].text);
  return matches.GetSize() > 0;
}

bool CRegularExpression::Replace(LPCSTR templ, LPCSTR subject, CString& out) {
  const char* s = subject ? subject : "";
  out = s;
  if (!m_pcre) return false;
  const char* t = templ ? templ : "";
  std::string result;
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, PCRE_NOTEMPTY, v); };
  const auto text = [](std::string_view part) { return std::string(part); };
  if (!ReplaceAll(s, static_cast<int>(strlen(s)), t, strlen(t), false, run, text, result)) return false;
  out = CString(result.data(), static_cast<int>(result.size()));
  return !result.empty();
}

bool CRegularExpression::ReplaceW(LPCWSTR templ, LPCWSTR subject, CStringW& out) {
  out = subject ? subject : u"";
  if (!m_pcre) return false;
  const Utf8Subject s(subject);
  const WCHAR* t = templ ? templ : u"";
  std::u16string result;
  const auto run = [&](const char* b, int n, int from, int* v) { return Exec(b, n, from, PCRE_NOTEMPTY, v); };
  const auto text = [](std::string_view part) { return QvUtf8ToUtf16(part); };
  if (!ReplaceAll(s.Data(), s.ByteLength(), t, WideLength(t), m_escapeCommas, run, text, result)) return false;
  out = ToCStringW(result);
  return !result.empty();
}

bool CRegularExpression::FormatMatch(LPCSTR templ, LPCSTR subject, int start, CString& out) {
  out = subject ? subject : "";
  int position = -1;
  int length = 0;
  if (!Find(subject, start, 0, position, length)) return false;
  const char* t = templ ? templ : "";
  std::string result;
  ExpandTemplate(t, strlen(t),
                 [&](int g, std::string& text) {
                   CString part;
                   GetGroupFrom(subject, start, 0, g, part);
                   if (part.IsEmpty()) return false;
                   text.assign(part.GetString(), static_cast<size_t>(part.GetLength()));
                   return true;
                 },
                 false, result);
  out = CString(result.data(), static_cast<int>(result.size()));
  return !result.empty();
}

bool CRegularExpression::FormatMatchW(LPCWSTR templ, LPCWSTR subject, int start, CStringW& out) {
  out = subject ? subject : u"";
  if (!m_pcre || !subject || !*subject) return false;
  const Utf8Subject s(subject);
  int v[kVectorSize];
  const int rc = Exec(s.Bytes().c_str(), s.ByteLength(), s.UnitsToBytes(start), 0, v);
  if (rc < 0 || v[1] == v[0]) return false;
  const WCHAR* t = templ ? templ : u"";
  std::u16string result;
  ExpandTemplate(t, WideLength(t),
                 [&](int g, std::u16string& text) {
                   std::string_view part;
                   if (!GroupBytes(s.Bytes().c_str(), v, rc, g, part)) return false;
                   text = QvUtf8ToUtf16(part);
                   return true;
                 },
                 m_escapeCommas, result);
  out = ToCStringW(result);
  return !result.empty();
}

int CRegularExpression::ExpandReplacementEscape(char c, char next, LPCSTR subject, CString& out, int start,
                                                int options) {
  std::string appended;
  const int state = ExpandEscape(c, next,
                                 [&](int g, std::string& text) {
                                   CString part;
                                   GetGroupFrom(subject, start, options, g, part);
                                   if (part.IsEmpty()) return false;
                                   text.assign(part.GetString(), static_cast<size_t>(part.GetLength()));
                                   return true;
                                 },
                                 false, appended);
  out += CString(appended.data(), static_cast<int>(appended.size()));
  return state;
}

int CRegularExpression::ExpandReplacementEscapeW(WCHAR c, WCHAR next, LPCWSTR subject, CStringW& out, int start,
                                                 int options) {
  std::u16string appended;
  const int state = ExpandEscape(c, next,
                                 [&](int g, std::u16string& text) {
                                   CStringW part;
                                   GetGroupFromW(subject, start, options, g, part);
                                   if (part.IsEmpty()) return false;
                                   text.assign(part.GetString(), static_cast<size_t>(part.GetLength()));
                                   return true;
                                 },
                                 m_escapeCommas, appended);
  out += ToCStringW(appended);
  return state;
}

// Free functions: each compiles a temporary expression for one call.

bool RegexMatch(LPCSTR pattern, LPCSTR subject) {
  CRegularExpression re;
  if (!re.Compile(pattern, 0)) return false;
  return re.Match(subject, 0);
}

bool RegexFind(LPCSTR pattern, LPCSTR subject, int start, int options, int& position, int& length) {
  position = -1;
  length = 0;
  CRegularExpression re;
  if (!re.Compile(pattern, 0)) return false;
  return re.Find(subject, start, options, position, length);
}

bool RegexGetGroup(LPCSTR pattern, LPCSTR subject, int group, CString& text) {
  text.Empty();
  CRegularExpression re;
  if (!re.Compile(pattern, 0)) return false;
  return re.GetGroup(subject, 0, group, text);
}

bool RegexGetGroupW(LPCWSTR pattern, LPCWSTR subject, int group, CStringW& text) {
  text.Empty();
  CRegularExpression re;
  if (!re.CompileW(pattern, 0)) return false;
  return re.GetGroupW(subject, 0, group, text);
}

bool RegexReplace(LPCSTR pattern, LPCSTR templ, int options, LPCSTR subject, CString& out) {
  const char* s = subject ? subject : "";
  out = s;
  CRegularExpression re;
  if (!re.Compile(pattern, options)) return false;
  int position = -1;
  int length = 0;
  CString whole;
  if (!re.Find(s, 0, 0, position, length, whole)) return false;
  CString expanded;
  if (!re.FormatMatch(templ, s, 0, expanded)) expanded.Empty();
  CString result(s, position);
  result += expanded;
  result += (s + position + length);
  out = result;
  return !result.IsEmpty();
}

bool RegexReplaceW(LPCWSTR pattern, LPCWSTR templ, int options, LPCWSTR subject, CStringW& out) {
  const WCHAR* s = subject ? subject : u"";
  out = s;
  CRegularExpression re;
  if (!re.CompileW(pattern, options)) return false;
  int position = -1;
  int length = 0;
  if (!re.FindW(s, 0, 0, position, length)) return false;
  CStringW expanded;
  if (!re.FormatMatchW(templ, s, 0, expanded)) expanded.Empty();
  CStringW result(s, position);
  result += expanded;
  result += (s + position + length);
  out = result;
  return !result.IsEmpty();
}

bool IsValidRegex(LPCSTR pattern) {
  CRegularExpression re;
  return re.Compile(pattern, 0);
}

bool IsValidRegexW(LPCWSTR pattern) {
  CRegularExpression re;
  return re.CompileW(pattern, 0);
}

bool GetFormatDirective(LPCWSTR subject, CStringW& value) {
  return RegexGetGroupW(u"[(][?][#]format=([^)]+)[)]", subject, 1, value);
}

bool GetAreaDirective(LPCWSTR subject, CStringW& value) {
  return RegexGetGroupW(u"[(][?][#]area=([^)]+)[)]", subject, 1, value);
}

bool StartsWithDriveLetter(LPCWSTR path) {
  CStringW trimmed(path ? path : u"");
  trimmed.Trim();
  if (trimmed.IsEmpty()) return false;
  CRegularExpression re;
  if (!re.CompileW(u"^([a-z]:)", PCRE_CASELESS)) return false;
  return re.MatchW(trimmed, 0);
}

namespace {
const char kRegexSpecials[] = "[]\\^$.|?*+(){}:";
}

CString EscapeRegexText(LPCSTR text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (strchr(kRegexSpecials, *p)) out += '\\';
    out += *p;
  }
  return CString(out.data(), static_cast<int>(out.size()));
}

CStringW EscapeRegexTextW(LPCWSTR text) {
  std::u16string out;
  for (const WCHAR* p = text ? text : u""; *p; ++p) {
    if (*p < 0x80 && strchr(kRegexSpecials, static_cast<char>(*p))) out += u'\\';
    out += *p;
  }
  return ToCStringW(out);
}

bool IsNotBackslash(char c) { return c != '\\'; }
bool IsNotBackslashW(WCHAR c) { return c != u'\\'; }
