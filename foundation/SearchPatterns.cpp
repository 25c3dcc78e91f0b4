#include "foundation/SearchPatterns.h"

#include "foundation/TextSplitting.h"

namespace {

bool MatchesPattern(const CStringW& text, const WCHAR* pattern) {
  if (text.IsEmpty()) return false;
  CRegularExpression re;
  return re.CreateForSearchW(pattern, true, false, false) && re.MatchW(text, 0);
}

const WCHAR kEmailPattern[] =
    uR"re(["'´`]?([\p{Pd}a-zA-Z0-9_\-\.'`\{\}\^\|\!\?\~\%\$\#\&\+\*]+)@([\p{Pd}a-zA-Z0-9_\-\.]+)\.([a-zA-Z]{2,9})["'´`]?)re";
const WCHAR kWebUrlPattern[] =
    uR"re(^(http|https|ftp)\://[a-zA-Z0-9\-\.]+\.[a-zA-Z]{2,3}(:[a-zA-Z0-9]*)?/?([a-zA-Z0-9\-\._\?\,\'/\\\+&amp;%\$#\=~])*$)re";
const WCHAR kMailtoPattern[] =
    uR"re(^mailto:((([A-Za-z0-9$_.+%=-])|%[A-Fa-f0-9]{2})+@(([A-Za-z0-9$_.+!*,;/?:%&=-])|%[A-Fa-f0-9]{2})+\.[a-zA-Z0-9]{1,4}))re";
const WCHAR kFileUrlPattern[] = uR"re(^file[:]//([^\n\r]+))re";
const WCHAR kLocalPathPattern[] = uR"re(^([a-z][:]\\|[\\]{2})?([^\\/*?:<>"|\n\t]+[\\]?)+[.]\w{1,5}$)re";

}  // namespace

bool CRegularExpression::CreateForSearch(LPCSTR text, bool isRegex, bool matchCase, bool wholeWords) {
  if (text == nullptr) return false;
  return CreateForSearchText(CStringW(CString(text)), isRegex, matchCase, wholeWords, false, false);
}

bool CRegularExpression::CreateForSearchW(LPCWSTR text, bool isRegex, bool matchCase, bool wholeWords) {
  return CreateForSearchText(CStringW(text != nullptr ? text : u""), isRegex, matchCase, wholeWords, false, true);
}

bool CRegularExpression::CreateForSearchText(const CStringW& text, bool isRegex, bool matchCase, bool wholeWords,
                                             bool spaceBounded, bool wide) {
  CStringW pattern = isRegex ? text : EscapeRegexTextW(text);
  if (wholeWords) {
    pattern = spaceBounded ? u"(?<=^|\\s)" + pattern + u"(?=$|\\s)" : u"\\b" + pattern + u"\\b";
  }
  // A leading "!" negates a compiled pattern; a plain text means the character itself.
  if (!isRegex && !pattern.IsEmpty() && pattern[0] == u'!') pattern.Insert(0, u'\\');
  if (wide) return matchCase ? CompileW(pattern, 0) : CompileW(pattern);
  const CString narrow(pattern);
  return matchCase ? Compile(narrow, 0) : Compile(narrow);
}

bool BuildRegexList(CRegularExpressionList& list, const CStringW& text, bool isRegex, bool matchCase,
                    bool wholeWords) {
  CStringWArray lines;
  if (!SplitStringW(text, CStringW(u"\r\n"), lines)) return false;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) AddRegexToList(list, lines[i], isRegex, matchCase, wholeWords);
  return true;
}

bool AddRegexToList(CRegularExpressionList& list, const CStringW& line, bool isRegex, bool matchCase,
                    bool wholeWords) {
  if (line.IsEmpty()) return false;
  CRegularExpression* re = new CRegularExpression;
  if (!re->CreateForSearchW(line, isRegex, matchCase, wholeWords)) {
    delete re;
    return false;
  }
  list.Add(re);
  return true;
}

void FreeRegexList(CRegularExpressionList& list) {
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) delete list[i];
  list.RemoveAll();
}

bool IsEmailAddress(const CStringW& text) { return MatchesPattern(text, kEmailPattern); }

bool IsUrl(const CStringW& text) {
  if (MatchesPattern(text, kWebUrlPattern) || MatchesPattern(text, kMailtoPattern)) return true;
  if (text.IsEmpty()) return false;
  CRegularExpression re;
  CStringW path;
  if (!re.CreateForSearchW(kFileUrlPattern, true, false, false) || !re.GetGroupW(text, 0, 1, path)) return false;
  path.Trim();
  return !path.IsEmpty();
}

bool HasUrlScheme(const CStringW& text) { return MatchesPattern(text, u"^(http|https|ftp|file|mailto)"); }

bool IsWebUrl(const CStringW& text) { return MatchesPattern(text, u"^(http|https|ftp)"); }

bool IsLocalFilePath(const CStringW& text) {
  if (text.IsEmpty()) return false;
  for (const WCHAR* scheme : {u"http:", u"https:", u"ftp:", u"mailto:", u"www."}) {
    const CStringW prefix(scheme);
    if (text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0) return false;
  }
  return MatchesPattern(text, kLocalPathPattern);
}
