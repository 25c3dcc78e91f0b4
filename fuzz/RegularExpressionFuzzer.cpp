// CRegularExpression over a user's pattern and a subject: the input's first line is the pattern, the
// rest the subject. Compiled narrow (bytes) and wide (UTF-8), then matched, searched, split into groups
// and replaced, as the naming rules and the password search use it. A replacement of every match is
// checked against searches that each go on from the end of the last match.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/RegularExpression.h"

#include <pcre.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = qvfuzz::Text(data, size);
  const size_t newline = input.find('\n');
  const std::string pattern = input.substr(0, newline);
  const std::string subject = newline == std::string::npos ? std::string() : input.substr(newline + 1);

  CRegularExpression narrow;
  if (narrow.Compile(pattern.c_str())) {
    narrow.Match(subject.c_str(), 0);
    int position = 0, length = 0;
    CString text;
    narrow.Find(subject.c_str(), 0, 0, position, length, text);
    CRegexpMatchArray matches;
    narrow.FindAllMatches(subject.c_str(), matches);
    CStringArray groups;
    narrow.GetGroups(subject.c_str(), 0, groups);
    CString out;
    narrow.Replace("<\\1|$0>", subject.c_str(), out);
    // Every match replaced is the match a search from the end of the last one finds.
    CString replaced, expected;
    if (narrow.Replace("[\\0]", subject.c_str(), replaced)) {
      int start = 0;
      while (narrow.Find(subject.c_str(), start, PCRE_NOTEMPTY, position, length, text)) {
        expected += CString(subject.c_str() + start, position - start) + "[" + text + "]";
        start = position + length;
      }
      expected += subject.c_str() + start;
      if (replaced != expected) __builtin_trap();
    }
  }

  const CStringW widePattern(CString(pattern.c_str()));
  const CStringW wideSubject(CString(subject.c_str()));
  CRegularExpression wide;
  if (wide.CompileW(widePattern.GetString())) {
    wide.MatchW(wideSubject.GetString(), 0);
    CRegexpMatchArrayW matches;
    wide.FindAllMatchesW(wideSubject.GetString(), matches);
    CStringW out;
    wide.ReplaceW(u"[\\2]", wideSubject.GetString(), out);
    CStringW replaced, expected, text;
    if (wide.ReplaceW(u"[\\0]", wideSubject.GetString(), replaced)) {
      int start = 0, position = 0, length = 0;
      while (wide.FindW(wideSubject.GetString(), start, PCRE_NOTEMPTY, position, length, text)) {
        expected += wideSubject.Mid(start, position - start) + u"[" + text + u"]";
        start = position + length;
      }
      expected += wideSubject.Mid(start);
      if (replaced != expected) __builtin_trap();
    }
    CStringW value;
    GetFormatDirective(widePattern.GetString(), value);
  }
  return 0;
}
