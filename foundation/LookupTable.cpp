#include "foundation/LookupTable.h"

#include <algorithm>

#include "foundation/RegularExpression.h"
#include "foundation/StringEscaping.h"
#include "foundation/StringParser.h"
#include "foundation/StringSorting.h"
#include "foundation/TextSplitting.h"

namespace {

template <class K, class AK, class V, class AV, class Visit>
void ForEachPair(const CMap<K, AK, V, AV>& map, Visit visit) {
  POSITION pos = map.GetStartPosition();
  while (pos != nullptr) {
    K key;
    V value;
    map.GetNextAssoc(pos, key, value);
    visit(key, value);
  }
}

template <class K, class AK, class V, class AV>
void Merge(const CMap<K, AK, V, AV>& source, CMap<K, AK, V, AV>& target) {
  ForEachPair(source, [&target](const K& key, const V& value) { target.SetAt(key, value); });
}

template <class K, class AK, class V, class AV, class Array>
void CollectKeys(const CMap<K, AK, V, AV>& map, Array& keys) {
  keys.RemoveAll();
  ForEachPair(map, [&keys](const K& key, const V&) { keys.Add(key); });
}

// Below this many characters of text a table keeps the smallest hash table.
const UINT kMinHashSize = 929;

}  // namespace

bool CLookupTable::Lookup(const CStringW& key, CStringW& value) const {
  value.Empty();
  CStringW lookupKey(key);
  if (RewriteBeforeLookup && !Pattern.IsEmpty()) {
    CRegularExpression re;
    if (re.CompileW(Pattern, 0)) {
      CStringW rewritten;
      re.ReplaceW(Replacement, key, rewritten);
      lookupKey = rewritten;
    }
  }
  return Pairs.Lookup(lookupKey, value) != FALSE;
}

void CLookupTable::ToText(CStringW& text) const {
  text.Empty();
  ForEachPair(Pairs, [&text](CStringW key, CStringW value) {
    // A raw quote would open a quoted field when the text is read back.
    for (CStringW* field : {&key, &value}) {
      EncodeCharAsEntityW(u',', *field);
      EncodeCharAsEntityW(u'"', *field);
    }
    CStringW line;
    line.Format(u"%s,%s\n", key.GetString(), value.GetString());
    text += line;
  });
}

void CLookupTable::LoadText(const CStringW& text) {
  Pairs.RemoveAll();
  Pairs.InitHashTable(std::max(static_cast<UINT>(text.GetLength() / 10), kMinHashSize));
  CStringWArray lines;
  SplitStringW(text, CStringW(u"\r\n"), lines);
  CStringParser parser;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    if (parser.Parse(lines[i], g_ParseOptionsComma) < 2) continue;
    CStringW key(parser.GetField(0));
    CStringW value(parser.GetField(1));
    DecodeNumericEntitiesW(key);
    DecodeNumericEntitiesW(value);
    Pairs.SetAt(key, value);
  }
}

void CLookupTable::Copy(const CLookupTable& source) {
  Pairs.RemoveAll();
  MergeMapW(source.Pairs, Pairs);
  RewriteBeforeLookup = source.RewriteBeforeLookup;
  Pattern = source.Pattern;
  Replacement = source.Replacement;
}

void MergeMapW(const CMapStringWToStringW& source, CMapStringWToStringW& target) { Merge(source, target); }

void MergeMap(const CMapStringToString& source, CMapStringToString& target) { Merge(source, target); }

bool MapHasKeyW(const CMapStringWToStringW& map, const CStringW& key) {
  CStringW value;
  return map.Lookup(key, value) != FALSE;
}

void GetSortedKeys(const CMapStringToString& map, CStringArray& keys, int order) {
  CollectKeys(map, keys);
  SortStringArray(keys, order);
}

void GetSortedKeysW(const CMapStringWToStringW& map, CStringWArray& keys, int order) {
  CollectKeys(map, keys);
  SortStringArrayW(keys, order);
}
