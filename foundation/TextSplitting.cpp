/*
 * Works in two ways: Split cuts at a plain set of characters, while the field and set functions
 * hand the text to CStringParser with the shared comma options and another separator. The word
 * lists are comma strings that run through the same set functions as a caller's list, so they are
 * cleaned in the same way and can be merged into one map. Break units are cut by a scan that
 * remembers only whether the previous character counted as part of a word. The confusable pairs
 * end up in a map that holds both orders of each pair.
 */
#include "foundation/TextSplitting.h"

#include <string>

#include "foundation/CharClasses.h"
#include "foundation/StringEscaping.h"
#include "foundation/StringParser.h"

namespace {

const char kStopWords[] =
    "a,able,about,across,after,all,almost,also,although,always,am,among,amongst,an,and,any,are,as,at,be,because,"
    "been,but,by,can,cannot,could,dear,did,do,does,either,else,ever,every,for,from,get,got,had,has,have,he,her,"
    "hers,him,his,how,however,i,if,in,into,is,it,its,just,least,let,like,likely,may,me,might,most,must,my,neither,"
    "no,nor,not,of,off,often,on,only,or,other,our,own,rather,said,say,says,she,should,since,so,some,than,that,the,"
    "their,them,then,there,these,they,this,tis,to,too,twas,us,wants,was,we,were,what,when,where,which,while,who,"
    "whom,why,will,with,would,yet,you,your";
// The blanks before "where", "whether" and "while" do not reach the set, because CleanMember trims
// each field.
const char kConjunctions[] =
    "and,but,or,nor,for,yet,so,after,although,as,because,before,how,if,once,since,than,that,though,till,untill,"
    "when, where, whether, while";
const char kTitleCaseSmallWords[] =
    "a,an,and,as,at,but,by,e.g.,e.g,etc,etc.,for,from,in,into,nor,of,on,or,over,per,the,to,upon,vs,v.s.,with";
const char kPrepositions[] =
    "aboard,about,above,across,after,against,along,amid,among,anti,around,as,at,before,behind,below,beneath,beside,"
    "besides,between,beyond,but,by,concerning,considering,despite,down,during,except,excepting,excluding,following,"
    "for,from,in,inside,into,like,minus,near,of,off,on,onto,opposite,outside,over,past,per,plus,regarding,round,"
    "save,since,than,through,to,toward,towards,under,underneath,unlike,until,up,upon,versus,via,with,within,"
    "without";
// One order of a pair is enough here, since AddConfusablePair stores both. In lower case some
// entries meet ("Il" and "LI" both give "il" and "li"), which only writes the same value again.
const char* const kConfusablePairs[] = {"O0", "B8", "D0", "S5", "S8", "Y5", "Z7", "T7", "U0", "U4", "G6", "F7",
                                        "Z2", "Q2", "08", "39", "38", "49", "58", "53", "68", "71", "Il", "l1",
                                        "b6", "o0", "g9", "q9", "TI", "DO", "CG", "LI", "MN", "PB", "FR", "UO",
                                        "UV", "EF", "VW", "XY", "gq", "pn", "mn", "yz", "uv", "ce"};

template <class Ch, class Array>
bool Split(const CStringT<Ch>& text, const CStringT<Ch>& separators, Array& parts) {
  parts.RemoveAll();
  const int n = text.GetLength();
  int start = 0;
  // The loop runs one step past the last character so that the end of the text closes the last
  // part like a separator; the test for i == n comes first and keeps text[n] from being looked up.
  // "a,,b" cut at "," gives "a" and "b".
  for (int i = 0; i <= n; ++i) {
    if (i == n || separators.Find(text[i]) >= 0) {
      if (i > start) parts.Add(text.Mid(start, i - start));
      start = i + 1;
    }
  }
  return parts.GetSize() > 0;
}

// Works on a copy, so the shared comma options stay as they are. The separator is narrowed to a
// char and therefore has to fit in one byte.
StringParserOptions OptionsWith(WCHAR separator) {
  StringParserOptions options = g_ParseOptionsComma;
  options.separator = static_cast<char>(separator);
  return options;
}

CStringW CleanMember(const WCHAR* field) {
  CStringW member(field);
  // Control characters become blanks before the trim, so those at the ends vanish and those inside
  // stay as blanks: "\tnew\nyork " becomes "new york".
  for (int i = 0; i < member.GetLength(); ++i)
    if (member[i] < 0x20) member.SetAt(i, u' ');
  member.Trim();
  return member;
}

}  // namespace

bool SplitString(const CString& text, const CString& separators, CStringArray& parts) {
  return Split(text, separators, parts);
}

bool SplitStringW(const CStringW& text, const CStringW& separators, CStringWArray& parts) {
  return Split(text, separators, parts);
}

bool SplitDelimitedLine(const CStringW& line, WCHAR separator, CStringWArray& fields, bool keepEmpty) {
  fields.RemoveAll();
  CStringParser parser;
  const int count = parser.Parse(line, OptionsWith(separator));
  for (int i = 0; i < count; ++i) {
    const WCHAR* field = parser.GetField(i);
    // Without keepEmpty the later fields move up, so an index in `fields` is then no longer the
    // column number in the line.
    if (keepEmpty || (field && *field)) fields.Add(CStringW(field));
  }
  return fields.GetSize() > 0;
}

void SplitToStringSetW(const CStringW& list, CMapStringWToStringW& set, WCHAR separator, bool clear) {
  if (clear) {
    set.RemoveAll();
    // The table size may only be set while the map is empty, hence after RemoveAll. Without
    // `clear` the new members join the ones already there.
    set.InitHashTable(1024);
  }
  CStringParser parser;
  const int count = parser.Parse(list, OptionsWith(separator));
  // Empty fields are not skipped: a field of blanks puts the empty string into the set. A repeated
  // member is stored once.
  for (int i = 0; i < count; ++i) set.SetAt(CleanMember(parser.GetField(i)), CStringW());
}

void SplitToStringSet(const CString& list, CMapStringToString& set, char separator, bool clear) {
  if (clear) {
    set.RemoveAll();
    set.InitHashTable(1024);
  }
  CStringParser parser;
  // The parser works on wide text, so the list is widened here and each cleaned member narrowed
  // again for the set. The cast through unsigned char keeps a separator such as 0xE9 from being
  // sign-extended to 0xFFE9.
  const int count = parser.Parse(CStringW(list), OptionsWith(static_cast<unsigned char>(separator)));
  for (int i = 0; i < count; ++i) set.SetAt(CString(CleanMember(parser.GetField(i))), CString());
}

// A unit begins where a word character follows a non-word one. No character is dropped, so
// JoinStrings over the units gives the text back; blanks before the first word form a unit of
// their own.
bool SplitBreakUnits(const CStringW& text, CStringWArray& units, const CStringW& joiningChars) {
  units.RemoveAll();
  const int n = text.GetLength();
  if (n == 0) return false;
  const WCHAR* s = text.GetString();
  std::u16string current;
  bool previousWord = false;
  for (int i = 0; i < n;) {
    int length = 1;
    const unsigned int c = CodePointAtW(s, n, i, length);
    bool word = IsAlnumCodePoint(c);
    const bool last = i + length >= n;
    // A joining character has no fixed class; its neighbours decide. With "-" joining,
    // "well-known" gives "well-" and "known", because the "-" counts as non-word before a letter.
    // In "a -b" it counts as a word character and opens the unit "-b".
    if (length == 1 && joiningChars.Find(s[i]) >= 0) {
      if (previousWord) {
        if (!last) {
          int nextLength = 1;
          // Counting as a word character before another non-alphanumeric keeps a run together:
          // "a--b" gives "a--" and "b", not "a-" and "-b".
          word = !IsAlnumCodePoint(CodePointAtW(s, n, i + length, nextLength));
        }
      } else {
        word = true;
      }
    }
    // At i == 0 there is nothing collected yet, and adding would give an empty first unit.
    if (i != 0 && word && !previousWord) {
      units.Add(CStringW(current.data(), static_cast<int>(current.size())));
      current.clear();
    }
    current.append(s + i, static_cast<size_t>(length));
    previousWord = word;
    i += length;
  }
  if (!current.empty()) units.Add(CStringW(current.data(), static_cast<int>(current.size())));
  return units.GetSize() > 0;
}

// `reverse` turns round the order of the parts, not their characters: "ab", "cd" gives "cdab".
// Nothing is put between the parts.
void JoinStrings(const CStringWArray& parts, CStringW& out, bool reverse) {
  out.Empty();
  const INT_PTR n = parts.GetSize();
  for (INT_PTR i = 0; i < n; ++i) out += parts.GetAt(reverse ? n - 1 - i : i);
}

// The words go in as listed, in lower case, and nothing here folds case for a later lookup.
void AddStopWords(CMapStringToString& set, bool clear) { SplitToStringSet(kStopWords, set, ',', clear); }
void AddConjunctions(CMapStringToString& set, bool clear) { SplitToStringSet(kConjunctions, set, ',', clear); }
void AddTitleCaseSmallWords(CMapStringWToStringW& set, bool clear) {
  SplitToStringSetW(CStringW(kTitleCaseSmallWords), set, u',', clear);
}
void AddPrepositions(CMapStringToString& set, bool clear) { SplitToStringSet(kPrepositions, set, ',', clear); }

void BuildConfusableMap(CCharPairMap& map, bool lowerCase) {
  map.RemoveAll();
  map.InitHashTable(1024);
  for (const char* pair : kConfusablePairs)
    AddConfusablePair(map, static_cast<WCHAR>(pair[0]), static_cast<WCHAR>(pair[1]), lowerCase, 1);
}

void AddConfusablePair(CCharPairMap& map, WCHAR first, WCHAR second, bool lowerCase, int value) {
  const WCHAR forward[] = {first, second, 0};
  const WCHAR backward[] = {second, first, 0};
  CStringW a(forward);
  CStringW b(backward);
  if (lowerCase) {
    MakeLowerInvariant(a);
    MakeLowerInvariant(b);
  }
  // A pair that is already in the map gets the new value, so the last call for a pair wins.
  map.SetAt(a, value);
  map.SetAt(b, value);
}
