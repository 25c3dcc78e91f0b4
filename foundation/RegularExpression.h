// One compiled PCRE pattern with matching, searching, groups, find-all and template replacement over
// narrow (UTF-8 bytes) and wide (UTF-16) text. A leading "!" in the pattern inverts Match/MatchW only.
// Wide operations run PCRE on the UTF-8 form and report positions and lengths in UTF-16 units.
#pragma once

#include <string>

#include "platform/mfc/Mfc.h"

struct real_pcre;
struct pcre_extra;

struct CRegexpMatch {
  int position = -1;  // bytes
  int length = 0;     // bytes
  CString text;
};

struct CRegexpMatchW {
  int position = -1;  // UTF-16 units
  int length = 0;     // UTF-16 units
  CStringW text;
};

typedef CArray<CRegexpMatch, const CRegexpMatch&> CRegexpMatchArray;
typedef CArray<CRegexpMatchW, const CRegexpMatchW&> CRegexpMatchArrayW;

class CRegularExpression {
 public:
  // Every exec gets a vector of this many integers: group 0 and groups 1 to 99.
  static const int kVectorSize = 300;
  static const int kMaxGroups = 100;

  CRegularExpression();
  virtual ~CRegularExpression();
  CRegularExpression(const CRegularExpression&) = delete;
  CRegularExpression& operator=(const CRegularExpression&) = delete;

  // Narrow patterns are compiled as bytes, with PCRE_MULTILINE added; the one-argument forms are caseless.
  bool Compile(LPCSTR pattern, int options);
  bool Compile(LPCSTR pattern);
  // Wide patterns are compiled in UTF-8 with PCRE_UTF8 | PCRE_MULTILINE added.
  bool CompileW(LPCWSTR pattern, int options);
  bool CompileW(LPCWSTR pattern);
  void Free();
  // For an expression kept and run over many long texts: PCRE studies it once, so that a search skips to
  // where a match can start. The matches stay the same. False when nothing is compiled or there is nothing
  // to learn.
  bool Study();

  // A search text as users give it: searched literally unless is-regex, between "\b" word boundaries with
  // whole-words, caseless unless match-case; the narrow form compiles bytes, the wide one UTF-8. A plain
  // text that begins with "!" is searched for with its "!", never negated. (SearchPatterns.cpp)
  bool CreateForSearch(LPCSTR text, bool isRegex, bool matchCase, bool wholeWords);
  bool CreateForSearchW(LPCWSTR text, bool isRegex, bool matchCase, bool wholeWords);
  // The same from a search-term record, whose first fields are Pattern (wide text), UseRegExp, WholeWords
  // and MatchCase (the text condition of page ranges); a whole word is one between white space or line ends,
  // not at punctuation.
  template <class Term>
  bool CreateForSearchTerm(const Term& term) {
    return CreateForSearchText(term.Pattern, term.UseRegExp, term.MatchCase, term.WholeWords, true, false);
  }
  template <class Term>
  bool CreateForSearchTermW(const Term& term) {
    return CreateForSearchText(term.Pattern, term.UseRegExp, term.MatchCase, term.WholeWords, true, true);
  }
  bool CreateForSearchText(const CStringW& text, bool isRegex, bool matchCase, bool wholeWords, bool spaceBounded,
                           bool wide);

  bool IsCompiled() const { return m_pcre != nullptr; }
  bool IsNegated() const { return m_negate; }
  bool IsUtf8() const { return m_utf8; }
  const CStringW& GetPattern() const { return m_pattern; }
  const CString& GetLastError() const { return m_lastError; }
  void SetEscapeCommas(bool escape) { m_escapeCommas = escape; }
  bool GetEscapeCommas() const { return m_escapeCommas; }

  // Matched, inverted by "!"; false with nothing compiled and false when the engine reports an error
  // (an error is no decision, also for a negated pattern).
  bool Match(LPCSTR subject, int options);
  bool MatchW(LPCWSTR subject, int options);

  // First non-empty match at or after `start`.
  bool Find(LPCSTR subject, int start, int options, int& position, int& length, CString& text);
  bool Find(LPCSTR subject, int start, int options, int& position, int& length);
  bool FindW(LPCWSTR subject, int start, int options, int& position, int& length, CStringW& text);
  bool FindW(LPCWSTR subject, int start, int options, int& position, int& length);
  bool FindWithGroupsW(LPCWSTR subject, int start, int options, int& position, int& length, CStringW& text,
                       CStringWArray& groups);
  bool FindNamedGroupsW(LPCWSTR subject, int start, int options, int& position, int& length, CStringW& text,
                        const CStringWArray& names, CMapStringWToStringW& values);

  bool GetGroup(LPCSTR subject, int options, int group, CString& text);
  bool GetGroupW(LPCWSTR subject, int options, int group, CStringW& text);
  bool GetGroupFrom(LPCSTR subject, int start, int options, int group, CString& text);
  bool GetGroupFromW(LPCWSTR subject, int start, int options, int group, CStringW& text);
  bool GetGroups(LPCSTR subject, int options, CStringArray& groups);
  bool GetGroupsW(LPCWSTR subject, int options, CStringWArray& groups);
  // Appends the non-empty texts of groups 0 to count-1 (count below 1 counts as 100).
  bool CopyGroupsW(int count, int bufferSize, const char* utf8Subject, const int* vector, CStringWArray& groups);

  bool FindAll(LPCSTR subject, CStringArray& matches);
  bool FindAllW(LPCWSTR subject, CStringWArray& matches);
  bool FindAllMatches(LPCSTR subject, CRegexpMatchArray& matches);
  bool FindAllMatchesW(LPCWSTR subject, CRegexpMatchArrayW& matches);

  // Every non-empty match replaced by the expanded template, each search going on in the same subject (so
  // "^" and look-behind see the text before); true when a match was found and the result is not empty.
  bool Replace(LPCSTR templ, LPCSTR subject, CString& out);
  bool ReplaceW(LPCWSTR templ, LPCWSTR subject, CStringW& out);
  // The template expanded for the first match at or after `start`; true when not empty.
  bool FormatMatch(LPCSTR templ, LPCSTR subject, int start, CString& out);
  bool FormatMatchW(LPCWSTR templ, LPCWSTR subject, int start, CStringW& out);
  // What one escape ("\c", `next` the character after c, 0 at the end) appends; returns the next state of
  // the template walk (0 normal, 2 skip one character).
  int ExpandReplacementEscape(char c, char next, LPCSTR subject, CString& out, int start, int options);
  int ExpandReplacementEscapeW(WCHAR c, WCHAR next, LPCWSTR subject, CStringW& out, int start, int options);

 private:
  bool CompileUtf8(const std::string& pattern, int options);
  // pcre_exec on bytes; the result as PCRE gives it.
  int Exec(const char* subject, int length, int start, int options, int* vector) const;

  real_pcre* m_pcre;
  pcre_extra* m_study;  // null unless studied
  CStringW m_pattern;
  bool m_negate;
  bool m_utf8;
  CString m_lastError;
  bool m_escapeCommas;
};

bool RegexMatch(LPCSTR pattern, LPCSTR subject);
bool RegexFind(LPCSTR pattern, LPCSTR subject, int start, int options, int& position, int& length);
bool RegexGetGroup(LPCSTR pattern, LPCSTR subject, int group, CString& text);
bool RegexGetGroupW(LPCWSTR pattern, LPCWSTR subject, int group, CStringW& text);
// Exactly one replacement (the first match); false with out = subject when nothing compiles or matches.
bool RegexReplace(LPCSTR pattern, LPCSTR templ, int options, LPCSTR subject, CString& out);
bool RegexReplaceW(LPCWSTR pattern, LPCWSTR templ, int options, LPCWSTR subject, CStringW& out);
bool IsValidRegex(LPCSTR pattern);
bool IsValidRegexW(LPCWSTR pattern);
// The value of a "(?#format=value)" / "(?#area=value)" comment in a user's pattern.
bool GetFormatDirective(LPCWSTR subject, CStringW& value);
bool GetAreaDirective(LPCWSTR subject, CStringW& value);
bool StartsWithDriveLetter(LPCWSTR path);
// A backslash before each of "[]\^$.|?*+(){}:".
CString EscapeRegexText(LPCSTR text);
CStringW EscapeRegexTextW(LPCWSTR text);
bool IsNotBackslash(char c);
bool IsNotBackslashW(WCHAR c);
