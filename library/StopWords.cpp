#include "library/StopWords.h"

namespace {

const char16_t kStopWordList[] =
    u"a,able,about,across,after,all,almost,also,although,always,am,among,amongst,an,and,any,are,as,at,be,because,"
    u"been,but,by,can,cannot,could,dear,did,do,does,either,else,ever,every,for,from,get,got,had,has,have,he,her,"
    u"hers,him,his,how,however,i,if,in,into,is,it,its,just,least,let,like,likely,may,me,might,most,must,my,neither,"
    u"no,nor,not,of,off,often,on,only,or,other,our,own,rather,said,say,says,she,should,since,so,some,than,that,the,"
    u"their,them,then,there,these,they,this,tis,to,too,twas,us,wants,was,we,were,what,when,where,which,while,who,"
    u"whom,why,will,with,would,yet,you,your";
static_assert(sizeof(kStopWordList) / sizeof(char16_t) - 1 == 575, "the built-in list has 575 characters");

CMap<CStringW, LPCWSTR, BYTE, BYTE>& Table() {
  static CMap<CStringW, LPCWSTR, BYTE, BYTE> table;
  return table;
}

int g_longest = 0;

}  // namespace

void LoadStopWords() {
  auto& table = Table();
  table.RemoveAll();
  table.InitHashTable(1024);
  g_longest = 0;
  const CStringW list(kStopWordList);
  int start = 0;
  while (start <= list.GetLength()) {
    int comma = list.Find(u',', start);
    if (comma < 0) comma = list.GetLength();
    if (comma > start) {
      table[list.Mid(start, comma - start)] = 0;
      if (comma - start > g_longest) g_longest = comma - start;
    }
    start = comma + 1;
  }
}

void EnsureStopWords() {
  if (Table().IsEmpty()) LoadStopWords();
}

void ClearStopWords() {
  Table().RemoveAll();
  g_longest = 0;
}

int GetLongestStopWord() { return g_longest; }

int GetStopWordCount() { return static_cast<int>(Table().GetCount()); }

bool IsStopWord(const CStringW& word) { return Table().PLookup(word) != nullptr; }
