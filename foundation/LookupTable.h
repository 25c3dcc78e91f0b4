// The key-to-value table of the "Replace Text using Lookup Table" naming component, with its text form (one
// "key,value" pair a line), and small operations over the class library's string maps.
#pragma once

#include "platform/mfc/Mfc.h"

class CLookupTable {
 public:
  CLookupTable() = default;
  CLookupTable(const CLookupTable&) = delete;
  CLookupTable& operator=(const CLookupTable&) = delete;

  // `value` emptied; true and the stored value when the key is in the table. With the rewrite switch on and
  // a pattern that compiles (case-sensitive), every match in the key is first replaced by the replacement.
  bool Lookup(const CStringW& key, CStringW& value) const;
  // One "key,value\n" line per pair, in the map's order; "," and '"' inside a key or value are written as
  // "&#44;" and "&#34;" so that every pair reads back unchanged.
  void ToText(CStringW& text) const;
  // Replaces all pairs by the lines of the text: CR or LF end a line, empty lines and lines of fewer than two
  // comma-separated fields are skipped (quotes group a field, further fields are ignored), numeric
  // references are decoded, a later key wins.
  void LoadText(const CStringW& text);
  void Copy(const CLookupTable& source);

  CMapStringWToStringW Pairs;  // keys compared exactly, case included
  bool RewriteBeforeLookup = false;
  CStringW Pattern;
  CStringW Replacement;
};

// Every pair of the source set in the target (existing keys overwritten).
void MergeMapW(const CMapStringWToStringW& source, CMapStringWToStringW& target);
void MergeMap(const CMapStringToString& source, CMapStringToString& target);
bool MapHasKeyW(const CMapStringWToStringW& map, const CStringW& key);
// The keys, sorted in code order (order 0 ascending, 1 descending).
void GetSortedKeys(const CMapStringToString& map, CStringArray& keys, int order);
void GetSortedKeysW(const CMapStringWToStringW& map, CStringWArray& keys, int order);
